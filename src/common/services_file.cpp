#include "common/services_file.h"

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "common/byte_io.h"
#include "common/utf8_text.h"

namespace vtx {

namespace {

// Smallest possible entry: port, L1, one NUL, L2, one NUL.
constexpr std::size_t kMinEntrySize = 4 + 4 + 1 + 4 + 1;

// A field of L bytes holds at most L - 1 bytes of text and its NUL; a field whose NUL is missing
// gives the text that fits, cut at a character's edge as the writer cuts it.
std::optional<std::string> ReadLengthPrefixedText(ByteReader& reader, std::uint32_t maxLength) {
    const auto length = reader.U32();
    if (!length || *length < 1 || *length > maxLength) return std::nullopt;
    auto text = reader.FixedText(*length);
    if (text && text->size() > *length - 1) *text = std::string(CutAtCharacter(*text, *length - 1));
    return text;
}

std::string_view Cut(const std::string& text, std::size_t max) { return CutAtCharacter(text, max); }

}  // namespace

void InsertInPortOrder(std::vector<ServiceEntry>& list, ServiceEntry entry) {
    const auto at = std::upper_bound(
        list.begin(), list.end(), entry.port,
        [](int port, const ServiceEntry& existing) { return port < existing.port; });
    list.insert(at, std::move(entry));
}

ServicesRead ParseServices(std::span<const std::uint8_t> bytes) {
    ServicesRead result;
    ByteReader reader(bytes);
    const auto count = reader.U32();
    if (!count) {
        result.error = "services file damaged: no entry count";
        return result;
    }
    result.promised = *count;
    // The entries that are whole are read; a count the bytes cannot hold is damage found at the
    // first entry that is not there, not a reason to read nothing or to allocate.
    result.entries.reserve(std::min<std::size_t>(*count, reader.remaining() / kMinEntrySize));
    for (std::uint32_t i = 0; i < *count; ++i) {
        const auto port = reader.I32();
        auto name = port ? ReadLengthPrefixedText(reader, kMaxServiceName + 1) : std::nullopt;
        auto description =
            name ? ReadLengthPrefixedText(reader, kMaxServiceDescription + 1) : std::nullopt;
        if (!description) {
            result.error = "services file damaged at entry " + std::to_string(i + 1) + ": " +
                           std::to_string(result.entries.size()) + " of " + std::to_string(*count) +
                           " entries read";
            return result;
        }
        InsertInPortOrder(result.entries, {*port, std::move(*name), std::move(*description)});
    }
    return result;
}

std::vector<std::uint8_t> SerializeServices(const std::vector<ServiceEntry>& entries) {
    ByteWriter writer;
    writer.U32(static_cast<std::uint32_t>(entries.size()));
    for (const auto& entry : entries) {
        const auto name = Cut(entry.name, kMaxServiceName);
        const auto description = Cut(entry.description, kMaxServiceDescription);
        writer.I32(entry.port);
        writer.U32(static_cast<std::uint32_t>(name.size() + 1));
        writer.TextWithNul(name);
        writer.U32(static_cast<std::uint32_t>(description.size() + 1));
        writer.TextWithNul(description);
    }
    return writer.take();
}

ServicesRead ReadServicesFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return {};
    return ReadStoredFile<ServicesRead>(path, [](const auto& bytes) { return ParseServices(bytes); });
}

Result<bool, FileError> WriteServicesFile(const std::filesystem::path& path,
                                          const std::vector<ServiceEntry>& entries) {
    const auto bytes = SerializeServices(entries);
    return WriteFileAtomically(path, bytes);
}

BlockPlan PlanBlocks(std::size_t entries) {
    return {entries / kPortsPerBlock, entries % kPortsPerBlock != 0};
}

std::vector<Block> Blocks(std::size_t entries) {
    const BlockPlan plan = PlanBlocks(entries);
    std::vector<Block> blocks;
    for (std::size_t k = 0; k < plan.workers(); ++k) {
        const std::size_t first = k * kPortsPerBlock;
        blocks.push_back({first, std::min(kPortsPerBlock, entries - first), k == plan.fullBlocks / 2 && k < plan.fullBlocks});
    }
    return blocks;
}

}  // namespace vtx
