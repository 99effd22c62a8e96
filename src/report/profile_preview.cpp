#include "report/profile_preview.h"

#include <sys/stat.h>

#include <algorithm>

#include "common/byte_io.h"
#include "common/file_io.h"
#include "profile/profile_file.h"
#include "report/report_log.h"

namespace vtx {

namespace {

constexpr std::size_t kRangeCountAt = kProfileHeaderSize;

std::optional<std::int32_t> ReadI32At(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    if (bytes.size() < at + 4) return std::nullopt;
    ByteReader r(std::span<const std::uint8_t>(bytes).subspan(at, 4));
    return r.I32();
}

}  // namespace

// Reads the header, the ranges and the node count only, however large the file: the preview
// shows the ranges that can be and the number of node records the file really holds.
std::optional<ProfilePreview> PreviewProfile(const std::filesystem::path& file) {
    if (!CheckProfileFile(file)) return std::nullopt;
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return std::nullopt;
    const auto size = static_cast<std::int64_t>(info.st_size);
    auto head = ReadFilePrefix(file, kRangeCountAt + 4);
    if (!head) return std::nullopt;
    const std::int64_t rangeCount = ReadI32At(head.value(), kRangeCountAt).value_or(-1);
    const std::int64_t nodeCountAt = static_cast<std::int64_t>(kRangeCountAt) + 4 + 8 * rangeCount;
    ProfilePreview preview;
    if (rangeCount < 0 || nodeCountAt + 4 > size) return preview;  // damaged: nothing to show
    auto bytes = ReadFilePrefix(file, static_cast<std::size_t>(nodeCountAt) + 4);
    if (!bytes) return std::nullopt;
    ByteReader r(std::span<const std::uint8_t>(bytes.value()).subspan(kRangeCountAt + 4));
    for (std::int64_t i = 0; i < rangeCount; ++i) {
        const Ipv4 first = *r.U32();
        const std::int32_t total = *r.I32();
        if (IsUsableRange(first, total)) {
            preview.ranges.push_back({first, first + static_cast<Ipv4>(total - 1)});
        }
    }
    const std::int64_t stored = r.I32().value_or(0);
    const std::int64_t present = (size - nodeCountAt - 4) / static_cast<std::int64_t>(kNodeSnapshotSize);
    preview.nodeCount = static_cast<std::int32_t>(std::clamp<std::int64_t>(stored, 0, present));
    if (const auto header = ReadReportHeader(ReportLogPathFor(file))) {
        preview.reportStart = header->startTime;
    }
    return preview;
}

}  // namespace vtx
