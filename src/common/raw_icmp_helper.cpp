#include "common/raw_icmp_helper.h"

#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "common/raw_icmp_protocol.h"
#include "common/socket.h"

namespace vtx {

namespace protocol = raw_icmp_helper;

namespace {

std::string OwnFolder() {
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return {};
    std::string folder(path, static_cast<std::size_t>(length));
    const auto slash = folder.rfind('/');
    return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

SocketError HelperError(int errnum, std::string helper) {
    SocketError error;
    // Out of descriptors or memory is no matter of rights; anything else the helper could not
    // get past is.
    const bool shortage = errnum == EMFILE || errnum == ENFILE || errnum == ENOBUFS ||
                          errnum == ENOMEM;
    error.kind = shortage ? SocketErrorKind::Other : SocketErrorKind::PermissionDenied;
    error.errnum = errnum;
    error.operation = "socket(raw ICMP)";
    error.helper = std::move(helper);
    return error;
}

// One helper per process, started on the first request. A helper that has gone (killed, or it
// refused us) is started again on the next request.
class HelperChannel {
public:
    ~HelperChannel() { Close(); }

    Result<Socket, SocketError> Request() {
        std::lock_guard lock(mutex_);
        if (!channel_.valid() && !Start()) return HelperError(startError_, path_);
        auto answer = Exchange();
        if (answer || lastStatus_ != 0) return answer;  // a socket, or the helper's own reason
        // The helper has gone since the last request (or never spoke): one fresh start.
        Close();
        if (!Start()) return HelperError(startError_, path_);
        return Exchange();
    }

private:
    bool Start() {
        path_ = RawIcmpHelperPath();
        if (path_.empty() || ::access(path_.c_str(), X_OK) != 0) {
            startError_ = EPERM;  // what the program's own socket() said; the text tells the rest
            return false;
        }
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
            startError_ = errno;
            return false;
        }
        Socket ours(pair[0]);
        Socket theirs(pair[1]);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // dup2 onto the fixed descriptor clears close-on-exec there; the pair's own descriptors
        // are closed by the exec.
        posix_spawn_file_actions_adddup2(&actions, theirs.fd(), protocol::kChannelFd);
        char* argv[] = {path_.data(), nullptr};
        char* envp[] = {nullptr};
        pid_t pid = -1;
        const int spawned = ::posix_spawn(&pid, path_.c_str(), &actions, nullptr, argv, envp);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            startError_ = spawned;
            return false;
        }
        pid_ = pid;
        channel_ = std::move(ours);
        return true;
    }

    // Sends the request and takes the answer; a socket, or nothing (lastStatus_ says why).
    Result<Socket, SocketError> Exchange() {
        lastStatus_ = 0;
        const auto& request = protocol::kRequest;
        if (::send(channel_.fd(), request.data(), request.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(request.size())) {
            return HelperError(errno, path_);
        }
        std::int32_t status = 0;
        iovec part{&status, sizeof status};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))]{};
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        ssize_t got;
        do {
            got = ::recvmsg(channel_.fd(), &message, MSG_CMSG_CLOEXEC);
        } while (got < 0 && errno == EINTR);
        Socket received(ReceivedDescriptor(message));
        if (got != static_cast<ssize_t>(sizeof status)) return HelperError(EPIPE, path_);
        if (status != 0 || !received.valid()) {
            lastStatus_ = status != 0 ? status : EPROTO;
            return HelperError(lastStatus_, path_);
        }
        return received;
    }

    static int ReceivedDescriptor(msghdr& message) {
        for (cmsghdr* h = CMSG_FIRSTHDR(&message); h; h = CMSG_NXTHDR(&message, h)) {
            if (h->cmsg_level == SOL_SOCKET && h->cmsg_type == SCM_RIGHTS &&
                h->cmsg_len == CMSG_LEN(sizeof(int))) {
                int fd;
                std::memcpy(&fd, CMSG_DATA(h), sizeof fd);
                return fd;
            }
        }
        return -1;
    }

    void Close() {
        channel_.close();  // the helper sees its end close and ends
        if (pid_ > 0) {
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

    std::mutex mutex_;
    Socket channel_;
    pid_t pid_ = -1;
    std::string path_;
    int startError_ = 0;
    int lastStatus_ = 0;
};

HelperChannel& Channel() {
    static HelperChannel channel;
    return channel;
}

}  // namespace

std::string RawIcmpHelperPath() {
    const std::string folder = OwnFolder();
    if (folder.empty()) return {};
    for (const char* place : protocol::kPlaces) {
        std::string candidate = folder + place + protocol::kProgramName;
        if (::access(candidate.c_str(), F_OK) == 0) return candidate;
    }
    return folder + protocol::kPlaces[0] + protocol::kProgramName;
}

Result<Socket, SocketError> RawIcmpFromHelper() {
    return Channel().Request();
}

}  // namespace vtx
