#include "snmp_command.h"

#include "common/strings.h"

#include "cli_output.h"
#include "cli_signals.h"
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

}  // namespace

const char* FailureName(SnmpFailure failure) {
    switch (failure) {
        case SnmpFailure::None:
            return "none";
        case SnmpFailure::NoAnswer:
            return "no-answer";
        case SnmpFailure::WrongCommunity:
            return "wrong-community";
        case SnmpFailure::UnknownUser:
            return "unknown-user";
        case SnmpFailure::WrongAuthentication:
            return "wrong-authentication";
        case SnmpFailure::WrongPrivacy:
            return "wrong-privacy";
        case SnmpFailure::UnsupportedLevel:
            return "unsupported-security-level";
        case SnmpFailure::UnsupportedProtocol:
            return "unsupported-protocol";
        case SnmpFailure::NotPermitted:
            return "not-permitted";
        case SnmpFailure::ErrorStatus:
            return "error-status";
        case SnmpFailure::IncompleteSettings:
            return "incomplete-settings";
    }
    return "?";
}

int RunSnmpCommand(const SnmpOptions& o) {
    const std::string& target = o.target;
    const bool json = o.json, verbose = o.verbose;
    const int port = o.port;
    SnmpSessionSettings settings;
    settings.communities = o.communities;
    settings.timeoutMs = static_cast<std::uint32_t>(o.timeoutMs);
    settings.retries = o.retries;
    auto access = ResolveSnmpAccess(o.snmpAccess);
    if (!access) {
        std::fprintf(stderr, "vantorix-cli: %s\n", PrintableText(access.error().message).c_str());
        return kExitBadArguments;
    }
    settings.access = std::move(access.value());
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
    NetSnmpConnector connector(static_cast<std::uint16_t>(port), settings.access);
    const SnmpRun run = RunSnmpSession(settings, connector, tree, status, stop);
    if (json) {
        std::printf(
            "{\"address\":%s,\"outcome\":\"%s\",\"community\":%s,\"elapsed_ms\":%u,\"requests\":%"
            "zu,"
            "\"tree\":%s,\"version\":\"%s\",\"failure\":%s}\n",
            JsonString(settings.address).c_str(), OutcomeText(run.outcome),
            run.acceptedCommunity.empty() ? "null" : JsonString(run.acceptedCommunity).c_str(),
            run.elapsedMs, run.requests, tree.Json().c_str(), SnmpVersionName(settings.access.version),
            run.failure == SnmpFailure::None ? "null" : JsonString(FailureName(run.failure)).c_str());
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
