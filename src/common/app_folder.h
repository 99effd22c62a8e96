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

// The folder of the running program (its siblings are installed there too).
std::filesystem::path ProgramFolder();

// Where the shipped files are: $VANTORIX_SHARE when set, else ../share/vantorix beside the
// running program (the same in the build tree and after installation).
std::filesystem::path ShippedFilesFolder();

struct InstallReport {
    std::vector<std::string> installed;  // new in the application folder
    std::vector<std::string> updated;    // replaced by a newer shipped version
    std::vector<std::string> kept;       // changed by the user, left alone
    // What could not be written (a full or read-only folder): the program runs on without it.
    std::vector<std::string> warnings;
};

// Creates the application folder when missing and copies every shipped file into it. A file
// already there is replaced only when it is still the copy we installed last time (its content
// matches the record in ".shipped"), so a file the user changed is never overwritten. The
// record is rewritten only when it changes; a file or record that cannot be written is a
// warning, not a failure.
Result<InstallReport, std::string> InstallShippedFiles(const std::filesystem::path& shipped,
                                                       const std::filesystem::path& appFolder);

// ApplicationFolder() made ready with ShippedFilesFolder(); the folder, or why it failed (no
// folder at all). What could not be written is added to `warnings` when given.
Result<std::filesystem::path, std::string> PrepareApplicationFolder(
    std::vector<std::string>* warnings = nullptr);

}  // namespace vtx
