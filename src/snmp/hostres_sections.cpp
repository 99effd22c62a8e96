// The Host Resources and LAN Manager sections of the SNMP details tree, all under "System
// Information": memory and users, accounts, shares, services, drives, devices, processes,
// installed software, and the LAN Manager server with its sessions and domain logons.

#include "snmp/snmp_context.h"
#include "snmp/snmp_texts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vtx {

namespace {

Oid HostResources(std::initializer_list<std::uint32_t> more) {
    return Append({1, 3, 6, 1, 2, 1, 25}, more);
}
Oid LanManager(std::initializer_list<std::uint32_t> more) {
    return Append({1, 3, 6, 1, 4, 1, 77, 1}, more);
}

// The last sub-identifier that names a type (hrStorageType, hrDeviceType): the 10th.
std::uint32_t TypeNumber(const SnmpValue& v) {
    return v.oid.size() >= 10 ? v.oid[9] : 0;
}

int RoundedPercent(double part, double total) {
    return total == 0 ? 0 : static_cast<int>(std::floor(part / total * 100 + 0.5));
}

}  // namespace

void ReadSystemInformation(SnmpContext& ctx) {
    ctx.SetStatus("Lettura Informazioni di Sistema", 27);
    ctx.memoryLine.reset();
    ctx.sysInfo = ctx.Add(kTreeTop, "System Information", 27);
    const auto memory = ctx.Number(HostResources({2, 2, 0}));
    if (!memory)
        return;
    ctx.memoryLine = ctx.Add(
        ctx.sysInfo,
        Printf("Memory Size:         %lu MB", static_cast<unsigned long>(*memory / 1024 + 1)), 57);
    ctx.Expand(ctx.sysInfo);
    const auto users = ctx.Number(HostResources({1, 5, 0}));
    if (users)
        ctx.Add(ctx.sysInfo, "Logged Users:        " + std::to_string(*users), 39);
}

AccountsRead ReadAccounts(SnmpContext& ctx) {
    ctx.SetStatus("Lettura Accounts.", 63);
    const auto count = ctx.Number(LanManager({2, 24, 0}));
    if (!count)
        return AccountsRead::NoLanManager;  // a Linux host, a printer, a NAS
    if (static_cast<std::int32_t>(*count) <= 0)
        return AccountsRead::NoAccounts;
    const LineId accounts = ctx.Add(ctx.sysInfo, "Accounts", 63);
    const WalkSpec spec{.start = LanManager({2, 24, 0}),
                        .prefix = 9,
                        .minLength = 10,
                        .keepColumn = true,
                        .tablePosition = 10,
                        .tableValue = 25};
    ctx.Walk(spec, [&](const SnmpBinding& row) {
        ctx.Add(accounts, ShownOctets(row.value.octets), 62);
        return true;
    });
    return AccountsRead::Listed;
}

void ReadShares(SnmpContext& ctx) {
    if (!ctx.Number(LanManager({2, 26, 0})))
        return;
    const LineId shares = ctx.Add(ctx.sysInfo, "Shares", 34);
    ctx.SetStatus("Lettura Condivisioni.", 34);
    const WalkSpec spec{
        .start = LanManager({2, 26, 0}), .prefix = 9, .minLength = 12, .columnPosition = 12};
    ctx.Walk(spec, [&](const SnmpBinding& row) {
        const LineId share = ctx.Add(shares, ShownOctets(row.value.octets), 37);
        const auto path = ctx.Text(Column(row.name, 12, 2));
        if (!path)
            return true;
        ctx.Add(share, *path, 35);
        if (path->find("LocalsplOnly") != std::string::npos)
            ctx.SetIcon(share, 48);
        if (const auto comment = ctx.Text(Column(row.name, 12, 3)))
            ctx.Add(share, *comment, 36);
        return true;
    });
}

void ReadServices(SnmpContext& ctx) {
    const auto count = ctx.Number(LanManager({2, 2, 0}));
    if (!count || static_cast<std::int32_t>(*count) <= 0)
        return;
    const LineId services = ctx.Add(ctx.sysInfo, "Services", 59);
    ctx.SetStatus("Lettura Servizi.", 59);
    const WalkSpec spec{.start = LanManager({2, 2, 0}),
                        .prefix = 9,
                        .minLength = 12,
                        .columnPosition = 12,
                        .tablePosition = 10,
                        .tableValue = 3};
    ctx.Walk(spec, [&](const SnmpBinding& row) {
        const LineId service = ctx.Add(services, ShownOctets(row.value.octets), 31);
        if (const auto state = ctx.Number(Column(row.name, 12, 3))) {
            const NamedIcon s = ServiceState(*state);
            ctx.SetIcon(service, s.icon);
            ctx.Add(service, std::string("Status:    ") + s.name, s.icon);
        }
        return true;
    });
}

bool ReadDrives(SnmpContext& ctx) {
    if (!ctx.Get(HostResources({2, 3, 1, 1, 1})))
        return false;
    const LineId drives = ctx.Add(ctx.sysInfo, "Drives", 47);
    ctx.SetStatus("Lettura Drives.", 47);
    const WalkSpec spec{.start = HostResources({2, 3, 1, 1}),
                        .prefix = 10,
                        .exactLength = 12,
                        .columnPosition = 11};
    ctx.Walk(spec, [&](const SnmpBinding& row) {
        const auto type = ctx.Get(Column(row.name, 11, 2));
        if (!type)
            return true;
        const NamedIcon t = StorageType(TypeNumber(type->value));
        const auto descr = ctx.Text(Column(row.name, 11, 3));
        if (!descr)
            return true;
        const LineId drive = ctx.Add(drives, *descr, t.icon);
        ctx.Add(drive, std::string("Type:               ") + t.name, t.icon);
        const auto units = ctx.Number(Column(row.name, 11, 4));
        if (!units)
            return true;
        const auto size = ctx.Number(Column(row.name, 11, 5));
        if (!size)
            return true;
        const auto used = ctx.Number(Column(row.name, 11, 6));
        if (!used)
            return true;
        const double total = static_cast<double>(*units) * *size;
        const double usedBytes = static_cast<double>(*units) * *used;
        // An agent that reports more used than there is has no free space, not a negative one.
        const double free = std::max(0.0, total - usedBytes);
        ctx.Add(drive, "Size:               " + SizeText(total), 41);
        ctx.Add(drive,
                "Free:               " + Printf("%02d%% -> ", RoundedPercent(free, total)) +
                    SizeText(free),
                30);
        ctx.Add(drive,
                "Used:               " + Printf("%02d%% -> ", RoundedPercent(usedBytes, total)) +
                    SizeText(usedBytes),
                32);
        return true;
    });
    return true;
}

namespace {

// Whether the agent has a row in the table column: the first name after the column's own is
// inside it. Agents number their rows as they please (net-snmp's devices start at 768 or
// 196608), so asking for row 1 would miss them.
bool HasRows(SnmpContext& ctx, const Oid& column) {
    const auto first = ctx.GetNext(column);
    return first && first->name.size() > column.size() &&
           std::equal(column.begin(), column.end(), first->name.begin());
}

}  // namespace

void ReadDevices(SnmpContext& ctx) {
    if (!HasRows(ctx, HostResources({3, 2, 1, 1})))
        return;
    const LineId devices = ctx.Add(ctx.sysInfo, "Devices", 61);
    ctx.SetStatus("Lettura Periferiche.", 61);
    const WalkSpec spec{.start = HostResources({3, 2, 1, 1}),
                        .prefix = 11,
                        .exactLength = 12,
                        .columnPosition = 11};
    ctx.Walk(spec, [&](const SnmpBinding& row) {
        const std::uint32_t x = row.value.number;
        const auto type = ctx.Get(Column(row.name, 11, 2));
        if (!type)
            return true;
        const std::uint32_t t = TypeNumber(type->value);
        const NamedIcon kind = DeviceType(t);
        const auto descr = ctx.Text(Column(row.name, 11, 3));
        if (!descr)
            return true;
        const LineId device = ctx.Add(devices, std::string(kind.name) + ": " + *descr, kind.icon);
        ctx.Add(device, std::string("Type:               ") + kind.name, kind.icon);
        const auto status = ctx.Number(Column(row.name, 11, 5));
        if (!status)
            return true;
        const NamedIcon s = DeviceStatus(*status);
        ctx.Add(device, std::string("Status:             ") + s.name, s.icon);
        if (t == 3) {
            if (const auto load = ctx.Number(HostResources({3, 3, 1, 2, x}))) {
                const std::string percent = std::to_string(static_cast<std::int32_t>(*load)) + "%";
                ctx.Add(device, "Load Average:       " + percent, 12);
                if (ctx.memoryLine)
                    ctx.AddFirst(ctx.sysInfo, "CPU Load:            " + percent, 50);
            }
        }
        if (t == 5) {
            if (const auto printer = ctx.Number(HostResources({3, 5, 1, 1, x}))) {
                const NamedIcon p = PrinterStatus(*printer);
                ctx.Add(device, std::string("Printer Status:     ") + p.name, p.icon);
            }
            if (*status >= 2) {
                if (const auto errors = ctx.Get(HostResources({3, 5, 1, 2, x}))) {
                    static const char* const kBits[] = {
                        "Low Paper:          ", "No Paper:           ", "Low Toner:          ",
                        "No Toner:           ", "Door Open:          ", "Jammed:             ",
                        "Offline:            ", "Service Requested:  "};
                    const auto bits = errors->value.octets.empty()
                                          ? 0u
                                          : static_cast<unsigned>(static_cast<unsigned char>(
                                                errors->value.octets[0]));
                    for (int b = 0; b < 8; ++b) {
                        const bool set = bits & (0x80u >> b);
                        ctx.Add(device, std::string(kBits[b]) + (set ? "YES" : "NO"),
                                set ? 32 : 30);
                    }
                }
            }
        }
        return true;
    });
}

void ReadProcesses(SnmpContext& ctx) {
    if (!HasRows(ctx, HostResources({4, 2, 1, 1})))
        return;
    const LineId processes = ctx.Add(ctx.sysInfo, "Processes", 60);
    ctx.SetStatus("Lettura Processi.", 60);
    const WalkSpec spec{
        .start = HostResources({4, 1, 0}), .prefix = 8, .exactLength = 12, .columnPosition = 11};
    ctx.Walk(spec, [&](const SnmpBinding& row) {
        const std::uint32_t x = row.value.number;
        const auto name = ctx.Text(Column(row.name, 11, 2));
        if (!name)
            return true;
        const LineId process = ctx.Add(processes, *name, 9);
        const auto status = ctx.Number(Column(row.name, 11, 7));
        if (!status)
            return true;
        const NamedIcon s = RunStatus(*status);
        ctx.Add(process, std::string("Status:               ") + s.name, s.icon);
        ctx.SetIcon(process, s.icon);
        const auto type = ctx.Number(Column(row.name, 11, 6));
        if (!type)
            return true;
        ctx.Add(process, "Type:                 " + SoftwareType(*type), 36);
        const auto cpu = ctx.Number(HostResources({5, 1, 1, 1, x}));
        if (!cpu)
            return true;
        ctx.Add(process,
                "CPU Usage Time:       " + std::to_string(static_cast<std::int32_t>(*cpu / 100)) +
                    " seconds",
                2);
        const auto memory = ctx.Number(HostResources({5, 1, 1, 2, x}));
        if (!memory)
            return true;
        ctx.Add(process, "Real System Memory:   " + SizeText(static_cast<double>(*memory) * 1024),
                12);
        return true;
    });
}

void ReadInstalledSoftware(SnmpContext& ctx) {
    const LineId software = ctx.Add(ctx.sysInfo, "Installed Software", 64);
    ctx.SetStatus("Lettura Applicazioni installate.", 64);
    const WalkSpec spec{.start = HostResources({6, 3, 1, 1}),
                        .prefix = 11,
                        .exactLength = 12,
                        .columnPosition = 11};
    ctx.Walk(spec, [&](const SnmpBinding& row) {
        const auto name = ctx.Text(Column(row.name, 11, 2));
        if (!name)
            return true;
        const LineId line = ctx.Add(software, *name, 65);
        const auto type = ctx.Number(Column(row.name, 11, 4));
        if (!type)
            return true;
        ctx.Add(line, "Type:                 " + SoftwareType(*type), 36);
        const auto date = ctx.Get(Column(row.name, 11, 5));
        if (!date)
            return true;
        const std::string& o = date->value.octets;
        if (o.size() >= 8) {
            const auto octet = [&o](std::size_t i) {
                return static_cast<int>(static_cast<unsigned char>(o[i]));
            };
            ctx.Add(
                line,
                "Installation Date:    " + Printf("%02d/%02d/%04d %02d:%02d", octet(3), octet(2),
                                                  octet(0) * 256 + octet(1), octet(4), octet(5)),
                2);
        }
        return true;
    });
}

void ReadLanManager(SnmpContext& ctx) {
    const auto type = ctx.Get(LanManager({1, 3, 0}));
    if (!type)
        return;
    const auto roles =
        type->value.octets.empty() ? 0 : static_cast<std::uint8_t>(type->value.octets[0]);
    const LineId title = ctx.Add(ctx.sysInfo, LanManagerTitle(roles), 23);
    ctx.SetStatus("Lettura Dettagli di LAN Manager.", 66);
    if (const auto description = ctx.Text(LanManager({2, 1, 0}))) {
        ctx.Add(title, StatLine("System Description:", *description), 3);
    }
    static const struct {
        std::uint32_t n;
        const char* label;
    } kCounters[] = {{4, "Total Opened Files:"},
                     {5, "Total Opened Devices:"},
                     {6, "Total Print Jobs Spooled:"},
                     {7, "Total Started Sessions:"},
                     {8, "Total Error Disconnected Sessions:"},
                     {9, "Total Password Violations:"},
                     {10, "Total Access Permission Violations:"},
                     {11, "Total System Errors:"},
                     {12, "Total Sent Bytes:"},
                     {13, "Total Received Bytes:"},
                     {14, "Average Response Time:"},
                     {15, "Security Mode:"},
                     {21, "Timeout Disconnected Sessions:"},
                     {22, "Disconnection Timeout:"}};
    for (const auto& c : kCounters) {
        const auto value = ctx.Number(LanManager({2, c.n, 0}));
        if (!value)
            continue;
        std::string shown = std::to_string(*value);
        if (c.n == 14)
            shown += " ms";
        if (c.n == 15)
            shown = *value == 1 ? "Share Level" : "User Level";
        if (c.n == 22)
            shown = *value > 65534 ? "Never" : shown + " seconds";
        ctx.Add(title, StatLine(c.label, shown), 25);
    }

    if (const auto sessions = ctx.Number(LanManager({2, 19, 0}))) {
        const LineId active = ctx.Add(title, "Active Sessions", 66);
        if (*sessions == 0) {
            ctx.Add(active, "No Session in List", 7);
        } else {
            const WalkSpec spec{.start = LanManager({2, 19, 0}),
                                .prefix = 9,
                                .minLength = 12,
                                .columnPosition = 12,
                                .tablePosition = 10,
                                .tableValue = 20};
            ctx.Walk(spec, [&](const SnmpBinding& row) {
                const std::string client = ShownOctets(row.value.octets);
                const auto user = ctx.Text(Column(row.name, 12, 2));
                if (!user)
                    return true;
                const LineId session = ctx.Add(
                    active, Printf("Client: %-15s - UserName: %s", client.c_str(), user->c_str()),
                    31);
                ctx.Add(session, "Client Address:                      " + client, 22);
                ctx.Add(session, "User Name:                           " + *user, 62);
                const auto opens = ctx.Number(Column(row.name, 12, 4));
                if (!opens)
                    return true;
                ctx.Add(session, "Open Files/Devices/Pipes:            " + std::to_string(*opens),
                        7);
                const auto time = ctx.Number(Column(row.name, 12, 5));
                if (!time)
                    return true;
                ctx.Add(
                    session,
                    "Session Time:                        " + std::to_string(*time) + " seconds",
                    2);
                const auto idle = ctx.Number(Column(row.name, 12, 6));
                if (!idle)
                    return true;
                ctx.Add(
                    session,
                    "Session Idle Time:                   " + std::to_string(*idle) + " seconds",
                    2);
                const auto clientType = ctx.Number(Column(row.name, 12, 7));
                if (!clientType)
                    return true;
                ctx.Add(session,
                        "Client Type:                         " + ClientTypeName(*clientType), 40);
                const auto state = ctx.Number(Column(row.name, 12, 8));
                if (!state)
                    return true;
                const NamedIcon s = SessionState(*state);
                ctx.Add(session, std::string("Session State:                       ") + s.name,
                        s.icon);
                ctx.SetIcon(session, s.icon);
                return true;
            });
        }
    }

    const auto domain = ctx.Text(LanManager({4, 1, 0}));
    if (!domain)
        return;
    ctx.Add(title, "Primary Domain or WorkGroup:        " + *domain, 67);
    if (const auto logon = ctx.Text(LanManager({4, 2, 0})))
        ctx.Add(title, "Logon Domain:                       " + *logon, 68);
    const auto logons = ctx.Number(LanManager({4, 7, 0}));
    if (!logons || *logons == 0)
        return;
    const LineId authenticated = ctx.Add(title, "DC Authenticated Logons", 70);
    const WalkSpec spec{.start = LanManager({4, 7, 0}),
                        .prefix = 9,
                        .minLength = 12,
                        .columnPosition = 12,
                        .tablePosition = 10,
                        .tableValue = 8};
    ctx.Walk(spec, [&](const SnmpBinding& row) {
        const std::string user = ShownOctets(row.value.octets);
        const auto machine = ctx.Text(Column(row.name, 12, 2));
        if (!machine)
            return false;  // here a failed GET ends the walk
        ctx.Add(authenticated,
                Printf("Client: %-15s - UserName: %s", machine->c_str(), user.c_str()), 39);
        return true;
    });
}

}  // namespace vtx
