"""The raw-socket helper, spoken to as the programs speak to it, and as they never do.

    python3 helper_requests.py HELPER

Run it as the user who would start the helper (the helper gives its sockets only to a socket
pair of its own user). Ends with status 1 and a line on standard error at the first fault.
"""
import errno
import os
import signal
import socket
import struct
import sys

REQUEST = b"vtx-raw-icmp-v1"
helper = sys.argv[1]


def fail(what):
    sys.exit(f"helper requests: {what}")


# A helper that never answers or never ends is a fault as well.
signal.signal(signal.SIGALRM, lambda *_: fail("the helper did not answer or did not end within 20 s"))
signal.alarm(20)


def start(channel):
    """Starts the helper with an empty environment and `channel` (or nothing) on descriptor 3."""
    actions = [(os.POSIX_SPAWN_DUP2, channel.fileno(), 3)] if channel else []
    return os.posix_spawn(helper, [helper], {}, file_actions=actions)


def status(pid):
    return os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1])


def ask(request):
    """One request to a new helper: (reply status, descriptors, helper's exit status)."""
    ours, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_SEQPACKET)
    pid = start(theirs)
    theirs.close()
    ours.send(request)
    reply, fds, _, _ = socket.recv_fds(ours, 16, 4)
    if len(reply) != 4:
        fail(f"{request!r}: a reply of {len(reply)} bytes")
    ours.close()  # the program has gone: the helper ends
    return struct.unpack("=i", reply)[0], fds, status(pid)


# Ours: status 0, one raw ICMP socket, and the helper ends cleanly when its caller does.
code, fds, exit_status = ask(REQUEST)
if (code, len(fds), exit_status) != (0, 1, 0):
    fail(f"our request: status {code}, {len(fds)} descriptors, exit {exit_status}")
given = socket.socket(fileno=fds[0])
kind = (given.getsockopt(socket.SOL_SOCKET, socket.SO_DOMAIN),
        given.getsockopt(socket.SOL_SOCKET, socket.SO_TYPE),
        given.getsockopt(socket.SOL_SOCKET, socket.SO_PROTOCOL))
if kind != (socket.AF_INET, socket.SOCK_RAW, socket.IPPROTO_ICMP):
    fail(f"the descriptor given is no raw ICMP socket: {kind}")
given.close()

# Not ours: another version, another kind of socket, ours with a byte more. EBADMSG, nothing
# attached, and the helper ends at once.
for request in (b"vtx-raw-icmp-v2", b"GIVE PACKET", REQUEST + b"\0"):
    code, fds, exit_status = ask(request)
    for fd in fds:
        os.close(fd)
    if (code, len(fds), exit_status) != (errno.EBADMSG, 0, 1):
        fail(f"{request!r}: status {code}, {len(fds)} descriptors, exit {exit_status}")

# Not started by a program of ours: nothing on descriptor 3, or a stream pair there.
exit_status = status(start(None))
if exit_status != 2:
    fail(f"started without descriptor 3: exit {exit_status}")
ours, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_STREAM)
pid = start(theirs)
theirs.close()
ours.close()  # a helper that took the pair would end with 0 here
exit_status = status(pid)
if exit_status != 2:
    fail(f"started with a stream pair on descriptor 3: exit {exit_status}")
print("helper requests: passed")
