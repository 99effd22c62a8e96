#include "hwaddr/hardware_records.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "common/profile_companions.h"

namespace vtx {

namespace {

// The fields of one line, separated by single blanks.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at <= line.size()) {
        const std::size_t end = std::min(line.find(' ', at), line.size());
        fields.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    return fields;
}

std::optional<std::int64_t> Seconds(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

std::optional<HardwareRecord> RecordOf(std::string_view line) {
    const auto fields = Fields(line);
    if (fields.size() != 4) return std::nullopt;
    const auto address = ParseDotted(fields[0]);
    const auto hardware = ParseHardwareAddress(fields[1]);
    const auto first = Seconds(fields[2]);
    const auto last = Seconds(fields[3]);
    if (!address || !hardware || !first || !last || *first > *last) return std::nullopt;
    if (FormatDotted(*address) != fields[0]) return std::nullopt;
    return HardwareRecord{*address, *hardware, *first, *last};
}

bool ByAddress(const HardwareRecord& a, const HardwareRecord& b) { return a.address < b.address; }

// A record to search by address.
HardwareRecord Key(Ipv4 address) {
    HardwareRecord key;
    key.address = address;
    return key;
}

}  // namespace

std::filesystem::path HardwareRecordsPath(const std::filesystem::path& profile) {
    return ProfileCompanionPath(profile, kHardwareRecordsSuffix);
}

HardwareRecordsRead ParseHardwareRecords(std::span<const std::uint8_t> bytes) {
    HardwareRecordsRead read;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::size_t at = 0;
    std::size_t badLines = 0;
    bool cut = false;
    bool headerSeen = false;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) {
            cut = true;  // a last line without its end: written part-way
            break;
        }
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // edited where lines end in CR LF
        if (!headerSeen) {
            if (line != kHardwareRecordsHeader) {
                read.error = "it does not begin with \"" + std::string(kHardwareRecordsHeader) + "\"";
                return read;
            }
            headerSeen = true;
            continue;
        }
        if (const auto record = RecordOf(line)) {
            read.records.push_back(*record);
        } else {
            ++badLines;
        }
    }
    if (!headerSeen && !text.empty()) {
        read.error = "it does not begin with \"" + std::string(kHardwareRecordsHeader) + "\"";
        return read;
    }
    std::stable_sort(read.records.begin(), read.records.end(), ByAddress);
    // A line written twice is harmless; two different lines for one address are not.
    read.records.erase(std::unique(read.records.begin(), read.records.end()), read.records.end());
    const auto duplicates = std::unique(read.records.begin(), read.records.end(),
                                        [](const auto& a, const auto& b) { return a.address == b.address; });
    badLines += static_cast<std::size_t>(read.records.end() - duplicates);
    read.records.erase(duplicates, read.records.end());
    if (badLines > 0 || cut) {
        read.error = std::to_string(badLines + (cut ? 1 : 0)) + " of its lines are damaged or cut short";
    }
    return read;
}

HardwareRecordsRead ReadHardwareRecords(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return {};
    return ReadStoredFile<HardwareRecordsRead>(path, ParseHardwareRecords);
}

std::string FormatHardwareRecords(const std::vector<HardwareRecord>& records) {
    std::string text = std::string(kHardwareRecordsHeader) + "\n";
    text.reserve(text.size() + records.size() * 56);
    for (const HardwareRecord& r : records) {
        text += FormatDotted(r.address);
        text += ' ';
        text += FormatHardwareAddress(r.hardware);
        text += ' ';
        text += std::to_string(r.firstSeen);
        text += ' ';
        text += std::to_string(r.lastSeen);
        text += '\n';
    }
    return text;
}

Result<bool, FileError> WriteHardwareRecords(const std::filesystem::path& path,
                                             const std::vector<HardwareRecord>& records) {
    const std::string text = FormatHardwareRecords(records);
    return WriteFileAtomically(
        path, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::vector<HardwareChange> RecordSightings(std::vector<HardwareRecord>& records,
                                            const std::vector<Neighbour>& seen, std::int64_t now) {
    std::vector<HardwareChange> changes;
    std::vector<HardwareRecord> added;
    for (const Neighbour& n : seen) {
        auto found = std::lower_bound(records.begin(), records.end(), Key(n.address),
                                      ByAddress);
        if (found == records.end() || found->address != n.address) {
            added.push_back({n.address, n.hardware, now, now});
            continue;
        }
        if (found->hardware != n.hardware) {
            changes.push_back({n.address, found->hardware, n.hardware});
            *found = {n.address, n.hardware, now, now};
        } else {
            found->lastSeen = std::max(found->lastSeen, now);
        }
    }
    if (!added.empty()) {
        std::stable_sort(added.begin(), added.end(), ByAddress);
        const auto middle = records.insert(records.end(), added.begin(), added.end());
        std::inplace_merge(records.begin(), middle, records.end(), ByAddress);
        records.erase(std::unique(records.begin(), records.end(),
                                  [](const auto& a, const auto& b) { return a.address == b.address; }),
                      records.end());
    }
    return changes;
}

const HardwareRecord* FindHardwareRecord(const std::vector<HardwareRecord>& records, Ipv4 address) {
    const auto found = std::lower_bound(records.begin(), records.end(), Key(address), ByAddress);
    return found != records.end() && found->address == address ? &*found : nullptr;
}

}  // namespace vtx
