#include "snmp/snmp_session.h"

#include "common/ticks.h"
#include "snmp/snmp_context.h"
#include "snmp/snmp_texts.h"

#include <chrono>
#include <cstdio>

namespace vtx {

namespace {

const Oid kSysDescr = {1, 3, 6, 1, 2, 1, 1, 1, 0};

// The chain after the system group: each step says whether the chain goes on.
void ReadChain(SnmpContext& ctx) {
    for (int step = 1; step <= 5; ++step) {
        const bool goOn = ReadSystemValue(ctx, step);
        ctx.ExpandAll();
        if (!goOn)
            return;
    }
    if (!ReadInterfacesNetworksRoutes(ctx))
        return;
    ReadIpStatistics(ctx);
    ReadIcmpStatistics(ctx);
    ReadTcp(ctx);
    ReadUdp(ctx);
    ReadSystemInformation(ctx);
    // Without the LAN Manager MIB (every agent but Windows') only its own sections are left out:
    // drives, devices, processes and software are the Host Resources MIB's.
    const AccountsRead accounts = ReadAccounts(ctx);
    if (accounts == AccountsRead::NoAccounts)
        return;
    const bool lanManager = accounts == AccountsRead::Listed;
    if (lanManager) {
        ReadShares(ctx);
        ReadServices(ctx);
    }
    if (ReadDrives(ctx)) {
        ReadDevices(ctx);
        ReadProcesses(ctx);
        ReadInstalledSoftware(ctx);
    }
    if (lanManager)
        ReadLanManager(ctx);
}

}  // namespace

std::string CompletedText(std::uint32_t elapsedMs) {
    char text[80];
    std::snprintf(text, sizeof text, "SNMP Scan Completato in %d.%03d secondi.",
                  static_cast<int>(elapsedMs / 1000), static_cast<int>(elapsedMs % 1000));
    return text;
}

SnmpRun RunSnmpSession(const SnmpSessionSettings& settings, SnmpConnector& connector,
                       SnmpTree& tree, SnmpSessionObserver& observer, std::stop_token stop) {
    SnmpRun run;
    tree.Clear();
    std::unique_ptr<SnmpAgent> agent;
    // Until a community is accepted the context only writes lines and the status.
    class NoAgent : public SnmpAgent {
    public:
        std::optional<SnmpBinding> Get(const Oid&) override { return std::nullopt; }
        std::optional<SnmpBinding> GetNext(const Oid&) override { return std::nullopt; }
    } none;
    SnmpContext setup(none, tree, observer, stop);
    setup.SetStatus("Tentativo di connessione in corso.", kIconConnecting);
    setup.system = setup.Add(kTreeTop, "Dettagli Sistema", 5);
    setup.interfaces = setup.Add(kTreeTop, "Interfacce di Rete", 6);

    std::optional<std::string> description;
    for (const std::string& community : settings.communities) {
        if (stop.stop_requested())
            break;
        setup.Dot();
        agent =
            connector.Open(settings.address, community, settings.timeoutMs, settings.retries, stop);
        if (!agent)
            continue;
        ++run.requests;
        if (const auto answer = agent->Get(kSysDescr)) {
            run.acceptedCommunity = community;
            description = answer->value.type == SnmpValue::Type::OctetString
                              ? ShownOctets(answer->value.octets)
                              : std::string();
            break;
        }
        agent.reset();
    }
    if (stop.stop_requested()) {
        run.outcome = SnmpOutcome::Stopped;
        return run;
    }
    if (!description) {
        observer.AgentAnswered(false);
        setup.SetStatus("Connessione SNMP non riuscita", kIconFailed);
        run.outcome = SnmpOutcome::Failed;
        return run;
    }
    SnmpContext ctx(*agent, tree, observer, stop);
    ctx.system = setup.system;
    ctx.interfaces = setup.interfaces;
    ctx.Add(ctx.system, "Descrizione:      " + *description, 0);
    ctx.ExpandAll();
    observer.AgentAnswered(true);
    const std::uint32_t started = TickCountMs();
    ctx.SetStatus("Lettura MIB di Sistema", 5);
    ctx.Add(ctx.system, "Community String: " + ShownOctets(run.acceptedCommunity), 21);
    ReadChain(ctx);
    run.requests += ctx.Requests();
    agent.reset();
    if (stop.stop_requested()) {
        run.outcome = SnmpOutcome::Stopped;
        return run;
    }
    run.elapsedMs = TickCountMs() - started;
    ctx.SetStatus(CompletedText(run.elapsedMs), kIconCompleted);
    run.outcome = SnmpOutcome::Completed;
    return run;
}

}  // namespace vtx
