// Dotted addresses and ranges as the command line takes them: arguments split at NUL bytes.
// A range that is accepted must fit the profile (1 to 2^31 - 1 addresses, not past
// 255.255.255.255) and name the addresses it was given.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli_options.h"
#include "common/address.h"
#include "fuzz_require.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (const auto range = vtx::cli::ParseRange(text)) {
        REQUIRE(range->total >= 1 && range->total <= 0x7FFFFFFFu);
        REQUIRE(range->total - 1ull <= 0xFFFFFFFFull - range->first);
        const auto dash = text.find('-');
        REQUIRE(vtx::ParseDotted(text.substr(0, dash)) == range->first);
    }
    if (const auto address = vtx::ParseDotted(text)) {
        REQUIRE(vtx::ParseDotted(vtx::FormatDotted(*address)) == address);
    }
    std::vector<std::string> args;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\0') {
            args.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    const auto parsed = vtx::cli::ParseScanOptions(args);
    REQUIRE(parsed.options.has_value() == parsed.error.empty());
    return 0;
}
