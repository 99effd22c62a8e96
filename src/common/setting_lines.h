#pragma once
// The small "name=value" files kept beside a profile (SNMP access, alert channels): one setting
// per line, blank lines and "#" comments skipped, a line end of "\r\n" taken as "\n".

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vtx {

// `take(name, value)` says whether it took the setting. Gives a problem for each line that is
// not a setting or was not taken: its number and its name, never its value (it may be secret).
std::vector<std::string> ReadSettingLines(std::string_view text,
                                          const std::function<bool(std::string_view, const std::string&)>& take);

// The file's text; nothing when it does not exist; the reason in `problem` when it cannot be
// read (a folder, too large, no right).
std::optional<std::string> ReadSettingFile(const std::filesystem::path& path, std::string& problem);

}  // namespace vtx
