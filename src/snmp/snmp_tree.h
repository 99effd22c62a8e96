#pragma once
// The SNMP details tree: lines of text with an icon, in a hierarchy, built by the session on its
// worker thread. Every change is told to an observer, which a window mirrors on its own thread.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vtx {

using LineId = std::size_t;
inline constexpr LineId kTreeTop = static_cast<LineId>(-1);  // the parent of root lines

class SnmpTreeObserver {
public:
    virtual ~SnmpTreeObserver() = default;
    virtual void Cleared() = 0;
    // A line at `position` among the children of `parent` (kTreeTop for a root line).
    virtual void LineAdded(LineId id, LineId parent, std::size_t position, const std::string& text,
                           int icon) = 0;
    virtual void IconChanged(LineId id, int icon) = 0;
    // One line, or the whole tree when `id` is kTreeTop.
    virtual void Expanded(LineId id, bool expanded) = 0;
};

struct SnmpLine {
    std::string text;
    int icon = 0;
    std::optional<long long> key;  // the interface index of an interface line
    LineId parent = kTreeTop;
    std::vector<LineId> children;
};

class SnmpTree {
public:
    explicit SnmpTree(SnmpTreeObserver* observer = nullptr) : observer_(observer) {}

    void Clear();
    LineId Add(LineId parent, const std::string& text, int icon, std::optional<long long> key = {});
    // Inserted before the parent's first child.
    LineId AddFirst(LineId parent, const std::string& text, int icon);
    void SetIcon(LineId id, int icon);
    void Expand(LineId id, bool expanded = true);
    void ExpandAll();

    std::optional<LineId> FindChild(LineId parent, const std::string& text) const;
    std::optional<LineId> FindChildByKey(LineId parent, long long key) const;
    const SnmpLine& Line(LineId id) const { return lines_.at(id); }
    const std::vector<LineId>& Children(LineId parent) const;
    std::size_t size() const { return lines_.size(); }

    // Every line in tree order, a tab per level below the root, each ended by CR LF.
    std::string TabbedText() const;
    // The same lines as nested JSON: [{"text":..., "icon":..., "children":[...]}, ...].
    std::string Json() const;

private:
    LineId Insert(LineId parent, std::size_t position, const std::string& text, int icon,
                  std::optional<long long> key);
    void AppendTabbed(LineId id, int depth, std::string& out) const;
    void AppendJson(const std::vector<LineId>& ids, std::string& out) const;

    SnmpTreeObserver* observer_;
    std::vector<SnmpLine> lines_;
    std::vector<LineId> roots_;
};

}  // namespace vtx
