#pragma once
// The echo that decides a node's system class when its first-pass reply was lost: one request
// with the first pass's code 30, from a raw socket and identifier of the calling thread.

#include <cstdint>
#include <optional>
#include <stop_token>

#include "common/address.h"

namespace vtx {

inline constexpr std::uint8_t kFirstPassCode = 30;

// The code of the address's reply to one code-30 echo request, or nothing when no reply came
// within the time-out, the raw socket could not be opened or a stop was requested.
std::optional<std::uint8_t> FirstPassReplyCode(Ipv4 address, std::uint32_t timeoutMs,
                                               std::stop_token stop);

}  // namespace vtx
