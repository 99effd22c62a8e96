#include "profile/snmp_access_file.h"

#include <sys/stat.h>

#include "common/profile_companions.h"
#include "common/setting_lines.h"
#include "common/utf8_text.h"

namespace vtx {

namespace {

bool OthersCanRead(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0;
}

// Takes one setting; false when its name or value is not one this file holds.
bool Take(SnmpAccess& access, std::string_view name, const std::string& value, bool secretsAllowed,
          bool& secretRefused) {
    if (name == "version") {
        const auto version = ParseSnmpVersion(value);
        if (version) access.version = *version;
        return version.has_value();
    }
    if (name == "user") {
        access.user = value;
        return true;
    }
    if (name == "security-level") {
        const auto level = ParseSnmpSecurityLevel(value);
        if (level) access.level = *level;
        return level.has_value();
    }
    if (name == "auth-protocol") {
        const auto protocol = ParseSnmpAuthProtocol(value);
        if (protocol) access.authProtocol = *protocol;
        return protocol.has_value();
    }
    if (name == "priv-protocol") {
        const auto protocol = ParseSnmpPrivProtocol(value);
        if (protocol) access.privProtocol = *protocol;
        return protocol.has_value();
    }
    if (name == "auth-passphrase" || name == "priv-passphrase") {
        if (!secretsAllowed) {
            secretRefused = secretRefused || !value.empty();
            return true;
        }
        (name == "auth-passphrase" ? access.authPass : access.privPass) = value;
        return true;
    }
    if (name == "bulk-size") {
        int size = 0;
        for (char c : value) {
            if (c < '0' || c > '9' || size > kMaxBulkSize) return false;
            size = size * 10 + (c - '0');
        }
        if (value.empty() || size < 1 || size > kMaxBulkSize) return false;
        access.bulkSize = size;
        return true;
    }
    return false;
}

}  // namespace

std::filesystem::path SnmpAccessPath(const std::filesystem::path& profile) {
    return ProfileCompanionPath(profile, kSnmpAccessSuffix);
}

SnmpAccessRead ReadSnmpAccessFile(const std::filesystem::path& path) {
    std::string problem;
    const auto text = ReadSettingFile(path, problem);
    if (!text) {
        SnmpAccessRead read;
        read.present = !problem.empty();
        if (read.present) read.problems.push_back(problem);
        return read;
    }
    return ParseSnmpAccess(*text, !OthersCanRead(path));
}

SnmpAccessRead ParseSnmpAccess(std::string_view text, bool secretsAllowed) {
    SnmpAccessRead read;
    read.present = true;
    bool secretRefused = false;
    read.problems = ReadSettingLines(text, [&](std::string_view name, const std::string& value) {
        return Take(read.access, name, value, secretsAllowed, secretRefused);
    });
    if (secretRefused) {
        read.problems.push_back(
            "others can read this file, so its passphrases were not used; make it private with "
            "chmod 600");
    }
    return read;
}

std::string SnmpAccessText(const SnmpAccess& access) {
    std::string text = "# How this profile speaks SNMP beyond its communities. Private to its owner.\n";
    text += std::string("version=") + SnmpVersionName(access.version) + "\n";
    text += "user=" + access.user + "\n";
    text += std::string("security-level=") + SnmpSecurityLevelName(access.level) + "\n";
    text += "auth-protocol=" + access.authProtocol + "\n";
    text += "auth-passphrase=" + access.authPass + "\n";
    text += "priv-protocol=" + access.privProtocol + "\n";
    text += "priv-passphrase=" + access.privPass + "\n";
    text += "bulk-size=" + std::to_string(access.bulkSize) + "\n";
    return text;
}

Result<bool, FileError> SaveSnmpAccessFile(const std::filesystem::path& path,
                                           const SnmpAccess& access) {
    std::error_code ec;
    if (access == SnmpAccess{} && !std::filesystem::exists(path, ec)) return false;
    const std::string text = SnmpAccessText(access);
    return WriteFileAtomically(
        path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, true);
}

}  // namespace vtx
