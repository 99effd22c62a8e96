#pragma once
// For tests that run without the raw-socket right: a forked child that lets the right go for
// good (the bounding set too, so that no helper it starts can get it back) and becomes nobody.

#include <sys/prctl.h>
#include <linux/capability.h>
#include <unistd.h>

namespace vtx::test {

// False when the child could not become an ordinary user.
inline bool BecomeNobodyWithoutRawRight() {
    if (::geteuid() != 0) return true;  // an ordinary user already; the helper may have the right
    ::prctl(PR_CAPBSET_DROP, CAP_NET_RAW, 0, 0, 0);
    return ::setresgid(65534, 65534, 65534) == 0 && ::setresuid(65534, 65534, 65534) == 0;
}

}  // namespace vtx::test
