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
    std::lock_guard lock(engine.vtxData);
    for (std::size_t i = 0; i < engine.nodes.size(); ++i) {
        const NodeRow& row = engine.nodes.row(i);
        const bool found = (fields.hostName && holds(row.texts[kColHostName])) ||
                           (fields.nbtName && holds(row.texts[kColNbtName])) ||
                           (fields.nbtUser && holds(row.texts[kColNbtUser]));
        if (!found) continue;
        hits.push_back({row.caption, row.icons[kColStato], row.texts[kColHostName], row.texts[kColNbtName],
                        row.texts[kColNbtUser], row.icons[kColHostName], row.icons[kColNbtName],
                        row.icons[kColNbtUser]});
    }
    return hits;
}

}  // namespace vtx
