#include "hwaddr/maker_registry.h"

#include <algorithm>

#include "common/file_io.h"

namespace vtx {

namespace {

constexpr int kBits[3] = {36, 28, 24};

// The next field of a CSV line from `at`: quoted ("" inside stands for one quote) or plain.
// Leaves `at` after the field's comma, or at the end.
std::string NextField(std::string_view line, std::size_t& at) {
    std::string field;
    if (at < line.size() && line[at] == '"') {
        ++at;
        while (at < line.size()) {
            if (line[at] == '"') {
                if (at + 1 < line.size() && line[at + 1] == '"') {
                    field += '"';
                    at += 2;
                    continue;
                }
                ++at;
                break;
            }
            field += line[at++];
        }
        while (at < line.size() && line[at] != ',') ++at;
    } else {
        const std::size_t end = std::min(line.find(',', at), line.size());
        field.assign(line.substr(at, end - at));
        at = end;
    }
    if (at < line.size()) ++at;  // the comma
    return field;
}

std::optional<std::uint64_t> HexNumber(std::string_view text, std::size_t digits) {
    if (text.size() != digits) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        const int d = HexDigitValue(c);
        if (d < 0) return std::nullopt;
        value = value * 16 + static_cast<std::uint64_t>(d);
    }
    return value;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

int MakerRegistry::TableOf(int bits) {
    for (int i = 0; i < 3; ++i) {
        if (kBits[i] == bits) return i;
    }
    return -1;
}

MakerRegistry MakerRegistry::Load(const std::filesystem::path& folder, MakerListsRead* read) {
    MakerRegistry registry;
    const std::pair<const char*, int> lists[] = {
        {"oui.csv", 24}, {"mam.csv", 28}, {"oui36.csv", 36}, {"iab.csv", 36}};
    for (const auto& [name, bits] : lists) {
        const auto bytes = ReadWholeFile(folder / name, 64u << 20);
        if (!bytes) {
            if (read) read->missing.push_back(name);
            continue;
        }
        const auto& b = bytes.value();
        const std::size_t taken =
            registry.AddList(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()), bits);
        if (taken == 0 && read) read->unreadable.push_back(name);
    }
    registry.Finish();
    return registry;
}

std::size_t MakerRegistry::AddList(std::string_view csv, int bits) {
    const int table = TableOf(bits);
    if (table < 0) return 0;
    std::size_t taken = 0;
    std::size_t start = 0;
    while (start < csv.size()) {
        const std::size_t end = std::min(csv.find('\n', start), csv.size());
        const std::string_view line = csv.substr(start, end - start);
        start = end + 1;
        std::size_t at = 0;
        NextField(line, at);  // the registry's name
        const auto prefix = HexNumber(Trimmed(NextField(line, at)), static_cast<std::size_t>(bits / 4));
        const std::string name(Trimmed(NextField(line, at)));
        if (!prefix || name.empty() || name.find('\0') != std::string::npos) continue;
        auto [place, added] = nameOffsets_.try_emplace(name, static_cast<std::uint32_t>(names_.size()));
        if (added) names_.append(name).push_back('\0');
        tables_[static_cast<std::size_t>(table)].push_back({*prefix, place->second});
        ++taken;
    }
    return taken;
}

void MakerRegistry::Finish() {
    nameOffsets_ = {};
    for (auto& table : tables_) {
        std::stable_sort(table.begin(), table.end());
        table.shrink_to_fit();
    }
    names_.shrink_to_fit();
}

std::string_view MakerRegistry::MakerOf(const HardwareAddress& address) const {
    for (int i = 0; i < 3; ++i) {
        const auto& table = tables_[static_cast<std::size_t>(i)];
        const Entry wanted{HardwarePrefix(address, kBits[i]), 0};
        const auto found = std::lower_bound(table.begin(), table.end(), wanted);
        if (found != table.end() && found->prefix == wanted.prefix) {
            return std::string_view(names_.data() + found->name);
        }
    }
    return {};
}

std::size_t MakerRegistry::prefixCount() const {
    std::size_t n = 0;
    for (const auto& table : tables_) n += table.size();
    return n;
}

std::size_t MakerRegistry::memoryBytes() const {
    std::size_t bytes = names_.capacity();
    for (const auto& table : tables_) bytes += table.capacity() * sizeof(Entry);
    return bytes;
}

const MakerRegistry& SystemMakers(MakerListsRead* read) {
    static MakerListsRead found;
    static const MakerRegistry makers = MakerRegistry::Load(kIeeeDataFolder, &found);
    if (read) *read = found;
    return makers;
}

std::string MakerText(const MakerRegistry& registry, const HardwareAddress& address) {
    if (IsLocallyAdministered(address)) return "amministrato localmente";
    return std::string(registry.MakerOf(address));
}

}  // namespace vtx
