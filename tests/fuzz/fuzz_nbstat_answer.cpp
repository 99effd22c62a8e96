// Any datagram that reaches the NetBIOS socket.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/netbios.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    (void)vtx::IsNbstatAnswer(bytes);
    const vtx::NbtSummary summary = vtx::ParseNbstat(bytes);
    // Both texts must stay terminated within their fields.
    if (std::memchr(summary.name, 0, sizeof summary.name) == nullptr) __builtin_trap();
    if (std::memchr(summary.user, 0, sizeof summary.user) == nullptr) __builtin_trap();
    return 0;
}
