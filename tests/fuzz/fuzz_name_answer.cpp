// A name server's answer and the system's name files: any bytes give a kind of answer, and a
// name only when it is one a host may carry; the hosts file and nsswitch.conf readers give only
// addresses that were written and sources without blanks or an opening bracket.

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "common/dns_ptr.h"
#include "common/resolver_files.h"
#include "fuzz_require.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vtx;
    const Ipv4 address = 0x0A000001;
    // The answer as it came, and with its identifier and question made ours so that the
    // records behind them are read too.
    std::vector<std::uint8_t> ours(data, data + size);
    const auto query = PtrQuery(address, 0x1234);
    if (ours.size() >= query.size()) {
        std::copy(query.begin() + 4, query.end(), ours.begin() + 4);
        ours[0] = 0x12;
        ours[1] = 0x34;
        ours[2] |= 0x80;
        ours[4] = 0;
        ours[5] = 1;
    }
    for (const auto& reply : {std::vector<std::uint8_t>(data, data + size), ours}) {
        const PtrAnswer answer = ReadPtrAnswer(reply, address, 0x1234);
        REQUIRE(answer.kind == PtrAnswer::Kind::Name || answer.name.empty());
        if (answer.kind != PtrAnswer::Kind::Name) continue;
        REQUIRE(!answer.name.empty() && answer.name.size() <= 253);
        for (char c : answer.name) {
            REQUIRE(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_');
        }
    }

    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const auto& [ip, name] : ReadHostsNames(text)) {
        REQUIRE(!name.empty());
        REQUIRE(text.find(name) != std::string::npos);
        REQUIRE(name.find_first_of(" \t\n#") == std::string::npos);
        (void)ip;
    }
    for (const auto& source : HostsSources(text)) {
        REQUIRE(!source.empty() && source.find_first_of(" \t\n[#") == std::string::npos);
    }
    return 0;
}
