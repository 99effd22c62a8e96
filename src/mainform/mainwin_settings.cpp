// The main window's own settings in the registry: its options, its tool bar, its list font and
// the hosts typed into the quick host scan field.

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

// --- settings ---

void TMainWin::LoadSettings() {
    Registry registry(kSettingsKey);
    const QString grid = registry.ReadString("GridLines");
    gridAction_->setChecked(grid.isEmpty() || grid.toInt() == 1);
    soundsOn_ = registry.ReadString("UseSounds") != "FALSE";
    if (const QString face = registry.ReadString("FontFacing"); !face.isEmpty()) {
        bool ok = false;
        const int size = registry.ReadString("FontSize").toInt(&ok);
        SetListFont(QFont(face, ok ? size : 8));
        const QString colour = registry.ReadString("FontColor");
        if (!colour.isEmpty()) {
            QPalette palette = nodes_->palette();
            palette.setColor(QPalette::Text, QColor(QRgb(colour.toUInt())));
            nodes_->setPalette(palette);
        }
    }
    commands_.sounds->setChecked(soundsOn_);
    const QString minutes = registry.ReadString("AutoRefInterval");
    if (!minutes.isEmpty()) {
        bool ok = false;
        const int value = minutes.toInt(&ok);
        autoRef_->setText(QString::number(ok ? value : 10));
    }
    SetAutoRefreshText(autoRef_->text());
    LoadAutoExportSettings();
    autoRefreshTimer_->start(1000);
}

void TMainWin::SaveSettings() {
    Registry registry(kSettingsKey);
    registry.WriteString("GridLines", gridLines() ? "1" : "0");
    registry.WriteString("UseSounds", soundsOn_ ? "TRUE" : "FALSE");
    registry.WriteString("AutoRefInterval", autoRef_->text());
    registry.WriteString("OpenGLAnim", "");
    registry.WriteString("FontFacing", nodes_->font().family());
    registry.WriteString("FontSize", QString::number(nodes_->font().pointSize()));
    registry.WriteString("FontColor", QString::number(nodes_->palette().color(QPalette::Text).rgb() & 0xFFFFFF));
    registry.WriteString("TRWidth", QString::number(trapReport_->width()));
    SaveAutoExportSettings();
    Registry(kToolBarKey).WriteBytes("State", saveState());
    SaveRecentHosts();
}

void TMainWin::SetListFont(const QFont& font) {
    nodes_->setFont(font);
    nodes_->verticalHeader()->setDefaultSectionSize(std::max(17, QFontMetrics(font).height() + 2));
}

namespace {
constexpr char kRecentHostsKey[] = "Software\\Vantorix\\MRUHosts";
constexpr int kMaxRecentHosts = 30;
}  // namespace

void TMainWin::LoadRecentHosts() {
    Registry registry(kRecentHostsKey);
    recentHosts_.clear();
    for (int i = 1; i <= kMaxRecentHosts; ++i) {
        const QString host = registry.ReadString(QString("MRU%1").arg(i));
        if (!host.isEmpty()) recentHosts_ << host;
    }
    auto* completer = new QCompleter(new QStringListModel(recentHosts_, this), indIp_);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    indIp_->setCompleter(completer);
}

void TMainWin::SaveRecentHosts() {
    Registry registry(kRecentHostsKey);
    for (int i = 1; i <= kMaxRecentHosts; ++i) {
        const QString name = QString("MRU%1").arg(i);
        if (i <= recentHosts_.size()) {
            registry.WriteString(name, recentHosts_[i - 1]);
        } else {
            registry.Remove(name);
        }
    }
}

void TMainWin::AddRecentHost(const QString& host) {
    // An entry equal to it, whatever the case, moves to the top.
    recentHosts_.removeIf([&host](const QString& h) { return h.compare(host, Qt::CaseInsensitive) == 0; });
    recentHosts_.prepend(host);
    while (recentHosts_.size() > kMaxRecentHosts) recentHosts_.removeLast();
    if (auto* model = qobject_cast<QStringListModel*>(indIp_->completer()->model())) {
        model->setStringList(recentHosts_);
    }
}

QMenu* TMainWin::createPopupMenu() {
    auto* menu = new QMenu(this);
    const std::pair<const char*, QWidget*> bars[] = {
        {"Menu Principale", static_cast<QWidget*>(menuBar())},
        {"ToolBar", findChild<QToolBar*>("ToolBar")},
        {"AutoRefresh Time", findChild<QToolBar*>("AutoRefresh")},
        {"Quick Scan ToolBar", findChild<QToolBar*>("QuickScanBar")}};
    for (const auto& [text, bar] : bars) {
        QAction* item = menu->addAction(text);
        item->setCheckable(true);
        item->setChecked(bar && bar->isVisible());
        connect(item, &QAction::toggled, bar, &QWidget::setVisible);
    }
    return menu;
}

}  // namespace vtx
