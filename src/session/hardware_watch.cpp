#include "session/hardware_watch.h"

#include <string>

#include "common/strings.h"
#include "engine/classify.h"
#include "hwaddr/mac_column.h"
#include "hwaddr/neighbour_table.h"

namespace vtx {

namespace {

bool OnTheLan(const NodeRow& row) { return HopsFromText(row.texts[kColDistanza]) == 0; }

}  // namespace

HardwareWatch::HardwareWatch(std::filesystem::path makersFolder)
    : makersFolder_(std::move(makersFolder)) {}

const MakerRegistry& HardwareWatch::Makers(EngineView& view) {
    if (!makers_) {
        // The default folder's lists are the ones the host tools use too: read once.
        MakerListsRead read;
        if (makersFolder_ == kIeeeDataFolder) {
            makers_ = &SystemMakers(&read);
        } else {
            ownMakers_ = MakerRegistry::Load(makersFolder_, &read);
            makers_ = &*ownMakers_;
        }
        const auto names = [](const std::vector<std::string>& lists) {
            std::string text;
            for (const auto& name : lists) text += (text.empty() ? "" : ", ") + name;
            return text;
        };
        if (!read.missing.empty()) {
            view.Log(" ! MAC makers not known: " + makersFolder_.string() + " lacks " + names(read.missing));
        }
        if (!read.unreadable.empty()) {
            view.Log(" ! MAC makers not known: in " + makersFolder_.string() + ", " + names(read.unreadable) +
                     " holds no list of makers");
        }
    }
    return *makers_;
}

HardwareRecordsRead HardwareWatch::Open(ScanEngine& engine, EngineView& view,
                                        const std::filesystem::path& profile) {
    HardwareRecordsRead read = ReadHardwareRecords(HardwareRecordsPath(profile));
    {
        std::lock_guard lock(mutex_);
        path_ = HardwareRecordsPath(profile);
        records_ = read.records;
        savable_ = read.mayBeSaved();
    }
    ShowKnownAddresses(engine, view);
    return read;
}

void HardwareWatch::Close() {
    std::lock_guard lock(mutex_);
    path_.clear();
    records_.clear();
    savable_ = true;
}

void HardwareWatch::ShowKnownAddresses(ScanEngine& engine, EngineView& view) {
    const MakerRegistry& makers = Makers(view);
    std::lock_guard lock(mutex_);
    std::lock_guard rows(engine.vtxData);
    for (std::size_t i = 0; i < engine.nodes.size(); ++i) {
        NodeRow& row = engine.nodes.row(i);
        const HardwareRecord* known = FindHardwareRecord(records_, row.record.ip);
        if (known && OnTheLan(row)) {
            row.texts[kColMac] = MacColumnText(known->hardware, MakerText(makers, known->hardware));
        }
    }
}

void HardwareWatch::Observe(ScanEngine& engine, EngineView& view, std::int64_t now) {
    const auto table = ReadNeighbourTable();
    if (!table) {
        view.Log(" ! MAC addresses not read: " + table.error());
        return;
    }
    Apply(engine, view, table.value(), now);
}

void HardwareWatch::Apply(ScanEngine& engine, EngineView& view, const std::vector<Neighbour>& table,
                          std::int64_t now) {
    const MakerRegistry& makers = Makers(view);
    std::vector<Neighbour> seen;
    std::vector<ScanEngine::MacChange> told;
    std::lock_guard lock(mutex_);
    {
        std::lock_guard rows(engine.vtxData);
        for (std::size_t i = 0; i < engine.nodes.size(); ++i) {
            NodeRow& row = engine.nodes.row(i);
            if (!OnTheLan(row)) {
                row.texts[kColMac] = text::kNone;
                continue;
            }
            if (row.texts[kColStato] != text::kOnline) continue;  // keeps what was last seen
            const auto hardware = FindNeighbour(table, row.record.ip);
            if (!hardware) continue;
            seen.push_back({row.record.ip, *hardware});
            row.texts[kColMac] = MacColumnText(*hardware, MakerText(makers, *hardware));
        }
        for (const HardwareChange& change : RecordSightings(records_, seen, now)) {
            told.push_back({FormatDotted(change.address), FormatHardwareAddress(change.before),
                            FormatHardwareAddress(change.now), MakerText(makers, change.now)});
        }
        engine.macChanges = told;
    }
    for (const auto& c : told) {
        view.Log(" * MAC changed for " + c.address + ": " + c.before + " -> " + c.now + " (" + c.vendor + ")");
    }
    engine.repaintRequest = true;
}

Result<bool, FileError> HardwareWatch::Save() {
    std::lock_guard lock(mutex_);
    if (path_.empty()) return true;
    if (!savable_) {
        return FileError{path_.string() + " is damaged and no copy of it could be kept; it is not saved over"};
    }
    return WriteHardwareRecords(path_, records_);
}

}  // namespace vtx
