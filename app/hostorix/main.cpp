// Hostorix: the companion that watches a few chosen hosts.

#include <QApplication>

#include "common/program_info.h"
#include "common/ui/app_start.h"
#include "common/ui/single_instance.h"
#include "common/ui/stop_signals.h"
#include "hostmonitor/host_watch.h"
#include "hostmonitor/ui/mainwin.h"

namespace {

constexpr char kHelp[] =
    "Usage: hostorix [ADDRESS]\n"
    "       hostorix --help | --version\n"
    "\n"
    "Watches a few chosen hosts and alerts when one goes up or down.\n"
    "\n"
    "Arguments:\n"
    "  ADDRESS  a dotted IPv4 address to add to the list\n"
    "\n"
    "One copy runs per user: a second start hands its ADDRESS to the running one,\n"
    "which offers to add it to the list. Without windows, \"vantorix-cli watch\"\n"
    "runs the same cycles.\n";

// The command line's address; a text that is no address is not taken.
std::optional<vtx::Ipv4> ArgumentAddress(const QStringList& args) {
    if (args.size() < 2) return std::nullopt;
    const vtx::Ipv4 address = vtx::HandOverAddress(args[1].trimmed().toStdString());
    if (address == 0xFFFFFFFFu) return std::nullopt;
    return address;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (const auto answered = vtx::AnswerHelpOrVersion(argc, argv, "hostorix", VTX_VERSION, kHelp)) return *answered;
    QApplication app(argc, argv);
    QApplication::setApplicationName("Hostorix");
    QApplication::setQuitOnLastWindowClosed(false);
    const auto address = ArgumentAddress(QApplication::arguments());
    // One copy per user: a second start hands its address to the running copy and ends.
    vtx::SingleInstance instance("Hostorix");
    if (!instance.IsFirst()) {
        if (address) vtx::SingleInstance::HandOver("Hostorix", *address);
        return 0;
    }
    vtx::UseItalianForQtTexts();
    if (!vtx::EnterApplicationFolder()) return 1;
    vtx::TellAboutDamagedSettings();
    vtx::TMainForm mainForm;
    if (!mainForm.Start(address)) return 1;
    QObject::connect(&instance, &vtx::SingleInstance::AddressHandedOver, &mainForm,
                     [&mainForm](quint32 handed) { mainForm.HandOver(handed); });
    // The window may be hidden in the notification area: the program ends when it is closed.
    QObject::connect(&mainForm, &vtx::TMainForm::Closed, &app, &QApplication::quit, Qt::QueuedConnection);
    // A stop signal ends the running cycle at once and closes in order: settings and host list
    // are saved as on the user's own close.
    vtx::CloseOnStopSignals(
        mainForm, [&mainForm] { if (mainForm.monitor()) mainForm.monitor()->Halt(); },
        [&mainForm] { return !mainForm.monitor() || !mainForm.monitor()->Busy(); });
    mainForm.show();
    return QApplication::exec();
}
