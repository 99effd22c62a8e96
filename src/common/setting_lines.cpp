#include "common/setting_lines.h"

#include <algorithm>

#include "common/file_io.h"
#include "common/utf8_text.h"

namespace vtx {

namespace {
constexpr std::uintmax_t kMaxFileBytes = 64 * 1024;
}  // namespace

std::vector<std::string> ReadSettingLines(std::string_view text,
                                          const std::function<bool(std::string_view, const std::string&)>& take) {
    std::vector<std::string> problems;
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
        if (equals != std::string::npos && take(std::string_view(line).substr(0, equals), line.substr(equals + 1)))
            continue;
        problems.push_back("line " + std::to_string(lineNumber) +
                           (equals == std::string::npos
                                ? std::string(" is not a setting and was left out")
                                : " (" + PrintableText(line.substr(0, std::min<std::size_t>(equals, 40))) +
                                      ") is not understood and was left out"));
    }
    return problems;
}

std::optional<std::string> ReadSettingFile(const std::filesystem::path& path, std::string& problem) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return std::nullopt;
    auto bytes = ReadWholeFile(path, kMaxFileBytes);
    if (!bytes) {
        problem = bytes.error().message;
        return std::nullopt;
    }
    return std::string(bytes.value().begin(), bytes.value().end());
}

}  // namespace vtx
