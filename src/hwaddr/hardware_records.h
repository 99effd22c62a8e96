#pragma once
// The hardware addresses a profile's nodes were seen with, kept beside the profile in
// "<name>.vtx-mac" (the profile's own bytes stay as they are): one line per address,
//   10.199.1.10 00:1B:21:0A:0B:0C 1734345600 1734349200
// (address, hardware address, first and last seen in seconds since 1970) after the line
// "Vantorix MAC 1". Written whole and atomically with the profile; read with the rules of every
// stored file (whole lines are used, damage is told and the original kept aside).

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "common/address.h"
#include "common/file_io.h"
#include "hwaddr/hardware_address.h"
#include "hwaddr/neighbour_table.h"

namespace vtx {

inline constexpr char kHardwareRecordsHeader[] = "Vantorix MAC 1";

struct HardwareRecord {
    Ipv4 address = 0;
    HardwareAddress hardware;
    std::int64_t firstSeen = 0;
    std::int64_t lastSeen = 0;

    bool operator==(const HardwareRecord&) const = default;
};

struct HardwareRecordsRead : StoredFileRead {
    std::vector<HardwareRecord> records;  // sorted by address, one per address
};

// The file beside a profile (ProfileCompanionPath): "casa.vtx" gives "casa.vtx-mac", "rete.sedeA"
// gives "rete.sedeA.vtx-mac".
std::filesystem::path HardwareRecordsPath(const std::filesystem::path& profile);

HardwareRecordsRead ParseHardwareRecords(std::span<const std::uint8_t> bytes);
// A missing file is an empty list, not an error.
HardwareRecordsRead ReadHardwareRecords(const std::filesystem::path& path);
std::string FormatHardwareRecords(const std::vector<HardwareRecord>& records);
Result<bool, FileError> WriteHardwareRecords(const std::filesystem::path& path,
                                             const std::vector<HardwareRecord>& records);

// An address now answered from another hardware address than the one it had.
struct HardwareChange {
    Ipv4 address = 0;
    HardwareAddress before;
    HardwareAddress now;

    bool operator==(const HardwareChange&) const = default;
};

// Puts what a cycle saw into the records (sorted by address): a new address is recorded (its
// first sight is no change), a known one gets its last sight, and one seen with another
// hardware address is a change; the record then holds the new address, first seen now.
std::vector<HardwareChange> RecordSightings(std::vector<HardwareRecord>& records,
                                            const std::vector<Neighbour>& seen, std::int64_t now);

// The record of an address, or nothing.
const HardwareRecord* FindHardwareRecord(const std::vector<HardwareRecord>& records, Ipv4 address);

}  // namespace vtx
