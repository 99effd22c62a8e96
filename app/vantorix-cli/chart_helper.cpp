#include "chart_helper.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "report/chart_request.h"

extern char** environ;

namespace vtx::cli {

namespace {

std::filesystem::path BesideThisProgram(const char* name) {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path(name) : self.parent_path() / name;
}

// Runs the program with the arguments (no shell) and waits; its exit status, or -1.
int RunAndWait(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

ReportChartWriter HelperChartWriter(std::filesystem::path helper) {
    if (helper.empty()) helper = BesideThisProgram("vantorix-charts");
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
        const int status = written ? RunAndWait({helper.string(), name, images.string()}) : -1;
        std::filesystem::remove(name, ec);
        if (status != 0) {
            std::fprintf(stderr, "vantorix-cli: the charts are not drawn: %s failed\n", helper.c_str());
            return false;
        }
        return true;
    };
}

}  // namespace vtx::cli
