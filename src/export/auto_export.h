#pragma once
// The automatic export of the node list after each refresh: its four settings and the file it
// writes.

#include <ctime>
#include <string>

namespace vtx {

enum class AutoExportMethod { Text = 0, Csv = 1, Xml = 2, Html = 3, Mhtml = 4 };

struct AutoExportSettings {
    bool enabled = false;
    int method = static_cast<int>(AutoExportMethod::Html);
    std::string folder;  // without a trailing "/"
    std::string fileName = "prova-$profile-$date.html";
};

// The text with its first "$profile" replaced by the profile's name, then its first "$date" by
// the local time as YYYYMMDDhhmm.
std::string ExpandExportName(const std::string& text, const std::string& profileName, const std::tm& now);
// folder + "/" + pattern, expanded.
std::string AutoExportPath(const AutoExportSettings& settings, const std::string& profileName, const std::tm& now);

// The folder as the settings keep it: one trailing "/" taken away (not from "/" itself).
std::string WithoutTrailingSlash(const std::string& folder);

}  // namespace vtx
