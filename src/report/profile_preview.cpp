#include "report/profile_preview.h"

#include "common/byte_io.h"
#include "common/file_io.h"
#include "profile/profile_file.h"
#include "report/report_log.h"

namespace vtx {

std::optional<ProfilePreview> PreviewProfile(const std::filesystem::path& file) {
    if (!CheckProfileFile(file)) return std::nullopt;
    auto bytes = ReadWholeFile(file);
    if (!bytes) return std::nullopt;
    ByteReader r(bytes.value());
    if (!r.Skip(kProfileHeaderSize)) return std::nullopt;
    ProfilePreview preview;
    const auto ranges = r.I32().value_or(0);
    for (std::int32_t i = 0; i < ranges && r.remaining() >= 8; ++i) {
        const Ipv4 first = *r.U32();
        const std::int32_t total = *r.I32();
        preview.ranges.push_back({first, total > 0 ? first + static_cast<Ipv4>(total - 1) : first});
    }
    preview.nodeCount = r.I32().value_or(0);
    if (const auto header = ReadReportHeader(ReportLogPathFor(file))) {
        preview.reportStart = header->startTime;
    }
    return preview;
}

}  // namespace vtx
