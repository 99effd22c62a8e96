#include "profile/profile_store.h"

#include <cstring>

#include "engine/classify.h"

namespace vtx {

namespace {

std::string CutAtBlank(const std::string& text) { return text.substr(0, text.find(' ')); }

void SetValue(NodeRow& row, int column, const std::string& value, bool present) {
    row.texts[column] = value;
    row.icons[column] = present ? icon::kValuePresent : icon::kValueNone;
}

}  // namespace

NodeSnapshot SnapshotOf(const NodeRow& row) {
    NodeSnapshot n;
    n.ip = ParseDotted(row.caption).value_or(row.record.ip);
    n.hostName = row.texts[kColHostName];
    n.nbtAnswered = row.record.nbtAnswered;
    n.snmpAnswered = row.texts[kColSnmp].starts_with('O') ? 1 : 0;
    n.nbtName = row.record.nbtName;
    n.nbtUser = row.record.nbtUser;
    n.nbtFileServer = row.record.nbtFileServer;
    n.distance = HopsFromText(row.texts[kColDistanza]);
    n.notWindows = row.texts[kColSistOp] == text::kWindows ? 0 : 1;
    n.trapOn = row.texts[kColTrap].size() > 1 && row.texts[kColTrap][1] == 'N' ? 1 : 0;
    return n;
}

ProfileData CaptureProfile(ScanEngine& engine) {
    std::lock_guard lock(engine.vtxData);
    ProfileData p;
    p.network = engine.network;
    p.trap = engine.trap;
    for (const auto& range : engine.ranges) {
        p.ranges.push_back({range.first, static_cast<std::int32_t>(range.total)});
    }
    p.nodes.reserve(engine.nodes.size());
    for (std::size_t i = 0; i < engine.nodes.size(); ++i) {
        p.nodes.push_back(SnapshotOf(engine.nodes.row(i)));
    }
    p.snmp = engine.snmp;
    return p;
}

Result<bool, FileError> SaveProfile(ScanEngine& engine, const std::filesystem::path& path) {
    const auto bytes = SerializeProfile(CaptureProfile(engine));
    return WriteFileAtomically(path, bytes);
}

std::unique_ptr<NodeRow> RowFromSnapshot(const NodeSnapshot& node) {
    auto row = std::make_unique<NodeRow>();
    row->caption = FormatDotted(node.ip);
    row->itemIcon = icon::kNodeWaiting;
    row->icons.fill(-1);
    row->texts[kColStato] = text::kOffline;
    row->icons[kColStato] = icon::kOfflineStill;
    SetDistance(*row, node.distance);
    const OsClass os = OsClassFromCode(node.notWindows ? 30 : 0);
    row->texts[kColSistOp] = os.text;
    row->icons[kColSistOp] = os.icon;
    SetValue(*row, kColHostName, node.hostName, !node.hostName.starts_with('-'));
    const bool nbt = node.nbtAnswered == 1;
    SetValue(*row, kColNbtName, nbt ? CutAtBlank(node.nbtName) : text::kNone, nbt);
    SetValue(*row, kColNbtUser, nbt ? CutAtBlank(node.nbtUser) : text::kNone, nbt);
    SetValue(*row, kColSnmp, node.snmpAnswered ? text::kOn : text::kNone, node.snmpAnswered);
    SetValue(*row, kColTrap, node.trapOn ? text::kOn : text::kNone, node.trapOn);
    row->texts[kColMac] = text::kNone;  // the address kept beside the profile fills it
    NodeRecord& record = row->record;
    record.ip = node.ip;
    record.nbtAnswered = node.nbtAnswered;
    std::strncpy(record.nbtName, node.nbtName.c_str(), sizeof record.nbtName - 1);
    std::strncpy(record.nbtUser, node.nbtUser.c_str(), sizeof record.nbtUser - 1);
    record.nbtFileServer = node.nbtFileServer;
    record.prevState = NodeState::Unknown;
    record.curState = NodeState::Offline;
    return row;
}

std::size_t LoadProfile(ScanEngine& engine, const ProfileData& profile) {
    engine.network = DefaultsForOutOfRange(profile.network);
    engine.trap = profile.trap;
    if (profile.snmp) engine.snmp = *profile.snmp;
    engine.ranges.clear();
    for (const auto& stored : profile.ranges) {
        engine.ranges.push_back({stored.first, static_cast<std::uint32_t>(std::max(stored.total, 0)), {}});
    }
    engine.nodes.Clear();
    std::size_t duplicates = 0;
    for (const auto& node : profile.nodes) {
        if (engine.nodes.FindNode(node.ip, kSortByAddress) >= 0) {
            ++duplicates;  // one row per address: the first one listed is kept
            continue;
        }
        engine.nodes.Insert(RowFromSnapshot(node), kSortByAddress);
        if (!engine.ranges.empty()) {
            Counters& range = engine.ranges[engine.RangeOf(node.ip)].counters;
            range.listed += 1;
            range.offline += 1;
        }
    }
    const auto n = static_cast<std::int32_t>(engine.nodes.size());
    engine.totals = {n, 0, n};
    engine.mailQuietRefreshes = 2;
    engine.view().UpdateCounters();
    return duplicates;
}

ProfileError OpenProfile(ScanEngine& engine, const std::filesystem::path& path,
                         ProfileLoadReport* report) {
    ProfileLoadReport local;
    ProfileLoadReport& said = report ? *report : local;
    said = {};
    // The first bytes decide before the rest is read: a large file of another kind is not read
    // whole only to be refused (devices are refused by the read itself).
    auto prefix = ReadFilePrefix(path, kProfileHeaderSize);
    if (!prefix) return ProfileError::CannotRead;
    if (const ProfileRead head = ParseProfile(prefix.value());
        head.error == ProfileError::NotAProfile || head.error == ProfileError::WrongVersion) {
        return head.error;
    }
    auto bytes = ReadWholeFile(path);
    if (!bytes) return ProfileError::CannotRead;
    ProfileRead read = ParseProfile(bytes.value());
    said.headerBytes = read.headerBytes;
    if (read.error != ProfileError::None) return read.error;
    if (read.truncated) {
        said.damaged = true;
        said.damage = read.damage;
        // Every damage keeps its own original: a profile damaged a second time is kept beside
        // the first copy, never instead of it.
        auto kept = KeepDamagedOriginal(path, bytes.value());
        if (kept) {
            said.keptAs = kept.value();
        } else {
            said.keepError = kept.error().message;
        }
    }
    // The file's bytes are not needed past this point; a large profile's rows need the room.
    std::vector<std::uint8_t>().swap(bytes.value());
    said.duplicatesMerged = LoadProfile(engine, read.data);
    return ProfileError::None;
}

std::string DescribeDamage(const ProfileLoadReport& report, const std::filesystem::path& path) {
    std::string text = path.string() + " is damaged: " + std::to_string(report.damage.nodesRead) +
                       " of " + std::to_string(report.damage.nodesPromised) + " nodes were read";
    if (report.damage.rangeCountUnreadable) text += "; its range list is unreadable";
    if (report.damage.rangesDropped) {
        text += "; " + std::to_string(report.damage.rangesDropped) + " impossible ranges dropped";
    }
    if (report.damage.snmpUnreadable) text += "; its SNMP settings are unreadable";
    text += report.keptAs.empty()
                ? "; the original could not be kept (" + report.keepError + "), so the profile will not be saved over it"
                : "; the original is kept as " + report.keptAs.string();
    return text;
}

std::string DescribeHeaderCut(const ProfileLoadReport& report, const std::filesystem::path& path) {
    return path.string() + " is damaged: the file ends inside its header, after " +
           std::to_string(report.headerBytes) + " of " + std::to_string(kProfileHeaderSize) +
           " bytes; nothing could be loaded, and the file is left as it is";
}

}  // namespace vtx
