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
#include "common/ui/window_frame.h"
#include "engine/trapping.h"
#include "mainform/node_model.h"
#include "mainform/activity_bars.h"
#include "profile/profile_store.h"
#include "profile/ui/startup_dialog.h"
#include "mainform/netconf.h"
#include "snmp/ui/snmp_access_dialog.h"
#include "snmp/ui/snmpcnf.h"
#include "mainform/trapconf.h"
#include "mainform/about.h"
#include "profile/ui/add_scan_dialog.h"
#include "mainform/trapreport.h"
#include "session/monitor_session.h"
#include "mainform/mainwin_shared.h"

// The icons are compiled into this static library; their registration must be asked for, or the
// linker may leave it out.
static void InitIconResources() { Q_INIT_RESOURCE(icons); }

namespace vtx {

using namespace mainwin;

TMainWin::TMainWin(std::unique_ptr<SoundPlayer> sounds, QWidget* parent)
    : QMainWindow(parent),
      view_(*this),
      session_(std::make_unique<MonitorSession>(view_, static_cast<std::uint16_t>(CurrentThreadId() & 0xFFFF))),
      sounds_(sounds ? std::move(sounds) : std::make_unique<SoundPlayer>()) {
    InitIconResources();
    KeepBareTitleBars();  // the tool windows and dialogs without title-bar buttons
    setObjectName("MainWin");
    setWindowTitle("Vantorix");
    setWindowIcon(QIcon(":/icons/vantorix.png"));
    setMinimumSize(834, 518);
    resize(980, 640);
    model_ = new NodeTableModel(session_->engine(), this);
    model_->SetCaptions(PlainCaptions());
    ShowSortKey(0, 0);
    BuildMenus();
    BuildQuickScanBar();
    BuildRefreshPanel();
    BuildOptionPanel();
    BuildAutoRefreshBar();
    BuildToolBar();
    BuildNodeList();
    BuildStatusBar();
    BuildLogWindow();
    netConf_ = new TNetConf(this);
    snmpConf_ = new TSNMPConf(this);
    snmpAccess_ = new TSnmpAccessDialog(this);
    trapConf_ = new TTrapConf(this);
    addScanDialog_ = new TAddScanDlg(this);
    BuildHostTools();
    trapReport_ = new TTrapReport([this](const QString& text) { SelectNode(text); }, this);
    bool widthOk = false;
    const int width = Registry(kSettingsKey).ReadString("TRWidth").toInt(&widthOk);
    if (widthOk) trapReport_->resize(std::max(width, 200), trapReport_->height());
    restoreState(Registry(kToolBarKey).ReadBytes("State"));
    StartTimers();
    BuildTray();
    LoadRecentHosts();
    autoRefreshTimer_->start(20);  // the first tick shows the wizard
}

TMainWin::~TMainWin() {
    // The engine's threads end before the widgets they post to.
    session_.reset();
}

bool TMainWin::gridLines() const { return nodes_->showGrid(); }

bool TMainWin::SetUpEngine() {
    auto started = session_->Start();
    if (!started) {
        ShowMessage(this, QString::fromStdString(BindFailureText(started.error())), 0,
                    QMessageBox::Critical);
        return false;
    }
    StartUpdateCheck();
    return true;
}

// Once after start: a newer version is offered in its dialog; choosing to download it ends the
// program in the usual orderly way.
void TMainWin::StartUpdateCheck() {
    updateCheck_ = std::make_unique<UpdateCheckRunner>(UpdateClient::Vantorix, this);
    connect(updateCheck_.get(), &UpdateCheckRunner::Offered, this,
            [this](double version, const QString& download, const QString& features) {
                if (OfferUpdate(this, {version, download.toStdString(), features.toStdString()})) close();
            });
}

// --- what the engine shows ---

void TMainWin::AppendLog(const QString& line) {
    if (logWindow_->isVisible()) logText_->appendPlainText(line);
}

void TMainWin::ClearLog() { logText_->clear(); }

void TMainWin::UpdateCounters() {
    ScanEngine& engine = session_->engine();
    Counters shown, totals;
    {
        std::lock_guard lock(engine.vtxData);
        totals = engine.totals;
        const int chosen = scanSel_->currentIndex();
        shown = chosen <= 0 || static_cast<std::size_t>(chosen) > engine.ranges.size()
                    ? totals
                    : engine.ranges[static_cast<std::size_t>(chosen - 1)].counters;
    }
    totNodes_->setText(QString::number(shown.listed));
    onNodes_->setText(QString::number(shown.online));
    offNodes_->setText(QString::number(shown.offline));
    for (QProgressBar* bar : {onBar_, offBar_}) bar->setMaximum(std::max(shown.listed, 1));
    onBar_->setValue(std::clamp(shown.online, 0, onBar_->maximum()));
    offBar_->setValue(std::clamp(shown.offline, 0, offBar_->maximum()));
    panels_[1]->setText(QStr(130) + QString::number(totals.listed));
    panels_[2]->setText(QStr(131) + QString::number(totals.online));
    panels_[3]->setText(QStr(132) + QString::number(totals.offline));
}

void TMainWin::SetCycleText(CycleText which, const QString& text) {
    switch (which) {
        case CycleText::RefreshLabel: label3_->setText(text); break;
        case CycleText::ScanLabel: label2_->setText(text); break;
        case CycleText::TimeTitle: label11_->setText(text); break;
        case CycleText::Status: panels_[0]->setText(text); break;
        case CycleText::LastUpdate: panels_[4]->setText(text); break;
    }
}

void TMainWin::SetBarMaximums(std::uint32_t refresh, std::uint32_t scan) {
    refBar_->setMaximum(static_cast<int>(std::max<std::uint32_t>(refresh, 1)));
    percBar_->setMaximum(static_cast<int>(std::max<std::uint32_t>(scan, 1)));
    refBar_->setValue(0);
    percBar_->setValue(0);
}

void TMainWin::ShowEstimate(const QString& text, EstimateColour colour) {
    const char* colours[] = {"maroon", "navy", "green"};
    timeLeft_->setText(text);
    timeLeft_->setStyleSheet(QString("color: %1").arg(colours[static_cast<int>(colour)]));
}

void TMainWin::SetEstimateVisible(bool visible) { timeLeft_->setVisible(visible); }

void TMainWin::SetCycleControlsEnabled(bool enabled) {
    for (QWidget* w : std::initializer_list<QWidget*>{refreshButton_, addScan_, delScan_, chartsButton_, autoRef_, indIp_, quickGo_}) {
        w->setEnabled(enabled);
    }
    for (QAction* a : cycleActions_) a->setEnabled(enabled);
    if (enabled) {
        autoRefreshTimer_->start(1000);
    } else {
        autoRefreshTimer_->stop();
        CloseHostToolsForRefresh();
    }
}

void TMainWin::SetStopEnabled(bool enabled) { stopButton_->setEnabled(enabled); }

void TMainWin::PlaySound(const QString& file) {
    if (soundsOn_) sounds_->Play(file);
}

void TMainWin::ShowTrapReport() {
    ScanEngine& engine = session_->engine();
    std::vector<TTrapReport::Entry> sections[4];
    {
        std::lock_guard lock(engine.vtxData);
        // The host name when the node has one, else its address.
        auto shown = [&engine](const std::string& address) {
            QString text = QString::fromStdString(address);
            if (const long row = engine.FindNode(address, false); row >= 0) {
                const std::string& host = engine.nodes.row(static_cast<std::size_t>(row)).texts[kColHostName];
                if (host != text::kNone && host != text::kChecking) text = QString::fromStdString(host);
            }
            return text;
        };
        const std::vector<std::string>* lists[] = {&engine.newList, &engine.backOnlineList,
                                                   &engine.goneOfflineList};
        for (int i = 0; i < 3; ++i) {
            for (const auto& address : *lists[i]) sections[i].push_back({shown(address), {}});
        }
        for (const auto& c : engine.macChanges) {
            sections[3].push_back({shown(c.address), QString::fromStdString(c.before + " -> " + c.now + " (" +
                                                                             c.vendor + ")")});
        }
    }
    if (minimized_) RestoreFromTray();
    trapReport_->Fill(sections[0], sections[1], sections[2], sections[3]);
    trapReport_->ShowNews();
}

void TMainWin::SelectNode(const QString& text) {
    ScanEngine& engine = session_->engine();
    long found = -1;
    {
        std::lock_guard lock(engine.vtxData);
        const std::string wanted = text.toStdString();
        for (std::size_t i = 0; i < engine.nodes.size() && found < 0; ++i) {
            const NodeRow& row = engine.nodes.row(i);
            if (row.caption == wanted || row.texts[kColHostName] == wanted) found = static_cast<long>(i);
        }
    }
    if (found < 0) return;
    nodes_->selectRow(static_cast<int>(found));
    nodes_->scrollTo(model_->index(static_cast<int>(found), 0), QAbstractItemView::PositionAtTop);
}

void TMainWin::AddScanClick() {
    if (session_->engine().reportRunning) {
        ShowMessage(this, 178, kTitleError, QMessageBox::Warning);
        return;
    }
    if (wizard_) addScanDialog_->SetInterfaces(wizard_->interfaces());
    const auto range = addScanDialog_->Ask();
    if (!range || session_->engine().refreshRunning) return;
    session_->AddRange(range->first, range->second);
    FillRanges();
}

void TMainWin::TrapConfClick() {
    ScanEngine& engine = session_->engine();
    {
        std::lock_guard lock(engine.vtxData);
        trapConf_->Load(engine.trap);
    }
    if (trapConf_->exec() != QDialog::Accepted) return;
    std::lock_guard lock(engine.vtxData);
    trapConf_->Store(engine.trap);
}

void TMainWin::SetTrayAnimation(bool running) {
    if (running) {
        ShowTrayFrame(1);
        trayTimer_->start(100);
    } else {
        trayTimer_->stop();
        ShowTrayFrame(0);
    }
}

void TMainWin::CycleEnded(bool completed) {
    autoRefreshLeft_ = autoRefreshSeconds_;
    RefreshNodeList();
    UpdateCounters();
    if (completed) ScheduleAutoExport();
}

void TMainWin::closeEvent(QCloseEvent* event) {
    if (session_->engine().refreshRunning || ReportGenerating()) {
        ShowMessage(this, 191, kTitleMinorError, QMessageBox::Warning);
        event->ignore();
        return;
    }
    if (!session_->profilePath().empty()) SaveProfileClick();
    SaveSettings();
    event->accept();
    // Everything is saved: a new start may go ahead while the closing picture is shown.
    if (onClosed_) onClosed_();
    if (splashMs_ > 0) {
        hide();
        TSplash(this).ShowFor(splashMs_);
    }
}

}  // namespace vtx
