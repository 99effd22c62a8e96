#include "hostmonitor/ui/mainwin.h"

#include "alerts/host_alerts.h"
#include "alerts/ui/alert_channels_dialog.h"
#include "common/ui/damaged_file_text.h"
#include "common/ui/message_box.h"
#include "common/ui/post.h"
#include "common/ui/socket_error_text.h"
#include "common/ui/sound_player.h"
#include "common/ui/update_offer.h"
#include "common/ui/window_frame.h"
#include "hostmonitor/ui/about.h"
#include "hostmonitor/ui/addhost.h"
#include "hostmonitor/ui/confwin.h"
#include "hostmonitor/ui/frames.h"
#include "hostmonitor/ui/host_actions.h"
#include "hostmonitor/ui/hostorix_settings.h"
#include "hostmonitor/ui/reorder_list.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QToolBar>
#include <QVBoxLayout>

#include <ctime>

static void InitIconResources() {
    Q_INIT_RESOURCE(icons);
}

namespace vtx {

namespace {

constexpr char kTitle[] = "Hostorix";

QString Lines(const std::vector<std::string>& texts) {
    QStringList lines;
    for (const std::string& text : texts) lines << QString::fromStdString(text);
    return lines.join('\n');
}

}  // namespace

// What the monitor's threads say, handed to the window's thread.
class TMainForm::View : public HostMonitorView {
public:
    explicit View(TMainForm* window) : window_(window) {}
    void HostStateChanged(std::size_t index, HostState state) override {
        Post([index, state](TMainForm* w) { w->ShowState(index, state); });
    }
    void CycleBusy() override {
        Post([](TMainForm* w) { w->EnterBusy(); });
    }
    void CycleEnded(const std::vector<std::size_t>& changed, std::optional<Ipv4> pending) override {
        Post([changed, pending](TMainForm* w) { w->CycleEnded(changed, pending); });
    }

private:
    template <class F>
    void Post(F f) {
        PostTo(window_, f);
    }
    TMainForm* window_;
};

TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent),
      view_(std::make_unique<View>(this)),
      sounds_(std::make_unique<SoundPlayer>()),
      alertChannels_(HostorixAlertSource(), [this](const std::string& text) {
          // From a channel's thread.
          PostTo(this, [text = QString::fromStdString(text)](TMainForm* w) { w->TellProblem(text); });
      }) {
    InitIconResources();
    KeepBareTitleBars();  // its dialogs without title-bar buttons
    setObjectName("MainForm");
    setWindowTitle(kTitle);
    setWindowIcon(QIcon(":/icons/hostorix.png"));
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setMinimumSize(195, 150);
    // Its first size (until the settings keep another): the toolbar, a dozen hosts and their
    // names without crowding.
    resize(320, 420);
    BuildWindow();
    BuildTray();
    fakeTimer_.setSingleShot(true);
    fakeTimer_.setInterval(1);
    connect(&fakeTimer_, &QTimer::timeout, this, &TMainForm::FirstTick);
    connect(&autoRefTimer_, &QTimer::timeout, this, [this] {
        if (monitor_ && !monitor_->Busy())
            RefreshClick();
    });
    animTimer_.setInterval(kWatchFrameMs);
    connect(&animTimer_, &QTimer::timeout, this, &TMainForm::NextFrame);
}

TMainForm::~TMainForm() {
    updateCheck_.reset();
    monitor_.reset();  // waits for a running cycle, stops the receiver
}

void TMainForm::SetSoundPlayer(std::unique_ptr<SoundPlayer> player) {
    sounds_ = std::move(player);
}

void TMainForm::BuildWindow() {
    auto* tools = addToolBar("Hostorix");
    tools->setObjectName("ToolBar");
    tools->setMovable(false);
    tools->setIconSize(QSize(16, 16));
    add_ = tools->addAction(QIcon(":/icons/node-new.png"), "Aggiungi", this,
                            [this] { OpenAddHost({}, {}); });
    add_->setToolTip("Aggiungi Nuovo Host da Monitorare");
    add_->setObjectName("AddHost");
    refresh_ = tools->addAction(style()->standardIcon(QStyle::SP_BrowserReload), "Aggiorna", this,
                                &TMainForm::RefreshClick);
    refresh_->setToolTip("Aggiorna lo stato degli Host in lista");
    refresh_->setObjectName("Refresh");
    QAction* about =
        tools->addAction(QIcon(":/icons/tool-about.png"), "About", this, &TMainForm::AboutClick);
    about->setToolTip("About Box");
    QAction* settings = tools->addAction(QIcon(":/icons/tool-netconf.png"), "Impostazioni", this,
                                         &TMainForm::SettingsClick);
    settings->setToolTip("Impostazioni");
    settings->setObjectName("Settings");
    QAction* exit = tools->addAction(QIcon(":/icons/tool-exit.png"), "Esci", this, &QWidget::close);
    exit->setToolTip("Esci da Hostorix");
    auto* spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    tools->addWidget(spacer);
    busyPicture_ = new QLabel;
    busyPicture_->setObjectName("BusyPicture");
    busyPicture_->setPixmap(WatchFrame(0, 16));
    tools->addWidget(busyPicture_)->setVisible(false);
    busyPicture_->setVisible(false);

    list_ = new ReorderList;
    list_->setObjectName("Lista");
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    list_->SetDropAllowed([this] { return monitor_ && !monitor_->Busy(); });
    connect(list_, &ReorderList::MoveRequested, this, &TMainForm::MoveHost);
    connect(list_, &QWidget::customContextMenuRequested, this, &TMainForm::ShowHostMenu);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        const auto hosts = monitor_->Hosts();
        const int row = list_->row(item);
        if (row >= 0 && static_cast<std::size_t>(row) < hosts.size()) {
            AnalyseWithVantorix(this,
                                QString::fromStdString(FormatDotted(hosts[row].record.address)));
        }
    });
    setCentralWidget(list_);
}

void TMainForm::BuildTray() {
    tray_ = new QSystemTrayIcon(QIcon(WatchFrame(0, 32)), this);
    tray_->setToolTip(kTitle);
    auto* menu = new QMenu(this);
    QAction* closeItem = menu->addAction("Chiudi Hostorix", this, [this] {
        if (!monitor_ || !monitor_->Busy())
            close();
    });
    menu->setDefaultAction(closeItem);
    tray_->setContextMenu(menu);
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::DoubleClick)
                    RestoreWindow();
            });
    tray_->show();
}

bool TMainForm::Start(std::optional<Ipv4> commandLineAddress) {
    auto monitor = HostMonitor::Open(*view_);
    if (!monitor) {
        const SocketError& error = monitor.error();
        const QString text = error.kind == SocketErrorKind::AddressInUse
                                 ? QString("Failed to bind UDP port for UDP Check!")
                                 : SocketErrorText(error);
        ShowMessageTitled(this, "Deep Error!", text, QMessageBox::Critical);
        return false;
    }
    monitor_ = std::move(monitor.value());
    startAddress_ = commandLineAddress;
    updateCheck_ = std::make_unique<UpdateCheckRunner>(UpdateClient::Hostorix);
    connect(
        updateCheck_.get(), &UpdateCheckRunner::Offered, this,
        [this](double version, const QString&, const QString&) { AnnounceUpdate(this, version); });
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    fakeTimer_.start();
    return true;
}

void TMainForm::FirstTick() {
    settings_ = ReadHostorixSettings();
    if (settings_.left != -1 || settings_.top != -1) {
        move(settings_.left != -1 ? settings_.left : x(),
             settings_.top != -1 ? settings_.top : y());
    }
    if (settings_.width != -1 || settings_.height != -1) {
        resize(settings_.width != -1 ? settings_.width : width(),
               settings_.height != -1 ? settings_.height : height());
    }
    ReadHostList();
    StartAlertChannels();
    if (startAddress_)
        monitor_->KeepForNextCycle(*startAddress_);  // taken when the first cycle ends
    startAddress_.reset();
    RestartAutoRefresh();
    RefreshClick();
}

namespace {

// Where reading a damaged host list stopped, as the window says it.
QString HostListFaultText(const HostListRead& read) {
    switch (read.fault) {
        case HostListFault::NoCount:
            return "il file finisce prima del numero degli host";
        case HostListFault::EndsInside:
            return QString("il file finisce dentro l'host %1").arg(read.faultAt);
        case HostListFault::NameTooLong:
            return QString("il nome dell'host %1 non termina entro 400 byte").arg(read.faultAt);
        case HostListFault::None:
            break;
    }
    return {};
}

}  // namespace

QString HostListDamageText(const HostListRead& read, const QString& file) {
    if (read.unreadable) return DamagedFileText(read, QString("l'elenco degli host \"%1\"").arg(file), 0, 0);
    const QString text = QString("L'elenco degli host \"%1\" è danneggiato: %2. Host letti: %3 su %4.")
                       .arg(file, HostListFaultText(read))
                       .arg(read.hosts.size())
                       .arg(read.promised);
    return text + "\n" + KeptOriginalText(read);
}

void TMainForm::ReadHostList() {
    const HostListRead read = ReadHostListFile(kHostListFileName);
    hostFileUnreadable_ = !read.mayBeSaved();
    std::vector<MonitoredHost> hosts;
    for (const WatchedHostRecord& record : read.hosts)
        hosts.push_back({record, HostState::Down, std::nullopt});
    monitor_->SetHosts(std::move(hosts));
    RefreshList();
    if (read.error)
        ShowMessageTitled(this, kTitle, HostListDamageText(read, kHostListFileName), QMessageBox::Warning);
}

void TMainForm::SaveHostList() {
    if (!monitor_ || hostFileUnreadable_)
        return;
    std::vector<WatchedHostRecord> records;
    for (const MonitoredHost& host : monitor_->Hosts())
        records.push_back(host.record);
    const auto written = WriteHostListFile(kHostListFileName, records);
    if (!written) {
        ShowMessageTitled(
            this, kTitle,
            QString("Impossibile salvare l'elenco degli host \"%1\": %2")
                .arg(kHostListFileName, QString::fromStdString(written.error().message)),
            QMessageBox::Warning);
    }
}

QString TMainForm::ShownText(const MonitoredHost& host) const {
    return host.record.name.empty() ? QString::fromStdString(FormatDotted(host.record.address))
                                    : QString::fromStdString(host.record.name);
}

void TMainForm::RefreshList() {
    const int selected = list_->currentRow();
    list_->clear();
    for (const MonitoredHost& host : monitor_->Hosts()) {
        auto* item = new QListWidgetItem(HostStateIcon(host.state), ShownText(host));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        list_->addItem(item);
    }
    if (selected >= 0 && selected < list_->count())
        list_->setCurrentRow(selected);
}

void TMainForm::ShowState(std::size_t index, HostState state) {
    if (QListWidgetItem* item = list_->item(static_cast<int>(index)))
        item->setIcon(HostStateIcon(state));
}

void TMainForm::RefreshClick() {
    if (!monitor_)
        return;
    monitor_->StartCycle(std::chrono::seconds(std::max(0, settings_.refreshTimeoutSeconds)));
}

void TMainForm::EnterBusy() {
    busyPicture_->setVisible(true);
    Animate(true);
    add_->setEnabled(false);
    refresh_->setEnabled(false);
}

void TMainForm::CycleEnded(const std::vector<std::size_t>& changed, std::optional<Ipv4> pending) {
    monitor_->WaitForCycle();
    alertChannels_.Deliver(HostAlertNews(monitor_->Hosts(), changed, std::time(nullptr)));
    if (!changed.empty())
        Alert(changed);
    busyPicture_->setVisible(false);
    Animate(false);
    add_->setEnabled(true);
    refresh_->setEnabled(true);
    emit CycleFinished(!changed.empty());
    if (pending)
        HandOver(*pending);
}

void TMainForm::Alert(const std::vector<std::size_t>& changed) {
    if (sounds_)
        sounds_->Play("sounds/alert.wav");
    RestoreWindow();
    const std::vector<MonitoredHost> hosts = monitor_->Hosts();
    QStringList lines;
    for (const std::size_t i : changed) {
        if (i >= hosts.size())
            continue;
        lines << QString(hosts[i].state == HostState::Up ? "%1 è di nuovo attivo"
                                                         : "%1 non risponde")
                     .arg(ShownText(hosts[i]));
    }
    if (tray_ && QSystemTrayIcon::supportsMessages()) {
        tray_->showMessage(kTitle, lines.join('\n'), QSystemTrayIcon::Warning, 10000);
    }
}

void TMainForm::Animate(bool on) {
    frame_ = 0;
    if (on) {
        animTimer_.start();
    } else {
        animTimer_.stop();
    }
    busyPicture_->setPixmap(WatchFrame(0, 16));
    tray_->setIcon(QIcon(WatchFrame(0, 32)));
}

void TMainForm::NextFrame() {
    frame_ = (frame_ + 1) % kWatchFrames;
    busyPicture_->setPixmap(WatchFrame(frame_, 16));
    tray_->setIcon(QIcon(WatchFrame(frame_, 32)));
}

void TMainForm::RestoreWindow() {
    showNormal();
    raise();
    activateWindow();
}

void TMainForm::RestartAutoRefresh() {
    autoRefTimer_.stop();
    const int interval = AutoRefreshMs(settings_.autoRefreshMinutes);
    if (interval > 0)
        autoRefTimer_.start(interval);  // 0: refreshing by hand only
}

void TMainForm::HandOver(Ipv4 address) {
    if (!monitor_ || monitor_->KeepWhileBusy(address))
        return;
    if (addHostOpen_)
        return;
    RestoreWindow();
    OpenAddHost(QString::fromStdString(FormatDotted(address)), {});
}

void TMainForm::OpenAddHost(const QString& preset, std::optional<std::size_t> modified) {
    if (!monitor_ || monitor_->Busy() || addHostOpen_)
        return;
    addHostOpen_ = true;
    autoRefTimer_.stop();
    TAddHostWin window(
        *monitor_, preset, modified, [this](bool on) { Animate(on); }, this);
    window.exec();
    addHostOpen_ = false;
    if (const auto& host = window.result()) {
        const bool stored =
            modified ? monitor_->ReplaceHost(*modified, *host) : monitor_->AddHost(*host);
        if (stored) {
            RefreshList();
            list_->setCurrentRow(modified ? static_cast<int>(*modified) : list_->count() - 1);
            SaveHostList();
        }
    }
    RestartAutoRefresh();
}

int TMainForm::SelectedRow() const {
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    return selected.isEmpty() ? -1 : list_->row(selected.first());
}

void TMainForm::ShowHostMenu(const QPoint& at) {
    const int row = SelectedRow();
    const bool idle = !monitor_->Busy();
    QMenu menu(this);
    menu.setObjectName("HostMenu");
    if (row < 0) {
        menu.addAction("Aggiungi Host", this, [this] { OpenAddHost({}, {}); })->setEnabled(idle);
        menu.exec(list_->viewport()->mapToGlobal(at));
        return;
    }
    const MonitoredHost host = monitor_->Hosts().at(static_cast<std::size_t>(row));
    const QString dotted = QString::fromStdString(FormatDotted(host.record.address));
    const QString argument = HostArgument(ShownText(host), dotted);
    QAction* analyse = menu.addAction("Analizza Host", this,
                                      [this, dotted] { AnalyseWithVantorix(this, dotted); });
    menu.setDefaultAction(analyse);
    menu.addAction("Copia IP negli Appunti", this,
                   [dotted] { QGuiApplication::clipboard()->setText(dotted); });
    menu.addAction("Modifica Proprietà", this,
                   [this, row] { OpenAddHost({}, static_cast<std::size_t>(row)); })
        ->setEnabled(idle);
    menu.addAction("Elimina Host", this, &TMainForm::DeleteSelected)->setEnabled(idle);
    QMenu* actions = menu.addMenu("Azioni");
    actions->addAction("Esegui Web-Browser", this,
                       [this, argument] { OpenWebBrowser(this, argument); });
    actions->addAction("Esegui Telnet", this,
                       [this, argument] { RunInTerminal(this, "telnet", argument); });
    actions->addAction("Esegui Ftp", this,
                       [this, argument] { RunInTerminal(this, "ftp", argument); });
    menu.exec(list_->viewport()->mapToGlobal(at));
}

void TMainForm::DeleteSelected() {
    const int row = SelectedRow();
    if (row < 0 || !monitor_->RemoveHost(static_cast<std::size_t>(row)))
        return;
    RefreshList();
    SaveHostList();
}

void TMainForm::MoveHost(int from, int to) {
    if (from < 0 || to < 0)
        return;
    if (!monitor_->MoveHost(static_cast<std::size_t>(from), static_cast<std::size_t>(to)))
        return;
    list_->MoveRow(from, to);
    SaveHostList();
}

void TMainForm::SettingsClick() {
    TConfWin window(settings_.autoRefreshMinutes, settings_.refreshTimeoutSeconds, this,
                    [this, &window] { AlertChannelsClick(&window); });
    if (window.exec() != QDialog::Accepted)
        return;
    settings_.autoRefreshMinutes = window.autoRefreshMinutes();
    settings_.refreshTimeoutSeconds = window.refreshTimeoutSeconds();
    RestartAutoRefresh();
}

void TMainForm::StartAlertChannels() {
    const AlertChoicesRead read = ReadAlertChoicesFile(kHostorixAlertChoicesFile);
    alertChoices_ = read.choices;
    std::vector<std::string> problems = read.problems;
    for (std::string& problem : alertChannels_.Start(alertChoices_)) problems.push_back(std::move(problem));
    if (!problems.empty()) {
        ShowMessageTitled(this, kTitle,
                          QString("Gli avvisi di \"%1\" non sono tutti attivi:\n%2")
                              .arg(kHostorixAlertChoicesFile, Lines(problems)),
                          QMessageBox::Warning);
    }
}

void TMainForm::AlertChannelsClick(QWidget* parent) {
    TAlertChannelsDialog dialog(parent, HostorixAlertSource());
    dialog.Load(alertChoices_);
    if (dialog.exec() != QDialog::Accepted)
        return;
    alertChoices_ = dialog.Result();
    const auto saved = SaveAlertChoicesFile(kHostorixAlertChoicesFile, alertChoices_);
    if (!saved) {
        ShowMessageTitled(parent, kTitle,
                          QString("Impossibile salvare le impostazioni degli avvisi \"%1\": %2")
                              .arg(kHostorixAlertChoicesFile, QString::fromStdString(saved.error().message)),
                          QMessageBox::Warning);
    }
    const std::vector<std::string> problems = alertChannels_.Start(alertChoices_);
    if (!problems.empty()) {
        ShowMessageTitled(parent, kTitle, "Alcuni canali di avviso non sono partiti:\n" + Lines(problems),
                          QMessageBox::Warning);
    }
}

void TMainForm::TellProblem(const QString& text) {
    qWarning("%s", qUtf8Printable(text));
    if (tray_ && QSystemTrayIcon::supportsMessages())
        tray_->showMessage(kTitle, text, QSystemTrayIcon::Warning, 10000);
}

void TMainForm::AboutClick() {
    THostorixAbout about(this);
    about.exec();
}

void TMainForm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Minimised, the window goes into the notification area (when there is one).
    if (event->type() == QEvent::WindowStateChange && isMinimized() && tray_ &&
        QSystemTrayIcon::isSystemTrayAvailable()) {
        QMetaObject::invokeMethod(this, &QWidget::hide, Qt::QueuedConnection);
    }
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (monitor_ && monitor_->Busy()) {
        event->ignore();
        return;
    }
    updateCheck_.reset();
    if (monitor_) {
        settings_.top = y();
        settings_.left = x();
        settings_.width = width();
        settings_.height = height();
        WriteHostorixSettings(settings_);
        SaveHostList();
        monitor_.reset();
    }
    if (tray_)
        tray_->hide();
    event->accept();
    emit Closed();
}

}  // namespace vtx
