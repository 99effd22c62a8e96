#include "snmp/snmp_session.h"

#include "common/ticks.h"
#include "snmp/bulk_agent.h"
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

std::string ConnectionFailedText(SnmpVersion version, SnmpFailure failure) {
    std::string text = "Connessione SNMP non riuscita";
    if (version == SnmpVersion::V1)
        return text;
    switch (failure) {
        case SnmpFailure::None:
        case SnmpFailure::NoAnswer:
            return text + ": nessuna risposta entro il timeout";
        case SnmpFailure::WrongCommunity:
            return text + ": l'agente non accetta le Community String";
        case SnmpFailure::UnknownUser:
            return text + ": utente SNMPv3 sconosciuto all'agente";
        case SnmpFailure::WrongAuthentication:
            return text + ": passphrase o protocollo di autenticazione errati";
        case SnmpFailure::WrongPrivacy:
            return text + ": passphrase o protocollo di cifratura errati";
        case SnmpFailure::UnsupportedLevel:
            return text + ": livello di sicurezza non ammesso per l'utente";
        case SnmpFailure::UnsupportedProtocol:
            return text + ": protocollo non supportato";
        case SnmpFailure::NotPermitted:
            return text + ": accesso negato dall'agente";
        case SnmpFailure::ErrorStatus:
            return text + ": l'agente risponde con un errore";
        case SnmpFailure::IncompleteSettings:
            return text + ": impostazioni SNMPv3 incomplete (Versione SNMP e sicurezza)";
    }
    return text;
}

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

    const SnmpVersion version = settings.access.version;
    // SNMPv3 has no communities: its user is tried once.
    const std::vector<std::string> tries =
        version == SnmpVersion::V3 ? std::vector<std::string>{""} : settings.communities;
    std::optional<std::string> description;
    if (version == SnmpVersion::V3 && SnmpAccessProblem(settings.access)) {
        observer.AgentAnswered(false);
        run.failure = SnmpFailure::IncompleteSettings;
        setup.SetStatus(ConnectionFailedText(version, run.failure), kIconFailed);
        run.outcome = SnmpOutcome::Failed;
        return run;
    }
    for (const std::string& community : tries) {
        if (stop.stop_requested())
            break;
        setup.Dot();
        agent =
            connector.Open(settings.address, community, settings.timeoutMs, settings.retries, stop);
        if (!agent) {
            run.failure = connector.LastOpenFailure();
            continue;
        }
        ++run.requests;
        // SNMPv3: the engine discovery the library made before the session opened.
        if (version == SnmpVersion::V3)
            ++run.requests;
        if (const auto answer = agent->Get(kSysDescr)) {
            run.acceptedCommunity = community;
            run.failure = SnmpFailure::None;
            description = answer->value.type == SnmpValue::Type::OctetString
                              ? ShownOctets(answer->value.octets)
                              : std::string();
            break;
        }
        run.failure = agent->LastFailure();
        agent.reset();
    }
    if (stop.stop_requested()) {
        run.outcome = SnmpOutcome::Stopped;
        return run;
    }
    if (!description) {
        // Silence from an agent that answers an engine discovery: through 2c the communities
        // were refused; through 3 with privacy the digest passed (a wrong one comes back as a
        // report), so the agent could not decrypt the request.
        const bool silenceTells =
            (version == SnmpVersion::V2c && !settings.communities.empty()) ||
            (version == SnmpVersion::V3 && settings.access.level == SnmpSecurityLevel::AuthPriv);
        if (silenceTells && run.failure == SnmpFailure::NoAnswer) {
            ++run.requests;
            if (connector.AnswersSnmp(settings.address, settings.timeoutMs, stop))
                run.failure = version == SnmpVersion::V2c ? SnmpFailure::WrongCommunity
                                                          : SnmpFailure::WrongPrivacy;
        }
        if (run.failure == SnmpFailure::None)
            run.failure = SnmpFailure::NoAnswer;
        observer.AgentAnswered(false);
        setup.SetStatus(ConnectionFailedText(version, run.failure), kIconFailed);
        run.outcome = SnmpOutcome::Failed;
        return run;
    }
    // Through SNMPv2c and v3 the sections read through GETBULK runs.
    std::optional<BulkReadingAgent> bulk;
    if (version != SnmpVersion::V1)
        bulk.emplace(*agent, settings.access.bulkSize);
    SnmpAgent& reader = bulk ? static_cast<SnmpAgent&>(*bulk) : *agent;
    SnmpContext ctx(reader, tree, observer, stop);
    ctx.system = setup.system;
    ctx.interfaces = setup.interfaces;
    ctx.Add(ctx.system, "Descrizione:      " + *description, 0);
    ctx.ExpandAll();
    observer.AgentAnswered(true);
    const std::uint32_t started = TickCountMs();
    ctx.SetStatus("Lettura MIB di Sistema", 5);
    if (version == SnmpVersion::V3)
        ctx.Add(ctx.system, "Utente SNMPv3:    " + ShownOctets(settings.access.user), 21);
    else
        ctx.Add(ctx.system, "Community String: " + ShownOctets(run.acceptedCommunity), 21);
    ReadChain(ctx);
    run.requests += bulk ? bulk->Requests() : ctx.Requests();
    bulk.reset();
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
