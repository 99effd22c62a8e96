// The readers of the hardware-address feature: the kernel's neighbour dump, the IEEE registry
// lists and the ".vtx-mac" file beside a profile. Any bytes give what was whole, never a crash;
// a records file read is written back and read again unchanged.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_require.h"
#include "hwaddr/hardware_records.h"
#include "hwaddr/maker_registry.h"
#include "hwaddr/neighbour_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vtx;
    const NeighbourDumpPart part = ParseNeighbourMessages({data, size});
    REQUIRE(part.neighbours.size() <= size / 16);

    MakerRegistry registry;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t taken = registry.AddList(text, 24) + registry.AddList(text, 36);
    registry.Finish();
    REQUIRE(registry.prefixCount() == taken);
    if (size >= 6) {
        HardwareAddress address;
        for (std::size_t i = 0; i < 6; ++i) address.bytes[i] = data[i];
        (void)MakerText(registry, address);
    }

    const HardwareRecordsRead read = ParseHardwareRecords({data, size});
    const std::string again = FormatHardwareRecords(read.records);
    const HardwareRecordsRead back = ParseHardwareRecords(
        {reinterpret_cast<const std::uint8_t*>(again.data()), again.size()});
    REQUIRE(!back.error);
    REQUIRE(back.records == read.records);
    return 0;
}
