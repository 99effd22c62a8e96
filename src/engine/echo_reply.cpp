#include "engine/echo_reply.h"

#include <ctime>
#include <memory>

#include "engine/classify.h"
#include "engine/code_zero_asks.h"

namespace vtx {

namespace {

std::unique_ptr<NodeRow> MakeNewRow(Ipv4 source, bool trapOn) {
    auto row = std::make_unique<NodeRow>();
    row->caption = FormatDotted(source);
    row->record.ip = source;
    row->record.prevState = NodeState::New;
    row->record.curState = NodeState::Online;
    row->itemIcon = icon::kNodeChecking;
    row->icons.fill(-1);
    row->texts[kColStato] = text::kOffline;
    for (int column : {kColHostName, kColNbtName, kColNbtUser, kColSnmp}) {
        row->texts[column] = text::kChecking;
    }
    for (int column : {kColHostName, kColNbtName, kColSnmp}) {
        row->icons[column] = icon::kValueChecking;
    }
    row->texts[kColTrap] = trapOn ? text::kOn : text::kNone;
    row->texts[kColMac] = text::kNone;
    row->icons[kColTrap] = trapOn ? icon::kValuePresent : icon::kValueNone;
    return row;
}

// Only a code-30 request is echoed with a code other than 0, and only the first pass sends one.
void NoteRoundTrip(ScanEngine& engine, Ipv4 source, std::uint8_t code,
                   std::chrono::steady_clock::time_point receivedAt) {
    const auto took = engine.echoSends.RoundTrip(source, code != 0, receivedAt);
    if (!took) {
        engine.lastRoundTrip.erase(source);
        return;
    }
    engine.lastRoundTrip[source] = std::chrono::duration<double>(*took).count();
}

}  // namespace

bool HandleEchoReply(ScanEngine& engine, IpCheckStarter& checks, Ipv4 source, std::uint8_t ttl,
                     std::uint8_t code, std::chrono::steady_clock::time_point receivedAt) {
    const int hops = HopEstimateFromTtl(ttl);
    {
        std::lock_guard lock(engine.vtxData);
        // Checked under the lock the cycle clears it under: once the cycle has stopped
        // accepting, no reply creates a row or starts a check.
        if (!engine.acceptReplies) return false;
        NodeRow* row = nullptr;
        const OsEvidence evidence =
            OsEvidenceOfReply(code, engine.codeZeroAsks.Contains(source));
        const long found = engine.FindNode(source);
        if (found < 0) {
            const auto index =
                engine.nodes.Insert(MakeNewRow(source, engine.trap.trapNewNode), engine.sortKey);
            row = &engine.nodes.row(index);
            engine.CountNewNode(source);
        } else {
            row = &engine.nodes.row(static_cast<std::size_t>(found));
            row->record.curState = NodeState::Online;
            if (row->texts[kColStato] != text::kOffline) return true;  // already online now
            engine.CountBackOnline(source);
        }
        engine.lastSeen[source] = static_cast<std::int64_t>(std::time(nullptr));
        NoteRoundTrip(engine, source, code, receivedAt);
        const NodeState before = row->record.prevState;
        const bool wasAway = before == NodeState::New || before == NodeState::Offline;
        row->texts[kColStato] = text::kOnline;
        row->icons[kColStato] = wasAway ? icon::kOnlineAgain : icon::kOnlineStill;
        SetDistance(*row, hops);
        if (evidence != OsEvidence::None) {
            SetOsClass(*row, evidence == OsEvidence::Windows);
        } else if (found < 0) {
            // Perhaps the answer to a later pass: the IP check asks with code 30 once more. A
            // known node keeps the class it has.
            row->record.osUndecided = 1;
            row->texts[kColSistOp] = text::kChecking;
            row->icons[kColSistOp] = icon::kValueChecking;
        }
        checks.StartIpCheck(*row);
    }
    engine.repaintRequest = true;
    engine.view().UpdateCounters();
    return true;
}

}  // namespace vtx
