#include "export/auto_export.h"

#include <cstdio>

namespace vtx {

namespace {
void ReplaceFirst(std::string& text, const std::string& what, const std::string& with) {
    if (const auto at = text.find(what); at != std::string::npos) text.replace(at, what.size(), with);
}
}  // namespace

std::string AutoExportPath(const AutoExportSettings& settings, const std::string& profileName, const std::tm& now) {
    return ExpandExportName(settings.folder + "/" + settings.fileName, profileName, now);
}

std::string ExpandExportName(const std::string& text, const std::string& profileName, const std::tm& now) {
    std::string path = text;
    ReplaceFirst(path, "$profile", profileName);
    char date[32];
    std::snprintf(date, sizeof date, "%04d%02d%02d%02d%02d", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday,
                  now.tm_hour, now.tm_min);
    ReplaceFirst(path, "$date", date);
    return path;
}

std::string WithoutTrailingSlash(const std::string& folder) {
    if (folder.size() > 1 && folder.back() == '/') return folder.substr(0, folder.size() - 1);
    return folder;
}

}  // namespace vtx
