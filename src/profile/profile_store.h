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
void LoadProfile(ScanEngine& engine, const ProfileData& profile);

// Reads and loads the file; the error of the file when it is not a loadable profile.
ProfileError OpenProfile(ScanEngine& engine, const std::filesystem::path& path);

// The row a snapshot becomes when a profile is opened.
std::unique_ptr<NodeRow> RowFromSnapshot(const NodeSnapshot& node);

}  // namespace vtx
