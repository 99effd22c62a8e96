// A report log as it may be found beside a profile: parsed, its header read, its pages
// generated, and one step written after it. The pages show exactly the whole entries the parser
// finds; a log that parses takes the step after its last whole entry and then parses with one
// more entry; one that does not is refused and left as it was.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "common/file_io.h"
#include "fuzz_require.h"
#include "fuzz_scratch_folder.h"
#include "engine/engine_view.h"
#include "profile/profile_store.h"
#include "report/report_log.h"
#include "report/report_site.h"

namespace {

using namespace vtx;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const auto log = ParseReportLog(bytes);
    const std::filesystem::path file = ScratchFolder() / "r.vtx-report";
    if (!WriteFileAtomically(file, bytes)) return 0;
    REQUIRE(ReadReportHeader(file).has_value() == (size >= kReportHeaderSize && log.has_value()));
    SilentEngineView view;
    ScanEngine engine(view, 1);
    NodeSnapshot node;
    node.ip = 0x0A000001;
    node.hostName = "-";
    engine.nodes.Insert(RowFromSnapshot(node), kSortByAddress);
    engine.nodes.row(0).texts[kColStato] = text::kOnline;
    SilentReportProgress progress;
    const ReportSiteOutcome site =
        GenerateReport(engine, file, ScratchFolder() / "Report", progress, {}, ReportSiteOptions{"", "", 512});
    REQUIRE((site.error == ReportSiteError::None) == log.has_value());
    if (log) {
        REQUIRE(site.stepsRead == static_cast<std::int32_t>(log->entries.size()));
        REQUIRE(site.damaged == log->truncated);
    }
    const bool stepped = ReportStep(engine, file, 1781526896).ok();
    REQUIRE(stepped == log.has_value());
    const auto after = ReadWholeFile(file);
    REQUIRE(after.ok());
    if (!stepped) {
        REQUIRE(after.value() == std::vector<std::uint8_t>(data, data + size));
        return 0;
    }
    const auto grown = ParseReportLog(after.value());
    REQUIRE(grown && !grown->truncated && grown->entries.size() == log->entries.size() + 1);
    return 0;
}
