#include "alerts/ntfy_message.h"

#include <algorithm>

#include "common/byte_io.h"
#include "common/strings.h"
#include "common/utf8_text.h"
#include "engine/trapping.h"

namespace vtx {

namespace {

// A phone shows a few lines; the rest is counted.
constexpr std::size_t kMaxLinesPerList = 20;
constexpr std::size_t kMaxTitleBytes = 120;

std::string NodeText(const AlertNode& node) {
    std::string line = "* " + node.address;
    if (!node.name.empty()) line += " (" + PrintableText(node.name) + ")";
    if (!node.maker.empty()) line += " - " + PrintableText(node.maker);
    return line;
}

void AddList(std::string& body, const char* heading, const std::vector<AlertNode>& nodes) {
    if (nodes.empty()) return;
    body += std::string(body.empty() ? "" : "\n") + heading + "\n";
    const std::size_t shown = std::min(nodes.size(), kMaxLinesPerList);
    for (std::size_t i = 0; i < shown; ++i) body += NodeText(nodes[i]) + "\n";
    if (nodes.size() > shown) body += "... e altri " + std::to_string(nodes.size() - shown) + "\n";
}

}  // namespace

std::string HeaderValue(const std::string& text) {
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
    if (plain) return text.substr(0, kMaxTitleBytes);
    const std::string clean(CutAtCharacter(PrintableText(text), kMaxTitleBytes));
    return "=?UTF-8?B?" + Base64({reinterpret_cast<const std::uint8_t*>(clean.data()), clean.size()}) + "?=";
}

std::string NtfyTitle(const std::string& program, const std::string& group) {
    std::string name = program;
    if (!name.empty()) name[0] = static_cast<char>(name[0] - ('a' <= name[0] && name[0] <= 'z' ? 32 : 0));
    return group.empty() ? name : name + " - " + group;
}

NtfyMessage NtfyMessageOf(const AlertNews& news, const std::string& title) {
    NtfyMessage message;
    AddList(message.body, Str(183), news.newNodes);
    AddList(message.body, Str(184), news.backOnline);
    AddList(message.body, Str(185), news.goneOffline);
    if (!news.macChanged.empty()) {
        message.body += std::string(message.body.empty() ? "" : "\n") + kMacChangedTitle + "\n";
        for (const AlertMacChange& c : news.macChanged) {
            message.body += "* " + c.address + ": " + c.before + " -> " + c.now +
                            (c.maker.empty() ? "" : " (" + PrintableText(c.maker) + ")") + "\n";
        }
    }
    if (!message.body.empty() && message.body.back() == '\n') message.body.pop_back();
    // Something gone or swapped wants a look soon; arrivals are ordinary news.
    const bool urgent = !news.goneOffline.empty() || !news.macChanged.empty();
    std::vector<std::string> tags;
    if (!news.goneOffline.empty()) tags.push_back("red_circle");
    if (!news.backOnline.empty()) tags.push_back("green_circle");
    if (!news.newNodes.empty()) tags.push_back("new");
    if (!news.macChanged.empty()) tags.push_back("warning");
    std::string tagText;
    for (const std::string& tag : tags) tagText += (tagText.empty() ? "" : ",") + tag;
    message.headers.push_back("Title: " + HeaderValue(title));
    message.headers.push_back(std::string("Priority: ") + (urgent ? "high" : "default"));
    if (!tagText.empty()) message.headers.push_back("Tags: " + tagText);
    return message;
}

}  // namespace vtx
