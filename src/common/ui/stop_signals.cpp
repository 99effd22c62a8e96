#include "common/ui/stop_signals.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

namespace vtx {

namespace {

int g_signalSocket[2] = {-1, -1};

void OnStopSignal(int) {
    const char byte = 1;
    (void)!::write(g_signalSocket[1], &byte, 1);
}

// Closes the window once it is idle, then ends every event loop (a modal dialog's too).
void CloseWhenIdle(QPointer<QWidget> window, std::function<bool()> idle) {
    auto* poll = new QTimer(window);
    poll->setInterval(50);
    QObject::connect(poll, &QTimer::timeout, window, [window, poll, idle = std::move(idle)] {
        if (!window || !idle()) return;
        poll->stop();
        if (window->close()) {
            QCoreApplication::quit();
        } else {
            poll->start();  // refused all the same: asked again
        }
    });
    poll->start();
}

}  // namespace

void CloseOnStopSignals(QWidget& window, std::function<void()> stopWork, std::function<bool()> idle) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalSocket) != 0) return;
    auto* notifier = new QSocketNotifier(g_signalSocket[0], QSocketNotifier::Read, &window);
    QPointer<QWidget> target(&window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window,
                     [target, notifier, stopWork = std::move(stopWork), idle = std::move(idle)] {
                         char byte;
                         (void)!::read(g_signalSocket[0], &byte, 1);
                         notifier->setEnabled(false);  // one orderly close; later signals wait for it
                         stopWork();
                         CloseWhenIdle(target, idle);
                     });
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

}  // namespace vtx
