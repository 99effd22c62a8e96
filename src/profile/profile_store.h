#pragma once
// Moving a profile between its file and the engine's tables and settings.

#include <filesystem>

#include "engine/scan_engine.h"
#include "profile/profile_file.h"

namespace vtx {

// The snapshot record of a row, as the profile and the report log store it.
NodeSnapshot SnapshotOf(const NodeRow& row);

// The open profile as it would be written: settings, ranges, rows in list order, SNMP block.
// Takes "VTXdata" for the copy.
ProfileData CaptureProfile(ScanEngine& engine);

// Writes the profile safely (a temporary file renamed over the old one): a failed save leaves
// the previous file as it was and says why.
Result<bool, FileError> SaveProfile(ScanEngine& engine, const std::filesystem::path& path);

// Replaces the engine's tables and settings with the profile: every node "OFFLINE", Unknown
// before, counted in its range; settings that would stall or break a cycle (a block size of 0,
// a count beyond what the dialog can hold) fall back to the defaults. The SNMP settings stay as
// they are when the file has no SNMP block. No lock taken: no cycle runs while a profile opens.
// Gives how many rows repeated an address already loaded (merged into the first).
std::size_t LoadProfile(ScanEngine& engine, const ProfileData& profile);

// What opening a profile found beside its data.
struct ProfileLoadReport {
    bool damaged = false;  // parts were lost: see damage; the original was kept as keptAs
    ProfileDamage damage;
    std::size_t duplicatesMerged = 0;  // rows listing an address a row before them had
    std::filesystem::path keptAs;      // the damaged original, copied before any save
    std::string keepError;             // why it could not be copied (then keptAs is empty)
    std::size_t headerBytes = 0;       // with HeaderCut: how much of the header the file holds
    // A damaged file whose original could not be kept must not be saved over.
    bool mayBeSaved() const { return !damaged || !keptAs.empty(); }
};

// Reads and loads the file; the error of the file when it is not a loadable profile. A damaged
// file loads what is whole; it is copied to the first free "<path>.damaged[-N]" first, so that
// the first save (which writes only what was read) cannot take the rest away.
ProfileError OpenProfile(ScanEngine& engine, const std::filesystem::path& path,
                         ProfileLoadReport* report = nullptr);

// One line that names the file and says what was lost and where the original is.
std::string DescribeDamage(const ProfileLoadReport& report, const std::filesystem::path& path);

// One line for a profile refused with HeaderCut: where it ends and that it stays as it is.
std::string DescribeHeaderCut(const ProfileLoadReport& report, const std::filesystem::path& path);

// The row a snapshot becomes when a profile is opened.
std::unique_ptr<NodeRow> RowFromSnapshot(const NodeSnapshot& node);

}  // namespace vtx
