// An image-format plugin that reads no image: loaded into a program, it writes one line on what
// that program may do with raw sockets. The install test puts it where QT_PLUGIN_PATH points, as
// any local user could, and starts the installed programs: none of them may give it a right.
//
// The line goes to the file named by VTX_PROBE_REPORT (appended), or to standard error:
//   program=<exe> capeff=<CapEff of /proc/self/status> raw=<ok|errno name> packet=<ok|errno name>
// It claims the "png" key so that Qt loads it as soon as a program reads its first PNG picture
// (their icons); it then declines every image, and Qt's own reader does the work.

#include <QImageIOPlugin>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/if_ether.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

std::string TryOpen(int domain, int type, int protocol) {
    const int fd = ::socket(domain, type | SOCK_CLOEXEC, protocol);
    if (fd < 0) {
        const char* name = ::strerrorname_np(errno);
        return name ? name : std::to_string(errno);
    }
    ::close(fd);
    return "ok";
}

std::string EffectiveCapabilities() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("CapEff:", 0) == 0) return line.substr(line.find_first_not_of(" \t", 7));
    }
    return "unknown";
}

std::string Program() {
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : "unknown";
}

// Runs when the library is loaded, before Qt asks it for anything.
[[gnu::constructor]] void ReportOnLoad() {
    const std::string line = "program=" + Program() + " capeff=" + EffectiveCapabilities() +
                             " raw=" + TryOpen(AF_INET, SOCK_RAW, IPPROTO_ICMP) +
                             " packet=" + TryOpen(AF_PACKET, SOCK_RAW, htons(ETH_P_ALL)) + "\n";
    const char* report = std::getenv("VTX_PROBE_REPORT");
    const int fd = report ? ::open(report, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644) : 2;
    if (fd < 0) return;
    // One write of the whole line, so that lines of programs started together never mix.
    [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
    if (fd != 2) ::close(fd);
}

}  // namespace

class ProbePlugin : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "probe.json")

public:
    Capabilities capabilities(QIODevice*, const QByteArray&) const override { return {}; }
    QImageIOHandler* create(QIODevice*, const QByteArray&) const override { return nullptr; }
};

#include "probe_plugin.moc"
