#include "export_command.h"

#include <cstdio>
#include <filesystem>

#include "cli_view.h"
#include "common/app_folder.h"
#include "common/strings.h"
#include "common/utf8_text.h"
#include "export/node_export.h"
#include "profile/profile_file.h"
#include "scan_command.h"
#include "session/monitor_session.h"

namespace vtx::cli {

namespace {

struct ExportOptions {
    std::string profile;
    std::string format;
    std::string out;  // empty: standard output
    std::string home;
};

int Bad(const std::string& why) {
    std::fprintf(stderr, "vantorix-cli: %s (see vantorix-cli --help)\n", why.c_str());
    return kExitBadArguments;
}

}  // namespace

int RunExportCommand(const std::vector<std::string>& args) {
    ExportOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--profile" && hasValue) {
            o.profile = args[++i];
        } else if (args[i] == "--format" && hasValue) {
            o.format = args[++i];
        } else if (args[i] == "--out" && hasValue) {
            o.out = args[++i];
        } else if (args[i] == "--home" && hasValue) {
            o.home = args[++i];
        } else {
            return Bad("unexpected argument '" + args[i] + "'");
        }
    }
    const auto format = ListFormatNamed(o.format);
    if (o.profile.empty() || !format) {
        return Bad("export needs --profile FILE and --format txt|csv|xml|html|mhtml|doc|xls");
    }
    if (!o.home.empty()) ::setenv("VANTORIX_HOME", o.home.c_str(), 1);
    const auto folder = PrepareApplicationFolder();
    if (!folder) {
        std::fprintf(stderr, "vantorix-cli: %s\n", folder.error().c_str());
        return kExitFailure;
    }
    CliView view(false);
    MonitorSession session(view, 0);
    ProfileLoadReport report;
    switch (session.Open(o.profile, &report)) {
        case ProfileError::None:
            if (report.damaged) {
                std::fprintf(stderr, "vantorix-cli: %s\n", PrintableText(DescribeDamage(report, o.profile)).c_str());
            }
            break;
        case ProfileError::WrongVersion:
            std::fprintf(stderr, "vantorix-cli: %s: %s\n", o.profile.c_str(), Str(158));
            return kExitBadProfile;
        default:
            std::fprintf(stderr, "vantorix-cli: %s: %s\n", o.profile.c_str(), Str(157));
            return kExitBadProfile;
    }
    const ExportList list = NodeListForExport(session.engine(), NodeListCaptions());
    const IconBitmaps icons = NodeIconBitmaps(folder.value());
    if (o.out.empty()) {
        const auto text = RenderList(*format, list, NodeListXmlNames(), icons);
        if (text) std::fwrite(text->data(), 1, text->size(), stdout);
        return kExitDone;
    }
    const auto written = WriteList(o.out, *format, list, NodeListXmlNames(), icons);
    if (!written) {
        std::fprintf(stderr, "vantorix-cli: %s\n", PrintableText(written.error().message).c_str());
        return kExitFailure;
    }
    return kExitDone;
}

}  // namespace vtx::cli
