// The SNMP details session against an agent whose every answer comes from the fuzzer's bytes:
// names that stay, go back, jump or leave the table, values of any type and length, read through
// SNMPv1 or (the first byte odd) through GETBULK runs of such answers. The session
// always ends, asks no more than the bytes can answer, and every line it shows is valid UTF-8
// without control characters and within the length cap.

#include "common/utf8_text.h"
#include "fuzz_require.h"
#include "snmp/snmp_session.h"
#include "snmp/snmp_texts.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using namespace vtx;

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
    std::string Take(std::size_t n) {
        n = std::min(n, size_ - std::min(at_, size_));
        std::string out(reinterpret_cast<const char*>(data_ + at_), n);
        at_ += n;
        return out;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

class FuzzedAgent : public SnmpAgent {
public:
    explicit FuzzedAgent(Bytes& bytes) : bytes_(bytes) {}
    std::optional<SnmpBinding> Get(const Oid& name) override { return Answer(name, false); }
    std::optional<SnmpBinding> GetNext(const Oid& name) override { return Answer(name, true); }
    std::optional<std::vector<SnmpBinding>> GetBulk(const Oid& name, int repetitions) override {
        std::vector<SnmpBinding> run;
        Oid from = name;
        const int count = bytes_.Next() % (repetitions + 1);
        for (int i = 0; i < count; ++i) {
            auto next = Answer(from, true);
            if (!next)
                break;
            if (bytes_.Next() % 9 == 0) {
                static const SnmpValue::Type kOnlyVersion2[] = {
                    SnmpValue::Type::Counter64, SnmpValue::Type::NoSuchObject,
                    SnmpValue::Type::NoSuchInstance, SnmpValue::Type::EndOfMibView};
                next->value = {kOnlyVersion2[bytes_.Next() % 4], 0, {}, {}};
            }
            from = next->name;
            run.push_back(std::move(*next));
        }
        if (count > 0 && run.empty())
            return std::nullopt;
        return run;
    }
    std::size_t requests = 0;

private:
    std::optional<SnmpBinding> Answer(const Oid& asked, bool next) {
        ++requests;
        if (bytes_.empty())
            return std::nullopt;
        const std::uint8_t how = bytes_.Next();
        if (how % 7 == 0)
            return std::nullopt;
        SnmpBinding b{asked, {}};
        if (next) {
            switch (how % 5) {
                case 0:
                    break;  // the same name
                case 1:
                    if (!b.name.empty())
                        b.name.back() = b.name.back() ? b.name.back() - 1 : 0;
                    break;
                case 2:
                    b.name.push_back(bytes_.Next());
                    break;
                case 3:
                    if (b.name.size() > 2)
                        b.name.resize(b.name.size() - 1 - bytes_.Next() % 2);
                    break;
                default:
                    b.name.push_back(bytes_.Next());
                    b.name.push_back(bytes_.Next());
                    break;
            }
        }
        switch ((how >> 3) % 4) {
            case 0:
                b.value = {SnmpValue::Type::Integer,
                           static_cast<std::uint32_t>(bytes_.Next()) * 0x01010101u,
                           {},
                           {}};
                break;
            case 1:
                b.value = {SnmpValue::Type::OctetString, 0, bytes_.Take(bytes_.Next() * 4u), {}};
                break;
            case 2:
                b.value = {SnmpValue::Type::IpAddress, 0, bytes_.Take(bytes_.Next() % 6), {}};
                break;
            default: {
                Oid oid;
                for (int i = bytes_.Next() % 14; i > 0; --i)
                    oid.push_back(bytes_.Next());
                b.value = {SnmpValue::Type::ObjectId, 0, {}, oid};
            }
        }
        return b;
    }
    Bytes& bytes_;
};

class OneAgent : public SnmpConnector {
public:
    explicit OneAgent(Bytes& bytes) : agent(bytes) {}
    std::unique_ptr<SnmpAgent> Open(const std::string&, const std::string&, std::uint32_t, int,
                                    std::stop_token) override {
        class Borrowed : public SnmpAgent {
        public:
            explicit Borrowed(FuzzedAgent& a) : a_(a) {}
            std::optional<SnmpBinding> Get(const Oid& n) override { return a_.Get(n); }
            std::optional<SnmpBinding> GetNext(const Oid& n) override { return a_.GetNext(n); }
            std::optional<std::vector<SnmpBinding>> GetBulk(const Oid& n, int r) override {
                return a_.GetBulk(n, r);
            }

        private:
            FuzzedAgent& a_;
        };
        return std::make_unique<Borrowed>(agent);
    }
    FuzzedAgent agent;
};

class Silent : public SnmpSessionObserver {
public:
    void Cleared() override {}
    void LineAdded(LineId, LineId, std::size_t, const std::string& text, int) override {
        REQUIRE(IsValidUtf8(text));
        REQUIRE(PrintableText(text) == text);
        REQUIRE(text.size() <= 2 * kMaxShownOctets + 64);  // two outside texts and a label at most
    }
    void IconChanged(LineId, int) override {}
    void Expanded(LineId, bool) override {}
    void Status(const std::string&) override {}
    void StatusIcon(int) override {}
    void AgentAnswered(bool) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SnmpAccess access;
    if (size > 0 && data[0] % 2 == 1) {
        access.version = SnmpVersion::V2c;
        access.bulkSize = 1 + data[0] % 40;
        ++data;
        --size;
    }
    Bytes bytes(data, size);
    OneAgent connector(bytes);
    SnmpTree tree;
    Silent observer;
    std::stop_source stop;
    const SnmpRun run = RunSnmpSession({"10.0.0.1", {"public"}, 1000, 2, access}, connector, tree,
                                       observer, stop.get_token());
    REQUIRE(run.outcome != SnmpOutcome::Stopped);
    // Every answer uses a byte: once they are spent, one failed request per step ends each.
    REQUIRE(connector.agent.requests <= size + 400);
    return 0;
}
