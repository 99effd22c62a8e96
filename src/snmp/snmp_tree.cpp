#include "snmp/snmp_tree.h"

#include "common/utf8_text.h"

#include <algorithm>

namespace vtx {

void SnmpTree::Clear() {
    lines_.clear();
    roots_.clear();
    if (observer_)
        observer_->Cleared();
}

LineId SnmpTree::Insert(LineId parent, std::size_t position, const std::string& text, int icon,
                        std::optional<long long> key) {
    const LineId id = lines_.size();
    lines_.push_back({text, icon, key, parent, {}});
    std::vector<LineId>& siblings = parent == kTreeTop ? roots_ : lines_.at(parent).children;
    position = std::min(position, siblings.size());
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(position), id);
    if (observer_)
        observer_->LineAdded(id, parent, position, text, icon);
    return id;
}

LineId SnmpTree::Add(LineId parent, const std::string& text, int icon,
                     std::optional<long long> key) {
    return Insert(parent, static_cast<std::size_t>(-1), text, icon, key);
}

LineId SnmpTree::AddFirst(LineId parent, const std::string& text, int icon) {
    return Insert(parent, 0, text, icon, {});
}

void SnmpTree::SetIcon(LineId id, int icon) {
    lines_.at(id).icon = icon;
    if (observer_)
        observer_->IconChanged(id, icon);
}

void SnmpTree::Expand(LineId id, bool expanded) {
    if (observer_)
        observer_->Expanded(id, expanded);
}

void SnmpTree::ExpandAll() {
    if (observer_)
        observer_->Expanded(kTreeTop, true);
}

const std::vector<LineId>& SnmpTree::Children(LineId parent) const {
    return parent == kTreeTop ? roots_ : lines_.at(parent).children;
}

std::optional<LineId> SnmpTree::FindChild(LineId parent, const std::string& text) const {
    for (const LineId child : Children(parent)) {
        if (lines_[child].text == text)
            return child;
    }
    return std::nullopt;
}

std::optional<LineId> SnmpTree::FindChildByKey(LineId parent, long long key) const {
    for (const LineId child : Children(parent)) {
        if (lines_[child].key == key)
            return child;
    }
    return std::nullopt;
}

void SnmpTree::AppendTabbed(LineId id, int depth, std::string& out) const {
    out.append(static_cast<std::size_t>(depth), '\t');
    out += lines_[id].text;
    out += "\r\n";
    for (const LineId child : lines_[id].children)
        AppendTabbed(child, depth + 1, out);
}

std::string SnmpTree::TabbedText() const {
    std::string out;
    for (const LineId root : roots_)
        AppendTabbed(root, 0, out);
    return out;
}

void SnmpTree::AppendJson(const std::vector<LineId>& ids, std::string& out) const {
    out += '[';
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const SnmpLine& line = lines_[ids[i]];
        if (i)
            out += ',';
        out += "{\"text\":" + JsonString(line.text) + ",\"icon\":" + std::to_string(line.icon);
        if (!line.children.empty()) {
            out += ",\"children\":";
            AppendJson(line.children, out);
        }
        out += '}';
    }
    out += ']';
}

std::string SnmpTree::Json() const {
    std::string out;
    AppendJson(roots_, out);
    return out;
}

}  // namespace vtx
