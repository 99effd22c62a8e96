#include "profile/snmp_access_file.h"

#include <sys/stat.h>

#include "common/profile_companions.h"
#include "common/utf8_text.h"

namespace vtx {

namespace {

constexpr std::uintmax_t kMaxFileBytes = 64 * 1024;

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
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return {};
    auto bytes = ReadWholeFile(path, kMaxFileBytes);
    if (!bytes) {
        SnmpAccessRead read;
        read.present = true;
        read.problems.push_back(bytes.error().message);
        return read;
    }
    const std::string text(bytes.value().begin(), bytes.value().end());
    return ParseSnmpAccess(text, !OthersCanRead(path));
}

SnmpAccessRead ParseSnmpAccess(std::string_view text, bool secretsAllowed) {
    SnmpAccessRead read;
    read.present = true;
    bool secretRefused = false;
    std::size_t lineNumber = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line(text.substr(at, end - at));
        at = end + 1;
        ++lineNumber;
        while (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos ||
            !Take(read.access, std::string_view(line).substr(0, equals), line.substr(equals + 1),
                  secretsAllowed, secretRefused)) {
            // The line's name only, never its value: a value may be a passphrase.
            read.problems.push_back(
                "line " + std::to_string(lineNumber) +
                (equals == std::string::npos
                     ? std::string(" is not a setting and was left out")
                     : " (" + PrintableText(line.substr(0, std::min<std::size_t>(equals, 40))) +
                           ") is not understood and was left out"));
        }
    }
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
