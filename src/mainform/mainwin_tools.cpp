// The main window's doors to the host tools: the host-details window (double click, "Esegui
// Analisi Approfondita", the quick host scan field, an address handed over or given on the
// command line) and the services editor. The tools themselves live in hosttools/.

#include <QComboBox>
#include <QHostInfo>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>

#include "common/strings.h"
#include "common/ui/message_box.h"
#include "engine/engine_runtime.h"
#include "engine/netbios.h"
#include "hosttools/ui/analip.h"
#include "hosttools/ui/assserv.h"
#include "hosttools/ui/ricerca.h"
#include "hosttools/ui/vistatree.h"
#include "engine/classify.h"
#include <ctime>
#include "hosttools/ui/editservices.h"
#include "hosttools/ui/pcdetails.h"
#include "mainform/mainwin.h"
#include "mainform/node_model.h"
#include "session/monitor_session.h"
#include "snmp/ui/snmpdet.h"
#include "report/ui/grafici.h"

namespace vtx {

void TMainWin::BuildHostTools() {
    editServices_ = new TEditServices(this);
    HostDetailsContext context;
    context.engine = &session_->engine();
    context.sendNbstat = [this](Ipv4 address) {
        EngineRuntime* runtime = session_->runtime();
        if (!runtime) return;
        std::lock_guard lock(session_->engine().nbtMutex);
        SendNbstatQuery(runtime->nbtSocket(), address);
    };
    context.playSound = [this](const QString& file) { PlaySound(file); };
    context.services = [this] { return editServices_->services(); };
    context.network = [this] {
        std::lock_guard lock(session_->engine().vtxData);
        return session_->engine().network;
    };
    TSNMPDetails::Hooks snmp;
    snmp.settings = [this](const QString& address) {
        SnmpSessionSettings settings;
        settings.address = address.toStdString();
        std::lock_guard lock(session_->engine().vtxData);
        const SnmpSettings& profile = session_->engine().snmp;
        settings.communities = profile.communities;
        settings.timeoutMs = static_cast<std::uint32_t>(std::max(0, profile.TimeoutMs()));
        settings.retries = std::max(0, profile.Retries());
        settings.access = profile.access;
        return settings;
    };
    snmp.playSound = [this](const QString& file) { PlaySound(file); };
    context.openSnmpDetails = [this](const QString&) {
        snmpDetails_->show();
        snmpDetails_->raise();
        snmpDetails_->activateWindow();
    };
    context.startSnmp = [this](const QString& address) { snmpDetails_->Start(address); };
    context.endSnmp = [this] { snmpDetails_->EndSession(); };
    details_ = new TPCDetails(std::move(context), this);
    // The SNMP window belongs to the host-details window: the modal host details leave their own
    // windows usable (a window of the main window would be blocked while host details is shown).
    snmpDetails_ = new TSNMPDetails(std::move(snmp), details_);
    // An agent that answers shows the SNMP window and marks the node (what message 1025 did).
    connect(snmpDetails_, &TSNMPDetails::AgentAnswered, this, [this](bool answered) {
        if (!answered) {
            details_->SnmpUnanswered();
            return;
        }
        details_->SnmpAnswered();
        snmpDetails_->show();
    });
    quickAnalysis_ = new TAnalIP(this);
    TVistaTree::Hooks tree;
    tree.onlineNodes = [this] {
        std::vector<TreeTarget> targets;
        ScanEngine& engine = session_->engine();
        std::lock_guard lock(engine.vtxData);
        for (std::size_t i = 0; i < engine.nodes.size(); ++i) {
            const NodeRow& row = engine.nodes.row(i);
            if (row.texts[kColStato] == text::kOnline) targets.push_back({row.record.ip, row.texts[kColHostName]});
        }
        return targets;
    };
    tree.setDistance = [this](Ipv4 address, int hops) {
        ScanEngine& engine = session_->engine();
        {
            std::lock_guard lock(engine.vtxData);
            if (const long row = engine.FindNode(address); row >= 0) {
                SetDistance(engine.nodes.row(static_cast<std::size_t>(row)), hops);
            }
        }
        engine.repaintRequest = true;
    };
    tree.analyse = [this](const QString& address) { AnalyseAddress(address); };
    tree.playSound = [this](const QString& file) { PlaySound(file); };
    tree.settings = [this] {
        std::lock_guard lock(session_->engine().vtxData);
        return TreeWalkSettings{session_->engine().network.pingCount, session_->engine().network.pingTimeoutMs, 10};
    };
    treeView_ = new TVistaTree(std::move(tree), this);
    search_ = new TRicerca(session_->engine(), [this](const QString& address) { SelectNode(address); }, this);
}

void TMainWin::OpenHostDetails(const QString& address, bool fromNode) { details_->Analyse(address, fromNode); }

void TMainWin::AnalyseSelectedNode() {
    const int row = SelectedRow();
    if (row < 0) return;
    ScanEngine& engine = session_->engine();
    if (engine.refreshRunning) {
        ShowMessage(this, 179, kTitleMinorError, QMessageBox::Warning);
        return;
    }
    QString address;
    bool offline = false;
    {
        std::lock_guard lock(engine.vtxData);
        if (static_cast<std::size_t>(row) >= engine.nodes.size()) return;
        const NodeRow& node = engine.nodes.row(static_cast<std::size_t>(row));
        address = QString::fromStdString(node.caption);
        offline = node.texts[kColStato] == text::kOffline;
    }
    if (offline && ShowMessage(this, 180, kTitleWarning, QMessageBox::Question) != QMessageBox::Yes) return;
    OpenHostDetails(address, true);
}

// The host details of an address: for its row when the node list holds it.
void TMainWin::AnalyseAddress(const QString& dotted) {
    const bool listed = session_->engine().FindNode(dotted.toStdString(), true) >= 0;
    OpenHostDetails(dotted, listed);
}

void TMainWin::QuickScanGo() { AnalyseHostText(indIp_->currentText().trimmed()); }

// "QHostScan" / "&Quick Host Scan...": the quick analysis window, then the same as the go button.
void TMainWin::QuickAnalysisClick() {
    const auto host = quickAnalysis_->Ask(recentHosts_);
    if (host && !session_->engine().refreshRunning) AnalyseHostText(*host);
}

// "VisGer" / "Visuale &Gerarchica...": 231 during a report, 232 with no nodes, 233 asked when the
// last refresh is over a minute old; the auto-refresh waits while the view is open.
void TMainWin::TreeViewClick() {
    ScanEngine& engine = session_->engine();
    if (engine.reportRunning) {
        ShowMessage(this, 231, kTitleWarning, QMessageBox::Warning);
        return;
    }
    bool empty;
    {
        std::lock_guard lock(engine.vtxData);
        empty = engine.nodes.size() == 0;
    }
    if (empty) {
        ShowMessage(this, 232, kTitleWarning, QMessageBox::Warning);
        return;
    }
    if (std::time(nullptr) - engine.lastRefreshTime > 60 &&
        ShowMessage(this, 233, kTitleWarning, QMessageBox::Question) != QMessageBox::Yes) {
        return;
    }
    const bool wasRunning = autoRefreshTimer_->isActive();
    autoRefreshTimer_->stop();
    treeView_->Show();
    if (wasRunning) autoRefreshTimer_->start();
}

void TMainWin::SearchClick() {
    search_->show();
    search_->raise();
    search_->activateWindow();
}

// Resolves the text (234 when it cannot), records it among the recent hosts and analyses it.
void TMainWin::AnalyseHostText(const QString& host) {
    if (session_->engine().refreshRunning || host.isEmpty()) return;
    if (ParseDotted(host.toStdString())) {  // an address needs no lookup
        AddRecentHost(host);
        AnalyseAddress(QString::fromStdString(FormatDotted(*ParseDotted(host.toStdString()))));
        return;
    }
    // A name is looked up off the user-interface thread: a name server may take its time.
    QHostInfo::lookupHost(host, this, [this, host](const QHostInfo& info) {
        QString dotted;
        if (info.error() == QHostInfo::NoError) {
            for (const QHostAddress& a : info.addresses()) {
                if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                    dotted = a.toString();
                    break;
                }
            }
        }
        if (dotted.isEmpty()) {
            ShowMessage(this, 234, kTitleError, QMessageBox::Critical);
            return;
        }
        AddRecentHost(host);
        if (!session_->engine().refreshRunning) AnalyseAddress(dotted);
    });
}

void TMainWin::HandOver(quint32 address) {
    if (session_->engine().refreshRunning) return;
    const QString dotted = QString::fromStdString(FormatDotted(address));
    indIp_->setEditText(dotted);
    RestoreFromTray();
    AppendLog(" * Host handed over: " + dotted);
    // While the window shows another host it is re-used (its dialogs close first).
    if (details_->isVisible()) {
        details_->associationDialog().reject();
        details_->Analyse(dotted, session_->engine().FindNode(dotted.toStdString(), true) >= 0);
        return;
    }
    // Started from the event loop: the hand-over may arrive inside another modal window's loop.
    QTimer::singleShot(0, this, [this, dotted] { AnalyseAddress(dotted); });
}

void TMainWin::EditServicesClick() { editServices_->Edit(); }

void TMainWin::NbtAnswer(Ipv4 source, const NbtSummary& summary) { details_->NetbiosAnswer(source, summary); }

// A refresh is starting: the host-details window stops and closes, with its dialogs.
void TMainWin::CloseHostToolsForRefresh() {
    search_->hide();
    if (!details_->isVisible()) return;
    details_->CloseToolWindows();
    if (details_->associationDialog().isVisible()) details_->associationDialog().reject();
    details_->CloseClick();
}

// Made when first asked for: four chart views are not worth their cost at start-up.
TGrafici& TMainWin::grafici() {
    if (!grafici_) grafici_ = new TGrafici([this](const QString& file) { PlaySound(file); }, this);
    return *grafici_;
}

// "Mostra Grafici": the four pies for the ranges chosen in the range chooser.
void TMainWin::GrBtnClick() {
    PlaySound("sounds/pop.wav");
    const int chosen = scanSel_->currentIndex();
    const std::optional<std::size_t> range =
        chosen > 0 ? std::optional<std::size_t>(static_cast<std::size_t>(chosen - 1)) : std::nullopt;
    TGrafici& window = grafici();
    window.Fill(CountStatistics(session_->engine(), range), StatisticsCaption(chosen, scanSel_->currentText()));
    window.show();
    window.raise();
    window.activateWindow();
}

}  // namespace vtx
