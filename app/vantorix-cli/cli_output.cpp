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

using Line = std::array<std::string, kColumns>;

Line LineOf(const NodeRow& row) {
    Line line;
    line[0] = row.caption;
    for (int c = 0; c < kColumnCount; ++c) line[c + 1] = row.texts[c];
    return line;
}

// Copies items out a chunk at a time under "VTXdata" and hands each on outside the lock: a big
// list costs one chunk's memory, and a slow reader of the output never holds the lock.
template <class Item, class Count, class Copy, class Use>
void InChunks(ScanEngine& engine, Count count, Copy copy, Use use) {
    constexpr std::size_t kChunk = 512;
    std::vector<Item> chunk;
    for (std::size_t start = 0;; start += kChunk) {
        chunk.clear();
        {
            std::lock_guard lock(engine.vtxData);
            const std::size_t end = std::min(count(), start + kChunk);
            for (std::size_t i = start; i < end; ++i) chunk.push_back(copy(i));
        }
        if (chunk.empty()) return;
        for (const auto& item : chunk) use(item);
    }
}

template <class Use>
void ForEachLine(ScanEngine& engine, Use use) {
    InChunks<Line>(engine, [&engine] { return engine.nodes.size(); },
                   [&engine](std::size_t i) { return LineOf(engine.nodes.row(i)); }, use);
}

template <class Use>
void ForEachListed(ScanEngine& engine, const std::vector<std::string> ScanEngine::*list, Use use) {
    const auto& all = engine.*list;
    InChunks<std::string>(engine, [&all] { return all.size(); },
                          [&all](std::size_t i) { return all[i]; }, use);
}

std::vector<ScanEngine::MacChange> MacChangesOf(ScanEngine& engine) {
    std::lock_guard lock(engine.vtxData);
    return engine.macChanges;
}

void PrintJsonList(std::FILE* out, ScanEngine& engine,
                   const std::vector<std::string> ScanEngine::*list) {
    std::fputc('[', out);
    bool first = true;
    ForEachListed(engine, list, [&](const std::string& address) {
        std::fprintf(out, "%s%s", first ? "" : ",", JsonString(address).c_str());
        first = false;
    });
    std::fputc(']', out);
}

}  // namespace


void PrintTrapListsText(std::FILE* out, ScanEngine& engine, int cycle) {
    const auto macs = MacChangesOf(engine);
    const int titles[3] = {183, 184, 185};
    const std::vector<std::string> ScanEngine::*lists[3] = {
        &ScanEngine::newList, &ScanEngine::backOnlineList, &ScanEngine::goneOfflineList};
    std::fprintf(out, "Cycle %d\n", cycle);
    for (int k = 0; k < 3; ++k) {
        std::fprintf(out, "%s", Str(titles[k]));
        ForEachListed(engine, lists[k],
                      [out](const std::string& address) { std::fprintf(out, " %s", address.c_str()); });
        std::fprintf(out, "\n");
    }
    for (const auto& c : macs) {
        std::fprintf(out, "MAC cambiato: %s %s -> %s (%s)\n", c.address.c_str(), c.before.c_str(),
                     c.now.c_str(), PrintableText(c.vendor).c_str());
    }
}

void PrintNodesText(std::FILE* out, ScanEngine& engine) {
    // Names come from the network: nothing in them may reach the terminal as a control sequence.
    // The list is read twice, once for the widths of the columns and once to print them.
    std::array<std::size_t, kColumns> widths{};
    for (std::size_t c = 0; c < kColumns; ++c) widths[c] = Utf8Width(Caption(c));
    ForEachLine(engine, [&widths](const Line& line) {
        for (std::size_t c = 0; c < kColumns; ++c) {
            widths[c] = std::max(widths[c], Utf8Width(PrintableText(line[c])));
        }
    });
    auto print = [&](auto text) {
        for (std::size_t c = 0; c < kColumns; ++c) {
            const std::string cell = text(c);
            std::fprintf(out, "%s%s", cell.c_str(),
                         c + 1 == kColumns ? "\n" : std::string(widths[c] - std::min(widths[c], Utf8Width(cell)) + 2, ' ').c_str());
        }
    };
    print([](std::size_t c) { return Caption(c); });
    ForEachLine(engine, [&](const Line& line) {
        print([&line](std::size_t c) { return PrintableText(line[c]); });
    });
}

void PrintJson(std::FILE* out, ScanEngine& engine, const std::string& profile,
               std::uint32_t cycleMs) {
    std::fprintf(out, "{\"profile\":%s,\"cycle_ms\":%u,\"nodes\":[", JsonString(profile).c_str(),
                 static_cast<unsigned>(cycleMs));
    bool first = true;
    std::string json;
    ForEachLine(engine, [&](const Line& line) {
        json = first ? "{" : ",{";
        first = false;
        for (std::size_t c = 0; c < kJsonKeys.size(); ++c) {
            json += (c ? ",\"" : "\"") + std::string(kJsonKeys[c]) + "\":" + JsonString(line[c]);
        }
        const MacColumnParts mac = SplitMacColumn(line[kColumns - 1]);
        json += ",\"mac\":" + JsonOrNull(mac.mac) + ",\"vendor\":" + JsonOrNull(mac.vendor) + "}";
        std::fputs(json.c_str(), out);
    });
    std::fputs("],\"new\":", out);
    PrintJsonList(out, engine, &ScanEngine::newList);
    std::fputs(",\"backOnline\":", out);
    PrintJsonList(out, engine, &ScanEngine::backOnlineList);
    std::fputs(",\"goneOffline\":", out);
    PrintJsonList(out, engine, &ScanEngine::goneOfflineList);
    const auto macs = MacChangesOf(engine);
    json = ",\"macChanged\":[";
    for (std::size_t i = 0; i < macs.size(); ++i) {
        const auto& c = macs[i];
        json += std::string(i ? "," : "") + "{\"address\":" + JsonString(c.address) +
                ",\"old\":" + JsonString(c.before) + ",\"new\":" + JsonString(c.now) +
                ",\"vendor\":" + JsonOrNull(c.vendor) + "}";
    }
    json += "]}\n";
    std::fputs(json.c_str(), out);
}

}  // namespace vtx::cli
