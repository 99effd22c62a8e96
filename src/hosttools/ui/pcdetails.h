#pragma once
// "Scan approfondito": the analysis of one host, all at once, in background threads (pings and
// the OS guess, names, NetBIOS, traceroute, port scan), shown in one modal window. The window is
// made once and re-used for every analysis.

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

#include "common/services_file.h"
#include "engine/netbios.h"
#include "engine/settings.h"
#include "hosttools/associations_file.h"
#include "hosttools/host_analysis.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vtx {

class ScanEngine;
class TAssServ;
class TGraphPing;
class TAdvTrace;

// What the window needs from the program around it.
struct HostDetailsContext {
    ScanEngine* engine = nullptr;                      // the node list the window writes into
    std::function<void(Ipv4)> sendNbstat;              // on the engine's NetBIOS socket
    std::function<void(const QString&)> playSound;     // honours the sounds setting
    std::function<std::vector<ServiceEntry>()> services;
    std::function<NetworkSettings()> network;
    std::function<void(const QString&)> openSnmpDetails;  // the SNMP window, when there is one
    std::function<void(const QString&)> startSnmp;        // its session for the host analysed
    std::function<void()> endSnmp;                        // "Chiudi": the session ends, it hides
};

class TPCDetails : public QDialog {
    Q_OBJECT

public:
    explicit TPCDetails(HostDetailsContext context, QWidget* parent = nullptr);
    ~TPCDetails() override;

    // Analyses the address and shows the window modally until "Chiudi". `fromNode`: the address
    // is a row of the node list (its trap switch and distance are the window's to change). While
    // the window is open already, the running analysis is stopped and the new one starts in it.
    void Analyse(const QString& address, bool fromNode);
    // "Chiudi": stops every analysis and closes the window.
    void CloseClick();
    // Closes the windows opened from this one (the ping graph), as a refresh or a re-use asks.
    void CloseToolWindows();
    TGraphPing& pingGraph() { return *pingGraphWindow_; }
    TAdvTrace& advancedTrace() { return *advTraceWindow_; }
    // "TraceRoute Avanzato": the route of this window's traceroute, watched hop by hop.
    void AdvancedTraceClick();
    // Stops every analysis and leaves the window open (a refresh is starting, or it is re-used).
    void StopEverything();

    // The NetBIOS answer of any host (the engine's receiver); the window takes its own host's.
    void NetbiosAnswer(Ipv4 source, const NbtSummary& summary);
    // The host answered SNMP: the label says "Attivo" and the node's SNMP column "ON".
    void SnmpAnswered();
    // No community was answered: the label says "Inattivo".
    void SnmpUnanswered();

    // "Ferma/Riavvia il PortScan", "Ferma/Riavvia il TraceRoute".
    void StopPortScanClick();
    void RestartPortScanClick();
    void StopTraceClick();
    void RestartTraceClick();
    void TrapClick();

    QString address() const { return address_; }
    QString osText() const;
    QTreeWidget* ports() const { return ports_; }
    QTreeWidget* trace() const { return trace_; }
    QTreeWidget* names() const { return names_; }
    QTreeWidget* netbios() const { return netbios_; }
    AssociationList& associations() { return associations_; }
    TAssServ& associationDialog() { return *assServ_; }
    // "Mostra Info Addizionali" of the selected row.
    void ShowPortInfo();
    // "Associa Programma al Servizio ...", "Lancia Programma Associato", "Esegui Telnet su questa Porta".
    void AssociateSelected();
    void LaunchSelected();
    void TelnetSelected();

protected:
    void reject() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowHardware();
    friend class DetailsRelay;
    // What the analysis threads report, carried out on the user-interface thread.
    void OnPing(int index, std::optional<std::uint32_t> rttMs);
    void OnOs(HostOs os, const QString& text);
    void OnNames(const std::vector<NameRow>& rows);
    void OnHardware(const QString& mac, const QString& maker);
    void OnTraceStarted();
    void OnTraceRow(std::size_t index, const TraceHop& hop);
    void OnTraceName(std::size_t index, const QString& name);
    void OnTraceEnded(const TraceOutcome& outcome);
    void OnPortScanStarted(std::size_t entries);
    void OnPortTried(std::size_t tried);
    void OnPortOpen(const OpenPort& row);
    void OnWorkersStarted();
    void OnPortScanEnded(bool completed);

    void BuildWindow();
    QWidget* BuildTopRow();
    QWidget* BuildTracePane();
    QWidget* BuildPortPane();
    void ResetPanes();
    void StartAnalysis();
    void Play(const char* file);
    const OpenPort* SelectedPort() const;
    void ShowPortMenu(const QPoint& at);
    void SetTrapButton(bool on);
    void ShowOs(HostOs os, const QString& text, int pointSize);

    HostDetailsContext context_;
    unsigned generation_ = 0;  // one per analysis; reports of an older one are dropped
    std::unique_ptr<class DetailsRelay> relay_;
    std::unique_ptr<HostAnalysis> analysis_;
    AssociationList associations_;
    std::filesystem::path associationsFile_;  // in the application folder
    bool associationsSavable_ = true;  // false: the file could not be read whole nor kept aside
    QString associationsProblem_;      // told when the window is first shown
    QString address_;
    bool fromNode_ = false;
    bool sharesAvailable_ = false;
    std::size_t portEntries_ = 0;
    std::vector<OpenPort> portRows_;  // beside the list's rows, in the same order

    QLabel* ipText_ = nullptr;
    QLabel* osLabel_ = nullptr;
    QLabel* osPicture_ = nullptr;
    QTreeWidget* pings_ = nullptr;
    QLabel* snmpStatus_ = nullptr;
    QPushButton* trapButton_ = nullptr;
    QTreeWidget* names_ = nullptr;
    // The host's hardware address and maker, shown under its names once known.
    QStringList hardware_;
    QTreeWidget* netbios_ = nullptr;
    QPushButton* openNbt_ = nullptr;
    QTreeWidget* trace_ = nullptr;
    QToolButton* traceStop_ = nullptr;
    QToolButton* traceRestart_ = nullptr;
    QTreeWidget* ports_ = nullptr;
    QProgressBar* scanBar_ = nullptr;
    QToolButton* scanStop_ = nullptr;
    QToolButton* scanRestart_ = nullptr;
    QPushButton* pingGraph_ = nullptr;
    QPushButton* advTrace_ = nullptr;
    QPushButton* close_ = nullptr;
    TAssServ* assServ_ = nullptr;
    TGraphPing* pingGraphWindow_ = nullptr;
    TAdvTrace* advTraceWindow_ = nullptr;
};

}  // namespace vtx
