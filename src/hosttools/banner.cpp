#include "hosttools/banner.h"

#include "common/utf8_text.h"

namespace vtx {

namespace {

bool SpeaksFirst(int port) { return port == 13 || port == 21 || port == 22 || port == 25; }
bool IsHttp(int port) { return port == 80 || port == 443; }

std::string_view UpToLineFeed(std::string_view text) { return text.substr(0, text.find('\n')); }

}  // namespace

bool HasBannerStep(int port) { return SpeaksFirst(port) || IsHttp(port); }

std::string BannerProbe(int port) {
    if (!IsHttp(port)) return {};
    const char* page = port == 80 ? "/QwiblRul3z.html" : "/stokazzo.html";
    return std::string("GET ") + page + " HTTP/1.0\n" + "Connection: Keep-Alive\n" +
           "User-Agent: Mozilla/4.73 [en] (X11; I; Linux 2.2.15-4mdk i686)\n\n\n";
}

std::optional<std::string> BannerFromReply(int port, std::string_view received, bool closed) {
    if (!HasBannerStep(port)) return std::nullopt;
    // The bytes were read as a C string: a NUL ends the text.
    received = received.substr(0, received.find('\0'));
    received = received.substr(0, kBannerReadLimit);
    if (SpeaksFirst(port)) {
        if (closed) return std::string();
        return PrintableLines(UpToLineFeed(received));
    }
    if (closed) return std::nullopt;
    const auto at = received.find("Server:");
    if (at == std::string_view::npos) return std::nullopt;
    return PrintableLines(UpToLineFeed(received.substr(at)));
}

std::optional<std::string> OsFromServerBanner(std::string_view banner) {
    auto open = banner.find('(');
    if (open == std::string_view::npos) return std::nullopt;
    std::string_view rest = banner.substr(open + 1);
    if (const auto second = rest.find('('); second != std::string_view::npos) rest = rest.substr(second + 1);
    return std::string(rest.substr(0, rest.find(')')));
}

}  // namespace vtx
