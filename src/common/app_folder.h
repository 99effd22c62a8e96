#pragma once
// The application folder: where profiles, "recents", "vtxservices.dat", "vtxassoc.dat",
// "hostlist.dat", the sounds and the "Report" work folder live. Both programs share it.

#include <filesystem>
#include <string>
#include <vector>

#include "common/result.h"

namespace vtx {

// $VANTORIX_HOME when set and not empty; else $XDG_DATA_HOME/Vantorix; else
// ~/.local/share/Vantorix.
std::filesystem::path ApplicationFolder();

// Where the shipped files are: $VANTORIX_SHARE when set, else ../share/vantorix beside the
// running program (the same in the build tree and after installation).
std::filesystem::path ShippedFilesFolder();

struct InstallReport {
    std::vector<std::string> installed;  // new in the application folder
    std::vector<std::string> updated;    // replaced by a newer shipped version
    std::vector<std::string> kept;       // changed by the user, left alone
};

// Creates the application folder when missing and copies every shipped file into it. A file
// already there is replaced only when it is still the copy we installed last time (its content
// matches the record in ".shipped"), so a file the user changed is never overwritten.
Result<InstallReport, std::string> InstallShippedFiles(const std::filesystem::path& shipped,
                                                       const std::filesystem::path& appFolder);

// ApplicationFolder() made ready with ShippedFilesFolder(); the folder, or why it failed.
Result<std::filesystem::path, std::string> PrepareApplicationFolder();

}  // namespace vtx
