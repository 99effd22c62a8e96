#include "hosttools/node_search.h"

#include <cctype>
#include <mutex>

#include "engine/scan_engine.h"

namespace vtx {

std::string UpperAscii(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::vector<SearchHit> SearchNodes(ScanEngine& engine, const std::string& text, const SearchFields& fields) {
    std::vector<SearchHit> hits;
    if (text.empty()) return hits;
    const std::string wanted = UpperAscii(text);
    auto holds = [&wanted](const std::string& value) { return UpperAscii(value).find(wanted) != std::string::npos; };
    // A hardware address typed "00-1b-21" reads as the list writes it, "00:1B:21".
    std::string wantedMac = wanted;
    for (char& c : wantedMac) c = c == '-' ? ':' : c;
    auto holdsMac = [&](const std::string& value) {
        const std::string upper = UpperAscii(value);
        return upper.find(wanted) != std::string::npos || upper.find(wantedMac) != std::string::npos;
    };
    std::lock_guard lock(engine.vtxData);
    for (std::size_t i = 0; i < engine.nodes.size(); ++i) {
        const NodeRow& row = engine.nodes.row(i);
        const bool found = (fields.hostName && holds(row.texts[kColHostName])) ||
                           (fields.nbtName && holds(row.texts[kColNbtName])) ||
                           (fields.nbtUser && holds(row.texts[kColNbtUser])) ||
                           (fields.hardware && holdsMac(row.texts[kColMac]));
        if (!found) continue;
        hits.push_back({row.caption, row.icons[kColStato], row.texts[kColHostName], row.texts[kColNbtName],
                        row.texts[kColNbtUser], row.icons[kColHostName], row.icons[kColNbtName],
                        row.icons[kColNbtUser], row.texts[kColMac]});
    }
    return hits;
}

}  // namespace vtx
