#pragma once
// Sending the cycle's echo requests.

#include <cstdint>
#include <span>
#include <stop_token>
#include <string>

#include "common/socket.h"
#include "engine/engine_view.h"

namespace vtx {

inline constexpr int kEchoSendRetries = 50;

// Sends the request to the address; while the send fails, logs " ! Error Pinging <address>,
// retry", sleeps the retry pause and sends again, up to 50 retries (51 sends); when the last
// retry fails too, logs " ! Error Pinging <address>" and gives the address up. False when it was
// given up or a stop was requested while retrying.
bool SendEchoWithRetry(const Socket& socket, std::span<const std::uint8_t> request, Ipv4 address,
                       std::uint32_t retryPauseMs, EngineView& view, std::stop_token stop = {});

}  // namespace vtx
