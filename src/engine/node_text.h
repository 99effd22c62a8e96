#pragma once
// A column text of a node row, held in one pointer. The texts that thousands of rows repeat
// ("ONLINE", "-", "?", "Stessa LAN", "03 Hop", ...) point at one copy kept for the whole run;
// any other text (a host name, a NetBIOS name, a MAC address) has a copy of its own. It reads
// as a const std::string&, so code that reads rows keeps working on plain strings.

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace vtx {

class NodeText {
public:
    NodeText() noexcept;
    NodeText(const char* text) : NodeText(std::string_view(text)) {}
    NodeText(const std::string& text) : NodeText(std::string_view(text)) {}
    NodeText(std::string_view text);
    NodeText(const NodeText& other);
    NodeText(NodeText&& other) noexcept;
    NodeText& operator=(const NodeText& other);
    NodeText& operator=(NodeText&& other) noexcept;
    ~NodeText();

    const std::string& str() const noexcept { return *reinterpret_cast<const std::string*>(bits_ & ~kOwned); }
    operator const std::string&() const noexcept { return str(); }
    operator std::string_view() const noexcept { return str(); }
    const char* c_str() const noexcept { return str().c_str(); }
    bool empty() const noexcept { return str().empty(); }
    std::size_t size() const noexcept { return str().size(); }
    template <class Prefix>
    bool starts_with(const Prefix& prefix) const noexcept { return str().starts_with(prefix); }
    template <class Part>
    bool contains(const Part& part) const noexcept { return str().find(part) != std::string::npos; }
    char operator[](std::size_t i) const noexcept { return str()[i]; }

    friend bool operator==(const NodeText& a, const NodeText& b) noexcept { return a.str() == b.str(); }
    friend bool operator==(const NodeText& a, std::string_view b) noexcept { return a.str() == b; }
    friend bool operator==(const NodeText& a, const char* b) noexcept { return a.str() == b; }
    friend bool operator==(const NodeText& a, const std::string& b) noexcept { return a.str() == b; }
    friend std::strong_ordering operator<=>(const NodeText& a, const NodeText& b) noexcept {
        return a.str() <=> b.str();
    }

    // True when the text is one of the shared ones (no copy of its own).
    bool shared() const noexcept { return (bits_ & kOwned) == 0; }

private:
    static constexpr std::uintptr_t kOwned = 1;
    void Release() noexcept;

    std::uintptr_t bits_;  // a std::string*, with kOwned set when this text owns it
};

}  // namespace vtx
