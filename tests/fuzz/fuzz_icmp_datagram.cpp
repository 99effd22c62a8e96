// Any bytes read from a raw ICMP socket.
#include <cstddef>
#include <cstdint>

#include "common/icmp_view.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto view = vtx::ReadIcmpDatagram({data, size});
    if (view && view->quoted) {
        volatile auto sink = view->quoted->identifier;
        (void)sink;
    }
    return 0;
}
