#include "snmp/bulk_agent.h"

#include <algorithm>

namespace vtx {

namespace {

// Past this many names kept, the reader starts afresh: a session reads far fewer.
constexpr std::size_t kMaxKept = 100000;
// Runs asked for one GETNEXT when every name they bring is hidden from SNMPv1.
constexpr int kMaxRunsPerAnswer = 64;
// Sub-identifiers of the largest value appended to a name's predecessor: no agent has an
// instance below them, so nothing lies between that name and the one asked for.
constexpr std::size_t kFiller = 3;
constexpr std::size_t kMaxOidLength = 128;

bool HiddenFromVersion1(const SnmpValue& value) {
    return value.type == SnmpValue::Type::Counter64 || value.IsException();
}

}  // namespace

std::optional<Oid> NameJustBefore(const Oid& name) {
    if (name.size() < 2)
        return std::nullopt;
    Oid before(name.begin(), name.end() - 1);
    if (name.back() == 0)
        return before;  // the first name under a prefix is its ".0"
    before.push_back(name.back() - 1);
    if (before.size() + kFiller > kMaxOidLength)
        return std::nullopt;  // no room for the filler: the name is asked for itself
    before.insert(before.end(), kFiller, 0xFFFFFFFFu);
    return before;
}

BulkReadingAgent::BulkReadingAgent(SnmpAgent& inner, int bulkSize)
    : inner_(inner), bulkSize_(std::clamp(bulkSize, 1, 1000)) {}

void BulkReadingAgent::Forget() {
    successors_.clear();
    values_.clear();
}

bool BulkReadingAgent::Fetch(std::vector<Oid>& waiting) {
    if (values_.size() > kMaxKept)
        Forget();
    ++requests_;
    const Oid from = waiting.back();
    const auto run = inner_.GetBulk(from, bulkSize_);
    if (!run) {
        failure_ = inner_.LastFailure();
        return false;
    }
    Oid last = from;
    for (const SnmpBinding& binding : *run) {
        if (binding.value.type == SnmpValue::Type::EndOfMibView) {
            for (const Oid& w : waiting)
                successors_[w] = std::nullopt;
            waiting.clear();
            return true;
        }
        // A run that turns back is an agent going round: its turn is what a GETNEXT of the
        // name before it answers, and the walk that asks sees it for itself.
        if (!OidLess(last, binding.name)) {
            for (const Oid& w : waiting)
                successors_[w] = binding;
            waiting.clear();
            return true;
        }
        last = binding.name;
        if (HiddenFromVersion1(binding.value)) {
            waiting.push_back(binding.name);
            continue;
        }
        for (const Oid& w : waiting)
            successors_[w] = binding;
        values_[binding.name] = binding.value;
        waiting = {binding.name};
    }
    // The run's last name waits for the next run; an empty run tells nothing more.
    if (run->empty())
        waiting.clear();
    else if (!HiddenFromVersion1(run->back().value))
        waiting.clear();
    return true;
}

std::optional<SnmpBinding> BulkReadingAgent::GetNext(const Oid& name) {
    failure_ = SnmpFailure::None;
    std::vector<Oid> waiting = {name};
    for (int runs = 0; runs < kMaxRunsPerAnswer; ++runs) {
        const auto known = successors_.find(name);
        if (known != successors_.end()) {
            failure_ = known->second ? SnmpFailure::None : SnmpFailure::ErrorStatus;
            return known->second;
        }
        if (waiting.empty() || !Fetch(waiting))
            break;
    }
    if (failure_ == SnmpFailure::None)
        failure_ = SnmpFailure::ErrorStatus;
    return std::nullopt;
}

std::optional<SnmpBinding> BulkReadingAgent::Get(const Oid& name) {
    failure_ = SnmpFailure::None;
    auto known = values_.find(name);
    if (known == values_.end()) {
        const auto before = NameJustBefore(name);
        if (!before) {
            ++requests_;
            auto answer = inner_.Get(name);
            failure_ = answer ? SnmpFailure::None : inner_.LastFailure();
            return answer;
        }
        std::vector<Oid> waiting = {*before};
        if (!Fetch(waiting))
            return std::nullopt;
        known = values_.find(name);
    }
    if (known == values_.end()) {
        failure_ = SnmpFailure::ErrorStatus;  // as SNMPv1's noSuchName
        return std::nullopt;
    }
    failure_ = SnmpFailure::None;
    return SnmpBinding{known->first, known->second};
}

}  // namespace vtx
