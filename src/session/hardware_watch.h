#pragma once
// What the monitor knows of its nodes' hardware addresses: the makers' lists (read once), the
// addresses kept beside the open profile, and each cycle's reading of the kernel's neighbour
// table into the node list's "MAC / Produttore" column. An address that answers from another
// hardware address than before is a change the cycle reports, like a node that went offline.
//
// Threads: Open and Close while no cycle runs; Observe and Save on the cycle thread, or on the
// window's thread while no cycle runs. The records are guarded by their own mutex; the rows by
// "VTXdata", taken after it.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/engine_view.h"
#include "engine/scan_engine.h"
#include "hwaddr/hardware_records.h"
#include "hwaddr/maker_registry.h"

namespace vtx {

class HardwareWatch {
public:
    explicit HardwareWatch(std::filesystem::path makersFolder = kIeeeDataFolder);

    // The addresses kept beside the profile, shown in the column of the nodes on the LAN. The
    // read tells any damage (the original is then kept aside).
    HardwareRecordsRead Open(ScanEngine& engine, EngineView& view, const std::filesystem::path& profile);
    void Close();

    // After a cycle's replies: the hardware address of every node online on the LAN, recorded,
    // shown, and the changes logged (" * MAC changed for ...") and kept in engine.macChanges.
    void Observe(ScanEngine& engine, EngineView& view, std::int64_t now);
    // The same with the neighbour table given.
    void Apply(ScanEngine& engine, EngineView& view, const std::vector<Neighbour>& table,
               std::int64_t now);

    // Writes the records beside the profile; nothing without one, and nothing over a damaged
    // file whose original could not be kept.
    Result<bool, FileError> Save();

private:
    const MakerRegistry& Makers(EngineView& view);
    void ShowKnownAddresses(ScanEngine& engine, EngineView& view);

    std::filesystem::path makersFolder_;
    const MakerRegistry* makers_ = nullptr;  // the program's lists, or ownMakers_
    std::optional<MakerRegistry> ownMakers_;  // lists of another folder (tests)
    std::mutex mutex_;
    std::filesystem::path path_;
    std::vector<HardwareRecord> records_;
    bool savable_ = true;
};

}  // namespace vtx
