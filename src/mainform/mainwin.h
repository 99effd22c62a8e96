#pragma once
// The main window of Vantorix: the node list of the open profile, the refresh panel, the option
// panel, the network log, the status bar, toolbars and timers. It owns the monitored session
// (engine, cycle) and is the engine's view on the user-interface thread.

#include <QMainWindow>
#include <QSet>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

#include "common/ui/sound_player.h"
#include "common/address.h"
#include "engine/cycle_view.h"
#include "export/auto_export.h"
#include "export/list_model.h"
#include "mainform/qt_cycle_view.h"

class QAction;
class QComboBox;
class QDockWidget;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QTabWidget;
class QSystemTrayIcon;
class QTimer;
class QTreeWidget;

namespace vtx {

class MonitorSession;
struct ProfileLoadReport;
class TStartupDialog;
class TNetConf;
class TSNMPConf;
class TSnmpAccessDialog;
class TTrapConf;
class TTrapReport;
class TAddScanDlg;
class TEditServices;
class TAutoExpWnd;
class TPCDetails;
class TSNMPDetails;
class TGrafici;
class TGenReport;
class TNewRepDlg;
struct ReportSiteOutcome;
class TAnalIP;
class TRicerca;
class TVistaTree;
struct NbtSummary;
class NodeTableModel;
class Spectrum;

class UpdateCheckRunner;

class TMainWin : public QMainWindow {
    Q_OBJECT

public:
    // `sounds` may be a stand-in (tests); the window keeps it.
    explicit TMainWin(std::unique_ptr<SoundPlayer> sounds = nullptr, QWidget* parent = nullptr);
    ~TMainWin() override;

    MonitorSession& session() { return *session_; }
    NodeTableModel& model() { return *model_; }

    // Starts the engine (sockets, receivers); false, after telling why, when it cannot run.
    bool SetUpEngine();
    // Opens a profile file and starts its first cycle; false (message shown) when it is not one.
    bool OpenProfileAndStart(const QString& path);
    // The "/p" argument the wizard opens at its first showing.
    void SetCommandLineProfile(const QString& path) { commandLineProfile_ = path; }
    // An address given on the command line: analysed over the wizard at its first showing.
    void SetCommandLineAddress(const QString& dotted) { commandLineAddress_ = dotted; }
    // Shows the wizard until a profile is chosen and started; ends the program when the user
    // leaves it without one.
    void ShowWizard();
    // "Cambia" / "&Chiudi Profilo": saves and closes the profile, then shows the wizard again.
    void CloseProfile();
    TStartupDialog& wizard() { return *wizard_; }

    // --- commands ---
    void RefreshClick();
    void StopClick();
    void SaveProfileClick();
    // Tells the user once per cause that the profile could not be saved.
    void ProfileSaveFailed(const QString& why);
    void HardwareRecordsSaveFailed(const QString& why);
    void ReportStepFailed(const QString& why);
    void SortByColumn(int key, bool fromHeader);
    enum class DeleteWhat { Selected, AllOffline, AllOnline, All };
    void DeleteNodes(DeleteWhat what);
    void DeleteRangeClick();
    void SetSelectedTrap(bool on);
    void AddToHostorix();
    void SetAutoRefreshText(const QString& minutes);
    // "NetConf" / "&Impostazioni di Rete...": refused during a refresh (181) or a report (178).
    void NetConfClick();
    TNetConf& netConf() { return *netConf_; }
    // "Impostazioni &SNMP..." checks (181, 178); the toolbar's "SNMPSett" opens it at once.
    void SnmpSettingsClick(bool checked);
    // The SNMP version and SNMPv3 security of the profile; "Annulla" keeps what was.
    void SnmpAccessClick();
    TSNMPConf& snmpConf() { return *snmpConf_; }
    TSnmpAccessDialog& snmpAccessDialog() { return *snmpAccess_; }
    // "Configurazione &Avvisi...": the webhook, ntfy and MQTT of the profile, started anew on
    // "OK" (what could not start is told); refused during a refresh or a report.
    void AlertChannelsClick();
    // An address handed over by a second start: ignored during a refresh; otherwise the window
    // comes to the front with the address in the quick host scan field.
    void HandOver(quint32 address);
    // Shows the exit splash for this long when the window closes (0: none).
    void SetSplashMilliseconds(int ms) { splashMs_ = ms; }
    // Called once the window has closed and saved, before the closing picture.
    void SetOnClosed(std::function<void()> onClosed) { onClosed_ = std::move(onClosed); }
    // "Aggiungi Range": refused during a report (178); otherwise the scan range dialog.
    void AddScanClick();
    TAddScanDlg& addScanDialog() { return *addScanDialog_; }
    // "ConfTrap" / "Configurazione &Trapping...": at any time.
    void TrapConfClick();
    TTrapConf& trapConf() { return *trapConf_; }
    TTrapReport& trapReport() { return *trapReport_; }
    // Selects the first row whose address or host name is the text and scrolls to it.
    void SelectNode(const QString& text);
    // Fills the range list and the range chooser from the engine's ranges.
    void FillRanges();

    // --- what the engine shows (QtCycleView posts here) ---
    void AppendLog(const QString& line);
    void ClearLog();
    void UpdateCounters();
    void SetCycleText(CycleText which, const QString& text);
    void SetBarMaximums(std::uint32_t refresh, std::uint32_t scan);
    void ShowEstimate(const QString& text, EstimateColour colour);
    void SetEstimateVisible(bool visible);
    void SetCycleControlsEnabled(bool enabled);
    void SetStopEnabled(bool enabled);
    void PlaySound(const QString& file);
    void ShowSortKey(int oldKey, int newKey);
    void SpectrumStep();
    void ShowTrapReport();
    void CycleEnded(bool completed);
    void SetTrayAnimation(bool running);

    // The go button of "Quick Host Scan": resolves the host (234 when it cannot), records it
    // among the recent hosts and analyses it in the host-details window.
    void QuickScanGo();
    // "QHostScan" / "&Quick Host Scan...": asks for a host, then analyses it.
    void QuickAnalysisClick();
    // "VisGer" / "Visuale &Gerarchica...": the routes to the online nodes as a tree.
    void TreeViewClick();
    TVistaTree& treeView() { return *treeView_; }
    // "NSearch" / "&Ricerca in Elenco...": the search window, beside the main window.
    void SearchClick();
    void AnalyseHostText(const QString& host);
    TAnalIP& quickAnalysis() { return *quickAnalysis_; }
    TRicerca& search() { return *search_; }
    // "Esegui Analisi Approfondita" and a double click: 179 during a refresh, 180 asked for an
    // offline node, then the host-details window for the selected node.
    void AnalyseSelectedNode();
    // The host-details window for the address, as its node's when the list holds it.
    void AnalyseAddress(const QString& dotted);
    // "Esportazione &automatica...": the settings window, then the registry values.
    void AutoExportClick();
    TAutoExpWnd& autoExportWindow() { return *autoExportWindow_; }
    const AutoExportSettings& autoExportSettings() const { return autoExport_; }
    // "EditPorts" / "Modifica Servizi per &PortScan...".
    void EditServicesClick();
    // A NetBIOS status answer (from the engine's receiver) for the host-details window.
    void NbtAnswer(Ipv4 source, const NbtSummary& summary);
    TPCDetails& details() { return *details_; }
    TSNMPDetails& snmpDetails() { return *snmpDetails_; }
    TGrafici& grafici();
    // "Mostra Grafici".
    void GrBtnClick();
    // "Graphic HTML".
    void ExpHTMLClick();

    // --- the report (mainwin_report.cpp) ---
    // "Crea Nuovo Report" / "CreaRep": ignored during a refresh or a report; the dialog, then
    // the report starts with its first step one second later.
    void NewReportClick();
    // "Visualizza" / "VisRep": 191 during a refresh, 192 without a report log.
    void ViewReportClick();
    // "Esporta" / "EspRep": 179 during a refresh, 192 without a report log, 194 when the folder
    // cannot be made.
    void ExportReportClick();
    // "Elimina" / "DelRep": asks 193, then removes the log and the generated pages.
    void DeleteReportClick();
    TNewRepDlg& newReportDialog();
    TGenReport& reportWindow();
    // The report page for the open profile: with its log's dates and a full gauge, or empty.
    void ShowReportOfProfile();
    // The wizard's reset of the page: buttons off, gauge 0, values "n/a".
    void ResetReportPage();
    // The one-second ReportTimer's tick (tests call it to run a report's clock).
    void ReportTick();
    // True while the report window generates pages (the profile stays open until it ends).
    bool ReportGenerating() const;
    TEditServices& editServices() { return *editServices_; }
    const QStringList& recentHosts() const { return recentHosts_; }
    // Opens the tab and makes it flash: its highlight toggles at each of eight ticks.
    void FlashTab(int index);
    // The node list's font, from the font dialog or the registry.
    void SetListFont(const QFont& font);

    // --- state for tests ---
    int trayFrame() const { return trayFrame_; }
    int autoRefreshSeconds() const { return autoRefreshSeconds_; }
    Spectrum& spectrum() { return *spectrum_; }
    bool soundsOn() const { return soundsOn_; }
    bool gridLines() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The docks' context menu: the four bars by their names, checked while visible.
    QMenu* createPopupMenu() override;

private:
    void StartUpdateCheck();
    // One command of the toolbar and the menus; `run` runs when it is triggered.
    QAction* Command(const char* name, const char* icon, const QString& text, std::function<void()> run,
                     bool duringCycle = false);
    void BuildCommands();
    void BuildMenus();
    void BuildNodeMenu();
    void BuildQuickScanBar();
    void BuildRefreshPanel();
    void BuildOptionPanel();
    void BuildAutoRefreshBar();
    void BuildToolBar();
    void BuildNodeList();
    void BuildStatusBar();
    void BuildLogWindow();
    void BuildHostTools();
    // Exports (mainwin_exports.cpp).
    ExportList NodeListNow();
    void BuildExportMenu(QMenu* exportAs);
    void LoadAutoExportSettings();
    void SaveAutoExportSettings();
    void ScheduleAutoExport();
    void AutoExportTick();
    void ExportProfileList();
    // Report (mainwin_report.cpp).
    enum class ReportMode { View, Export, AutoExport };
    void BuildReportPage();
    void FinishReport();
    void SetReportButtons(bool create, bool view, bool exportOn, bool remove);
    // "Visualizza" and "Esporta" with their toolbar items (off while an automatic export waits).
    void SetViewAndExportEnabled(bool enabled);
    void ShowReportValues(bool visible);
    void ShowReportRunning(bool running);
    void GenerateReportPages(ReportMode mode, const QString& folder);
    void ReportPagesDone(ReportMode mode, const QString& folder, const ReportSiteOutcome& outcome);
    struct ReportPage {
        QLabel* captions[4] = {};
        QLabel* start = nullptr;
        QLabel* end = nullptr;
        QLabel* countdown = nullptr;
        QLabel* stepsLeft = nullptr;
        QProgressBar* gauge = nullptr;
        QPushButton* create = nullptr;
        QPushButton* view = nullptr;
        QPushButton* exportButton = nullptr;
        QPushButton* remove = nullptr;
        QAction* viewAction = nullptr;
        QAction* exportAction = nullptr;
        QAction* removeAction = nullptr;
        QLabel* running = nullptr;  // "Report in corso..." in the refresh panel
        QTimer* timer = nullptr;    // ReportTimer
        bool autoExport = false;
        QString autoExportFolder;
        QList<QPair<ReportMode, QString>> pending;  // generations asked for while one runs
        // The four value labels: start, end, countdown, steps left.
        std::array<QLabel*, 4> values() const { return {start, end, countdown, stepsLeft}; }
    } report_;
    TNewRepDlg* newReportDialog_ = nullptr;
    TGenReport* reportWindow_ = nullptr;
    AutoExportSettings autoExport_;
    QTimer* autoExportTimer_ = nullptr;
    TAutoExpWnd* autoExportWindow_ = nullptr;
    void OpenHostDetails(const QString& address, bool fromNode);
    void CloseHostToolsForRefresh();
    TEditServices* editServices_ = nullptr;
    TPCDetails* details_ = nullptr;
    TSNMPDetails* snmpDetails_ = nullptr;
    TGrafici* grafici_ = nullptr;
    TAnalIP* quickAnalysis_ = nullptr;
    TRicerca* search_ = nullptr;
    TVistaTree* treeView_ = nullptr;
    void PlaceLogWindow();
    bool logPlaced_ = false;
    void StartTimers();
    void LoadSettings();
    void SaveSettings();
    QStringList PlainCaptions() const;
    void AutoRefreshTick();
    void RepaintTick();
    void RefreshNodeList();
    void ResetCycleDisplay();
    bool StartNewProfile(const QString& path, Ipv4 first, Ipv4 last, const QString& speed,
                         bool precise);
    void ProfileReady();
    void ShowDamagedProfile(const QString& path, const ProfileLoadReport& report);
    void BarsTick();
    int SelectedRow() const;
    void ShowNodeMenu(const QPoint& at);
    bool SettingsLocked();

    QtCycleView view_;
    std::unique_ptr<MonitorSession> session_;
    std::unique_ptr<SoundPlayer> sounds_;
    std::unique_ptr<UpdateCheckRunner> updateCheck_;
    NodeTableModel* model_ = nullptr;

    QTableView* nodes_ = nullptr;
    QLabel* label3_ = nullptr;
    QLabel* label2_ = nullptr;
    QLabel* label11_ = nullptr;
    QLabel* timeLeft_ = nullptr;
    QProgressBar* refBar_ = nullptr;
    QProgressBar* percBar_ = nullptr;
    Spectrum* spectrum_ = nullptr;
    QPushButton* refreshButton_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    QLabel* onNodes_ = nullptr;
    QLabel* offNodes_ = nullptr;
    QLabel* totNodes_ = nullptr;
    QProgressBar* onBar_ = nullptr;
    QProgressBar* offBar_ = nullptr;
    QComboBox* scanSel_ = nullptr;
    QTreeWidget* scans_ = nullptr;
    QPushButton* addScan_ = nullptr;
    QPushButton* delScan_ = nullptr;
    QPushButton* chartsButton_ = nullptr;
    QLineEdit* autoRef_ = nullptr;
    QComboBox* indIp_ = nullptr;
    QPushButton* quickGo_ = nullptr;
    QTabWidget* options_ = nullptr;
    QLabel* panels_[6] = {};
    QDockWidget* logWindow_ = nullptr;
    QPlainTextEdit* logText_ = nullptr;
    struct Commands {
        QAction* quickScan = nullptr;
        QAction* tree = nullptr;
        QAction* search = nullptr;
        QAction* charts = nullptr;
        QAction* save = nullptr;
        QAction* change = nullptr;
        QAction* netConf = nullptr;
        QAction* trap = nullptr;
        QAction* snmpTool = nullptr;
        QAction* services = nullptr;
        QAction* report = nullptr;
        QAction* log = nullptr;
        QAction* sounds = nullptr;
        QAction* about = nullptr;
        QAction* exit = nullptr;
    } commands_;
    QMenu* sortMenu_ = nullptr;
    QString selectedAddress_;  // the node the user selected, followed across refreshes
    QAction* gridAction_ = nullptr;
    QAction* sortActions_[9] = {};
    QList<QAction*> cycleActions_;  // disabled while a cycle runs
    QMenu* nodeMenu_ = nullptr;
    QAction* trapOn_ = nullptr;
    QAction* trapOff_ = nullptr;

    QTimer* autoRefreshTimer_ = nullptr;
    QTimer* barsTimer_ = nullptr;
    QTimer* equalTimer_ = nullptr;
    QTimer* repaintTimer_ = nullptr;
    int equalTicks_ = 0;
    int autoRefreshSeconds_ = 600;
    int autoRefreshLeft_ = 600;
    bool soundsOn_ = true;
    bool settingsLoaded_ = false;
    int splashMs_ = 2000;
    std::function<void()> onClosed_;
    int trayFrame_ = 0;  // 0 resting, 1..4 while a cycle runs
    QStringList recentHosts_;  // most recent first, at most 30
    void LoadRecentHosts();
    void SaveRecentHosts();
    void AddRecentHost(const QString& host);
    int flashTab_ = -1;
    int flashTicks_ = 0;
    QTimer* trayTimer_ = nullptr;   // TBIconTimer
    QTimer* flashTimer_ = nullptr;  // SFlashoTimer
    QSystemTrayIcon* tray_ = nullptr;
    void BuildTray();
    void RestoreFromTray();
    bool minimized_ = false;
    void TrayStep();
    void ShowTrayFrame(int frame);
    QString commandLineProfile_;
    QString commandLineAddress_;
    TStartupDialog* wizard_ = nullptr;
    TNetConf* netConf_ = nullptr;
    TSNMPConf* snmpConf_ = nullptr;
    TSnmpAccessDialog* snmpAccess_ = nullptr;
    TTrapConf* trapConf_ = nullptr;
    TTrapReport* trapReport_ = nullptr;
    TAddScanDlg* addScanDialog_ = nullptr;
    bool rawSocketsTold_ = false;
    QSet<QString> saveFailuresTold_;
};

}  // namespace vtx
