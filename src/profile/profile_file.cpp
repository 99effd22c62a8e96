#include "profile/profile_file.h"

#include "common/profile_companions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/byte_io.h"

namespace vtx {

namespace {

constexpr char kMagic[8] = {'V', 'a', 'n', 't', 'o', 'r', 'i', 'x'};
constexpr std::size_t kHostNameWidth = 128;
constexpr std::size_t kNbtWidth = 16;
constexpr std::size_t kSmtpServerWidth = 64;
constexpr std::size_t kSmtpUserWidth = 32;
constexpr std::size_t kMailAddressWidth = 64;

bool VersionAccepted(double version) {
    return !std::isnan(version) && version >= 1.0 && version <= kProfileVersion;
}

std::int32_t Flag(bool on) { return on ? 1 : 0; }

void WriteHeader(ByteWriter& w, const ProfileData& p) {
    w.Bytes({reinterpret_cast<const std::uint8_t*>(kMagic), sizeof kMagic});
    w.F64(p.version);
    const NetworkSettings& n = p.network;
    for (std::uint32_t v : {n.pingCount, n.pingTimeoutMs, n.pingPauseMs, n.blockSize,
                            n.refreshScanPauseMs, n.rangePauseMs, n.blockPauseMs}) {
        w.I32(static_cast<std::int32_t>(v));
    }
    const TrapSettings& t = p.trap;
    for (bool v : {t.notifyNewNode, t.trapNewNode, t.trapReportWindow, t.soundAlerts,
                   t.mailTrapReport, n.preciseHopCount}) {
        w.I32(Flag(v));
    }
    w.I32(t.smtpPort);
    w.FixedText(t.smtpServer, kSmtpServerWidth);
    w.FixedText(t.smtpUser, kSmtpUserWidth);
    w.FixedText(t.mailAddress, kMailAddressWidth);
}

// Reads the header after magic and version; false when the bytes end inside it.
bool ReadSettings(ByteReader& r, ProfileData& p) {
    std::int32_t values[14];
    for (auto& v : values) {
        const auto read = r.I32();
        if (!read) return false;
        v = *read;
    }
    NetworkSettings& n = p.network;
    std::uint32_t* fields[] = {&n.pingCount,  &n.pingTimeoutMs,      &n.pingPauseMs,
                               &n.blockSize,  &n.refreshScanPauseMs, &n.rangePauseMs,
                               &n.blockPauseMs};
    for (int i = 0; i < 7; ++i) *fields[i] = static_cast<std::uint32_t>(values[i]);
    TrapSettings& t = p.trap;
    t.notifyNewNode = values[7] == 1;
    t.trapNewNode = values[8] == 1;
    t.trapReportWindow = values[9] == 1;
    t.soundAlerts = values[10] == 1;
    t.mailTrapReport = values[11] == 1;
    n.preciseHopCount = values[12] == 1;
    t.smtpPort = values[13];
    auto server = r.FixedText(kSmtpServerWidth);
    auto user = r.FixedText(kSmtpUserWidth);
    auto mail = r.FixedText(kMailAddressWidth);
    if (!mail) return false;
    t.smtpServer = std::move(*server);
    t.smtpUser = std::move(*user);
    t.mailAddress = std::move(*mail);
    return true;
}

void WriteSnmp(ByteWriter& w, const SnmpSettings& s) {
    w.I32(s.TimeoutMs());
    w.I32(s.Retries());
    w.I32(static_cast<std::int32_t>(s.communities.size()));
    for (const auto& community : s.communities) {
        const auto text = std::string_view(community).substr(0, kMaxStoredCommunity);
        w.I32(static_cast<std::int32_t>(text.size()));
        w.Bytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    }
}

// The SNMP block; nothing when it is missing (older file) or damaged.
std::optional<SnmpSettings> ReadSnmp(ByteReader& r, bool& damaged) {
    if (r.atEnd()) return std::nullopt;
    const auto timeout = r.I32();
    const auto retries = r.I32();
    const auto count = r.Count(4);
    if (!count) {
        damaged = true;
        return std::nullopt;
    }
    SnmpSettings s;
    s.timeoutText = std::to_string(*timeout);
    s.retriesText = std::to_string(*retries);
    for (std::uint32_t i = 0; i < *count; ++i) {
        const auto length = r.I32();
        if (!length || *length < 0 || *length > static_cast<std::int32_t>(kMaxStoredCommunity)) {
            damaged = true;
            return std::nullopt;
        }
        const auto bytes = r.Bytes(static_cast<std::size_t>(*length));
        if (!bytes) {
            damaged = true;
            return std::nullopt;
        }
        s.communities.emplace_back(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    }
    return s;
}

// The ranges, the nodes and the SNMP block, as far as they are whole. A count the rest of the
// file cannot hold is damage, not an instruction: what follows it cannot be found, so reading
// stops there and the damage is reported.
void ReadRangesAndNodes(ByteReader& r, ProfileRead& result) {
    ProfileData& p = result.data;
    ProfileDamage& damage = result.damage;
    const std::int64_t rangeCount = r.I32().value_or(0);
    if (rangeCount < 0 || rangeCount * 8 + 4 > static_cast<std::int64_t>(r.remaining())) {
        damage.rangeCountUnreadable = true;
        result.truncated = true;
        return;
    }
    for (std::int64_t i = 0; i < rangeCount; ++i) {
        const Ipv4 first = *r.U32();
        const std::int32_t total = *r.I32();
        if (IsUsableRange(first, total)) {
            p.ranges.push_back({first, total});
        } else {
            ++damage.rangesDropped;
        }
    }
    const std::int64_t nodeCount = *r.I32();
    damage.nodesPromised = nodeCount;
    const std::int64_t whole = static_cast<std::int64_t>(r.remaining() / kNodeSnapshotSize);
    const std::int64_t readable = std::clamp<std::int64_t>(nodeCount, 0, whole);
    p.nodes.reserve(static_cast<std::size_t>(readable));
    for (std::int64_t i = 0; i < readable; ++i) p.nodes.push_back(*ReadNodeSnapshot(r));
    damage.nodesRead = p.nodes.size();
    if (readable != nodeCount) {
        result.truncated = true;  // the SNMP block cannot be told from the cut records
        return;
    }
    p.snmp = ReadSnmp(r, damage.snmpUnreadable);
    result.truncated = damage.rangesDropped > 0 || damage.snmpUnreadable;
}

}  // namespace

bool IsUsableRange(Ipv4 first, std::int64_t total) {
    return total >= 1 && total <= 0x7FFFFFFF && first + (total - 1) <= 0xFFFFFFFFll;
}

void WriteNodeSnapshot(ByteWriter& w, const NodeSnapshot& node) {
    w.U32(node.ip);
    w.FixedText(node.hostName, kHostNameWidth);
    w.U8(node.nbtAnswered);
    w.U8(node.snmpAnswered);
    w.FixedText(node.nbtName, kNbtWidth);
    w.FixedText(node.nbtUser, kNbtWidth);
    w.U8(node.nbtFileServer);
    w.U8(0);
    w.I32(node.distance);
    w.I32(node.notWindows);
    w.I32(node.trapOn);
}

std::optional<NodeSnapshot> ReadNodeSnapshot(ByteReader& r) {
    if (r.remaining() < kNodeSnapshotSize) return std::nullopt;
    NodeSnapshot n;
    n.ip = *r.U32();
    n.hostName = *r.FixedText(kHostNameWidth);
    n.nbtAnswered = *r.U8();
    n.snmpAnswered = *r.U8();
    n.nbtName = *r.FixedText(kNbtWidth);
    n.nbtUser = *r.FixedText(kNbtWidth);
    n.nbtFileServer = *r.U8();
    r.Skip(1);
    n.distance = *r.I32();
    n.notWindows = *r.I32();
    n.trapOn = *r.I32();
    return n;
}

std::vector<std::uint8_t> SerializeProfile(const ProfileData& p) {
    ByteWriter w;
    w.Reserve(kProfileHeaderSize + 8 + 8 * p.ranges.size() + kNodeSnapshotSize * p.nodes.size() +
              12 + (p.snmp ? 132 * p.snmp->communities.size() : 0));
    WriteHeader(w, p);
    w.I32(static_cast<std::int32_t>(p.ranges.size()));
    for (const auto& range : p.ranges) {
        w.U32(range.first);
        w.I32(range.total);
    }
    w.I32(static_cast<std::int32_t>(p.nodes.size()));
    for (const auto& node : p.nodes) WriteNodeSnapshot(w, node);
    if (p.snmp) WriteSnmp(w, *p.snmp);
    return w.take();
}

ProfileRead ParseProfile(std::span<const std::uint8_t> bytes) {
    ProfileRead result;
    ByteReader r(bytes);
    // A file that starts as a profile and stops inside the header is a damaged profile, not
    // some other file: the user is told where it ends.
    auto headerCut = [&] {
        result.error = ProfileError::HeaderCut;
        result.headerBytes = std::min(bytes.size(), kProfileHeaderSize);
        return result;
    };
    const std::size_t magicBytes = std::min(bytes.size(), sizeof kMagic);
    if (magicBytes == 0 || std::memcmp(bytes.data(), kMagic, magicBytes) != 0) {
        result.error = ProfileError::NotAProfile;
        return result;
    }
    if (bytes.size() < sizeof kMagic + 8) return headerCut();
    r.Skip(sizeof kMagic);
    const auto version = r.F64();
    if (!VersionAccepted(*version)) {
        result.error = ProfileError::WrongVersion;
        return result;
    }
    ProfileData& p = result.data;
    p.version = *version;
    if (!ReadSettings(r, p)) return headerCut();
    ReadRangesAndNodes(r, result);
    return result;
}

bool CheckProfileFile(const std::filesystem::path& path) {
    auto bytes = ReadFilePrefix(path, sizeof kMagic + 8);
    if (!bytes) return false;
    ByteReader r(bytes.value());
    const auto magic = r.Bytes(sizeof kMagic);
    const auto version = r.F64();
    return magic && std::memcmp(magic->data(), kMagic, sizeof kMagic) == 0 && version &&
           VersionAccepted(*version);
}

std::filesystem::path ReportLogPathFor(const std::filesystem::path& profilePath) {
    return ProfileCompanionPath(profilePath, kReportLogSuffix);
}

std::string ProfileNameFor(const std::filesystem::path& profilePath) {
    return profilePath.stem().string();
}

}  // namespace vtx
