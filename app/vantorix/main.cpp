// Vantorix: the network monitor's window program.

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include "common/address.h"
#include "common/ui/app_start.h"
#include "common/ui/single_instance.h"
#include "mainform/mainwin.h"
#include "session/monitor_session.h"

namespace {

int g_signalPipe[2] = {-1, -1};

void OnSignal(int) {
    const char byte = 1;
    (void)!::write(g_signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT close the window in order: a running cycle is stopped first, then the
// profile and the settings are saved as on any close.
void CloseOnSignals(vtx::TMainWin& window) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
        char byte;
        (void)!::read(g_signalPipe[0], &byte, 1);
        // The stop waits for the cycle and its IP checks: off the user-interface thread. The
        // window lives until the event loop ends, which only its close brings about.
        QPointer<vtx::TMainWin> target(&window);
        std::thread([target] {
            if (target) target->session().cycle().Stop();
            if (target) QMetaObject::invokeMethod(target, [target] { if (target) target->close(); });
        }).detach();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

// The profile named after "/p", made absolute before the current folder changes; a bare name
// is looked up in the application folder by the wizard.
QString ProfileArgument(const QStringList& args) {
    const int p = args.indexOf("/p");
    if (p < 0 || p + 1 >= args.size()) return {};
    const QString path = args[p + 1].trimmed();
    return path.contains('/') ? QFileInfo(path).absoluteFilePath() : path;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vantorix");
    const QStringList args = QApplication::arguments();
    // One copy per user: a second start hands its address over and ends, or ends silently.
    vtx::SingleInstance instance("Vantorix");
    if (!instance.IsFirst()) {
        const auto address = args.size() > 1 && args[1] != "/p" ? vtx::ParseDotted(args[1].toStdString())
                                                               : std::nullopt;
        if (address) vtx::SingleInstance::HandOver("Vantorix", *address);
        return 0;
    }
    const QString profile = ProfileArgument(args);
    vtx::UseItalianForQtTexts();
    if (!vtx::EnterApplicationFolder()) return 1;
    vtx::TMainWin mainWin;
    if (!mainWin.SetUpEngine()) return 1;
    CloseOnSignals(mainWin);
    QObject::connect(&instance, &vtx::SingleInstance::AddressHandedOver, &mainWin,
                     [&mainWin](quint32 address) { mainWin.HandOver(address); });
    mainWin.SetCommandLineProfile(profile);
    if (args.size() > 1 && args[1] != "/p") {
        if (const auto address = vtx::ParseDotted(args[1].toStdString())) {
            mainWin.SetCommandLineAddress(QString::fromStdString(vtx::FormatDotted(*address)));
        }
    }
    mainWin.show();  // its first timer tick shows the wizard
    return QApplication::exec();
}
