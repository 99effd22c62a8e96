// Pictures of Hostorix's windows as a user sees them, inside the lab's monitor namespace: the
// host list watching the lab's four kinds of host, the add-host window after a scan, the
// settings window, the host menu, the update message, and Vantorix's new-version dialog fed by
// the lab's update server.
//
//   hostorix_gallery OUTPUT_FOLDER     (run by tools/screenshots.sh with VTX_SHOT_IN_LAB=1)

#include "common/ui/app_start.h"
#include "common/ui/update_offer.h"
#include "hostmonitor/host_file.h"
#include "hostmonitor/ui/mainwin.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QTimer>

#include <functional>
#include <iostream>

namespace {

QString g_output;

void Wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void Shoot(const QString& name) {
    Wait(400);
    const QString file = QDir(g_output).filePath(name + ".png");
    QGuiApplication::primaryScreen()->grabWindow(0).save(file);
    std::cout << "saved " << file.toStdString() << std::endl;
}

// Waits up to `ms` for the condition, looking every 100 ms.
bool WaitFor(const std::function<bool()>& done, int ms) {
    for (int waited = 0; waited < ms; waited += 100) {
        if (done())
            return true;
        Wait(100);
    }
    return done();
}

void WithModal(const std::function<void(QWidget*)>& act, const std::function<void()>& open) {
    QTimer::singleShot(300, [act] {
        QWidget* modal = nullptr;
        WaitFor([&] { return (modal = QApplication::activeModalWidget()) != nullptr; }, 5000);
        if (modal)
            act(modal);
    });
    open();
}

void WriteHosts() {
    const auto at = [](const char* dotted) { return *vtx::ParseDotted(dotted); };
    vtx::WriteHostListFile(vtx::kHostListFileName, {{at("10.199.1.10"), "plain.vtxlab", {}},
                                                    {at("10.199.1.22"), "", {}},
                                                    {at("10.199.1.23"), "solo-tcp", {8080}},
                                                    {at("10.199.1.24"), "spento", {80, 443}}});
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Hostorix");
    if (argc < 2) {
        std::cerr << "usage: hostorix_gallery OUTPUT_FOLDER\n";
        return 2;
    }
    g_output = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(g_output);
    vtx::UseItalianForQtTexts();
    if (!vtx::EnterApplicationFolder())
        return 1;
    WriteHosts();
    vtx::TMainForm form;
    if (!form.Start(std::nullopt))
        return 1;
    QObject::connect(&form, &vtx::TMainForm::Closed, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    form.show();
    QTimer::singleShot(0, [&form] {
        QEventLoop first;
        QObject::connect(&form, &vtx::TMainForm::CycleFinished, &first, &QEventLoop::quit);
        first.exec();
        form.resize(260, 200);
        Shoot("hostorix-main");

        auto* list = form.findChild<QListWidget*>("Lista");
        list->setCurrentRow(2);
        QTimer::singleShot(300, [] {
            Shoot("hostorix-host-menu");
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
                menu->close();
        });
        emit list->customContextMenuRequested(list->visualItemRect(list->item(2)).center());

        WithModal(
            [](QWidget* modal) {
                auto* next = modal->findChild<QAbstractButton*>("Avanti");
                WaitFor([next] { return next && next->isEnabled(); }, 15000);
                Shoot("hostorix-addhost");
                qobject_cast<QDialog*>(modal)->reject();
            },
            [&form] { form.HandOver(*vtx::ParseDotted("10.199.1.17")); });

        WithModal(
            [](QWidget* modal) {
                Shoot("hostorix-settings");
                qobject_cast<QDialog*>(modal)->reject();
            },
            [&form] { form.findChild<QAction*>("Settings")->trigger(); });

        WithModal(
            [](QWidget* modal) {
                Shoot("hostorix-update-message");
                qobject_cast<QDialog*>(modal)->reject();
            },
            [&form] { vtx::AnnounceUpdate(&form, 2.51); });

        form.hide();  // always on top: it would cover Vantorix's dialog
        vtx::TNewVerQuery dialog(
            {2.51, "http://10.199.1.25/download", "http://10.199.1.25/features"});
        dialog.show();
        Wait(2000);
        Shoot("vantorix-new-version");
        dialog.reject();
        form.close();
    });
    return QApplication::exec();
}
