// The list of files an export keeps in its folder: whatever it holds, only names a report site
// writes come out (never a path outside the folder), and the names written back read the same.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "common/file_io.h"
#include "fuzz_require.h"
#include "fuzz_scratch_folder.h"
#include "report/report_site_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path folder = ScratchFolder();
    if (!vtx::WriteFileAtomically(folder / vtx::kSiteFileList, {data, size})) return 0;
    const auto names = vtx::ReadReportSiteFileList(folder);
    for (const auto& name : names) {
        REQUIRE(vtx::IsReportSiteFileName(name));
        REQUIRE(name.find("..") == std::string::npos && name.front() != '/');
    }
    const auto bytes = vtx::ReportSiteFileListBytes(names);
    if (!vtx::WriteFileAtomically(folder / vtx::kSiteFileList, bytes)) return 0;
    REQUIRE(vtx::ReadReportSiteFileList(folder) == names);
    return 0;
}
