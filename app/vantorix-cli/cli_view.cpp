#include "cli_view.h"

#include "common/strings.h"
#include "common/utf8_text.h"
#include "engine/engine_runtime.h"

namespace vtx::cli {

void CliView::Print(const std::string& text) {
    // Errors quote names and addresses that may come from the network or a foreign profile.
    const std::string shown = PrintableText(text);
    std::lock_guard lock(mutex_);
    std::fprintf(stderr, "%s\n", shown.c_str());
    std::fflush(stderr);
}

void CliView::Log(std::string_view line) {
    if (showLog_) Print(std::string(line));
}

void CliView::RawSocketsUnavailable(const SocketError& error) {
    Print("vantorix-cli: " + RawSocketHelp(error));
}

void CliView::Notice(const std::string& text) { Print("vantorix-cli: " + text); }

void CliView::ShowError(const std::string& text, int titleId) {
    const std::string title = titleId ? std::string(Str(titleId)) + ": " : "";
    Print("vantorix-cli: " + title + text);
}

void CliView::ProfileSaveFailed(const std::string& why) {
    {
        std::lock_guard lock(mutex_);
        saveFailed_ = true;
    }
    Print("vantorix-cli: the profile was not saved: " + why);
}

void CliView::HardwareRecordsSaveFailed(const std::string& why) {
    {
        std::lock_guard lock(mutex_);
        saveFailed_ = true;
    }
    Print("vantorix-cli: the profile was saved, but not its hardware-address records: " + why);
}

void CliView::ReportStepFailed(const std::string& why) {
    {
        std::lock_guard lock(mutex_);
        reportStepLost_ = true;
    }
    Print("vantorix-cli: a reporting step was lost (the report lacks this cycle): " + why);
}

}  // namespace vtx::cli
