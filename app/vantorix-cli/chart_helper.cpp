#include "chart_helper.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/app_folder.h"
#include "common/file_io.h"
#include "common/run_program.h"
#include "report/chart_request.h"

namespace vtx::cli {

ReportChartWriter HelperChartWriter(std::filesystem::path helper) {
    if (helper.empty()) helper = ProgramFolder() / "vantorix-charts";
    return [helper](const ReportCharts& charts, const std::filesystem::path& images) {
        std::error_code ec;
        if (!std::filesystem::exists(helper, ec)) {
            std::fprintf(stderr, "vantorix-cli: the charts are not drawn: %s is not installed\n",
                         helper.c_str());
            return false;
        }
        std::string name = (std::filesystem::temp_directory_path(ec) / "vtx-charts-XXXXXX").string();
        const int fd = ::mkstemp(name.data());
        if (fd < 0) return false;
        ::close(fd);
        const std::string request = WriteChartRequest(charts);
        const bool written = static_cast<bool>(
            WriteFileAtomically(name, {reinterpret_cast<const std::uint8_t*>(request.data()), request.size()}));
        const int status = written ? RunProgram({helper.string(), name, images.string()}) : -1;
        std::filesystem::remove(name, ec);
        if (status != 0) {
            std::fprintf(stderr, "vantorix-cli: the charts are not drawn: %s failed\n", helper.c_str());
            return false;
        }
        return true;
    };
}

}  // namespace vtx::cli
