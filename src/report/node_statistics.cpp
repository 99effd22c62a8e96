#include "report/node_statistics.h"

#include "engine/scan_engine.h"

#include <mutex>

namespace vtx {

NodeStatistics CountStatistics(ScanEngine& engine, std::optional<std::size_t> range) {
    NodeStatistics s;
    std::lock_guard lock(engine.vtxData);
    if (range && *range >= engine.ranges.size())
        return s;
    const Counters& counters = range ? engine.ranges[*range].counters : engine.totals;
    s.online = counters.online;
    s.offline = counters.offline;
    for (std::size_t i = 0; i < engine.nodes.size(); ++i) {
        const NodeRow& row = engine.nodes.row(i);
        if (range && engine.RangeOf(row.record.ip) != *range)
            continue;
        if (row.texts[kColStato] == "OFFLINE")
            continue;
        (row.texts[kColSistOp] == "WINDOWS" ? s.windows : s.notWindows)++;
        (row.texts[kColNbtName] == "-" ? s.netbiosInactive : s.netbiosActive)++;
        (row.texts[kColSnmp] == "-" ? s.snmpInactive : s.snmpActive)++;
    }
    return s;
}

}  // namespace vtx
