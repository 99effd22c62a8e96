#include "common/snmp_access.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vtx {

namespace {

bool SameNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::optional<std::string> FindName(const std::vector<std::string>& names, std::string_view text,
                                    std::string_view alias, const std::string& aliasOf) {
    if (SameNoCase(text, alias))
        return aliasOf;
    for (const std::string& name : names) {
        if (SameNoCase(text, name))
            return name;
    }
    return std::nullopt;
}

constexpr std::size_t kMinPassphrase = 8;
constexpr off_t kMaxSecretFile = 4096;

}  // namespace

const char* SnmpVersionName(SnmpVersion version) {
    switch (version) {
        case SnmpVersion::V1:
            return "1";
        case SnmpVersion::V2c:
            return "2c";
        case SnmpVersion::V3:
            return "3";
    }
    return "1";
}

std::optional<SnmpVersion> ParseSnmpVersion(std::string_view text) {
    if (text.size() > 1 && (text[0] == 'v' || text[0] == 'V'))
        text.remove_prefix(1);
    if (text == "1")
        return SnmpVersion::V1;
    if (text == "2" || SameNoCase(text, "2c"))
        return SnmpVersion::V2c;
    if (text == "3")
        return SnmpVersion::V3;
    return std::nullopt;
}

const char* SnmpSecurityLevelName(SnmpSecurityLevel level) {
    switch (level) {
        case SnmpSecurityLevel::NoAuthNoPriv:
            return "noAuthNoPriv";
        case SnmpSecurityLevel::AuthNoPriv:
            return "authNoPriv";
        case SnmpSecurityLevel::AuthPriv:
            return "authPriv";
    }
    return "authPriv";
}

std::optional<SnmpSecurityLevel> ParseSnmpSecurityLevel(std::string_view text) {
    for (SnmpSecurityLevel level : {SnmpSecurityLevel::NoAuthNoPriv, SnmpSecurityLevel::AuthNoPriv,
                                    SnmpSecurityLevel::AuthPriv}) {
        if (SameNoCase(text, SnmpSecurityLevelName(level)))
            return level;
    }
    return std::nullopt;
}

const std::vector<std::string>& SnmpAuthProtocols() {
    static const std::vector<std::string> names = {"MD5",     "SHA-1",   "SHA-224",
                                                   "SHA-256", "SHA-384", "SHA-512"};
    return names;
}

const std::vector<std::string>& SnmpPrivProtocols() {
    static const std::vector<std::string> names = {"DES", "AES-128", "AES-192", "AES-256"};
    return names;
}

std::optional<std::string> ParseSnmpAuthProtocol(std::string_view text) {
    return FindName(SnmpAuthProtocols(), text, "SHA", "SHA-1");
}

std::optional<std::string> ParseSnmpPrivProtocol(std::string_view text) {
    return FindName(SnmpPrivProtocols(), text, "AES", "AES-128");
}

std::optional<std::string> SnmpAccessProblem(const SnmpAccess& access) {
    if (access.bulkSize < 1 || access.bulkSize > kMaxBulkSize)
        return "the bulk size must be between 1 and " + std::to_string(kMaxBulkSize);
    if (access.version != SnmpVersion::V3)
        return std::nullopt;
    if (access.user.empty())
        return "SNMPv3 needs a user name";
    if (access.user.size() > 32)
        return "an SNMPv3 user name is at most 32 characters";
    if (access.level == SnmpSecurityLevel::NoAuthNoPriv)
        return std::nullopt;
    if (!ParseSnmpAuthProtocol(access.authProtocol))
        return "unknown authentication protocol " + access.authProtocol;
    if (access.authPass.size() < kMinPassphrase)
        return "the authentication passphrase must be at least 8 characters";
    if (access.level == SnmpSecurityLevel::AuthNoPriv)
        return std::nullopt;
    if (!ParseSnmpPrivProtocol(access.privProtocol))
        return "unknown privacy protocol " + access.privProtocol;
    if (access.privPass.size() < kMinPassphrase)
        return "the privacy passphrase must be at least 8 characters";
    return std::nullopt;
}

namespace {

// The whole of a secret file, once its kind, size and mode are right.
Result<std::string, FileError> ReadSecretText(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return FileError{path + ": " + std::strerror(errno)};
    struct stat st {};
    std::string failure;
    if (::fstat(fd, &st) != 0) {
        failure = path + ": " + std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        failure = path + ": not a regular file";
    } else if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        failure = path + ": others can read or change it (mode " + mode +
                  "); make it private with chmod 600";
    } else if (st.st_size > kMaxSecretFile) {
        failure = path + ": larger than 4 KiB, not a secret file";
    }
    std::string text;
    if (failure.empty()) {
        text.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        while (got < text.size()) {
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        text.resize(got);
    }
    ::close(fd);
    if (!failure.empty())
        return FileError{failure};
    return text;
}

}  // namespace

Result<std::vector<std::string>, FileError> ReadSecretLines(const std::string& path) {
    auto text = ReadSecretText(path);
    if (!text)
        return text.error();
    std::vector<std::string> lines;
    const std::string& all = text.value();
    for (std::size_t at = 0; at < all.size();) {
        std::size_t end = all.find('\n', at);
        if (end == std::string::npos)
            end = all.size();
        std::string line = all.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        at = end + 1;
    }
    return lines;
}

Result<std::string, FileError> ReadSecretFile(const std::string& path) {
    auto lines = ReadSecretLines(path);
    if (!lines)
        return lines.error();
    return lines.value().empty() ? std::string() : lines.value().front();
}

}  // namespace vtx
