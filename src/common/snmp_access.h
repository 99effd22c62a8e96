#pragma once
// How the program speaks to SNMP agents beyond the communities: the protocol version and, for
// SNMPv3, the user and its security. Version 1 is the default and changes nothing of what the
// program sends. The passphrases live only in memory here; they are read from files that only
// their owner can read and are never written to a profile, a log or a window's text.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_io.h"
#include "common/result.h"

namespace vtx {

enum class SnmpVersion { V1, V2c, V3 };
enum class SnmpSecurityLevel { NoAuthNoPriv, AuthNoPriv, AuthPriv };

// GETBULK's max-repetitions: what one request asks for when a table is walked.
inline constexpr int kDefaultBulkSize = 25;
inline constexpr int kMaxBulkSize = 200;

struct SnmpAccess {
    SnmpVersion version = SnmpVersion::V1;
    std::string user;  // SNMPv3
    SnmpSecurityLevel level = SnmpSecurityLevel::AuthPriv;
    std::string authProtocol = "SHA-256";  // one of SnmpAuthProtocols()
    std::string privProtocol = "AES-128";  // one of SnmpPrivProtocols()
    std::string authPass;
    std::string privPass;
    int bulkSize = kDefaultBulkSize;

    bool operator==(const SnmpAccess&) const = default;
};

// "1", "2c", "3"; parsing also takes "v1", "v2c", "v3", "2".
const char* SnmpVersionName(SnmpVersion version);
std::optional<SnmpVersion> ParseSnmpVersion(std::string_view text);

// "noAuthNoPriv", "authNoPriv", "authPriv" (any case when parsed).
const char* SnmpSecurityLevelName(SnmpSecurityLevel level);
std::optional<SnmpSecurityLevel> ParseSnmpSecurityLevel(std::string_view text);

// The protocols offered, in the names the settings show: "MD5", "SHA-1", "SHA-224", "SHA-256",
// "SHA-384", "SHA-512"; "DES", "AES-128", "AES-192", "AES-256". Parsing takes any case, and
// "SHA" and "AES" for SHA-1 and AES-128, and gives back the name as offered.
const std::vector<std::string>& SnmpAuthProtocols();
const std::vector<std::string>& SnmpPrivProtocols();
std::optional<std::string> ParseSnmpAuthProtocol(std::string_view text);
std::optional<std::string> ParseSnmpPrivProtocol(std::string_view text);

// What is wrong with the settings before anything is sent (a v3 user without a name, a
// passphrase the level needs missing or shorter than the 8 characters SNMPv3 asks); nothing when
// they can be used.
std::optional<std::string> SnmpAccessProblem(const SnmpAccess& access);

// A passphrase or token kept in a file of its own: the first line, without its line end.
// Refused when the file is not a regular file, is larger than 4 KiB, or can be read or written
// by anyone but its owner (the message says how to mend it).
Result<std::string, FileError> ReadSecretFile(const std::string& path);
// The same checks; every line of the file (a user name and a password, say), without line ends.
Result<std::vector<std::string>, FileError> ReadSecretLines(const std::string& path);

}  // namespace vtx
