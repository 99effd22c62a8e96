#include "engine/node_text.h"

#include <deque>
#include <unordered_map>

#include "engine/classify.h"
#include "engine/node_model.h"

namespace vtx {

namespace {

constexpr int kLongestSharedDistance = 255;

// The shared texts, made once and never freed: rows may outlive any other owner.
class SharedTexts {
public:
    SharedTexts() {
        for (const char* text : {"", text::kOnline, text::kOffline, text::kWindows, text::kChecking,
                                 text::kNone, text::kOn, text::kNotAvailable,
                                 OsClassFromCode(1).text}) {
            Add(text);
        }
        for (int hops = 0; hops <= kLongestSharedDistance; ++hops) Add(DistanceText(hops));
    }

    const std::string* Find(std::string_view text) const {
        const auto found = byText_.find(text);
        return found == byText_.end() ? nullptr : found->second;
    }

private:
    void Add(std::string text) {
        if (Find(text)) return;
        const std::string& kept = texts_.emplace_back(std::move(text));
        byText_.emplace(std::string_view(kept), &kept);
    }

    std::deque<std::string> texts_;  // stays in place as it grows
    std::unordered_map<std::string_view, const std::string*> byText_;
};

const SharedTexts& Shared() {
    static const auto* shared = new SharedTexts;
    return *shared;
}

std::uintptr_t Hold(std::string_view text) {
    if (const std::string* shared = Shared().Find(text)) {
        return reinterpret_cast<std::uintptr_t>(shared);
    }
    return reinterpret_cast<std::uintptr_t>(new std::string(text)) | 1;
}

// The empty text, looked up once: every new row starts with nine of them.
std::uintptr_t EmptyBits() {
    static const auto empty = reinterpret_cast<std::uintptr_t>(Shared().Find(""));
    return empty;
}

}  // namespace

NodeText::NodeText() noexcept : bits_(EmptyBits()) {}

NodeText::NodeText(std::string_view text) : bits_(Hold(text)) {}

NodeText::NodeText(const NodeText& other)
    : bits_(other.shared() ? other.bits_ : Hold(other.str())) {}

NodeText::NodeText(NodeText&& other) noexcept : bits_(other.bits_) {
    other.bits_ = EmptyBits();
}

NodeText& NodeText::operator=(const NodeText& other) {
    if (this != &other) {
        const std::uintptr_t held = other.shared() ? other.bits_ : Hold(other.str());
        Release();
        bits_ = held;
    }
    return *this;
}

NodeText& NodeText::operator=(NodeText&& other) noexcept {
    if (this != &other) {
        Release();
        bits_ = other.bits_;
        other.bits_ = EmptyBits();
    }
    return *this;
}

NodeText::~NodeText() { Release(); }

void NodeText::Release() noexcept {
    if (!shared()) delete reinterpret_cast<std::string*>(bits_ & ~kOwned);
}

}  // namespace vtx
