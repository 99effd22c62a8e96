#pragma once
// The SNMP version and SNMPv3 security of a profile, kept beside it in "<profile>.vtx-snmp" (the
// profile's own layout has no room for them). The file is private to its owner: it holds the
// passphrases. One "name=value" per line:
//
//   version=3
//   user=ops
//   security-level=authPriv
//   auth-protocol=SHA-256
//   auth-passphrase=...
//   priv-protocol=AES-128
//   priv-passphrase=...
//   bulk-size=25
//
// A profile without the file speaks SNMPv1, as it always did; the file is written only once
// something else was chosen.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_io.h"
#include "common/snmp_access.h"

namespace vtx {

inline constexpr std::string_view kSnmpAccessSuffix = ".vtx-snmp";

std::filesystem::path SnmpAccessPath(const std::filesystem::path& profile);

struct SnmpAccessRead {
    SnmpAccess access;
    bool present = false;
    // What was not taken, one text per line or per reason; the file itself is left as it is.
    std::vector<std::string> problems;
};

// A missing file gives SNMPv1. Lines that cannot be read are skipped and said; passphrases of a
// file that others can read are not taken.
SnmpAccessRead ReadSnmpAccessFile(const std::filesystem::path& path);

// The file's text read as above (the file's name and mode aside).
SnmpAccessRead ParseSnmpAccess(std::string_view text, bool secretsAllowed);
std::string SnmpAccessText(const SnmpAccess& access);

// Writes the file (private to its owner) when the access is not plain SNMPv1 or the file exists.
Result<bool, FileError> SaveSnmpAccessFile(const std::filesystem::path& path,
                                           const SnmpAccess& access);

}  // namespace vtx
