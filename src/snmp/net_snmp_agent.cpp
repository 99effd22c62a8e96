#include "snmp/net_snmp_agent.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <sys/select.h>

// net-snmp's headers must come in this order.
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

namespace vtx {

namespace {

constexpr long kSliceUs = 100'000;

void SetUpLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Nothing read from or written to the user's or the system's SNMP folders, no MIB parsed,
        // and nothing said on the terminal: the browser shows numbers, not MIB names.
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_PERSIST_STATE, 1);
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE, 1);
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_LOAD_HOST_FILES, 1);
        netsnmp_set_mib_directory("");
        ::setenv("MIBS", "", 1);
        snmp_disable_log();
        // No init_snmp(): it would read configuration and MIB files and set up the TLS
        // certificate store in /var/lib/snmp. The first snmp_sess_init() sets up what a plain
        // SNMPv1 session over UDP needs.
    });
}

SnmpValue ValueOf(const netsnmp_variable_list& var) {
    SnmpValue v;
    switch (var.type) {
        case ASN_INTEGER:
            v.type = SnmpValue::Type::Integer;
            if (var.val.integer)
                v.number = static_cast<std::uint32_t>(*var.val.integer);
            break;
        case ASN_COUNTER:
        case ASN_GAUGE:
        case ASN_TIMETICKS:
        case ASN_UINTEGER:
            v.type = var.type == ASN_COUNTER     ? SnmpValue::Type::Counter
                     : var.type == ASN_GAUGE     ? SnmpValue::Type::Gauge
                     : var.type == ASN_TIMETICKS ? SnmpValue::Type::TimeTicks
                                                 : SnmpValue::Type::Unsigned;
            if (var.val.integer)
                v.number = static_cast<std::uint32_t>(*var.val.integer);
            break;
        case ASN_OCTET_STR:
        case ASN_IPADDRESS:
        case ASN_OPAQUE:
            v.type = var.type == ASN_IPADDRESS ? SnmpValue::Type::IpAddress
                                               : SnmpValue::Type::OctetString;
            // Exactly the octets the value holds, never past them.
            if (var.val.string && var.val_len > 0)
                v.octets.assign(reinterpret_cast<const char*>(var.val.string), var.val_len);
            break;
        case ASN_OBJECT_ID:
            v.type = SnmpValue::Type::ObjectId;
            if (var.val.objid) {
                const std::size_t count = var.val_len / sizeof(oid);
                for (std::size_t i = 0; i < count; ++i)
                    v.oid.push_back(static_cast<std::uint32_t>(var.val.objid[i]));
            }
            break;
        case ASN_NULL:
            v.type = SnmpValue::Type::Null;
            break;
        default:
            v.type = SnmpValue::Type::Other;
            break;
    }
    return v;
}

struct Pending {
    bool done = false;
    netsnmp_pdu* response = nullptr;
};

int OnAnswer(int operation, netsnmp_session*, int, netsnmp_pdu* pdu, void* magic) {
    auto* pending = static_cast<Pending*>(magic);
    // A retry being sent (or a connection made) is only news: the request goes on.
    if (operation == NETSNMP_CALLBACK_OP_RESEND || operation == NETSNMP_CALLBACK_OP_CONNECT)
        return 1;
    if (operation == NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE && pdu)
        pending->response = snmp_clone_pdu(pdu);
    pending->done = true;
    return 1;
}

class NetSnmpAgent : public SnmpAgent {
public:
    NetSnmpAgent(void* handle, std::stop_token stop) : handle_(handle), stop_(std::move(stop)) {}
    ~NetSnmpAgent() override {
        if (handle_)
            snmp_sess_close(handle_);
    }

    std::optional<SnmpBinding> Get(const Oid& name) override { return Request(SNMP_MSG_GET, name); }
    std::optional<SnmpBinding> GetNext(const Oid& name) override {
        return Request(SNMP_MSG_GETNEXT, name);
    }

private:
    std::optional<SnmpBinding> Request(int type, const Oid& name) {
        if (!handle_ || stop_.stop_requested() || name.empty() || name.size() > MAX_OID_LEN)
            return std::nullopt;
        netsnmp_pdu* pdu = snmp_pdu_create(type);
        std::vector<oid> asked(name.begin(), name.end());
        snmp_add_null_var(pdu, asked.data(), asked.size());
        Pending pending;
        if (!snmp_sess_async_send(handle_, pdu, OnAnswer, &pending)) {
            snmp_free_pdu(pdu);
            return std::nullopt;
        }
        while (!pending.done) {
            if (stop_.stop_requested()) {
                // The request stays with the session, which forgets it on close; our callback
                // data must not outlive this call, so the session goes now.
                snmp_sess_close(handle_);
                handle_ = nullptr;
                return std::nullopt;
            }
            int fds = 0;
            int block = 1;
            fd_set readable;
            FD_ZERO(&readable);
            timeval wait{0, kSliceUs};
            timeval libraryWait{};
            snmp_sess_select_info(handle_, &fds, &readable, &libraryWait, &block);
            if (!block && (libraryWait.tv_sec * 1'000'000 + libraryWait.tv_usec) < kSliceUs)
                wait = libraryWait;
            const int ready = ::select(fds, &readable, nullptr, nullptr, &wait);
            if (ready > 0) {
                snmp_sess_read(handle_, &readable);
            } else if (ready == 0) {
                snmp_sess_timeout(handle_);
            }
        }
        std::optional<SnmpBinding> answer;
        if (pending.response && pending.response->errstat == SNMP_ERR_NOERROR &&
            pending.response->variables) {
            const netsnmp_variable_list& var = *pending.response->variables;
            SnmpBinding binding;
            for (std::size_t i = 0; i < var.name_length; ++i)
                binding.name.push_back(static_cast<std::uint32_t>(var.name[i]));
            binding.value = ValueOf(var);
            answer = std::move(binding);
        }
        if (pending.response)
            snmp_free_pdu(pending.response);
        return answer;
    }

    void* handle_;
    std::stop_token stop_;
};

}  // namespace

std::unique_ptr<SnmpAgent> NetSnmpConnector::Open(const std::string& address,
                                                  const std::string& community,
                                                  std::uint32_t timeoutMs, int retries,
                                                  std::stop_token stop) {
    if (stop.stop_requested())
        return nullptr;
    SetUpLibrary();
    netsnmp_session settings;
    snmp_sess_init(&settings);
    std::string peer = "udp:" + address + ":" + std::to_string(port_);
    std::string secret = community;
    settings.version = SNMP_VERSION_1;
    settings.peername = peer.data();
    settings.community = reinterpret_cast<u_char*>(secret.data());
    settings.community_len = secret.size();
    settings.timeout = static_cast<long>(timeoutMs) * 1000;
    settings.retries = std::max(0, retries);
    void* handle = snmp_sess_open(&settings);  // copies what it keeps
    if (!handle)
        return nullptr;
    return std::make_unique<NetSnmpAgent>(handle, std::move(stop));
}

}  // namespace vtx
