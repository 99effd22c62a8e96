// Any datagram that reaches the SNMP socket.
#include <cstddef>
#include <cstdint>

#include "engine/snmp_probe.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)vtx::IsSnmpResponse({data, size});
    return 0;
}
