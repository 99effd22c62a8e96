// Vantorix: the network monitor's window program.

#include <QApplication>
#include <QFileInfo>
#include <QPointer>

#include <thread>

#include "common/address.h"
#include "common/program_info.h"
#include "common/ui/app_start.h"
#include "common/ui/single_instance.h"
#include "common/ui/stop_signals.h"
#include "mainform/mainwin.h"
#include "session/monitor_session.h"

namespace {

constexpr char kHelp[] =
    "Usage: vantorix [ADDRESS] [/p PROFILE]\n"
    "       vantorix --help | --version\n"
    "\n"
    "The network monitor's window program: profiles of scan ranges swept in paced\n"
    "ICMP cycles, the nodes found, alerts on their changes, reports and host tools.\n"
    "\n"
    "Arguments:\n"
    "  ADDRESS     a dotted IPv4 address whose host details are opened once the\n"
    "              window is up\n"
    "  /p PROFILE  the profile (.vtx file) to open instead of the last one; a bare\n"
    "              name is looked up in the application folder\n"
    "\n"
    "One copy runs per user: a second start hands its ADDRESS to the running one\n"
    "and ends. The application folder is $VANTORIX_HOME, else\n"
    "$XDG_DATA_HOME/Vantorix.\n";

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
    if (const auto answered = vtx::AnswerHelpOrVersion(argc, argv, "vantorix", VTX_VERSION, kHelp)) return *answered;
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
    vtx::TellAboutDamagedSettings();
    vtx::TMainWin mainWin;
    if (!mainWin.SetUpEngine()) return 1;
    // A stop signal closes the window in order: a running cycle is stopped first (off the
    // user-interface thread, as it waits for the IP checks), then the profile and the settings
    // are saved as on any close.
    QPointer<vtx::TMainWin> window(&mainWin);
    vtx::CloseOnStopSignals(
        mainWin, [window] { std::thread([window] { if (window) window->session().cycle().Stop(); }).detach(); },
        [window] { return window && !window->session().engine().refreshRunning && !window->ReportGenerating(); });
    // Closed and saved: a new start need not wait for the closing picture to go.
    mainWin.SetOnClosed([&instance] { instance.Release(); });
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
