#pragma once
// Fetching one small web page (the features page of a new version) over http or https: bounded
// in size and time, redirected only to http and https, cut short by a stop request.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>

namespace vtx {

// The body of the page, or nothing when it could not be fetched whole within the limits (an
// error status, more than `maxBytes`, the time-out, a stop).
std::optional<std::string> FetchWebPage(const std::string& url, std::size_t maxBytes,
                                        std::uint32_t timeoutMs, std::stop_token stop);

}  // namespace vtx
