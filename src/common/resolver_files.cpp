#include "common/resolver_files.h"

#include <arpa/inet.h>

namespace vtx {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The blank-separated words of a line, up to a '#'.
std::vector<std::string_view> Words(std::string_view line) {
    if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !IsBlank(line[i])) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

template <class Use>
void ForEachLine(std::string_view text, Use use) {
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        use(text.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace

std::vector<std::string> HostsSources(std::string_view nsswitch) {
    std::vector<std::string> sources;
    bool found = false;
    ForEachLine(nsswitch, [&](std::string_view line) {
        if (found) return;
        auto words = Words(line);
        if (words.empty() || !words[0].starts_with("hosts:")) return;
        found = true;  // the first "hosts:" line counts, as in the C library
        // "hosts:files" has its first source in the same word.
        words[0].remove_prefix(6);
        bool inAction = false;
        for (auto word : words) {
            while (!word.empty()) {
                if (inAction) {
                    const auto close = word.find(']');
                    if (close == std::string_view::npos) break;
                    word.remove_prefix(close + 1);
                    inAction = false;
                } else if (word.front() == '[') {
                    inAction = true;
                } else {
                    const auto bracket = word.find('[');
                    sources.emplace_back(word.substr(0, bracket));
                    if (bracket == std::string_view::npos) break;
                    word.remove_prefix(bracket);
                }
            }
        }
    });
    return sources;
}

std::unordered_map<Ipv4, std::string> ReadHostsNames(std::string_view hosts) {
    std::unordered_map<Ipv4, std::string> names;
    ForEachLine(hosts, [&names](std::string_view line) {
        const auto words = Words(line);
        if (words.size() < 2) return;
        const std::string dotted(words[0]);
        in_addr parsed{};
        if (inet_pton(AF_INET, dotted.c_str(), &parsed) != 1) return;
        names.emplace(FromNetworkOrder(parsed.s_addr), std::string(words[1]));
    });
    return names;
}

}  // namespace vtx
