#include "snmp/snmp_context.h"

#include "snmp/snmp_texts.h"

namespace vtx {

std::optional<SnmpBinding> SnmpContext::Get(const Oid& name) {
    if (Stopped())
        return std::nullopt;
    ++requests_;
    return agent_.Get(name);
}

std::optional<SnmpBinding> SnmpContext::GetNext(const Oid& name) {
    if (Stopped())
        return std::nullopt;
    ++requests_;
    return agent_.GetNext(name);
}

std::optional<std::string> SnmpContext::Text(const Oid& name) {
    const auto answer = Get(name);
    if (!answer)
        return std::nullopt;
    const SnmpValue& v = answer->value;
    if (v.type != SnmpValue::Type::OctetString && v.type != SnmpValue::Type::IpAddress)
        return std::string();
    return ShownOctets(v.octets);
}

std::optional<std::uint32_t> SnmpContext::Number(const Oid& name) {
    const auto answer = Get(name);
    if (!answer || !answer->value.HasNumber())
        return std::nullopt;
    return answer->value.number;
}

std::optional<Ipv4> SnmpContext::Address(const Oid& name) {
    const auto answer = Get(name);
    if (!answer)
        return std::nullopt;
    return answer->value.Address();
}

LineId SnmpContext::Add(LineId parent, const std::string& text, int icon,
                        std::optional<long long> key) {
    if (Stopped())
        return kTreeTop;
    return tree_.Add(parent, text, icon, key);
}

LineId SnmpContext::AddFirst(LineId parent, const std::string& text, int icon) {
    if (Stopped())
        return kTreeTop;
    return tree_.AddFirst(parent, text, icon);
}

void SnmpContext::SetIcon(LineId id, int icon) {
    if (!Stopped() && id != kTreeTop)
        tree_.SetIcon(id, icon);
}

void SnmpContext::Expand(LineId id, bool expanded) {
    if (!Stopped() && id != kTreeTop)
        tree_.Expand(id, expanded);
}

void SnmpContext::ExpandAll() {
    if (!Stopped())
        tree_.ExpandAll();
}

void SnmpContext::SetStatus(const std::string& text, int icon) {
    SetStatusText(text);
    if (!Stopped())
        view_.StatusIcon(icon);
}

void SnmpContext::SetStatusText(const std::string& text) {
    if (Stopped())
        return;
    status_ = text;
    view_.Status(status_);
}

void SnmpContext::Dot() {
    SetStatusText(status_ + ".");
}

void SnmpContext::Walk(const WalkSpec& spec, const std::function<bool(const SnmpBinding&)>& row) {
    Oid walk = spec.start;
    bool first = true;
    const std::size_t p = spec.columnPosition;
    for (std::size_t rows = 0; rows < kMaxWalkRows && !Stopped(); ++rows) {
        Dot();
        if (!spec.keepColumn && p > 0 && (!first || spec.setColumnOnFirstPass) &&
            walk.size() >= p) {
            walk[p - 1] = spec.keyColumn;
        }
        const auto answer = GetNext(walk);
        if (!answer)
            return;
        const Oid& name = answer->name;
        // An answer that does not move forward would make the walk go round for ever.
        if (!OidLess(walk, name))
            return;
        if (!OidStartsWith(name, walk, spec.prefix))
            return;
        if (spec.exactLength != 0 && name.size() != spec.exactLength)
            return;
        if (name.size() < spec.minLength)
            return;
        if (!spec.keepColumn && p > 0 && (name.size() < p || name[p - 1] != spec.keyColumn))
            return;
        if (spec.tablePosition > 0 &&
            (name.size() < spec.tablePosition || name[spec.tablePosition - 1] != spec.tableValue)) {
            return;
        }
        walk = name;
        first = false;
        if (!row(*answer))
            return;
    }
}

Oid Column(Oid row, std::size_t position, std::uint32_t column) {
    if (position > 0 && row.size() >= position)
        row[position - 1] = column;
    return row;
}

Oid Append(Oid base, std::initializer_list<std::uint32_t> more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

}  // namespace vtx
