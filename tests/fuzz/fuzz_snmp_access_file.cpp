// The ".vtx-snmp" file beside a profile: any bytes give settings that can be used or the defaults,
// never a crash; problems never carry a value (it may be a passphrase); what was read is written
// and read back unchanged.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_require.h"
#include "profile/snmp_access_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vtx;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const SnmpAccessRead read = ParseSnmpAccess(text, size % 2 == 0);
    REQUIRE(read.access.bulkSize >= 1 && read.access.bulkSize <= kMaxBulkSize);
    if (size % 2 != 0) REQUIRE(read.access.authPass.empty() && read.access.privPass.empty());
    for (const std::string& problem : read.problems) REQUIRE(problem.size() < 400);
    const SnmpAccessRead back = ParseSnmpAccess(SnmpAccessText(read.access), true);
    REQUIRE(back.problems.empty());
    REQUIRE(back.access == read.access);
    return 0;
}
