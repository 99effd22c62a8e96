#include "snmp_access_options.h"

#include "command_options.h"

namespace vtx::cli {

namespace {

std::string Names(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

}  // namespace

void AddSnmpVersion(CLI::App& command, SnmpAccessOptions& o, const std::string& description) {
    AddValue(
        command, "--snmp-version", "V", description,
        [](const std::string& text) { return ParseSnmpVersion(text) ? "" : "takes 1, 2c or 3"; },
        [&o](const std::string& text) {
            o.access.version = *ParseSnmpVersion(text);
            o.versionGiven = true;
        });
}

void AddSnmpSecurity(CLI::App& command, SnmpAccessOptions& o) {
    AddSnmpVersion(command, o, "the SNMP version: 1 (default), 2c or 3");
    AddText(command, "--user", o.access.user, "NAME", "the SNMPv3 user");
    AddValue(
        command, "--security-level", "LEVEL", "SNMPv3: noAuthNoPriv, authNoPriv or authPriv (default)",
        [](const std::string& text) {
            return ParseSnmpSecurityLevel(text) ? "" : "takes noAuthNoPriv, authNoPriv or authPriv";
        },
        [&o](const std::string& text) { o.access.level = *ParseSnmpSecurityLevel(text); });
    AddValue(
        command, "--auth-protocol", "P",
        "SNMPv3 authentication: " + Names(SnmpAuthProtocols()) + " (default SHA-256)",
        [](const std::string& text) {
            return ParseSnmpAuthProtocol(text) ? "" : "takes one of " + Names(SnmpAuthProtocols());
        },
        [&o](const std::string& text) { o.access.authProtocol = *ParseSnmpAuthProtocol(text); });
    AddText(command, "--auth-pass-file", o.authPassFile, "FILE",
            "the file holding the authentication passphrase (its first line; the file must be readable by "
            "its owner only)");
    AddValue(
        command, "--priv-protocol", "P", "SNMPv3 privacy: " + Names(SnmpPrivProtocols()) + " (default AES-128)",
        [](const std::string& text) {
            return ParseSnmpPrivProtocol(text) ? "" : "takes one of " + Names(SnmpPrivProtocols());
        },
        [&o](const std::string& text) { o.access.privProtocol = *ParseSnmpPrivProtocol(text); });
    AddText(command, "--priv-pass-file", o.privPassFile, "FILE",
            "the file holding the privacy passphrase (as --auth-pass-file)");
    AddWholeNumber(command, "--bulk-size", o.access.bulkSize, 1, kMaxBulkSize, "N",
                   "SNMPv2c and v3: the names one GETBULK asks for (default " +
                       std::to_string(kDefaultBulkSize) + ")");
}

Result<SnmpAccess, SnmpAccessError> ResolveSnmpAccess(const SnmpAccessOptions& o) {
    SnmpAccess access = o.access;
    const bool v3 = access.version == SnmpVersion::V3;
    const bool auth = v3 && access.level != SnmpSecurityLevel::NoAuthNoPriv;
    const bool priv = v3 && access.level == SnmpSecurityLevel::AuthPriv;
    if (auth) {
        if (o.authPassFile.empty())
            return SnmpAccessError{std::string("--security-level ") +
                                   SnmpSecurityLevelName(access.level) + " needs --auth-pass-file"};
        auto secret = ReadSecretFile(o.authPassFile);
        if (!secret)
            return SnmpAccessError{secret.error().message};
        access.authPass = std::move(secret.value());
    }
    if (priv) {
        if (o.privPassFile.empty())
            return SnmpAccessError{"--security-level authPriv needs --priv-pass-file"};
        auto secret = ReadSecretFile(o.privPassFile);
        if (!secret)
            return SnmpAccessError{secret.error().message};
        access.privPass = std::move(secret.value());
    }
    if (const auto problem = SnmpAccessProblem(access))
        return SnmpAccessError{*problem};
    return access;
}

}  // namespace vtx::cli
