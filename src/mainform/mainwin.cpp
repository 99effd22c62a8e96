#include "mainform/mainwin.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QFileInfo>
#include <thread>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QCoreApplication>
#include <QDir>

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
#include <QCompleter>
#include <QHostInfo>
#include <QStringListModel>
#include <QToolBar>
#include <QMenuBar>
#include <QFontDialog>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QTabBar>
#include "profile/ui/add_scan_dialog.h"
#include "mainform/trapreport.h"
#include <QApplication>
#include "session/monitor_session.h"

// The icons are compiled into this static library; their registration must be asked for, or the
// linker may leave it out.
static void InitIconResources() { Q_INIT_RESOURCE(icons); }

namespace vtx {

namespace {

constexpr char kSettingsKey[] = "SOFTWARE\\Vantorix";
constexpr char kToolBarKey[] = "Software\\Vantorix\\ToolBarSave3";

QString Format(int id, int a, int b) { return QString::asprintf(Str(id), a, b); }

}  // namespace

TMainWin::TMainWin(std::unique_ptr<SoundPlayer> sounds, QWidget* parent)
    : QMainWindow(parent),
      view_(*this),
      session_(std::make_unique<MonitorSession>(view_, static_cast<std::uint16_t>(CurrentThreadId() & 0xFFFF))),
      sounds_(sounds ? std::move(sounds) : std::make_unique<SoundPlayer>()) {
    InitIconResources();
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
    const SnmpSettings settings = snmpConf_->Result();
    std::lock_guard lock(engine.vtxData);
    engine.snmp = settings;
}

void TMainWin::SaveProfileClick() {
    std::string why;
    if (session_->SaveProfile(why) == SaveOutcome::Failed) ProfileSaveFailed(QString::fromStdString(why));
}

// A save that failed: the old file stays and the nodes stay in memory for the next save. Each
// cause (it names the file and the reason) is told once, not at every cycle.
void TMainWin::ProfileSaveFailed(const QString& why) {
    if (saveFailuresTold_.contains(why)) return;
    saveFailuresTold_.insert(why);
    ShowMessage(this, QString("Il profilo non è stato salvato: %1").arg(why), kTitleError,
                QMessageBox::Warning);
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
    captions[newKey] = QStr(213 + newKey);
    model_->SetCaptions(captions);
    RefreshNodeList();
    if (sortActions_[oldKey]) sortActions_[oldKey]->setChecked(false);
    if (sortActions_[newKey]) sortActions_[newKey]->setChecked(true);
    if (sortMenu_) sortMenu_->setDefaultAction(sortActions_[newKey]);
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
    std::vector<TTrapReport::Entry> sections[3];
    {
        std::lock_guard lock(engine.vtxData);
        const std::vector<std::string>* lists[] = {&engine.newList, &engine.backOnlineList,
                                                   &engine.goneOfflineList};
        for (int i = 0; i < 3; ++i) {
            for (const auto& address : *lists[i]) {
                QString text = QString::fromStdString(address);
                if (const long row = engine.FindNode(address, false); row >= 0) {
                    const std::string& host =
                        engine.nodes.row(static_cast<std::size_t>(row)).texts[kColHostName];
                    if (host != text::kNone && host != text::kChecking) text = QString::fromStdString(host);
                }
                sections[i].push_back({text});
            }
        }
    }
    if (minimized_) RestoreFromTray();
    trapReport_->Fill(sections[0], sections[1], sections[2]);
    trapReport_->show();
    trapReport_->raise();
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
