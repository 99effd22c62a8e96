// Hostorix's "hostlist.dat": any bytes give the hosts that are whole (or damage), never a crash
// or an allocation the bytes do not justify; what is read is written back and read again
// unchanged.

#include <cstddef>
#include <cstdint>

#include "fuzz_require.h"
#include "hostmonitor/host_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vtx;
    const HostListRead read = ParseHostList({data, size});
    REQUIRE(read.hosts.size() <= size / 7);  // the smallest record is 7 bytes
    // Damage always names its kind, and the host where reading stopped is the one after the last
    // whole one.
    REQUIRE(read.error.has_value() == (read.fault != HostListFault::None));
    REQUIRE(read.fault == HostListFault::None || read.fault == HostListFault::NoCount ||
            read.faultAt == read.hosts.size() + 1);
    for (const auto& host : read.hosts) REQUIRE(host.name.size() <= kMaxHostName);
    const auto bytes = SerializeHostList(read.hosts);
    const HostListRead again = ParseHostList(bytes);
    REQUIRE(!again.error);
    REQUIRE(again.hosts == read.hosts);
    return 0;
}
