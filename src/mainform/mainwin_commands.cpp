// The main window's commands: refresh and stop, the settings dialogs, saving, sorting, the node
// menu, deleting nodes and ranges.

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

#include "alerts/ui/alert_channels_dialog.h"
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
#include "snmp/ui/snmp_access_dialog.h"
#include "snmp/ui/snmpcnf.h"
#include "mainform/trapconf.h"
#include "mainform/about.h"
#include "profile/ui/add_scan_dialog.h"
#include "mainform/trapreport.h"
#include "session/monitor_session.h"
#include "mainform/mainwin_shared.h"

namespace vtx {

using namespace mainwin;

// --- commands ---

void TMainWin::RefreshClick() {
    ScanEngine& engine = session_->engine();
    if (!session_->runtime() || engine.refreshRunning || engine.reportRunning ||
        engine.ranges.empty()) {
        return;
    }
    PlaySound("sounds/pop.wav");
    session_->cycle().StartRefresh();
}

void TMainWin::StopClick() {
    if (!session_->runtime() || session_->engine().reportRunning) return;
    stopButton_->setEnabled(false);
    // The stop waits for the cycle and its IP checks: off the user-interface thread.
    std::thread([this] { session_->cycle().Stop(); }).detach();
}

// The settings dialogs refuse to open during a refresh (181) or a report (178).
bool TMainWin::SettingsLocked() {
    const ScanEngine& engine = session_->engine();
    const int refusal = engine.refreshRunning ? 181 : engine.reportRunning ? 178 : 0;
    if (refusal) ShowMessage(this, refusal, kTitleError, QMessageBox::Warning);
    return refusal != 0;
}

void TMainWin::NetConfClick() {
    ScanEngine& engine = session_->engine();
    if (SettingsLocked()) return;
    NetworkSettings settings;
    {
        std::lock_guard lock(engine.vtxData);
        settings = engine.network;
    }
    netConf_->Load(settings);
    if (netConf_->exec() != QDialog::Accepted) return;  // "Annulla": nothing typed takes effect
    std::lock_guard lock(engine.vtxData);
    netConf_->Apply(engine.network);
}

void TMainWin::SnmpSettingsClick(bool checked) {
    ScanEngine& engine = session_->engine();
    if (checked && SettingsLocked()) return;
    {
        std::lock_guard lock(engine.vtxData);
        snmpConf_->Load(engine.snmp);
    }
    snmpConf_->exec();
    SnmpSettings settings = snmpConf_->Result();
    std::lock_guard lock(engine.vtxData);
    // The version and SNMPv3 security have a dialog of their own.
    settings.access = std::move(engine.snmp.access);
    engine.snmp = std::move(settings);
}

void TMainWin::SnmpAccessClick() {
    ScanEngine& engine = session_->engine();
    if (SettingsLocked()) return;
    {
        std::lock_guard lock(engine.vtxData);
        snmpAccess_->Load(engine.snmp.access);
    }
    if (snmpAccess_->exec() != QDialog::Accepted) return;
    const SnmpAccess access = snmpAccess_->Result();
    std::lock_guard lock(engine.vtxData);
    engine.snmp.access = access;
}

void TMainWin::AlertChannelsClick() {
    if (SettingsLocked()) return;
    TAlertChannelsDialog dialog(this, AlertSource{"vantorix", session_->profileName()});
    dialog.Load(session_->alertChoices());
    if (dialog.exec() != QDialog::Accepted) return;
    const std::vector<std::string> problems = session_->SetAlertChoices(dialog.Result());
    if (problems.empty()) return;
    QStringList lines;
    for (const std::string& problem : problems) lines << QString::fromStdString(problem);
    ShowMessageTitled(this, "Avvisi",
                      "Alcuni canali di avviso non sono partiti:\n" + lines.join('\n'),
                      QMessageBox::Warning);
}

void TMainWin::SaveProfileClick() {
    std::string why;
    switch (session_->SaveProfile(why)) {
        case SaveOutcome::Failed:
            ProfileSaveFailed(QString::fromStdString(why));
            break;
        case SaveOutcome::HardwareRecordsFailed:
            HardwareRecordsSaveFailed(QString::fromStdString(why));
            break;
        default:
            break;
    }
}

// A save that failed: the old file stays and the nodes stay in memory for the next save. Each
// cause (it names the file and the reason) is told once, not at every cycle.
void TMainWin::ProfileSaveFailed(const QString& why) {
    if (saveFailuresTold_.contains(why)) return;
    saveFailuresTold_.insert(why);
    ShowMessage(this, QString("Il profilo non è stato salvato: %1").arg(why), kTitleError,
                QMessageBox::Warning);
}

// The profile was saved, the hardware-address records beside it were not; told once per cause.
void TMainWin::HardwareRecordsSaveFailed(const QString& why) {
    if (saveFailuresTold_.contains(why)) return;
    saveFailuresTold_.insert(why);
    ShowMessage(this, QString("Il profilo è stato salvato, ma non l'elenco degli indirizzi MAC: %1").arg(why),
                kTitleError, QMessageBox::Warning);
}

// A reporting step that could not be written: the report goes on without it. Each cause is told
// once, as for the profile.
void TMainWin::ReportStepFailed(const QString& why) {
    if (saveFailuresTold_.contains(why)) return;
    saveFailuresTold_.insert(why);
    ShowMessage(this, QString("Un passo del report è andato perduto: %1").arg(why), kTitleError,
                QMessageBox::Warning);
}

void TMainWin::ShowSortKey(int oldKey, int newKey) {
    QStringList captions = PlainCaptions();
    if (newKey < 0 || newKey >= captions.size()) newKey = 0;
    // The columns of the old list have their own sorted captions; a later one takes " >".
    captions[newKey] = newKey <= 8 ? QStr(213 + newKey) : captions[newKey] + " >";
    model_->SetCaptions(captions);
    RefreshNodeList();
    auto action = [this](int key) { return key >= 0 && key <= 8 ? sortActions_[key] : nullptr; };
    if (action(oldKey)) action(oldKey)->setChecked(false);
    if (action(newKey)) action(newKey)->setChecked(true);
    if (sortMenu_ && action(newKey)) sortMenu_->setDefaultAction(action(newKey));
}

void TMainWin::SortByColumn(int key, bool fromHeader) {
    ScanEngine& engine = session_->engine();
    if (fromHeader && engine.refreshRunning) {
        ShowMessage(this, 202, kTitleWarning, QMessageBox::Warning);
        return;
    }
    int old;
    {
        std::lock_guard lock(engine.vtxData);
        old = engine.sortKey;
        engine.sortKey = key;
        engine.nodes.SortBy(key);
    }
    ShowSortKey(old, key);
}

int TMainWin::SelectedRow() const {
    const auto rows = nodes_->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TMainWin::ShowNodeMenu(const QPoint& at) {
    PlaySound("sounds/pop.wav");
    const int row = SelectedRow();
    bool on = false;
    if (row >= 0) {
        std::lock_guard lock(session_->engine().vtxData);
        on = session_->engine().nodes.row(static_cast<std::size_t>(row)).texts[kColTrap] == "ON";
    }
    trapOn_->setChecked(on);
    trapOff_->setChecked(!on);
    nodeMenu_->popup(nodes_->viewport()->mapToGlobal(at));
}

void TMainWin::SetSelectedTrap(bool on) {
    const int row = SelectedRow();
    if (row < 0) return;
    {
        std::lock_guard lock(session_->engine().vtxData);
        SetNodeTrap(session_->engine().nodes.row(static_cast<std::size_t>(row)), on);
    }
    RefreshNodeList();
}

void TMainWin::AddToHostorix() {
    const QString address = model_->AddressAt(SelectedRow());
    if (address.isEmpty()) return;
    const QString sibling = QDir(QCoreApplication::applicationDirPath()).filePath("hostorix");
    QProcess::startDetached(sibling, {address});
}

void TMainWin::DeleteNodes(DeleteWhat what) {
    ScanEngine& engine = session_->engine();
    if (engine.refreshRunning) return;
    if (session_->reportHeader()) {
        ShowMessage(this, 197, kTitleMinorError, QMessageBox::Warning);
        return;
    }
    const int selected = SelectedRow();
    engine.RemoveNodes([what, selected](std::size_t i, const NodeRow& row) {
        const bool online = row.texts[kColStato] == text::kOnline;
        return what == DeleteWhat::All ||
               (what == DeleteWhat::Selected && static_cast<int>(i) == selected) ||
               (what == DeleteWhat::AllOffline && !online) ||
               (what == DeleteWhat::AllOnline && online);
    });
    RefreshNodeList();
    UpdateCounters();
}

void TMainWin::DeleteRangeClick() {
    ScanEngine& engine = session_->engine();
    const int index = scans_->indexOfTopLevelItem(scans_->currentItem());
    if (index < 0) {
        ShowMessage(this, 198, kTitleHint, QMessageBox::Information);
        return;
    }
    if (engine.refreshRunning) {
        ShowMessage(this, 179, kTitleMinorError, QMessageBox::Warning);
        return;
    }
    if (session_->reportHeader()) {
        ShowMessage(this, 199, kTitleMinorError, QMessageBox::Warning);
        return;
    }
    if (engine.ranges.size() <= 1) {
        ShowMessage(this, 200, kTitleWarning, QMessageBox::Warning);
        return;
    }
    if (ShowMessage(this, 201, kTitleConfirm, QMessageBox::Question) != QMessageBox::Yes) return;
    if (engine.refreshRunning || engine.reportRunning) return;
    const auto range = static_cast<std::size_t>(index);
    engine.RemoveNodes([&engine, range](std::size_t, const NodeRow& row) {
        return engine.RangeOf(row.record.ip) == range;
    });
    {
        std::lock_guard lock(engine.vtxData);
        engine.ranges.erase(engine.ranges.begin() + index);
    }
    FillRanges();
    RefreshNodeList();
    UpdateCounters();
}

}  // namespace vtx
