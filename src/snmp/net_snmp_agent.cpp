#include "snmp/net_snmp_agent.h"

#include "common/address.h"
#include "common/snmp_messages.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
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
        // No init_snmp(): besides configuration and MIB files it sets up the TLS certificate
        // store, making /var/lib/snmp/cert_indexes. What SNMPv3 needs is the user-based security
        // model and a local engine id, which the end of configuration reading makes.
        // Its alarms (left unstarted) never use SIGALRM, which would end the program.
        netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_ALARM_DONT_USE_SIG, 1);
        netsnmp_ds_set_string(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_APPTYPE, "vantorix");
        init_callbacks();
        init_snmpv3("vantorix");
        // With DONT_READ_CONFIGS these read no file; they run what the library does at the end
        // of reading its configuration.
        read_premib_configs();
        read_configs();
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
        case ASN_COUNTER64:
            v.type = SnmpValue::Type::Counter64;
            if (var.val.counter64)
                v.number = static_cast<std::uint32_t>(var.val.counter64->low);
            break;
        case SNMP_NOSUCHOBJECT:
            v.type = SnmpValue::Type::NoSuchObject;
            break;
        case SNMP_NOSUCHINSTANCE:
            v.type = SnmpValue::Type::NoSuchInstance;
            break;
        case SNMP_ENDOFMIBVIEW:
            v.type = SnmpValue::Type::EndOfMibView;
            break;
        default:
            v.type = SnmpValue::Type::Other;
            break;
    }
    return v;
}

SnmpBinding BindingOf(const netsnmp_variable_list& var) {
    SnmpBinding binding;
    for (std::size_t i = 0; i < var.name_length; ++i)
        binding.name.push_back(static_cast<std::uint32_t>(var.name[i]));
    binding.value = ValueOf(var);
    return binding;
}

struct Pending {
    bool done = false;
    bool timedOut = false;
    netsnmp_pdu* response = nullptr;
};

int OnAnswer(int operation, netsnmp_session*, int, netsnmp_pdu* pdu, void* magic) {
    auto* pending = static_cast<Pending*>(magic);
    // A retry being sent (or a connection made) is only news: the request goes on.
    if (operation == NETSNMP_CALLBACK_OP_RESEND || operation == NETSNMP_CALLBACK_OP_CONNECT)
        return 1;
    if (operation == NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE && pdu)
        pending->response = snmp_clone_pdu(pdu);
    if (operation == NETSNMP_CALLBACK_OP_TIMED_OUT)
        pending->timedOut = true;
    pending->done = true;
    return 1;
}

// The USM statistics counter a Report names, as the reason it gives.
SnmpFailure FailureOfReport(const netsnmp_pdu& report) {
    static const oid kUsmStats[] = {1, 3, 6, 1, 6, 3, 15, 1, 1};
    const netsnmp_variable_list* var = report.variables;
    if (!var || var->name_length != 11 ||
        snmp_oid_compare(var->name, 9, kUsmStats, 9) != 0) {
        return SnmpFailure::NotPermitted;
    }
    switch (var->name[9]) {
        case 1:
            return SnmpFailure::UnsupportedLevel;  // usmStatsUnsupportedSecLevels
        case 3:
            return SnmpFailure::UnknownUser;  // usmStatsUnknownUserNames
        case 5:
            return SnmpFailure::WrongAuthentication;  // usmStatsWrongDigests
        case 6:
            return SnmpFailure::WrongPrivacy;  // usmStatsDecryptionErrors
        default:
            return SnmpFailure::NotPermitted;
    }
}

class NetSnmpAgent : public SnmpAgent {
public:
    NetSnmpAgent(void* handle, long version, std::stop_token stop)
        : handle_(handle), version_(version), stop_(std::move(stop)) {}
    ~NetSnmpAgent() override {
        if (handle_)
            snmp_sess_close(handle_);
    }

    std::optional<SnmpBinding> Get(const Oid& name) override {
        return First(Request(SNMP_MSG_GET, name, 0));
    }
    std::optional<SnmpBinding> GetNext(const Oid& name) override {
        return First(Request(SNMP_MSG_GETNEXT, name, 0));
    }
    std::optional<std::vector<SnmpBinding>> GetBulk(const Oid& name, int maxRepetitions) override {
        if (version_ == SNMP_VERSION_1)
            return std::nullopt;
        return Request(SNMP_MSG_GETBULK, name, maxRepetitions);
    }
    SnmpFailure LastFailure() const override { return failure_; }

private:
    // SNMPv1's GET and GETNEXT give one binding; an exception in its place (SNMPv2) is the
    // missing object of version 1.
    std::optional<SnmpBinding> First(std::optional<std::vector<SnmpBinding>> answer) {
        if (!answer || answer->empty())
            return std::nullopt;
        if (answer->front().value.IsException()) {
            failure_ = SnmpFailure::ErrorStatus;
            return std::nullopt;
        }
        return std::move(answer->front());
    }

    std::optional<std::vector<SnmpBinding>> Request(int type, const Oid& name, int repetitions) {
        failure_ = SnmpFailure::NoAnswer;
        if (!handle_ || stop_.stop_requested() || name.empty() || name.size() > MAX_OID_LEN)
            return std::nullopt;
        netsnmp_pdu* pdu = snmp_pdu_create(type);
        if (type == SNMP_MSG_GETBULK) {
            pdu->non_repeaters = 0;
            pdu->max_repetitions = repetitions;
        }
        std::vector<oid> asked(name.begin(), name.end());
        snmp_add_null_var(pdu, asked.data(), asked.size());
        Pending pending;
        if (!snmp_sess_async_send(handle_, pdu, OnAnswer, &pending)) {
            failure_ = FailureOfLibraryError(snmp_sess_session(handle_)->s_snmp_errno);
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
        std::optional<std::vector<SnmpBinding>> answer;
        if (!pending.response) {
            // A report the library could not turn into an answer (SNMPv3) leaves its reason in
            // the session's error number; a plain time-out leaves nothing.
            const int error = snmp_sess_session(handle_)->s_snmp_errno;
            failure_ = pending.timedOut && error == 0 ? SnmpFailure::NoAnswer
                                                      : FailureOfLibraryError(error);
        } else if (pending.response->command == SNMP_MSG_REPORT) {
            failure_ = FailureOfReport(*pending.response);
        } else if (pending.response->errstat != SNMP_ERR_NOERROR) {
            failure_ = pending.response->errstat == SNMP_ERR_AUTHORIZATIONERROR ||
                               pending.response->errstat == SNMP_ERR_NOACCESS
                           ? SnmpFailure::NotPermitted
                           : SnmpFailure::ErrorStatus;
        } else {
            failure_ = SnmpFailure::None;
            answer.emplace();
            for (const netsnmp_variable_list* var = pending.response->variables; var;
                 var = var->next_variable) {
                answer->push_back(BindingOf(*var));
            }
        }
        if (pending.response)
            snmp_free_pdu(pending.response);
        return answer;
    }

    void* handle_;
    long version_;
    std::stop_token stop_;
    SnmpFailure failure_ = SnmpFailure::None;
};

}  // namespace

SnmpFailure FailureOfLibraryError(int error) {
    switch (error) {
        case SNMPERR_SUCCESS:
        case SNMPERR_TIMEOUT:
            return SnmpFailure::NoAnswer;
        case SNMPERR_UNKNOWN_USER_NAME:
        case SNMPERR_USM_UNKNOWNSECURITYNAME:
            return SnmpFailure::UnknownUser;
        case SNMPERR_AUTHENTICATION_FAILURE:
        case SNMPERR_USM_AUTHENTICATIONFAILURE:
            return SnmpFailure::WrongAuthentication;
        case SNMPERR_DECRYPTION_ERR:
        case SNMPERR_USM_DECRYPTIONERROR:
            return SnmpFailure::WrongPrivacy;
        case SNMPERR_UNSUPPORTED_SEC_LEVEL:
        case SNMPERR_USM_UNSUPPORTEDSECURITYLEVEL:
            return SnmpFailure::UnsupportedLevel;
        default:
            return SnmpFailure::NoAnswer;
    }
}

namespace {

// The library's name of a protocol as the settings offer it ("SHA-1" is its "SHA", "AES-128" its
// "AES").
std::string LibraryName(const std::string& name) {
    if (name == "SHA-1")
        return "SHA";
    if (name == "AES-128")
        return "AES";
    return name;
}

// The library keeps every SNMPv3 user it met, with its keys, for the life of the process, and a
// later session of the same user and engine would go on with those keys: a passphrase changed
// (or mistyped, then mended) in the settings would not count until a restart. Each session
// starts with the user forgotten, so its own keys are the ones used.
void ForgetKnownUser(const std::string& name) {
    for (usmUser* user = usm_get_userList(); user;) {
        usmUser* next = user->next;
        if (user->secName && name == user->secName) {
            usm_remove_user(user);
            usm_free_user(user);
        }
        user = next;
    }
}

// One SNMPv3 session is opened at a time: the library's list of users is not its own to lock.
std::mutex& UserListMutex() {
    static std::mutex mutex;
    return mutex;
}

// The SNMPv3 security of the session; false when the library lacks a protocol.
bool SetSecurity(netsnmp_session& settings, const SnmpAccess& access) {
    settings.securityName = const_cast<char*>(access.user.c_str());
    settings.securityNameLen = access.user.size();
    settings.securityModel = SNMP_SEC_MODEL_USM;
    switch (access.level) {
        case SnmpSecurityLevel::NoAuthNoPriv:
            settings.securityLevel = SNMP_SEC_LEVEL_NOAUTH;
            return true;
        case SnmpSecurityLevel::AuthNoPriv:
            settings.securityLevel = SNMP_SEC_LEVEL_AUTHNOPRIV;
            break;
        case SnmpSecurityLevel::AuthPriv:
            settings.securityLevel = SNMP_SEC_LEVEL_AUTHPRIV;
            break;
    }
    const int authType = usm_lookup_auth_type(LibraryName(access.authProtocol).c_str());
    std::size_t authLength = 0;
    oid* authOid = authType < 0 ? nullptr : sc_get_auth_oid(authType, &authLength);
    if (!authOid)
        return false;
    settings.securityAuthProto = authOid;
    settings.securityAuthProtoLen = authLength;
    std::string auth = access.authPass;
    settings.securityAuthKeyLen = USM_AUTH_KU_LEN;
    if (generate_Ku(authOid, static_cast<u_int>(authLength),
                    reinterpret_cast<const u_char*>(auth.data()), auth.size(),
                    settings.securityAuthKey, &settings.securityAuthKeyLen) != SNMPERR_SUCCESS) {
        return false;
    }
    if (access.level != SnmpSecurityLevel::AuthPriv)
        return true;
    const int privType = usm_lookup_priv_type(LibraryName(access.privProtocol).c_str());
    std::size_t privLength = 0;
    oid* privOid = privType < 0 ? nullptr : sc_get_priv_oid(privType, &privLength);
    if (!privOid)
        return false;
    settings.securityPrivProto = privOid;
    settings.securityPrivProtoLen = privLength;
    std::string priv = access.privPass;
    settings.securityPrivKeyLen = USM_PRIV_KU_LEN;
    // The privacy key is made from its passphrase with the authentication's hash.
    return generate_Ku(authOid, static_cast<u_int>(authLength),
                       reinterpret_cast<const u_char*>(priv.data()), priv.size(),
                       settings.securityPrivKey, &settings.securityPrivKeyLen) == SNMPERR_SUCCESS;
}

}  // namespace

std::unique_ptr<SnmpAgent> NetSnmpConnector::Open(const std::string& address,
                                                  const std::string& community,
                                                  std::uint32_t timeoutMs, int retries,
                                                  std::stop_token stop) {
    openFailure_ = SnmpFailure::NoAnswer;
    if (stop.stop_requested())
        return nullptr;
    SetUpLibrary();
    netsnmp_session settings;
    snmp_sess_init(&settings);
    std::string peer = "udp:" + address + ":" + std::to_string(port_);
    std::string secret = community;
    settings.peername = peer.data();
    settings.timeout = static_cast<long>(timeoutMs) * 1000;
    settings.retries = std::max(0, retries);
    switch (access_.version) {
        case SnmpVersion::V1:
        case SnmpVersion::V2c:
            settings.version =
                access_.version == SnmpVersion::V1 ? SNMP_VERSION_1 : SNMP_VERSION_2c;
            settings.community = reinterpret_cast<u_char*>(secret.data());
            settings.community_len = secret.size();
            break;
        case SnmpVersion::V3:
            settings.version = SNMP_VERSION_3;
            if (!SetSecurity(settings, access_)) {
                openFailure_ = SnmpFailure::UnsupportedProtocol;
                return nullptr;
            }
            break;
    }
    void* handle = nullptr;
    if (settings.version == SNMP_VERSION_3) {
        std::lock_guard lock(UserListMutex());
        ForgetKnownUser(access_.user);
        handle = snmp_sess_open(&settings);  // copies what it keeps
    } else {
        handle = snmp_sess_open(&settings);
    }
    // The copies of the keys the library made are its own; ours go now.
    explicit_bzero(settings.securityAuthKey, sizeof settings.securityAuthKey);
    explicit_bzero(settings.securityPrivKey, sizeof settings.securityPrivKey);
    if (!handle) {
        openFailure_ = FailureOfLibraryError(settings.s_snmp_errno);
        return nullptr;
    }
    openFailure_ = SnmpFailure::None;
    return std::make_unique<NetSnmpAgent>(handle, settings.version, std::move(stop));
}

bool NetSnmpConnector::AnswersSnmp(const std::string& address, std::uint32_t timeoutMs,
                                   std::stop_token stop) {
    const auto dotted = ParseDotted(address);
    return dotted && SnmpAgentAnswers(*dotted, port_, BuildSnmpDiscoveryRequest(), timeoutMs, stop);
}

}  // namespace vtx
