// Copying the report site into a folder of the user's choice, whole or not at all, and never over
// a file we did not write there.
//
// The folder keeps a list of the names our export wrote (kSiteFileList). A new export:
//  1. refuses, before writing anything, when a name it is about to write is taken by a file that
//     is not on that list (the user's own file, or a report of a version that kept no list);
//  2. writes the whole new site into a hidden folder of ours inside the target (the same file
//     system), flushing every file, so that a full disk shows before anything of the earlier
//     report is touched; a failure removes that copy and leaves the folder as it was;
//  3. puts the list of both reports' names in place, moves the new files over the earlier ones
//     (each rename is whole), removes the earlier report's files the new one does not have, and
//     leaves the list of the new report's names.
// Without a list nothing is removed; a kill at any moment leaves a list that names every file of
// ours in the folder, and the hidden copy is removed by the next export.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <system_error>

#include "common/file_io.h"
#include "common/strings.h"
#include "report/report_html.h"
#include "report/report_site.h"
#include "report/report_site_files.h"

namespace vtx {

namespace fs = std::filesystem;

namespace {

constexpr char kStagingPrefix[] = ".vtx-report-new-";

// The site's files as the work folder holds them, relative to it ("images/x.gif" with a '/').
std::vector<std::string> SiteFilesOf(const fs::path& workFolder) {
    std::vector<std::string> files;
    for (const auto& picture : ReportInstalledPictures()) files.push_back("images/" + picture);
    for (const auto& picture : ReportChartPictures()) files.push_back("images/" + picture);
    files.emplace_back("vtx.css");
    std::vector<std::string> pages;
    std::error_code ec;
    for (fs::directory_iterator it(workFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (IsReportSiteFileName(name) && it->path().extension() == ".html") pages.push_back(name);
    }
    std::sort(pages.begin(), pages.end());
    files.insert(files.end(), pages.begin(), pages.end());
    return files;
}

// A name of the folder that is ours to replace: a regular file (not a link) that the list of an
// earlier export names.
bool IsOurs(const fs::path& folder, const std::string& name, const std::set<std::string>& earlier) {
    std::error_code ec;
    return earlier.count(name) != 0 && fs::symlink_status(folder / name, ec).type() == fs::file_type::regular;
}

// The names we would write over that are not ours, in the order we would write them.
std::vector<std::string> NamesTakenByOthers(const fs::path& folder, const std::vector<std::string>& files,
                                            const std::set<std::string>& earlier) {
    std::vector<std::string> taken;
    std::error_code ec;
    const auto images = fs::symlink_status(folder / "images", ec).type();
    if (images != fs::file_type::not_found && images != fs::file_type::directory) taken.emplace_back("images");
    for (const auto& name : files) {
        std::error_code fileEc;
        if (fs::symlink_status(folder / name, fileEc).type() == fs::file_type::not_found) continue;
        if (!IsOurs(folder, name, earlier)) taken.push_back(name);
    }
    return taken;
}

std::string ListOfNames(const std::vector<std::string>& names) {
    constexpr std::size_t kShown = 8;
    std::string text;
    for (std::size_t i = 0; i < names.size() && i < kShown; ++i) text += (i ? ", " : "") + names[i];
    if (names.size() > kShown) text += " and " + std::to_string(names.size() - kShown) + " more";
    return text;
}

// Removes the hidden copies that an export killed halfway left in the folder.
void RemoveStaleStagingFolders(const fs::path& folder) {
    std::error_code ec;
    std::vector<fs::path> stale;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entryEc;
        if (it->path().filename().string().rfind(kStagingPrefix, 0) == 0 && it->is_directory(entryEc) &&
            !it->is_symlink(entryEc)) {
            stale.push_back(it->path());
        }
    }
    for (const auto& path : stale) fs::remove_all(path, ec);
}

// The hidden folder the new site is written into; empty with the reason when it cannot be made.
fs::path MakeStagingFolder(const fs::path& folder, std::string& why) {
    std::string path = (folder / (std::string(kStagingPrefix) + "XXXXXX")).string();
    if (::mkdtemp(path.data()) == nullptr) {
        why = folder.string() + ": cannot create a folder in it: " + std::strerror(errno);
        return {};
    }
    std::error_code ec;
    if (!fs::create_directory(fs::path(path) / "images", ec)) {
        why = folder.string() + ": cannot create a folder in it: " + ec.message();
        fs::remove_all(path, ec);
        return {};
    }
    return path;
}

ReportSiteOutcome Failed(ReportSiteError error, std::string detail) {
    ReportSiteOutcome outcome;
    outcome.error = error;
    outcome.detail = std::move(detail);
    return outcome;
}

// Writes the new site and the list of `listed` names into the staging folder; the reason on failure.
std::optional<std::string> FillStagingFolder(const fs::path& workFolder, const fs::path& staging,
                                             const fs::path& folder, const std::vector<std::string>& files,
                                             const std::set<std::string>& listed, ReportProgress& progress) {
    for (std::size_t i = 0; i < files.size(); ++i) {
        auto copied = CopyToNewFile(workFolder / files[i], staging / files[i]);
        if (!copied) {
            // The reason, said of the file in the folder the user chose.
            std::string reason = copied.error().message;
            const std::string staged = (staging / files[i]).string();
            if (reason.rfind(staged, 0) == 0) reason = (folder / files[i]).string() + reason.substr(staged.size());
            return reason;
        }
        progress.Operation(i + 1, files.size());
    }
    auto written = WriteFileAtomically(staging / kSiteFileList, ReportSiteFileListBytes(listed));
    if (!written) return (folder / kSiteFileList).string() + ": cannot write the list of the report's files";
    SyncFolder(staging / "images");
    SyncFolder(staging);
    return std::nullopt;
}

// Moves the staged files over the folder's; the first failure's reason.
std::optional<std::string> MoveIntoPlace(const fs::path& staging, const fs::path& folder,
                                         const std::vector<std::string>& files) {
    std::error_code ec;
    fs::create_directory(folder / "images", ec);
    if (ec) return (folder / "images").string() + ": cannot create: " + ec.message();
    fs::rename(staging / kSiteFileList, folder / kSiteFileList, ec);
    if (ec) return (folder / kSiteFileList).string() + ": cannot write: " + ec.message();
    for (const auto& name : files) {
        fs::rename(staging / name, folder / name, ec);
        if (ec) return (folder / name).string() + ": cannot replace: " + ec.message();
    }
    return std::nullopt;
}

}  // namespace

ReportSiteOutcome ExportReportSite(const fs::path& workFolder, const fs::path& folder, ReportProgress& progress) {
    progress.Phase(Str(630));
    std::error_code ec;
    const bool made = fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) {
        return Failed(ReportSiteError::ExportFolderNotCreated, folder.string() + ": not a folder");
    }
    // A failure before anything is in place removes the folder again when this export made it.
    const auto leaveAsItWas = [&](std::string detail) {
        if (made) fs::remove(folder, ec);
        return Failed(ReportSiteError::ExportNotCopied, std::move(detail) + "; the folder is left as it was");
    };
    RemoveStaleStagingFolders(folder);
    const std::vector<std::string> files = SiteFilesOf(workFolder);
    const std::set<std::string> earlier = ReadReportSiteFileList(folder);
    if (const auto taken = NamesTakenByOthers(folder, files, earlier); !taken.empty()) {
        return Failed(ReportSiteError::ExportWouldReplace,
                      folder.string() + ": " + ListOfNames(taken));
    }

    std::string why;
    const fs::path staging = MakeStagingFolder(folder, why);
    if (staging.empty()) return leaveAsItWas(why);
    // Until the earlier report's leftovers are gone, the list names both reports' files.
    std::set<std::string> both(files.begin(), files.end());
    for (const auto& name : earlier) {
        if (IsOurs(folder, name, earlier)) both.insert(name);
    }
    if (auto failed = FillStagingFolder(workFolder, staging, folder, files, both, progress)) {
        fs::remove_all(staging, ec);
        return leaveAsItWas(*failed);
    }
    if (auto failed = MoveIntoPlace(staging, folder, files)) {
        fs::remove_all(staging, ec);
        return Failed(ReportSiteError::ExportNotCopied, *failed + "; the folder holds parts of both reports");
    }
    fs::remove_all(staging, ec);
    const std::set<std::string> now(files.begin(), files.end());
    for (const auto& name : both) {
        if (now.count(name) == 0 && IsOurs(folder, name, earlier)) fs::remove(folder / name, ec);
    }
    // Failing here leaves the list of both reports, which still names only files of ours.
    (void)WriteFileAtomically(folder / kSiteFileList, ReportSiteFileListBytes(now));
    SyncFolder(folder / "images");
    SyncFolder(folder);
    progress.Phase(Str(631));
    return {};
}

}  // namespace vtx
