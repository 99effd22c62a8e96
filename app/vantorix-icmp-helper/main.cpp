// vantorix-icmp-helper: the one file that holds the raw-socket right. It hands raw ICMP sockets
// to the program that started it, over the socket pair on descriptor 3, and does nothing else:
// no settings, no environment, no other capability, no other kind of socket. It ends when the
// program's end of the pair closes.
//
// The programs (vantorix, hostorix, vantorix-cli) start it themselves when they lack the right;
// there is nothing to run by hand.

#include <linux/capability.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/raw_icmp_protocol.h"

namespace {

namespace protocol = vtx::raw_icmp_helper;

constexpr int kChannel = protocol::kChannelFd;

// Exit codes: 0 the program closed its end; 1 a request that is not ours; 2 not started by a
// program of ours (no socket pair on descriptor 3, or one whose other end is another user's).
constexpr int kRefused = 1;
constexpr int kNotOurs = 2;

int Usage() {
    std::fputs("vantorix-icmp-helper: this helper is started by vantorix, hostorix and "
               "vantorix-cli; there is nothing to run by hand.\n",
               stderr);
    return kNotOurs;
}

bool ChannelIsOurPair() {
    int domain = 0;
    int type = 0;
    socklen_t size = sizeof domain;
    if (::getsockopt(kChannel, SOL_SOCKET, SO_DOMAIN, &domain, &size) != 0 || domain != AF_UNIX)
        return false;
    size = sizeof type;
    if (::getsockopt(kChannel, SOL_SOCKET, SO_TYPE, &type, &size) != 0 || type != SOCK_SEQPACKET)
        return false;
    ucred peer{};
    size = sizeof peer;
    if (::getsockopt(kChannel, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return false;
    return peer.uid == ::getuid();
}

// Keeps CAP_NET_RAW (when the file gave it) and lets every other capability go, for good: the
// bounding set where we may change it, the ambient set, and no gaining of rights by a later exec.
void KeepOnlyRawRight() {
    for (int cap = 0; cap <= CAP_LAST_CAP; ++cap) {
        if (cap != CAP_NET_RAW) ::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);  // needs CAP_SETPCAP
    }
    ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    ::syscall(SYS_capget, &header, data);
    const std::uint32_t raw = 1u << CAP_NET_RAW;  // CAP_NET_RAW (13) is in the first word
    const std::uint32_t kept = data[0].permitted & raw;
    __user_cap_data_struct reduced[_LINUX_CAPABILITY_U32S_3]{};
    reduced[0].permitted = kept;
    reduced[0].effective = kept;
    ::syscall(SYS_capset, &header, reduced);
    ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
}

bool Reply(std::int32_t status, int descriptor) {
    iovec part{&status, sizeof status};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))]{};
    if (descriptor >= 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &descriptor, sizeof descriptor);
    }
    return ::sendmsg(kChannel, &message, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof status);
}

bool IsOurRequest(const char* bytes, ssize_t length) {
    return length == static_cast<ssize_t>(protocol::kRequest.size()) &&
           std::memcmp(bytes, protocol::kRequest.data(), protocol::kRequest.size()) == 0;
}

}  // namespace

int main() {
    ::clearenv();
    ::close_range(kChannel + 1, ~0u, 0);
    KeepOnlyRawRight();
    if (!ChannelIsOurPair()) return Usage();
    char request[64];
    for (;;) {
        const ssize_t length = ::recv(kChannel, request, sizeof request, 0);
        if (length == 0) return 0;  // the program has gone
        if (length < 0) {
            if (errno == EINTR) continue;
            return 0;
        }
        if (!IsOurRequest(request, length)) {
            Reply(EBADMSG, -1);
            return kRefused;
        }
        const int raw = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        const bool sent = Reply(raw >= 0 ? 0 : errno, raw);
        if (raw >= 0) ::close(raw);
        if (!sent) return 0;
    }
}
