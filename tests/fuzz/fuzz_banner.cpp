// What a server says first: whatever the bytes, a banner is valid UTF-8 without control
// characters other than CR, LF and TAB, holds no line feed, stays within one receive, and the
// operating system taken from it is part of it.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/utf8_text.h"
#include "fuzz_require.h"
#include "hosttools/banner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vtx;
    const std::string_view received(reinterpret_cast<const char*>(data), size);
    for (int port : {13, 21, 22, 25, 80, 443, 8080}) {
        const auto banner = BannerFromReply(port, received, size == 0);
        if (!banner) continue;
        REQUIRE(IsValidUtf8(*banner));
        REQUIRE(banner->find('\n') == std::string::npos);
        // Each replaced byte may grow to the 3 bytes of U+FFFD.
        REQUIRE(banner->size() <= 3 * kBannerReadLimit);
        for (std::size_t i = 0; i < banner->size();) {
            const std::size_t n = Utf8SequenceLength(*banner, i);
            REQUIRE(n > 0);
            const char c = (*banner)[i];
            REQUIRE(!IsControlCharacter(*banner, i, n) || c == '\r' || c == '\t');
            i += n;
        }
        if (const auto os = OsFromServerBanner(*banner)) REQUIRE(banner->find(*os) != std::string::npos);
    }
    return 0;
}
