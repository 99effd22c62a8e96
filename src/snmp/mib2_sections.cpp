// The MIB-II sections of the SNMP details tree: system group, interfaces, TCP/IP networks,
// routes, and the IP, ICMP, TCP and UDP statistics with the connection tables.

#include "snmp/snmp_context.h"
#include "snmp/snmp_texts.h"

#include <cstdio>

namespace vtx {

namespace {

const Oid kMib2 = {1, 3, 6, 1, 2, 1};

Oid Mib2(std::initializer_list<std::uint32_t> more) {
    return Append(kMib2, more);
}

std::string Signed(std::uint32_t v) {
    return std::to_string(static_cast<std::int32_t>(v));
}
std::string AddressOf(const SnmpValue& v) {
    return FormatDotted(v.Address().value_or(0));
}

std::string NetworkText(const std::string& address, const std::string& mask) {
    return Printf("IP Address: %-15s - Subnet Mask: %-15s", address.c_str(), mask.c_str());
}

// Adds a copy of the interface line (its text and its icon now) under `parent`.
void AddInterfaceCopy(SnmpContext& ctx, LineId parent, LineId interfaceLine) {
    const SnmpLine& line = ctx.tree().Line(interfaceLine);
    ctx.Add(parent, line.text, line.icon);
}

std::optional<LineId> InterfaceLine(SnmpContext& ctx, std::uint32_t index) {
    if (ctx.interfaces == kTreeTop)
        return std::nullopt;
    return ctx.tree().FindChildByKey(ctx.interfaces, static_cast<long long>(index));
}

// One interface row; false when a value could not be read or the row ends early.
void ReadInterfaceRow(SnmpContext& ctx, std::size_t i, std::uint32_t x) {
    auto column = [&](std::uint32_t c) { return Mib2({2, 2, 1, c, x}); };
    const auto descr = ctx.Text(column(2));
    if (!descr)
        return;
    const LineId line = ctx.Add(ctx.interfaces,
                                Printf("Interfaccia %02d: %s", static_cast<int>(i + 1),
                                       descr->empty() ? "No Name" : descr->c_str()),
                                8, static_cast<long long>(x));
    const auto type = ctx.Number(column(3));
    if (!type)
        return;
    ctx.Add(line, "Tipo:             " + InterfaceTypeName(*type), InterfaceTypeIcon(*type));
    ctx.Expand(line);
    if (*type == 24) {
        ctx.Expand(line, false);
        return;
    }
    const auto speed = ctx.Number(column(5));
    if (!speed)
        return;
    ctx.Add(line,
            *speed <= 1000000
                ? Printf("Velocità:         %ld bps", static_cast<long>(*speed))
                : Printf("Velocità:         %g Mbps", static_cast<double>(*speed) * 0.000001),
            12);
    const auto mtu = ctx.Number(column(4));
    if (!mtu)
        return;
    ctx.Add(line, "MTU:              " + Signed(*mtu) + " byte", 15);
    const auto phys = ctx.Get(column(6));
    if (!phys)
        return;
    const std::string& o = phys->value.octets;
    const std::string mac =
        o.size() == 6 ? Printf("%02X%02X%02X%02X%02X%02X", static_cast<unsigned char>(o[0]),
                               static_cast<unsigned char>(o[1]), static_cast<unsigned char>(o[2]),
                               static_cast<unsigned char>(o[3]), static_cast<unsigned char>(o[4]),
                               static_cast<unsigned char>(o[5]))
                      : "(n/a)";
    ctx.Add(line, "Indirizzo Fisico: " + mac, 6);
    const auto oper = ctx.Number(column(8));
    if (!oper)
        return;
    if (*oper == 1)
        ctx.Add(line, "Stato:            Attiva", 8);
    if (*oper == 3)
        ctx.Add(line, "Stato:            Test", 8);
    if (*oper == 2) {
        ctx.Add(line, "Stato:            Inattiva", 16);
        ctx.SetIcon(line, 16);
        ctx.Expand(line, false);
        return;
    }
    const auto lastChange = ctx.Number(column(9));
    if (!lastChange)
        return;
    ctx.Add(line, "Up Time:          " + UpTimeText(*lastChange), 2);
    const LineId io = ctx.Add(line, "Dettagli Input/Output", 17);
    const LineId in = ctx.Add(io, "Input", 18);
    const LineId out = ctx.Add(io, "Output", 19);
    ctx.Expand(io);
    static const char* const kInput[] = {
        "Tot. Byte:                    ", "Tot. Unicast Packets:         ",
        "Tot. Non Unicast Packets:     ", "Tot. Dropped Packets:         ",
        "Tot. Erroneus Packets:        ", "Tot. Unknow Protocol Packets: "};
    static const char* const kOutput[] = {
        "Tot. Byte:                    ", "Tot. Unicast Packets:         ",
        "Tot. Non Unicast Packets:     ", "Tot. Dropped Packets:         ",
        "Tot Erroneus Packets:         ", "Queue Length:                 "};
    for (std::uint32_t k = 0; k < 12; ++k) {
        const auto value = ctx.Number(column(10 + k));
        if (!value)
            return;
        const bool input = k < 6;
        ctx.Add(input ? in : out, (input ? kInput[k] : kOutput[k - 6]) + std::to_string(*value),
                input ? 18 : 19);
        if (k == 0)
            ctx.Expand(in);
        if (k == 6)
            ctx.Expand(out);
    }
    ctx.Expand(line, false);
}

void ReadNetworks(SnmpContext& ctx) {
    ctx.SetStatus("Lettura TCP/IP Networks.", 23);
    const LineId root = ctx.Add(kTreeTop, "TCP/IP Networks", 23);
    const WalkSpec spec{.start = Mib2({4, 20, 1, 1}),
                        .prefix = 10,
                        .columnPosition = 10,
                        .setColumnOnFirstPass = true};
    ctx.Walk(spec, [&](const SnmpBinding& row) {
        const std::string address = AddressOf(row.value);
        const auto ifIndex = ctx.Number(Column(row.name, 10, 2));
        if (!ifIndex)
            return true;
        const auto iface = InterfaceLine(ctx, *ifIndex);
        const auto mask = ctx.Address(Column(row.name, 10, 3));
        if (!mask)
            return true;
        const std::string text = NetworkText(address, FormatDotted(*mask));
        if (iface)
            ctx.Add(*iface, text, 22);
        const LineId line = ctx.Add(root, text, 22);
        if (iface && line != kTreeTop)
            AddInterfaceCopy(ctx, line, *iface);
        return true;
    });
}

void ReadRoutes(SnmpContext& ctx) {
    ctx.SetStatus("Lettura delle Routes.", 20);
    const LineId root = ctx.Add(kTreeTop, "Routes", 20);
    const WalkSpec spec{.start = Mib2({4, 21, 1, 1}),
                        .prefix = 10,
                        .columnPosition = 10,
                        .setColumnOnFirstPass = true};
    ctx.Walk(spec, [&](const SnmpBinding& row) {
        const std::string destination = AddressOf(row.value);
        const auto ifIndex = ctx.Number(Column(row.name, 10, 2));
        if (!ifIndex)
            return true;
        const auto iface = InterfaceLine(ctx, *ifIndex);
        const auto mask = ctx.Address(Column(row.name, 10, 11));
        if (!mask)
            return true;
        const std::string text = NetworkText(destination, FormatDotted(*mask));
        if (iface) {
            auto routes = ctx.tree().FindChild(*iface, "Routes");
            if (!routes)
                routes = ctx.Add(*iface, "Routes", 20);
            if (*routes != kTreeTop)
                ctx.Add(*routes, text, 22);
        }
        const LineId line = ctx.Add(root, text, 22);
        if (line == kTreeTop)
            return false;
        if (iface)
            AddInterfaceCopy(ctx, line, *iface);
        const auto nextHop = ctx.Address(Column(row.name, 10, 7));
        if (!nextHop)
            return true;
        ctx.Add(line, "Next Hop: " + FormatDotted(*nextHop), 26);
        const auto type = ctx.Number(Column(row.name, 10, 8));
        if (!type)
            return true;
        ctx.Add(line, "Type:     " + RouteTypeName(*type), 25);
        const auto proto = ctx.Number(Column(row.name, 10, 9));
        if (!proto)
            return true;
        ctx.Add(line, "Protocol: " + RouteProtoName(*proto), 23);
        const auto age = ctx.Get(Column(row.name, 10, 10));
        if (!age)
            return true;
        ctx.Add(line, "Up Time:  " + SecondsText(age->value.number), 2);
        return true;
    });
}

const char kConnectionHeading[] =
    "Status        Local Address  : Port   <->   Remote Address : Port";

}  // namespace

bool ReadSystemValue(SnmpContext& ctx, int step) {
    switch (step) {
        case 1:
        case 2:
        case 3: {
            static const struct {
                std::uint32_t object;
                const char* label;
                int icon;
            } kTexts[] = {{5, "Nome:             ", 3},
                          {4, "Contatto:         ", 1},
                          {6, "Locazione:        ", 4}};
            const auto& item = kTexts[step - 1];
            const auto text = ctx.Text(Mib2({1, item.object, 0}));
            if (!text)
                return false;
            ctx.Add(ctx.system, item.label + *text, item.icon);
            return true;
        }
        case 4: {
            const auto up = ctx.Number(Mib2({1, 3, 0}));
            if (!up)
                return false;
            ctx.Add(ctx.system, "Up Time:          " + UpTimeText(*up), 2);
            return true;
        }
        case 5: {
            const auto forwarding = ctx.Number(Mib2({4, 1, 0}));
            if (!forwarding)
                return false;
            ctx.Add(ctx.system,
                    std::string("Router:           ") + (*forwarding == 1 ? "SI" : "NO"), 20);
            return true;
        }
        default:
            return false;
    }
}

bool ReadInterfacesNetworksRoutes(SnmpContext& ctx) {
    ctx.SetStatus("Lettura interfacce di rete.", 6);
    const auto count = ctx.Number(Mib2({2, 1, 0}));
    if (!count)
        return false;
    ctx.Add(ctx.interfaces, "Totale Interfacce: " + Signed(*count), 7, -1);
    ctx.Expand(ctx.interfaces);
    std::uint32_t prev = 0;
    const std::size_t rows = std::min<std::size_t>(*count, kMaxWalkRows);
    for (std::size_t i = 0; i < rows && !ctx.Stopped(); ++i) {
        ctx.Dot();
        const Oid asked = Mib2({2, 2, 1, 1, prev});
        const auto answer = ctx.GetNext(asked);
        if (!answer)
            return false;
        const Oid column = Mib2({2, 2, 1, 1});
        // Only names further on in the ifIndex column, so the walk cannot go round.
        if (!OidStartsWith(answer->name, column, column.size()) || !OidLess(asked, answer->name))
            break;
        prev = answer->value.number;
        ReadInterfaceRow(ctx, i, prev);
    }
    ctx.Expand(ctx.interfaces, false);
    ReadNetworks(ctx);
    ReadRoutes(ctx);
    return true;
}

void ReadIpStatistics(SnmpContext& ctx) {
    ctx.SetStatus("Lettura IP Protocol Stats", 24);
    ctx.protocols = ctx.Add(kTreeTop, "Protocols Statistics", 24);
    const LineId ip = ctx.Add(ctx.protocols, "IP   Statistics", 23);
    static const struct {
        const char* label;
        bool isSigned;
    } kIp[] = {{"", false},
               {"Default TTL:", true},
               {"Received Datagrams:", false},
               {"Input Header Errors:", false},
               {"Input Address Errors:", false},
               {"Forwarded Datagrams:", false},
               {"Unsupported Protocol Erros:", false},
               {"Input Discarded Datagrams:", false},
               {"Successfully Delivered Datagrams:", false},
               {"Output Requests:", false},
               {"Output Discarded Datagrams:", false},
               {"Output No-Route Errors:", false},
               {"Reassembly Timeout:", true},
               {"Received Fragments:", false},
               {"Successfully Reassembled Datagrams:", false},
               {"Reassembling Errors:", false},
               {"Successfully Fragmented Datagrams:", false},
               {"Fragmenting Datagrams Errors:", false},
               {"Total Created Fragments:", false}};
    if (const auto forwarding = ctx.Get(Mib2({4, 1, 0}))) {
        ctx.Add(ip, StatLine("Forwards Datagrams:", forwarding->value.number == 1 ? "YES" : "NO"),
                25);
    }
    for (std::uint32_t n = 2; n <= 19; ++n) {
        const auto value = ctx.Number(Mib2({4, n, 0}));
        if (!value)
            continue;
        ctx.Add(ip,
                StatLine(kIp[n - 1].label,
                         kIp[n - 1].isSigned ? Signed(*value) : std::to_string(*value)),
                25);
    }
}

void ReadIcmpStatistics(SnmpContext& ctx) {
    ctx.SetStatusText("Lettura ICMP Protocol Stats");
    const LineId icmp = ctx.Add(ctx.protocols, "ICMP Statistics", 23);
    static const char* const kLabels[] = {"Total Received Packets:",
                                          "Received [Erroneus Packets]:",
                                          "Received [Destination Unreachable]:",
                                          "Received [Time Exceeded]:",
                                          "Received [Parameter Problem]:",
                                          "Received [Source Quench]:",
                                          "Received [Redirect]:",
                                          "Received [Echo Request]:",
                                          "Received [Echo Reply]:",
                                          "Received [Timestamp Request]:",
                                          "Received [Timestamp Reply]:",
                                          "Received [Address Mask Request]:",
                                          "Received [Address Mask Reply]:",
                                          "Total Sent Packets:",
                                          "",
                                          "Sent     [Destination Unreachable]:",
                                          "Sent     [Time Exceeded]:",
                                          "Sent     [Parameter Problem]:",
                                          "Sent     [Source Quench]:",
                                          "Sent     [Redirect]:",
                                          "Sent     [Echo Request]:",
                                          "Sent     [Echo Reply]:",
                                          "Sent     [Timestamp Request]:",
                                          "Sent     [Timestamp Reply]:",
                                          "Sent     [Address Mask Request]:",
                                          "Sent     [Address Mask Reply]:"};
    for (std::uint32_t n = 1; n <= 26; ++n) {
        if (n == 15)
            continue;  // icmpOutErrors is not shown
        std::optional<std::uint32_t> number;
        if (n == 1) {
            if (const auto binding = ctx.Get(Mib2({5, n, 0})))
                number = binding->value.number;
        } else {
            number = ctx.Number(Mib2({5, n, 0}));
        }
        if (!number)
            continue;
        ctx.Add(icmp, StatLine(kLabels[n - 1], std::to_string(*number)),
                n == 1    ? 29
                : n == 14 ? 28
                          : 25);
    }
}

void ReadTcp(SnmpContext& ctx) {
    ctx.SetStatusText("Lettura TCP Protocol Stats.");
    const LineId tcp = ctx.Add(ctx.protocols, "TCP  Statistics", 23);
    const LineId active = ctx.Add(tcp, "Active Connections", 22);
    if (const auto algorithm = ctx.Get(Mib2({6, 1, 0}))) {
        ctx.Add(tcp, StatLine("Rto Algorithm:", RtoAlgorithmName(algorithm->value.number)), 25);
    }
    static const char* const kLabels[] = {"",
                                          "Rto Min Timeout ms:",
                                          "Rto Max Timeout ms:",
                                          "Max Total Connections:",
                                          "Outgoing Connections Made:",
                                          "Incoming Connections Received:",
                                          "Total Connection Errors:",
                                          "Total Closed Connections:",
                                          "Actually Open Connections:",
                                          "Total Segments Received:",
                                          "Total Segments Sent:",
                                          "Total Segments Retransimitted:"};
    for (std::uint32_t n = 2; n <= 12; ++n) {
        const auto value = ctx.Number(Mib2({6, n, 0}));
        if (!value)
            continue;
        std::string shown = n <= 4 ? Signed(*value) : std::to_string(*value);
        if (n == 4 && static_cast<std::int32_t>(*value) == -1)
            shown = "Dynamic";
        ctx.Add(tcp, StatLine(kLabels[n - 1], shown), 25);
    }
    ctx.Add(active, kConnectionHeading, 25);
    const WalkSpec spec{
        .start = Mib2({6, 12, 0}), .prefix = 7, .minLength = 11, .columnPosition = 10};
    ctx.Walk(spec, [&](const SnmpBinding& row) {
        const std::uint32_t state = row.value.number;
        const auto local = ctx.Address(Column(row.name, 10, 2));
        if (!local)
            return true;
        const auto localPort = ctx.Number(Column(row.name, 10, 3));
        if (!localPort)
            return true;
        std::string text;
        if (state == 2) {
            text = Printf("%-12s  %-15s:%5d   <->   *", TcpStateName(state).c_str(),
                          FormatDotted(*local).c_str(), static_cast<int>(*localPort));
        } else {
            const auto remote = ctx.Address(Column(row.name, 10, 4));
            if (!remote)
                return true;
            const auto remotePort = ctx.Number(Column(row.name, 10, 5));
            if (!remotePort)
                return true;
            text = Printf("%-12s  %-15s:%5d   <->   %-15s:%5d", TcpStateName(state).c_str(),
                          FormatDotted(*local).c_str(), static_cast<int>(*localPort),
                          FormatDotted(*remote).c_str(), static_cast<int>(*remotePort));
        }
        const int icon = state == 1 || state == 10 ? 32 : state == 2 ? 33 : state == 5 ? 30 : 31;
        ctx.Add(active, text, icon);
        return true;
    });
}

void ReadUdp(SnmpContext& ctx) {
    ctx.SetStatusText("Lettura UDP Protocol Stats.");
    const LineId udp = ctx.Add(ctx.protocols, "UDP  Statistics", 23);
    const LineId active = ctx.Add(udp, "Active Connections", 22);
    static const char* const kLabels[] = {"Received Datagrams:", "Port Closed Error Received:",
                                          "Other Errors Received:", "Sent Datagrams:"};
    for (std::uint32_t n = 1; n <= 4; ++n) {
        const auto value = ctx.Number(Mib2({7, n, 0}));
        if (value)
            ctx.Add(udp, StatLine(kLabels[n - 1], std::to_string(*value)), 25);
    }
    ctx.Add(active, kConnectionHeading, 25);
    const WalkSpec spec{
        .start = Mib2({7, 4, 0}), .prefix = 7, .minLength = 11, .columnPosition = 10};
    ctx.Walk(spec, [&](const SnmpBinding& row) {
        const auto port = ctx.Number(Column(row.name, 10, 2));
        if (!port)
            return true;
        ctx.Add(active,
                Printf("%-12s  %-15s:%5d   <->   *", "Listen", AddressOf(row.value).c_str(),
                       static_cast<int>(*port)),
                33);
        return true;
    });
}

}  // namespace vtx
