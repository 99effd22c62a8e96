// The main window and its profile: opening one (whole or damaged), a new one from the wizard,
// closing it, and the wizard shown in between.

#include "mainform/mainwin.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QFontDialog>
#include <QHeaderView>
#include <QHostInfo>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStringListModel>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <thread>

#include "common/strings.h"
#include "common/ticks.h"
#include "common/ui/message_box.h"
#include "common/ui/product_links.h"
#include "common/ui/registry.h"
#include "common/ui/sound_player.h"
#include "common/ui/update_offer.h"
#include "engine/trapping.h"
#include "mainform/node_model.h"
#include "mainform/activity_bars.h"
#include "profile/profile_store.h"
#include "profile/ui/startup_dialog.h"
#include "mainform/netconf.h"
#include "snmp/ui/snmpcnf.h"
#include "mainform/trapconf.h"
#include "mainform/about.h"
#include "profile/ui/add_scan_dialog.h"
#include "mainform/trapreport.h"
#include "session/monitor_session.h"
#include "mainform/mainwin_shared.h"

namespace vtx {

using namespace mainwin;

bool TMainWin::OpenProfileAndStart(const QString& path) {
    saveFailuresTold_.clear();
    ProfileLoadReport report;
    switch (session_->Open(path.toStdString(), &report)) {
        case ProfileError::None:
            if (report.damaged) ShowDamagedProfile(path, report);
            break;
        case ProfileError::WrongVersion:
            ShowMessage(this, 158, kTitleSevereError, QMessageBox::Critical);
            return false;
        case ProfileError::HeaderCut:
            ShowMessage(this,
                        QString("Il profilo %1 è danneggiato: il file finisce dentro l'intestazione, "
                                "dopo %2 byte su %3. Non è stato possibile aprirlo; il file resta com'è.")
                            .arg(path)
                            .arg(report.headerBytes)
                            .arg(kProfileHeaderSize),
                        kTitleSevereError, QMessageBox::Critical);
            return false;
        default:
            ShowMessage(this, 157, kTitleSevereError, QMessageBox::Critical);
            return false;
    }
    ProfileReady();
    return true;
}

// A damaged profile opens with what was whole; the user learns what was lost and where the
// original is kept before anything is saved over it.
void TMainWin::ShowDamagedProfile(const QString& path, const ProfileLoadReport& report) {
    QString text = QString("Il profilo %1 è danneggiato: letti %2 nodi su %3.")
                       .arg(path)
                       .arg(report.damage.nodesRead)
                       .arg(report.damage.nodesPromised);
    if (report.damage.rangeCountUnreadable) text += " L'elenco dei range non è leggibile.";
    if (report.damage.rangesDropped) {
        text += QString(" %1 range impossibili sono stati scartati.").arg(report.damage.rangesDropped);
    }
    text += report.keptAs.empty()
                ? QString(" Non è stato possibile conservarne una copia: il profilo non verrà salvato "
                          "sopra l'originale.")
                : QString(" L'originale è conservato in %1.").arg(QString::fromStdString(report.keptAs));
    ShowMessage(this, text, kTitleWarning, QMessageBox::Warning);
}

bool TMainWin::StartNewProfile(const QString& path, Ipv4 first, Ipv4 last, const QString& speed,
                               bool precise) {
    NetworkSettings settings = *ApplySpeedTemplate(speed.toStdString(), NetworkSettings{});
    settings.preciseHopCount = precise;
    session_->CreateNew(path.toStdString(), settings);
    // A last address below the first makes an empty range, as typed.
    session_->AddRange(first, last >= first ? last - first + 1 : 0);
    ProfileReady();
    return true;
}

// The profile is in the engine: show it and start its first cycle.
void TMainWin::ProfileReady() {
    setWindowTitle(QString::fromStdString(session_->profileName()) + " - Vantorix (" +
                   ProductWebAddress() + ")");
    FillRanges();
    RefreshNodeList();
    UpdateCounters();
    if (!settingsLoaded_) {
        LoadSettings();
        settingsLoaded_ = true;
    }
    ShowReportOfProfile();
    autoRefreshTimer_->start(1000);
    if (session_->runtime()) session_->cycle().StartDirect();
}

void TMainWin::ShowWizard() {
    ResetReportPage();
    if (!wizard_) {
        wizard_ = new TStartupDialog(this);
        wizard_->SetQuickScan([this] { QuickAnalysisClick(); });
    }
    if (!commandLineAddress_.isEmpty()) {
        // Runs once the wizard's own loop is going: the analysis shows over the wizard.
        QTimer::singleShot(0, this, [this, address = commandLineAddress_] { AnalyseAddress(address); });
        commandLineAddress_.clear();
    }
    for (;;) {
        const auto choice = wizard_->Run(commandLineProfile_);
        commandLineProfile_.clear();
        using Kind = TStartupDialog::Choice::Kind;
        if (choice.kind == Kind::None) {
            QMetaObject::invokeMethod(qApp, &QApplication::quit, Qt::QueuedConnection);
            return;
        }
        if (choice.kind == Kind::New) {
            StartNewProfile(choice.path, choice.first, choice.last, choice.speedTemplate,
                            choice.preciseHopCount);
            return;
        }
        if (OpenProfileAndStart(choice.path)) return;
    }
}

void TMainWin::CloseProfile() {
    ScanEngine& engine = session_->engine();
    if (engine.refreshRunning || ReportGenerating()) return;
    if (engine.reportRunning) {
        ShowMessage(this, 196, kTitleError, QMessageBox::Warning);
        return;
    }
    if (!session_->profilePath().empty()) SaveProfileClick();
    autoRefreshTimer_->stop();
    engine.ClearTables();
    FillRanges();
    RefreshNodeList();
    UpdateCounters();
    ResetCycleDisplay();
    setWindowTitle("Vantorix");
    ShowWizard();
    // The new profile's first cycle is running; its countdown starts from the full interval.
    autoRefreshLeft_ = autoRefreshSeconds_;
}

// Behind the wizard the window shows no trace of the closed profile's last cycle.
void TMainWin::ResetCycleDisplay() {
    ClearLog();
    trapReport_->Hide();
    ScanEngine& engine = session_->engine();
    engine.refreshDone = 0;
    engine.scanDone = 0;
    label3_->setText(QStr(174));
    label2_->setText(QStr(175));
    label11_->setText(QStr(165));
    ShowEstimate("00:00", EstimateColour::Maroon);
    SetBarMaximums(0, 0);
    panels_[4]->setText("Ultimo aggiornamento: non disp.");
    panels_[5]->setText(Format(133, autoRefreshSeconds_ / 60, autoRefreshSeconds_ % 60));
    options_->setCurrentIndex(0);
    flashTimer_->stop();
    for (int i = 0; i < options_->count(); ++i) options_->tabBar()->setTabTextColor(i, QColor());
}

void TMainWin::FillRanges() {
    scans_->clear();
    scanSel_->clear();
    scanSel_->addItem(QStr(134));
    std::lock_guard lock(session_->engine().vtxData);
    for (const auto& range : session_->engine().ranges) {
        const QString first = QString::fromStdString(FormatDotted(range.first));
        const QString last = QString::fromStdString(FormatDotted(range.last()));
        scans_->addTopLevelItem(new QTreeWidgetItem({first, last, QString::number(range.total)}));
        scanSel_->addItem(QString("%1 %2 %3 %4").arg(QStr(155), first, QStr(156), last));
    }
}

}  // namespace vtx
