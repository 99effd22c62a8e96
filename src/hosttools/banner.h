#pragma once
// What a server says first on the six ports that get a banner step: the probe sent to it, the
// banner cut from its answer, and the operating system an HTTP "Server:" line names.

#include <optional>
#include <string>
#include <string_view>

namespace vtx {

// The most a banner step reads: one receive of at most this many bytes.
inline constexpr std::size_t kBannerReadLimit = 499;

// True for 13, 21, 22, 25 (the server speaks first) and 80, 443 (asked with an HTTP probe).
bool HasBannerStep(int port);
// The HTTP request sent on 80 and 443 to get the response headers; empty for the other ports.
std::string BannerProbe(int port);

// The banner from what one receive gave (the bytes up to the first NUL count). `closed` says
// the server closed without sending anything: an empty banner on 13/21/22/25, none on 80/443.
// On 13/21/22/25 the banner is the text up to the first line feed (a CR before it stays); on
// 80/443 the "Server:" line, or none. The text is made safe to show: valid UTF-8, control
// characters other than CR, LF and TAB replaced by '?'.
std::optional<std::string> BannerFromReply(int port, std::string_view received, bool closed);

// The operating system a "Server:" banner names in parentheses: the text after the last of at
// most two "(", cut at ")". Nothing when the banner has no "(".
std::optional<std::string> OsFromServerBanner(std::string_view banner);

}  // namespace vtx
