// The main window's clocks: the timers, the tray icon and its animation, the auto-refresh
// count-down, the activity bars and the repaint of the node list.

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

// --- timers ---

void TMainWin::StartTimers() {
    autoRefreshTimer_ = new QTimer(this);
    connect(autoRefreshTimer_, &QTimer::timeout, this, [this] { AutoRefreshTick(); });
    barsTimer_ = new QTimer(this);
    connect(barsTimer_, &QTimer::timeout, this, [this] { BarsTick(); });
    barsTimer_->start(100);
    equalTimer_ = new QTimer(this);
    connect(equalTimer_, &QTimer::timeout, this, [this] {
        if (++equalTicks_ % 4 == 0) SpectrumStep();
    });
    equalTimer_->start(100);
    repaintTimer_ = new QTimer(this);
    connect(repaintTimer_, &QTimer::timeout, this, [this] { RepaintTick(); });
    repaintTimer_->start(1000);
}

namespace {

// Frame 0 is the resting icon; frames 1..4 carry a dot that goes round while a cycle runs.
QIcon TrayFrame(int frame) {
    QPixmap pixmap = QIcon(":/icons/vantorix.png").pixmap(32, 32);
    if (frame > 0) {
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor("#40e040"));
        p.setPen(Qt::black);
        const QPoint corners[] = {{24, 2}, {24, 24}, {2, 24}, {2, 2}};
        p.drawEllipse(QRect(corners[frame - 1], QSize(7, 7)));
    }
    return QIcon(pixmap);
}

}  // namespace

void TMainWin::BuildTray() {
    trayTimer_ = new QTimer(this);
    connect(trayTimer_, &QTimer::timeout, this, [this] { TrayStep(); });
    flashTimer_ = new QTimer(this);
    connect(flashTimer_, &QTimer::timeout, this, [this] {
        QTabBar* bar = options_->tabBar();
        if (++flashTicks_ >= 8) {
            flashTimer_->stop();
            for (int i = 0; i < bar->count(); ++i) bar->setTabTextColor(i, QColor());
            if (session_->engine().reportRunning) bar->setTabTextColor(2, Qt::red);
            return;
        }
        bar->setTabTextColor(flashTab_, flashTicks_ % 2 ? QColor(Qt::red) : QColor());
    });
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    tray_ = new QSystemTrayIcon(TrayFrame(0), this);
    tray_->setToolTip("Vantorix Network Monitor");
    auto* menu = new QMenu(this);
    QAction* minimize = menu->addAction("Minimize", this, [this] { showMinimized(); });
    QAction* restore = menu->addAction("Restore", this, [this] { RestoreFromTray(); });
    connect(menu, &QMenu::aboutToShow, this, [this, minimize, restore] {
        minimize->setVisible(!minimized_);
        restore->setVisible(minimized_);
    });
    tray_->setContextMenu(menu);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
        if (why == QSystemTrayIcon::DoubleClick) RestoreFromTray();
    });
    tray_->show();
}

// Minimized, the window leaves the task bar and lives in the tray until it is restored.
void TMainWin::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    if (isMinimized()) {
        minimized_ = true;
        if (tray_ && tray_->isVisible()) QTimer::singleShot(0, this, [this] { if (minimized_) hide(); });
    } else if (isVisible()) {
        minimized_ = false;
    }
}

void TMainWin::RestoreFromTray() {
    minimized_ = false;
    showNormal();
    raise();
    activateWindow();
}

void TMainWin::ShowTrayFrame(int frame) {
    trayFrame_ = frame;
    if (tray_) tray_->setIcon(TrayFrame(frame));
}

void TMainWin::TrayStep() { ShowTrayFrame(trayFrame_ % 4 + 1); }

void TMainWin::FlashTab(int index) {
    options_->setCurrentIndex(index);
    flashTab_ = index;
    flashTicks_ = 0;
    flashTimer_->start(150);
}

void TMainWin::SetAutoRefreshText(const QString& minutes) {
    bool ok = false;
    int value = minutes.trimmed().toInt(&ok);
    if (!ok || value <= 0) value = 1;
    autoRefreshSeconds_ = autoRefreshLeft_ = value * 60;
    panels_[5]->setText(Format(133, autoRefreshLeft_ / 60, autoRefreshLeft_ % 60));
}

void TMainWin::AutoRefreshTick() {
    ScanEngine& engine = session_->engine();
    if (engine.wizardPending.exchange(false)) {
        autoRefreshTimer_->stop();
        ShowWizard();
        return;
    }
    // The 20 ms start interval is only for the wizard's tick; the countdown counts seconds.
    if (autoRefreshTimer_->interval() != 1000) autoRefreshTimer_->setInterval(1000);
    if (engine.refreshRunning) return;
    if (engine.reportRunning) {
        panels_[5]->setText(QStr(177));
        return;
    }
    --autoRefreshLeft_;
    panels_[5]->setText(Format(133, autoRefreshLeft_ / 60, autoRefreshLeft_ % 60));
    if (autoRefreshLeft_ <= 0) {
        autoRefreshLeft_ = autoRefreshSeconds_;
        RefreshClick();
    }
}

void TMainWin::BarsTick() {
    const int refresh = static_cast<int>(session_->engine().refreshDone.load());
    const int scan = static_cast<int>(session_->engine().scanDone.load());
    if (refBar_->value() != refresh) refBar_->setValue(std::min(refresh, refBar_->maximum()));
    if (percBar_->value() != scan) percBar_->setValue(std::min(scan, percBar_->maximum()));
}

void TMainWin::RepaintTick() {
    if (session_->engine().repaintRequest.exchange(false)) RefreshNodeList();
}

// Shows the rows as they are now. The selected node stays selected (found again by its address
// when rows moved or went) and both scroll positions stay where the user left them.
void TMainWin::RefreshNodeList() {
    // The rows may have moved under the view already: the node is known by the address it had
    // when the user chose it.
    if (!nodes_) return model_->Reload();  // the list is not built yet
    const QString selected = selectedAddress_;
    QScrollBar* bars[] = {nodes_->horizontalScrollBar(), nodes_->verticalScrollBar()};
    const int scroll[] = {bars[0]->value(), bars[1]->value()};
    model_->Reload();
    if (!selected.isEmpty() && model_->AddressAt(SelectedRow()) != selected) {
        const long row = session_->engine().FindNode(selected.toStdString(), true);
        if (row >= 0) {
            nodes_->selectRow(static_cast<int>(row));
        } else {
            nodes_->clearSelection();
        }
    }
    for (int i = 0; i < 2; ++i) bars[i]->setValue(scroll[i]);
}

void TMainWin::SpectrumStep() {
    const ScanEngine& engine = session_->engine();
    const unsigned checks = session_->engine().ActiveChecks();
    spectrum_->Push(Spectrum::StepValue(checks, engine.refreshRunning));
    if (checks > 0) {
        spectrum_->setToolTip(QString::asprintf(Str(235), static_cast<unsigned long>(checks)));
    } else {
        spectrum_->setToolTip(engine.refreshRunning ? QStr(236) : QStr(237));
    }
}

}  // namespace vtx
