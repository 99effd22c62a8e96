#pragma once
// The texts the SNMP details tree is made of: time spans, sizes, the names of MIB values, and
// the agent's octet strings made fit to show.

#include <cstdint>
#include <cstdio>
#include <string>

namespace vtx {

// Octet strings from the agent are shown up to this many bytes.
inline constexpr std::size_t kMaxShownOctets = 255;

// "%d giorni, %d ore, %d minuti, %d secondi" of hundredths of a second (hundredths dropped).
std::string UpTimeText(std::uint32_t hundredths);
// The same of whole seconds.
std::string SecondsText(std::uint32_t seconds);
// "%.2f Mb", "%.2f Kb" or "%lu bytes" (powers of two).
std::string SizeText(double bytes);

// An agent's text as it is shown: up to the first NUL, at most kMaxShownOctets bytes (never a
// character cut), read as UTF-8 or else as Latin-1, every control character replaced by '?'.
std::string ShownOctets(const std::string& octets);

std::string InterfaceTypeName(std::uint32_t type);
int InterfaceTypeIcon(std::uint32_t type);
std::string TcpStateName(std::uint32_t state);
std::string RouteTypeName(std::uint32_t type);
std::string RouteProtoName(std::uint32_t proto);
std::string RtoAlgorithmName(std::uint32_t algorithm);

struct NamedIcon {
    const char* name;
    int icon;
};
NamedIcon StorageType(std::uint32_t t);
NamedIcon RunStatus(std::uint32_t v);
std::string SoftwareType(std::uint32_t v);
NamedIcon ServiceState(std::uint32_t v);
NamedIcon DeviceType(std::uint32_t t);
NamedIcon DeviceStatus(std::uint32_t v);
NamedIcon PrinterStatus(std::uint32_t v);
std::string ClientTypeName(std::uint32_t v);
NamedIcon SessionState(std::uint32_t v);
// "LAN Manager" and the roles of comType's first octet.
std::string LanManagerTitle(std::uint8_t roles);

// printf into a line of the tree (lines are short; a longer result is cut).
template <class... Values>
std::string Printf(const char* format, Values... values) {
    char text[512];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// A statistics line: the label padded with spaces to 36 characters, then the value.
std::string StatLine(const std::string& label, const std::string& value);

}  // namespace vtx
