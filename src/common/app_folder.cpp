#include "common/app_folder.h"

#include <unistd.h>

#include <cstdint>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "common/file_io.h"

namespace fs = std::filesystem;

namespace vtx {

namespace {

constexpr char kManifestName[] = ".shipped";

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// FNV-1a: enough to tell whether a file still holds what we put there.
std::string ContentHash(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t h = 1469598103934665603ull;
    for (auto b : bytes) {
        h ^= b;
        h *= 1099511628211ull;
    }
    std::ostringstream text;
    text << std::hex << h << '-' << std::dec << bytes.size();
    return text.str();
}

using Manifest = std::map<std::string, std::string>;  // relative path -> hash

Manifest ReadManifest(const fs::path& file) {
    Manifest manifest;
    std::ifstream in(file);
    std::string hash, path;
    while (in >> hash && std::getline(in >> std::ws, path)) manifest[path] = hash;
    return manifest;
}

bool WriteManifest(const fs::path& file, const Manifest& manifest) {
    std::string text;
    for (const auto& [path, hash] : manifest) text += hash + ' ' + path + '\n';
    return WriteFileAtomically(file, {reinterpret_cast<const std::uint8_t*>(text.data()),
                                      text.size()})
        .ok();
}

// Folders of the application folder that could not be made: their files are not tried again, so
// that one cause is said once, as itself.
using BlockedFolders = std::set<fs::path>;

// Makes the target's folder; false (with one warning per folder) when it cannot be made.
bool MakeFolderOf(const fs::path& target, BlockedFolders& blocked, InstallReport& report) {
    const fs::path folder = target.parent_path();
    if (blocked.count(folder)) return false;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!ec && fs::is_directory(folder, ec)) return true;
    blocked.insert(folder);
    report.warnings.push_back("cannot create the folder " + folder.string() + ": " +
                              (ec ? ec.message() : std::string("a file of that name is in the way")));
    return false;
}

// Copies one shipped file into place when the rules allow; records what it did.
Result<bool, std::string> InstallOne(const fs::path& source, const fs::path& target,
                                     const std::string& relative, Manifest& manifest,
                                     BlockedFolders& blocked, InstallReport& report) {
    auto shippedBytes = ReadWholeFile(source);
    if (!shippedBytes) return shippedBytes.error().message;
    const std::string shippedHash = ContentHash(shippedBytes.value());
    std::error_code ec;
    const bool exists = fs::exists(target, ec);
    if (exists) {
        auto currentBytes = ReadWholeFile(target);
        const std::string current = currentBytes ? ContentHash(currentBytes.value()) : "";
        if (current == shippedHash) {
            manifest[relative] = shippedHash;
            return true;
        }
        const auto recorded = manifest.find(relative);
        if (recorded == manifest.end() || recorded->second != current) {
            report.kept.push_back(relative);
            return true;
        }
    }
    if (!MakeFolderOf(target, blocked, report)) return true;
    auto written = WriteFileAtomically(target, shippedBytes.value());
    if (!written) {
        report.warnings.push_back(written.error().message);
        return true;
    }
    manifest[relative] = shippedHash;
    (exists ? report.updated : report.installed).push_back(relative);
    return true;
}

// A folder that cannot be written fails for every file alike: the first few say why, one line
// counts the rest.
void ShortenWarnings(std::vector<std::string>& warnings) {
    constexpr std::size_t kShown = 4;
    if (warnings.size() <= kShown + 1) return;
    const std::size_t more = warnings.size() - kShown;
    warnings.resize(kShown);
    warnings.push_back("and " + std::to_string(more) + " more that could not be written");
}

}  // namespace

fs::path ApplicationFolder() {
    if (auto home = Env("VANTORIX_HOME"); !home.empty()) return home;
    if (auto data = Env("XDG_DATA_HOME"); !data.empty()) return fs::path(data) / "Vantorix";
    return fs::path(Env("HOME")) / ".local" / "share" / "Vantorix";
}

fs::path ProgramFolder() {
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).parent_path();
}

fs::path ShippedFilesFolder() {
    if (auto share = Env("VANTORIX_SHARE"); !share.empty()) return share;
    return ProgramFolder().parent_path() / "share" / "vantorix";
}

Result<InstallReport, std::string> InstallShippedFiles(const fs::path& shipped,
                                                       const fs::path& appFolder) {
    std::error_code ec;
    fs::create_directories(appFolder, ec);
    if (!fs::is_directory(appFolder, ec)) {
        return "cannot create the application folder " + appFolder.string() +
               (ec ? ": " + ec.message() : "");
    }
    if (!fs::is_directory(shipped, ec)) return "shipped files not found in " + shipped.string();
    const fs::path manifestFile = appFolder / kManifestName;
    // The record is rarely rewritten now: clear what killed writes of it left in any case.
    RemoveStaleTemporaries(manifestFile);
    const Manifest recorded = ReadManifest(manifestFile);
    Manifest manifest = recorded;
    InstallReport report;
    BlockedFolders blocked;
    for (auto it = fs::recursive_directory_iterator(shipped, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const fs::path relative = it->path().lexically_relative(shipped);
        auto done = InstallOne(it->path(), appFolder / relative, relative.generic_string(),
                               manifest, blocked, report);
        if (!done) return done.error();
    }
    if (ec) return "cannot list " + shipped.string() + ": " + ec.message();
    if (manifest != recorded && !WriteManifest(manifestFile, manifest)) {
        report.warnings.push_back("cannot write " + manifestFile.string() +
                                  ": shipped files will be checked again at the next start");
    }
    if (!report.warnings.empty() && ::access(appFolder.c_str(), W_OK | X_OK) != 0) {
        // One cause for all of them.
        report.warnings = {"cannot write in the application folder " + appFolder.string() + ": " +
                           std::strerror(errno)};
    }
    ShortenWarnings(report.warnings);
    return report;
}

Result<fs::path, std::string> PrepareApplicationFolder(std::vector<std::string>* warnings) {
    const fs::path folder = ApplicationFolder();
    auto installed = InstallShippedFiles(ShippedFilesFolder(), folder);
    if (!installed) return installed.error();
    if (warnings) *warnings = installed.value().warnings;
    return folder;
}

}  // namespace vtx
