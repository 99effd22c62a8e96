#include "snmp_command.h"

#include "common/strings.h"

#include "cli_output.h"
#include "cli_signals.h"
#include "common/number_text.h"
#include "common/resolve.h"
#include "common/utf8_text.h"
#include "scan_command.h"
#include "snmp/net_snmp_agent.h"
#include "snmp/snmp_session.h"

#include <cstdio>
#include <thread>

namespace vtx::cli {

namespace {

// The session's progress on standard error when asked; the tree is printed at the end.
class StatusPrinter : public SnmpSessionObserver {
public:
    explicit StatusPrinter(bool verbose) : verbose_(verbose) {}
    void Cleared() override {}
    void LineAdded(LineId, LineId, std::size_t, const std::string&, int) override {}
    void IconChanged(LineId, int) override {}
    void Expanded(LineId, bool) override {}
    void Status(const std::string& text) override {
        last = text;
        if (verbose_ && !text.empty() && text.back() != '.')
            std::fprintf(stderr, "%s\n", text.c_str());
    }
    void StatusIcon(int) override {}
    void AgentAnswered(bool) override {}
    std::string last;

private:
    bool verbose_;
};

const char* OutcomeText(SnmpOutcome outcome) {
    switch (outcome) {
        case SnmpOutcome::Completed:
            return "completed";
        case SnmpOutcome::Failed:
            return "failed";
        case SnmpOutcome::Stopped:
            return "stopped";
    }
    return "?";
}

int Bad(const std::string& why) {
    std::fprintf(stderr, "vantorix-cli: %s (see vantorix-cli --help)\n",
                 PrintableText(why).c_str());
    return kExitBadArguments;
}

}  // namespace

int RunSnmpCommand(const std::vector<std::string>& args) {
    std::string target;
    SnmpSessionSettings settings;
    bool json = false, verbose = false;
    int port = 161;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        const std::string& a = args[i];
        if (a == "--community" && hasValue) {
            settings.communities.push_back(args[++i]);
        } else if (a == "--timeout" && hasValue) {
            const int ms = SettingNumber(args[++i], -1);
            if (ms < 1 || ms > 60000)
                return Bad("--timeout takes 1 to 60000 (milliseconds)");
            settings.timeoutMs = static_cast<std::uint32_t>(ms);
        } else if (a == "--retries" && hasValue) {
            settings.retries = SettingNumber(args[++i], -1);
            if (settings.retries < 0 || settings.retries > 10)
                return Bad("--retries takes 0 to 10");
        } else if (a == "--port" && hasValue) {
            port = SettingNumber(args[++i], -1);
            if (port < 1 || port > 65535)
                return Bad("--port takes 1 to 65535");
        } else if (a == "--format" && hasValue &&
                   (args[i + 1] == "text" || args[i + 1] == "json")) {
            json = args[++i] == "json";
        } else if (a == "--verbose") {
            verbose = true;
        } else if (!a.empty() && a[0] != '-' && target.empty()) {
            target = a;
        } else {
            return Bad("unexpected argument '" + a + "'");
        }
    }
    if (target.empty())
        return Bad("snmp needs a host");
    const auto address = ForwardLookup(target);
    if (!address) {
        std::fprintf(stderr, "vantorix-cli: %s is not a valid host\n",
                     PrintableText(target).c_str());
        return kExitFailure;
    }
    settings.address = FormatDotted(*address);
    if (settings.communities.empty())
        settings.communities = {"public"};

    const std::stop_token stop = InterruptToken();
    SnmpTree tree;
    StatusPrinter status(verbose);
    NetSnmpConnector connector(static_cast<std::uint16_t>(port));
    const SnmpRun run = RunSnmpSession(settings, connector, tree, status, stop);
    if (json) {
        std::printf(
            "{\"address\":%s,\"outcome\":\"%s\",\"community\":%s,\"elapsed_ms\":%u,\"requests\":%"
            "zu,"
            "\"tree\":%s}\n",
            JsonString(settings.address).c_str(), OutcomeText(run.outcome),
            run.acceptedCommunity.empty() ? "null" : JsonString(run.acceptedCommunity).c_str(),
            run.elapsedMs, run.requests, tree.Json().c_str());
    } else {
        std::string text = tree.TabbedText();
        for (std::size_t at = text.find("\r\n"); at != std::string::npos;
             at = text.find("\r\n", at)) {
            text.erase(at, 1);
        }
        std::fputs(text.c_str(), stdout);
        // A stopped session ends on the stop's own line, as the window's status bar does.
        std::printf("%s\n", run.outcome == SnmpOutcome::Stopped ? Str(750) : status.last.c_str());
    }
    if (run.outcome == SnmpOutcome::Stopped)
        return kExitInterrupted;
    return run.outcome == SnmpOutcome::Completed ? kExitDone : kExitFailure;
}

}  // namespace vtx::cli
