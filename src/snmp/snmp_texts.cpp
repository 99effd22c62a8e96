#include "snmp/snmp_texts.h"

#include "common/utf8_text.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace vtx {

namespace {

template <std::size_t N>
NamedIcon Pick(const std::array<NamedIcon, N>& table, std::uint32_t v, NamedIcon beyond) {
    return v < N ? table[v] : beyond;
}

std::string Latin1ToUtf8(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

}  // namespace

std::string UpTimeText(std::uint32_t t) {
    const std::uint32_t days = t / 8640000, rest = t % 8640000;
    char text[96];
    std::snprintf(text, sizeof text, "%d giorni, %d ore, %d minuti, %d secondi",
                  static_cast<int>(days), static_cast<int>(rest / 360000),
                  static_cast<int>(rest % 360000 / 6000),
                  static_cast<int>(rest % 360000 % 6000 / 100));
    return text;
}

std::string SecondsText(std::uint32_t s) {
    char text[96];
    std::snprintf(text, sizeof text, "%d giorni, %d ore, %d minuti, %d secondi",
                  static_cast<int>(s / 86400), static_cast<int>(s % 86400 / 3600),
                  static_cast<int>(s % 3600 / 60), static_cast<int>(s % 60));
    return text;
}

std::string SizeText(double v) {
    char text[64];
    if (!(v > 0))
        v = 0;  // a broken agent's negative or undefined size
    if (v > 1048576) {
        std::snprintf(text, sizeof text, "%.2f Mb", v / 1048576);
    } else if (v > 1024) {
        std::snprintf(text, sizeof text, "%.2f Kb", v / 1024);
    } else {
        std::snprintf(text, sizeof text, "%lu bytes", static_cast<unsigned long>(v));
    }
    return text;
}

std::string ShownOctets(const std::string& octets) {
    std::string text = octets.substr(0, octets.find('\0'));
    if (!IsValidUtf8(text))
        text = Latin1ToUtf8(text);
    return PrintableText(CutAtCharacter(text, kMaxShownOctets));
}

std::string InterfaceTypeName(std::uint32_t type) {
    static const std::array<const char*, 25> names = {"unrecognized",
                                                      "unrecognized",
                                                      "regular1822",
                                                      "hdh1822",
                                                      "ddn-x25",
                                                      "rfc877-x25",
                                                      "Ethernet - CSMA/CD",
                                                      "ISO88023 - CSMA/CD",
                                                      "ISO88024 - TokenBus",
                                                      "ISO88025 - TokenRing",
                                                      "iso88026-man",
                                                      "StarLan",
                                                      "Proteon - 10MBit",
                                                      "Proteon - 80MBit",
                                                      "Hyperchannel",
                                                      "FDDI",
                                                      "LAPB",
                                                      "SDLC",
                                                      "T1 Carrier",
                                                      "CEPT (T1 European)",
                                                      "Basic Isdn",
                                                      "Primary Isdn",
                                                      "PointToPoint Serial Proprietary",
                                                      "unrecognized",
                                                      "Local Loopback"};
    return names[type == 0 || type > 24 ? 1 : type];
}

int InterfaceTypeIcon(std::uint32_t type) {
    if (type == 0 || type > 24)
        type = 1;
    switch (type) {
        case 1:
            return 9;
        case 9:
            return 13;
        case 6:
        case 7:
        case 8:
            return 14;
        case 24:
            return 11;
        default:
            return 10;
    }
}

std::string TcpStateName(std::uint32_t state) {
    static const std::array<const char*, 12> names = {
        "Foo",      "Closed",   "Listen",    "SynSent", "SynReceived", "Established",
        "FinWait1", "FinWait2", "CloseWait", "LastAck", "Closing",     "TimeWait"};
    return state < names.size() ? names[state] : state == 12 ? "DeleteTCB" : "Unknown";
}

std::string RouteTypeName(std::uint32_t type) {
    switch (type) {
        case 2:
            return "Invalid";
        case 3:
            return "Direct";
        case 4:
            return "Remote";
        default:
            return "Other";
    }
}

std::string RouteProtoName(std::uint32_t proto) {
    static const std::array<const char*, 14> names = {
        "Other",     "Other", "Local", "Network Management Protocol",
        "ICMP",      "EGP",   "GGP",   "Hello",
        "RIP",       "IS-IS", "ES-IS", "Cisco-IGRP",
        "bbnSpfIgp", "OIGP"};
    return proto < names.size() ? names[proto] : "Other";
}

std::string RtoAlgorithmName(std::uint32_t algorithm) {
    switch (algorithm) {
        case 2:
            return "Constant";
        case 3:
            return "MIL-STD-1778";
        case 4:
            return "Van Jacobson's Algorithm";
        default:
            return "Other";
    }
}

NamedIcon StorageType(std::uint32_t t) {
    static const std::array<NamedIcon, 9> table = {{{"Other", 42},
                                                    {"Other", 42},
                                                    {"RAM", 44},
                                                    {"Virtual Memory", 45},
                                                    {"Fixed Disk", 42},
                                                    {"Removable Disk", 43},
                                                    {"Floppy Disk", 43},
                                                    {"CDROM", 46},
                                                    {"RAM Disk", 44}}};
    return Pick(table, t, {"Other", 42});
}

NamedIcon RunStatus(std::uint32_t v) {
    static const std::array<NamedIcon, 5> table = {
        {{"Unknown", 9}, {"Running", 30}, {"Runnable", 31}, {"Not Runnable", 32}, {"Invalid", 32}}};
    return Pick(table, v, {"Unknown", 9});
}

std::string SoftwareType(std::uint32_t v) {
    static const std::array<const char*, 5> names = {"Unknown", "Unknown", "Operating System",
                                                     "Device Driver", "Application"};
    return v < names.size() ? names[v] : "Unknown";
}

NamedIcon ServiceState(std::uint32_t v) {
    static const std::array<NamedIcon, 5> table = {{{"Other", 9},
                                                    {"Active", 30},
                                                    {"Continue-Pending", 31},
                                                    {"Pause-Pending", 31},
                                                    {"Paused", 32}}};
    return Pick(table, v, {"Other", 9});
}

NamedIcon DeviceType(std::uint32_t t) {
    static const std::array<NamedIcon, 22> table = {{{"Other", 9},
                                                     {"Other", 9},
                                                     {"Unknown", 9},
                                                     {"Processor", 50},
                                                     {"Network", 6},
                                                     {"Printer", 58},
                                                     {"Disk", 47},
                                                     {"Other", 9},
                                                     {"Other", 9},
                                                     {"Other", 9},
                                                     {"Video", 51},
                                                     {"Audio", 52},
                                                     {"CoProcessor", 50},
                                                     {"Keyboard", 53},
                                                     {"Modem", 56},
                                                     {"Parallel Port", 54},
                                                     {"Mouse", 55},
                                                     {"Serial Port", 54},
                                                     {"Tape", 47},
                                                     {"Clock", 50},
                                                     {"Volatile Memory", 57},
                                                     {"Non Volatile Memory", 57}}};
    return Pick(table, t, {"Other", 9});
}

NamedIcon DeviceStatus(std::uint32_t v) {
    static const std::array<NamedIcon, 6> table = {{{"Unknown", 9},
                                                    {"Unknown", 9},
                                                    {"Running", 30},
                                                    {"Warning", 31},
                                                    {"Testing", 31},
                                                    {"Down", 32}}};
    return Pick(table, v, {"Unknown", 9});
}

NamedIcon PrinterStatus(std::uint32_t v) {
    static const std::array<NamedIcon, 6> table = {{{"Other", 9},
                                                    {"Other", 9},
                                                    {"Unknown", 9},
                                                    {"Idle", 30},
                                                    {"Printing", 31},
                                                    {"Warmup", 31}}};
    return Pick(table, v, {"Other", 9});
}

std::string ClientTypeName(std::uint32_t v) {
    static const std::array<const char*, 11> names = {
        "Unknown",    "down-level", "dos-lm",  "dos-lm-2", "os2-lm-1", "os2-lm-2",
        "dos-lm-2-1", "os2-lm-2-1", "afp-1-1", "afp-2-0",  "nt-3-1"};
    return names[v < names.size() ? v : 0];
}

NamedIcon SessionState(std::uint32_t v) {
    return v == 2 ? NamedIcon{"Deleted", 32} : NamedIcon{"Active", 30};
}

std::string LanManagerTitle(std::uint8_t roles) {
    static const std::array<const char*, 8> names = {"WORKSTATION", "SERVER",        "SQL SERVER",
                                                     "PRIMARY DC",  "BACKUP DC",     "TIME SOURCE",
                                                     "AFP SEVER",   "NETWARE SERVER"};
    std::string title = "LAN Manager";
    bool first = true;
    for (std::size_t bit = 0; bit < names.size(); ++bit) {
        if (!(roles & (1u << bit)))
            continue;
        title += first ? " " : " - ";
        title += names[bit];
        first = false;
    }
    return title;
}

std::string StatLine(const std::string& label, const std::string& value) {
    std::string line = label;
    if (line.size() < 36)
        line.append(36 - line.size(), ' ');
    return line + value;
}

}  // namespace vtx
