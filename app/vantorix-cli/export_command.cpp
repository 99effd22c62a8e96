#include "export_command.h"

#include <cstdio>
#include <filesystem>

#include "cli_profile.h"
#include "cli_signals.h"
#include "cli_view.h"
#include "common/app_folder.h"
#include "common/strings.h"
#include "common/utf8_text.h"
#include "export/node_export.h"
#include "profile/profile_file.h"
#include "scan_command.h"
#include "session/monitor_session.h"

namespace vtx::cli {

int RunExportCommand(const ExportOptions& o) {
    const auto format = ListFormatNamed(o.format);
    if (!format) return kExitBadArguments;
    const auto folder = ApplicationFolder(o.home);
    if (!folder) return kExitFailure;
    CliView view(false);
    MonitorSession session(view, 0);
    if (const int opened = OpenProfileOrSay(session, o.profile); opened != kExitDone) return opened;
    const NodeListSource list(session.engine(), NodeListCaptions());
    const IconBitmaps icons = NodeIconBitmaps(*folder);
    if (o.out.empty()) {
        // A stop signal ends the output at the next block.
        ExportSink out([](std::span<const std::uint8_t> block) {
            return !Interrupted() && std::fwrite(block.data(), 1, block.size(), stdout) == block.size();
        });
        StreamList(*format, list, NodeListXmlNames(), icons, out);
        const bool whole = out.Flush() && std::fflush(stdout) == 0;
        return Interrupted() ? kExitInterrupted : whole ? kExitDone : kExitFailure;
    }
    if (Interrupted()) return kExitInterrupted;  // before the file is touched
    const auto written = WriteList(o.out, *format, list, NodeListXmlNames(), icons);
    if (!written) {
        std::fprintf(stderr, "vantorix-cli: %s\n", PrintableText(written.error().message).c_str());
        return kExitFailure;
    }
    return Interrupted() ? kExitInterrupted : kExitDone;
}

}  // namespace vtx::cli
