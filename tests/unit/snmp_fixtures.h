#pragma once
// A recorded agent for the browser's tests: GET answers what is stored under the name, GETNEXT
// the first stored name after it, GETBULK the stored names after it (endOfMibView past the last),
// all only for the accepted communities.

#include "snmp/snmp_session.h"

#include <map>
#include <set>

namespace vtx::test {

struct OidOrder {
    bool operator()(const Oid& a, const Oid& b) const { return OidLess(a, b); }
};

class RecordedAgent : public SnmpAgent {
public:
    std::map<Oid, SnmpValue, OidOrder> values;
    std::set<Oid, OidOrder> failingGets;  // a GET of these fails (the row's rest is skipped)
    std::size_t requests = 0;
    std::size_t bulkRequests = 0;

    std::optional<SnmpBinding> Get(const Oid& name) override {
        ++requests;
        if (failingGets.count(name))
            return std::nullopt;
        const auto found = values.find(name);
        if (found == values.end())
            return std::nullopt;
        return SnmpBinding{found->first, found->second};
    }
    std::optional<SnmpBinding> GetNext(const Oid& name) override {
        ++requests;
        const auto found = values.upper_bound(name);
        if (found == values.end())
            return std::nullopt;
        return SnmpBinding{found->first, found->second};
    }

    std::optional<std::vector<SnmpBinding>> GetBulk(const Oid& name, int repetitions) override {
        ++requests;
        ++bulkRequests;
        std::vector<SnmpBinding> run;
        auto at = values.upper_bound(name);
        for (int i = 0; i < repetitions; ++i, ++at) {
            if (at == values.end()) {
                run.push_back({run.empty() ? name : run.back().name,
                               {SnmpValue::Type::EndOfMibView, 0, {}, {}}});
                break;
            }
            run.push_back({at->first, at->second});
        }
        return run;
    }

    void Text(const std::string& oid, const std::string& text) {
        values[*ParseOid(oid)] = {SnmpValue::Type::OctetString, 0, text, {}};
    }
    void Number(const std::string& oid, std::uint32_t n,
                SnmpValue::Type type = SnmpValue::Type::Integer) {
        values[*ParseOid(oid)] = {type, n, {}, {}};
    }
    void Address(const std::string& oid, std::initializer_list<unsigned char> octets) {
        values[*ParseOid(oid)] = {
            SnmpValue::Type::IpAddress, 0, std::string(octets.begin(), octets.end()), {}};
    }
    void ObjectId(const std::string& oid, const std::string& value) {
        values[*ParseOid(oid)] = {SnmpValue::Type::ObjectId, 0, {}, *ParseOid(value)};
    }
};

// Hands out the agent for the communities it accepts; the agent outlives the sessions.
class RecordedConnector : public SnmpConnector {
public:
    RecordedAgent agent;
    std::set<std::string> accepted;
    std::vector<std::string> tried;
    bool answersSnmp = false;  // whether an engine discovery is answered

    bool AnswersSnmp(const std::string&, std::uint32_t, std::stop_token) override {
        return answersSnmp;
    }

    std::unique_ptr<SnmpAgent> Open(const std::string&, const std::string& community, std::uint32_t,
                                    int, std::stop_token) override {
        tried.push_back(community);
        class Shared : public SnmpAgent {
        public:
            Shared(RecordedAgent& a, bool ok) : a_(a), ok_(ok) {}
            std::optional<SnmpBinding> Get(const Oid& n) override {
                return ok_ ? a_.Get(n) : std::nullopt;
            }
            std::optional<SnmpBinding> GetNext(const Oid& n) override {
                return ok_ ? a_.GetNext(n) : std::nullopt;
            }
            std::optional<std::vector<SnmpBinding>> GetBulk(const Oid& n, int r) override {
                return ok_ ? a_.GetBulk(n, r) : std::nullopt;
            }

        private:
            RecordedAgent& a_;
            bool ok_;
        };
        return std::make_unique<Shared>(agent, accepted.count(community) > 0);
    }
};

class RecordingObserver : public SnmpSessionObserver {
public:
    std::vector<std::string> statuses;
    std::vector<int> icons;
    std::optional<bool> answered;
    void Cleared() override {}
    void LineAdded(LineId, LineId, std::size_t, const std::string&, int) override {}
    void IconChanged(LineId, int) override {}
    void Expanded(LineId, bool) override {}
    void Status(const std::string& text) override { statuses.push_back(text); }
    void StatusIcon(int icon) override { icons.push_back(icon); }
    void AgentAnswered(bool yes) override { answered = yes; }
};

// The texts of the children of the first root line with this text.
inline std::vector<std::string> ChildTexts(const SnmpTree& tree, LineId parent) {
    std::vector<std::string> texts;
    for (const LineId child : tree.Children(parent))
        texts.push_back(tree.Line(child).text);
    return texts;
}

inline std::optional<LineId> Root(const SnmpTree& tree, const std::string& text) {
    return tree.FindChild(kTreeTop, text);
}

}  // namespace vtx::test
