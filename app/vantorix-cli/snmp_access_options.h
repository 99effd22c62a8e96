#pragma once
// The SNMP version and SNMPv3 security as options: --snmp-version for every command that talks
// to agents, and for `snmp` the user, its level, protocols, passphrase files and bulk size.

#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "common/snmp_access.h"

namespace vtx::cli {

struct SnmpAccessOptions {
    SnmpAccess access;
    bool versionGiven = false;
    std::string authPassFile;
    std::string privPassFile;
};

// --snmp-version only (the presence checks of a sweep need no secrets).
void AddSnmpVersion(CLI::App& command, SnmpAccessOptions& options, const std::string& description);
// --snmp-version, --user, --security-level, --auth-protocol, --auth-pass-file, --priv-protocol,
// --priv-pass-file, --bulk-size.
void AddSnmpSecurity(CLI::App& command, SnmpAccessOptions& options);

struct SnmpAccessError {
    std::string message;
};

// Reads the passphrase files the level needs and checks the whole: the access, or the reason it
// cannot be used.
Result<SnmpAccess, SnmpAccessError> ResolveSnmpAccess(const SnmpAccessOptions& options);

}  // namespace vtx::cli
