#include "cli_output.h"

#include <algorithm>
#include <array>
#include <vector>

#include "common/strings.h"
#include "common/utf8_text.h"
#include "hwaddr/mac_column.h"

namespace vtx::cli {

namespace {

// The node list's columns: the address, then its sub-items; the last, "MAC / Produttore", is
// two keys in JSON ("mac" and "vendor").
constexpr std::size_t kColumns = 1 + kColumnCount;
constexpr std::array<int, kColumns - 1> kCaptionIds = {204, 205, 206, 207, 208, 209, 210, 211, 212};
constexpr std::array<const char*, kColumns - 1> kJsonKeys = {
    "IPAddress", "Status", "Distance", "OS", "HostName", "NetBIOSName", "NetBIOSUser", "SNMP", "Trap"};

std::string Caption(std::size_t column) {
    return column < kCaptionIds.size() ? Str(kCaptionIds[column]) : kMacCaption;
}

std::string JsonOrNull(const std::string& text) { return text.empty() ? "null" : JsonString(text); }

using Line = std::array<std::string, kColumns>;

std::vector<Line> Lines(ScanEngine& engine) {
    std::lock_guard lock(engine.vtxData);
    std::vector<Line> lines;
    lines.reserve(engine.nodes.size());
    for (std::size_t i = 0; i < engine.nodes.size(); ++i) {
        const NodeRow& row = engine.nodes.row(i);
        Line line;
        line[0] = row.caption;
        for (int c = 0; c < kColumnCount; ++c) line[c + 1] = row.texts[c];
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string JsonList(const std::vector<std::string>& list) {
    std::string out = "[";
    for (std::size_t i = 0; i < list.size(); ++i) out += (i ? "," : "") + JsonString(list[i]);
    return out + "]";
}

}  // namespace


void PrintTrapListsText(std::FILE* out, ScanEngine& engine, int cycle) {
    std::vector<std::string> lists[3];
    {
        std::lock_guard lock(engine.vtxData);
        lists[0] = engine.newList;
        lists[1] = engine.backOnlineList;
        lists[2] = engine.goneOfflineList;
    }
    std::vector<ScanEngine::MacChange> macs;
    {
        std::lock_guard lock(engine.vtxData);
        macs = engine.macChanges;
    }
    const int titles[3] = {183, 184, 185};
    std::fprintf(out, "Cycle %d\n", cycle);
    for (int k = 0; k < 3; ++k) {
        std::fprintf(out, "%s", Str(titles[k]));
        for (const auto& address : lists[k]) std::fprintf(out, " %s", address.c_str());
        std::fprintf(out, "\n");
    }
    for (const auto& c : macs) {
        std::fprintf(out, "MAC cambiato: %s %s -> %s (%s)\n", c.address.c_str(), c.before.c_str(),
                     c.now.c_str(), PrintableText(c.vendor).c_str());
    }
}

void PrintNodesText(std::FILE* out, ScanEngine& engine) {
    // Names come from the network: nothing in them may reach the terminal as a control sequence.
    auto lines = Lines(engine);
    for (auto& line : lines) {
        for (auto& cell : line) cell = PrintableText(cell);
    }
    std::array<std::size_t, kColumns> widths{};
    for (std::size_t c = 0; c < kColumns; ++c) widths[c] = Utf8Width(Caption(c));
    for (const auto& line : lines) {
        for (std::size_t c = 0; c < kColumns; ++c) widths[c] = std::max(widths[c], Utf8Width(line[c]));
    }
    auto print = [&](auto text) {
        for (std::size_t c = 0; c < kColumns; ++c) {
            const std::string cell = text(c);
            std::fprintf(out, "%s%s", cell.c_str(),
                         c + 1 == kColumns ? "\n" : std::string(widths[c] - Utf8Width(cell) + 2, ' ').c_str());
        }
    };
    print([](std::size_t c) { return Caption(c); });
    for (const auto& line : lines) print([&](std::size_t c) { return line[c]; });
}

void PrintJson(std::FILE* out, ScanEngine& engine, const std::string& profile,
               std::uint32_t cycleMs) {
    const auto lines = Lines(engine);
    std::string json = "{\"profile\":" + JsonString(profile) +
                       ",\"cycle_ms\":" + std::to_string(cycleMs) + ",\"nodes\":[";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        json += i ? ",{" : "{";
        for (std::size_t c = 0; c < kJsonKeys.size(); ++c) {
            json += (c ? ",\"" : "\"") + std::string(kJsonKeys[c]) + "\":" + JsonString(lines[i][c]);
        }
        const MacColumnParts mac = SplitMacColumn(lines[i][kColumns - 1]);
        json += ",\"mac\":" + JsonOrNull(mac.mac) + ",\"vendor\":" + JsonOrNull(mac.vendor) + "}";
    }
    std::lock_guard lock(engine.vtxData);
    json += "],\"new\":" + JsonList(engine.newList) +
            ",\"backOnline\":" + JsonList(engine.backOnlineList) +
            ",\"goneOffline\":" + JsonList(engine.goneOfflineList) + ",\"macChanged\":[";
    for (std::size_t i = 0; i < engine.macChanges.size(); ++i) {
        const auto& c = engine.macChanges[i];
        json += std::string(i ? "," : "") + "{\"address\":" + JsonString(c.address) +
                ",\"old\":" + JsonString(c.before) + ",\"new\":" + JsonString(c.now) +
                ",\"vendor\":" + JsonOrNull(c.vendor) + "}";
    }
    json += "]}\n";
    std::fputs(json.c_str(), out);
}

}  // namespace vtx::cli
