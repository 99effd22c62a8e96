#pragma once
// What the raw-socket helper and the programs say to each other over their socket pair. The
// helper holds the raw-socket right so that no large program has to; it understands this one
// request and nothing else.
//
//   caller -> helper  the request bytes, alone in one datagram (SOCK_SEQPACKET)
//   helper -> caller  a 4-byte status in host order: 0, with one raw ICMP socket attached
//                     (SCM_RIGHTS), or the errno value of the socket() that failed.
// Any other datagram is answered with EBADMSG and the helper ends. It ends as well when the
// caller's end closes.

#include <cstdint>
#include <string_view>

namespace vtx::raw_icmp_helper {

inline constexpr std::string_view kRequest = "vtx-raw-icmp-v1";
// The descriptor the helper finds its end of the pair on.
inline constexpr int kChannelFd = 3;
inline constexpr char kProgramName[] = "vantorix-icmp-helper";
// Where the programs look for it, relative to their own folder: beside them (the build tree),
// then the private folder of an installed system.
inline constexpr const char* kPlaces[] = {"", "../libexec/vantorix/"};

}  // namespace vtx::raw_icmp_helper
