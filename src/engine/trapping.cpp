#include "engine/trapping.h"

#include <netdb.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "common/strings.h"
#include "common/utf8_text.h"

namespace vtx {

namespace {

bool Resolves(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return false;
    ::freeaddrinfo(found);
    return true;
}

// Adds the node lines of the addresses whose row passes the filter.
template <class Filter>
bool AddLines(ScanEngine& engine, const std::vector<std::string>& list, std::string& body,
              Filter wanted) {
    bool added = false;
    for (const auto& address : list) {
        const long index = engine.FindNode(address, true);
        if (index < 0) continue;
        std::lock_guard lock(engine.vtxData);
        const NodeRow& row = engine.nodes.row(static_cast<std::size_t>(index));
        if (!wanted(row)) continue;
        body += NodeLine(row) + "\n";
        added = true;
    }
    return added;
}

void ShowMailError(CycleView& view, MailResult result, const std::string& mailAddress) {
    char text[256];
    switch (result) {
        case MailResult::ConnectionFailed:
            view.ShowError(Str(187), kTitleError);
            break;
        case MailResult::RecipientRefused:
            std::snprintf(text, sizeof text, Str(188), mailAddress.c_str());
            view.ShowError(text, kTitleError);
            break;
        default:
            break;
    }
    // Whatever went wrong, the report did not go out.
    view.ShowError(Str(186), 0);
}

void SendTrapMail(ScanEngine& engine, CycleView& view, TrapMailer& mailer,
                  const std::string& sender, bool macsOnly) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    TrapSettings trap;
    {
        std::lock_guard lock(engine.vtxData);
        trap = engine.trap;
    }
    if (trap.smtpServer.empty() || trap.mailAddress.empty()) return;
    if (!Resolves(trap.smtpServer)) {
        ++engine.trapMailsFailed;
        view.ShowError(Str(182), kTitleError);
        return;
    }
    {
        std::lock_guard lock(engine.vtxData);
        engine.trap.smtpUser = trap.mailAddress.substr(0, 31);
    }
    const TrapMail mail = BuildTrapMail(engine, macsOnly);
    if (!mail.send) return;
    MailMessage message{trap.smtpServer, trap.smtpPort, "none", sender, trap.mailAddress,
                        "Vantorix Report", mail.body};
    for (;;) {
        const MailResult result = mailer.Send(message);
        if (result == MailResult::Sent) {
            ++engine.trapMailsSent;
            const std::string how = mailer.TransportNote();
            view.Log(" * Trap Report sent to " + trap.mailAddress + (how.empty() ? "" : " (" + how + ")"));
            return;
        }
        if (result == MailResult::AuthenticationFailed) {
            // The view asks with an input box titled 189, prompt 190.
            if (auto user = view.AskSmtpUser(message.userId)) {
                message.userId = *user;
                std::lock_guard lock(engine.vtxData);
                engine.trap.smtpUser = user->substr(0, 31);
                continue;
            }
        }
        ++engine.trapMailsFailed;
        ShowMailError(view, result, trap.mailAddress);
        return;
    }
}

}  // namespace

void BuildTrapLists(ScanEngine& engine) {
    std::lock_guard lock(engine.vtxData);
    engine.newList.clear();
    engine.backOnlineList.clear();
    engine.goneOfflineList.clear();
    for (std::size_t i = 0; i < engine.nodes.size(); ++i) {
        const NodeRow& row = engine.nodes.row(i);
        const NodeState before = row.record.prevState;
        if (before == NodeState::Unknown) continue;
        if (before == NodeState::New) {
            engine.newList.push_back(row.caption);
        } else if (before != row.record.curState) {
            (before == NodeState::Online ? engine.goneOfflineList : engine.backOnlineList)
                .push_back(row.caption);
        }
    }
}

std::string MacChangeLine(const ScanEngine::MacChange& change) {
    return "* " + change.address + ": " + change.before + " -> " + change.now + " (" +
           PrintableText(change.vendor) + ")";
}

std::string NodeLine(const NodeRow& row) {
    char line[512];
    std::snprintf(line, sizeof line, "* %-16s (%-32s) - Pos: %-10s - OS: %-7s - Nbt: %s/%s",
                  PrintableText(row.caption).c_str(), PrintableText(row.texts[kColHostName]).c_str(),
                  PrintableText(row.texts[kColDistanza]).c_str(),
                  PrintableText(row.texts[kColSistOp]).c_str(),
                  PrintableText(row.texts[kColNbtName]).c_str(),
                  PrintableText(row.texts[kColNbtUser]).c_str());
    return line;
}

TrapMail BuildTrapMail(ScanEngine& engine, bool macsOnly) {
    TrapMail mail;
    std::vector<std::string> fresh, back, gone;
    std::vector<ScanEngine::MacChange> macs;
    bool notifyNew;
    {
        std::lock_guard lock(engine.vtxData);
        if (!macsOnly) {
            fresh = engine.newList;
            back = engine.backOnlineList;
            gone = engine.goneOfflineList;
        }
        macs = engine.macChanges;
        notifyNew = engine.trap.notifyNewNode;
    }
    auto any = [](const NodeRow&) { return true; };
    auto trapped = [](const NodeRow& row) { return row.texts[kColTrap] == text::kOn; };
    if (notifyNew && !fresh.empty()) {
        mail.send = true;
        mail.body += std::string(Str(183)) + "\n";
        AddLines(engine, fresh, mail.body, any);
    }
    if (!back.empty()) {
        mail.body += std::string(Str(184)) + "\n";
        mail.send |= AddLines(engine, back, mail.body, trapped);
    }
    if (!gone.empty()) {
        mail.body += std::string(Str(185)) + "\n";
        mail.send |= AddLines(engine, gone, mail.body, trapped);
    }
    // Another device behind a known address is always worth telling.
    if (!macs.empty()) {
        mail.send = true;
        mail.body += std::string(kMacChangedTitle) + "\n";
        for (const auto& c : macs) mail.body += MacChangeLine(c) + "\n";
    }
    return mail;
}

bool RunTrapping(ScanEngine& engine, CycleView& view, TrapMailer& mailer,
                 const std::string& sender) {
    BuildTrapLists(engine);
    TrapSettings trap;
    bool anything;
    {
        std::lock_guard lock(engine.vtxData);
        engine.newTotal += engine.newList.size();
        engine.backOnlineTotal += engine.backOnlineList.size();
        engine.goneOfflineTotal += engine.goneOfflineList.size();
        engine.macChangedTotal += engine.macChanges.size();
        trap = engine.trap;
        anything = !engine.newList.empty() || !engine.backOnlineList.empty() ||
                   !engine.goneOfflineList.empty() || !engine.macChanges.empty();
    }
    if (trap.trapReportWindow && anything) view.ShowTrapReport();
    bool alertPlayed = false;
    if (trap.soundAlerts && anything) {
        view.PlaySound("sounds/alert.wav");
        alertPlayed = true;
    }
    // The quiet cycles after a profile is opened still tell a device swapped meanwhile.
    const bool quiet = engine.mailQuietRefreshes != 0;
    bool macChanged;
    {
        std::lock_guard lock(engine.vtxData);
        macChanged = !engine.macChanges.empty();
    }
    if (trap.mailTrapReport && (!quiet || macChanged)) SendTrapMail(engine, view, mailer, sender, quiet);
    return alertPlayed;
}

void SetNodeTrap(NodeRow& row, bool on) {
    row.texts[kColTrap] = on ? text::kOn : text::kNone;
    row.icons[kColTrap] = on ? icon::kValuePresent : icon::kValueNone;
}

}  // namespace vtx
