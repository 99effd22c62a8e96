#pragma once
// The profile file (name + ".vtx"): header with the profile's settings, the scan ranges, one
// 180-byte NodeSnapshot per node and the SNMP settings. Little-endian, fixed-width texts.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/address.h"
#include "common/file_io.h"
#include "engine/settings.h"

namespace vtx {

// Release 2.50, build 35.
inline constexpr double kProfileVersion = 2.5035;
inline constexpr std::size_t kProfileHeaderSize = 232;
inline constexpr std::size_t kNodeSnapshotSize = 180;
inline constexpr std::size_t kMaxStoredCommunity = 127;

// One node as the profile file and the report log store it.
struct NodeSnapshot {
    Ipv4 ip = 0;
    std::string hostName;  // "HostName" column, at most 127 characters
    std::uint8_t nbtAnswered = 0;
    std::uint8_t snmpAnswered = 0;
    std::string nbtName;  // at most 15 characters
    std::string nbtUser;
    std::uint8_t nbtFileServer = 0;
    std::int32_t distance = 0;
    std::int32_t notWindows = 0;
    std::int32_t trapOn = 0;

    bool operator==(const NodeSnapshot&) const = default;
};

struct StoredRange {
    Ipv4 first = 0;
    std::int32_t total = 0;

    bool operator==(const StoredRange&) const = default;
};

struct ProfileData {
    double version = kProfileVersion;
    NetworkSettings network;
    TrapSettings trap;
    std::vector<StoredRange> ranges;
    std::vector<NodeSnapshot> nodes;
    std::optional<SnmpSettings> snmp;  // absent in files of older releases

    bool operator==(const ProfileData&) const = default;
};

enum class ProfileError {
    None,
    NotAProfile,    // string 157
    WrongVersion,   // string 158
    CannotRead,
    HeaderCut,      // it starts as a profile but ends inside its header: nothing can be loaded
};

// What a damaged profile lost on reading: everything whole was read, the rest is told.
struct ProfileDamage {
    std::int64_t nodesPromised = 0;  // the stored node count (may be negative or huge)
    std::size_t nodesRead = 0;
    std::size_t rangesDropped = 0;   // ranges that end past 255.255.255.255 or hold nothing
    bool rangeCountUnreadable = false;  // more ranges than the file holds: nothing after them
    bool snmpUnreadable = false;        // the SNMP block is damaged; the settings in force stay
};

struct ProfileRead {
    ProfileData data;
    ProfileError error = ProfileError::None;
    // Set when the file is damaged: counts it cannot hold, ranges that cannot be, a cut record.
    bool truncated = false;
    ProfileDamage damage;
    std::size_t headerBytes = 0;  // with HeaderCut: how much of the header the file holds
};

// A loaded range's bound: at least one address, at most 2^31 - 1 (the int32 the file stores,
// which is also what a typed range may hold), and not past 255.255.255.255.
bool IsUsableRange(Ipv4 first, std::int64_t total);

void WriteNodeSnapshot(class ByteWriter& writer, const NodeSnapshot& node);
std::optional<NodeSnapshot> ReadNodeSnapshot(class ByteReader& reader);

std::vector<std::uint8_t> SerializeProfile(const ProfileData& profile);
ProfileRead ParseProfile(std::span<const std::uint8_t> bytes);

// True when the file opens, starts with "Vantorix" and has a version in [1.0, 2.5035].
bool CheckProfileFile(const std::filesystem::path& path);

// The report log beside a profile: the path cut at its extension when the fourth character
// from the end is ".", then ".vtx-report".
std::filesystem::path ReportLogPathFor(const std::filesystem::path& profilePath);
// The profile's name: the file name without folder and extension.
std::string ProfileNameFor(const std::filesystem::path& profilePath);

}  // namespace vtx
