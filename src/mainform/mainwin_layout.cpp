// The main window's controls: menus, bars, option panel, node list, status bar, log window.

#include <QAction>
#include <QActionGroup>
#include <QFontDialog>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/strings.h"
#include "common/ui/message_box.h"
#include "common/ui/product_links.h"
#include "mainform/about.h"
#include "mainform/mainwin.h"
#include "hwaddr/mac_column.h"
#include "mainform/node_model.h"
#include "mainform/activity_bars.h"

namespace vtx {

namespace {

QLabel* Named(QLabel* label, const char* name) {
    label->setObjectName(name);
    return label;
}

QProgressBar* Bar(const char* name) {
    auto* bar = new QProgressBar;
    bar->setObjectName(name);
    bar->setTextVisible(false);
    bar->setMaximum(1);
    bar->setValue(0);
    return bar;
}

}  // namespace

QStringList TMainWin::PlainCaptions() const {
    QStringList captions;
    for (int id = 204; id <= 212; ++id) captions << QStr(id);
    captions << kMacCaption;
    return captions;
}

QAction* TMainWin::Command(const char* name, const char* icon, const QString& text,
                           std::function<void()> run, bool duringCycle) {
    auto* action = new QAction(QIcon(QString(":/icons/tool-%1.png").arg(icon)), text, this);
    action->setObjectName(name);
    QString tip = text;
    tip.remove('&').remove("...");
    action->setToolTip(tip);
    if (run) connect(action, &QAction::triggered, this, std::move(run));
    if (!duringCycle) cycleActions_ << action;
    return action;
}

void TMainWin::BuildCommands() {
    commands_.quickScan = Command("QHostScan", "quickscan", "&Quick Host Scan...", [this] { QuickAnalysisClick(); });
    commands_.tree = Command("VisGer", "tree", "Visuale &Gerarchica...", [this] { TreeViewClick(); });
    commands_.search = Command("NSearch", "search", "&Ricerca in Elenco...", [this] { SearchClick(); });
    commands_.charts = Command("Grafici", "charts", "&Mostra Grafici...", [this] { GrBtnClick(); });
    commands_.save = Command("Salva", "save", "&Salva Profilo", [this] { SaveProfileClick(); });
    commands_.change = Command("Cambia", "change", "&Chiudi Profilo", [this] { CloseProfile(); });
    commands_.netConf = Command("NetConf", "netconf", "&Impostazioni di Rete...", [this] { NetConfClick(); });
    commands_.trap = Command("ConfTrap", "trap", "Configurazione &Trapping...", [this] { TrapConfClick(); });
    commands_.services = Command("EditPorts", "services", "Modifica Servizi per &PortScan...",
                                 [this] { EditServicesClick(); });
    commands_.report = Command("CreaRep", "report", "Crea Nuovo Report...", [this] { NewReportClick(); }, true);
    report_.viewAction = Command("VisRep", "report-view", "Visualizza Report", [this] { ViewReportClick(); }, true);
    report_.exportAction = Command("EspRep", "report-export", "Esporta Report...", [this] { ExportReportClick(); }, true);
    report_.removeAction = Command("DelRep", "report-delete", "Elimina Report", [this] { DeleteReportClick(); }, true);
    commands_.log = Command("Log", "log", "&Log", [this] { logWindow_->setVisible(!logWindow_->isVisible()); },
                            true);
    commands_.sounds = Command("Sounds", "sounds", "&Effetti Sonori", {}, true);
    commands_.sounds->setCheckable(true);
    commands_.sounds->setChecked(soundsOn_);
    connect(commands_.sounds, &QAction::toggled, this, [this](bool on) { soundsOn_ = on; });
    commands_.about = Command("About", "about", "&Informazioni su...", [this] { TAboutBox(this).exec(); }, true);
    commands_.exit = Command("Uscita", "exit", "&Uscita", [this] { close(); });
    // The toolbar's SNMP item opens the settings at once; the menu's item checks first.
    commands_.snmpTool = Command("SNMPSett", "snmp", "Impostazioni SNMP", [this] { SnmpSettingsClick(false); });
}

void TMainWin::BuildMenus() {
    BuildCommands();
    QMenu* file = menuBar()->addMenu("&File");
    file->addAction(commands_.save);
    file->addAction(commands_.change);
    file->addSeparator();
    BuildExportMenu(file->addMenu("&Esporta come"));
    file->addAction("Esportazione &automatica...", this, [this] { AutoExportClick(); });
    file->addSeparator();
    file->addAction(commands_.exit);
    cycleActions_ << file->menuAction();

    QMenu* settings = menuBar()->addMenu("&Impostazioni");
    settings->addAction(commands_.netConf);
    settings->addAction(QIcon(":/icons/tool-snmp.png"), "Impostazioni &SNMP...", this,
                        [this] { SnmpSettingsClick(true); });
    settings->addAction("&Versione SNMP e sicurezza...", this, [this] { SnmpAccessClick(); })
        ->setObjectName("SnmpAccess");
    settings->addAction(commands_.trap);
    settings->addAction("Configurazione &Avvisi...", this, [this] { AlertChannelsClick(); })
        ->setObjectName("AlertChannels");
    settings->addAction(commands_.services);
    settings->addSeparator();
    settings->addAction(commands_.sounds);
    cycleActions_ << settings->menuAction();

    QMenu* tools = menuBar()->addMenu("&Strumenti");
    for (QAction* a : {commands_.quickScan, commands_.tree, commands_.search, commands_.charts}) tools->addAction(a);
    cycleActions_ << tools->menuAction();

    QMenu* view = menuBar()->addMenu("&Visualizza");
    view->addAction(commands_.log);
    view->addSeparator();
    view->addAction("&Statistiche", this, [this] { FlashTab(0); });
    view->addAction("&Range di Scan", this, [this] { FlashTab(1); });
    view->addAction("Re&port", this, [this] { FlashTab(2); });
    QMenu* help = menuBar()->addMenu("&?");
    help->addAction("&Visita Vantorix", this, [] { OpenProductWebPage(); });
    help->addAction(commands_.about);

    BuildNodeMenu();
}

void TMainWin::BuildNodeMenu() {
    nodeMenu_ = new QMenu(this);
    nodeMenu_->setObjectName("NodeMenu");
    QAction* analyse = nodeMenu_->addAction("Esegui Analisi Approfondita", this, [this] { AnalyseSelectedNode(); });
    nodeMenu_->setDefaultAction(analyse);
    nodeMenu_->addAction("Copia Indirizzo IP negli Appunti", this, [this] {
        const QString address = model_->AddressAt(SelectedRow());
        if (!address.isEmpty()) QGuiApplication::clipboard()->setText(address);
    });
    QMenu* trap = nodeMenu_->addMenu("Imposta Trapping per questo IP");
    trapOn_ = trap->addAction("Mail-Trap ON", this, [this] { SetSelectedTrap(true); });
    trapOff_ = trap->addAction("Mail-Trap OFF", this, [this] { SetSelectedTrap(false); });
    auto* trapChoice = new QActionGroup(trap);
    for (QAction* a : {trapOn_, trapOff_}) {
        a->setCheckable(true);
        trapChoice->addAction(a);
    }
    nodeMenu_->addAction("Aggiungi Host a Hostorix", this, [this] { AddToHostorix(); });
    QMenu* erase = nodeMenu_->addMenu("Elimina");
    erase->setDefaultAction(
        erase->addAction("Questo Indirizzo IP", this, [this] { DeleteNodes(DeleteWhat::Selected); }));
    erase->addAction("Tutti gli IP OFFLINE", this, [this] { DeleteNodes(DeleteWhat::AllOffline); });
    erase->addAction("Tutti gli IP ONLINE", this, [this] { DeleteNodes(DeleteWhat::AllOnline); });
    erase->addAction("Tutti gli Indirizzi IP", this, [this] { DeleteNodes(DeleteWhat::All); });
    sortMenu_ = nodeMenu_->addMenu("Ordina Elenco per");
    const QStringList captions = PlainCaptions();
    auto* sortChoice = new QActionGroup(sortMenu_);
    for (int key = 0; key < 9; ++key) {
        sortActions_[key] = sortMenu_->addAction(captions[key], this, [this, key] { SortByColumn(key, false); });
        sortActions_[key]->setCheckable(true);
        sortChoice->addAction(sortActions_[key]);
    }
    sortActions_[0]->setChecked(true);
    sortMenu_->setDefaultAction(sortActions_[0]);
    gridAction_ = nodeMenu_->addAction("Mostra Griglia");
    gridAction_->setCheckable(true);
    gridAction_->setChecked(true);
    connect(gridAction_, &QAction::toggled, this, [this](bool on) { nodes_->setShowGrid(on); });
    nodeMenu_->addAction("Imposta Font", this, [this] {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, nodes_->font(), this);
        if (ok) SetListFont(font);
    });
    cycleActions_ << analyse << erase->menuAction() << sortMenu_->menuAction();
}

void TMainWin::BuildQuickScanBar() {
    auto* bar = addToolBar("Quick Host Scan");
    bar->setObjectName("QuickScanBar");
    bar->addWidget(new QLabel(" Host "));
    indIp_ = new QComboBox;
    indIp_->setObjectName("IndIP");
    indIp_->setEditable(true);
    indIp_->setToolTip("Inserire l'Host da controllare");
    indIp_->setEditText("HostName or IP");
    indIp_->setMinimumWidth(180);
    bar->addWidget(indIp_);
    quickGo_ = new QPushButton("Vai");
    quickGo_->setObjectName("BitBtn2");
    quickGo_->setDefault(true);
    bar->addWidget(quickGo_);
    connect(quickGo_, &QPushButton::clicked, this, [this] { QuickScanGo(); });
    connect(indIp_->lineEdit(), &QLineEdit::returnPressed, this, [this] { QuickScanGo(); });
    addToolBarBreak();
}

void TMainWin::BuildRefreshPanel() {
    auto* panel = new QWidget;
    panel->setObjectName("RefreshBar");
    auto* grid = new QGridLayout(panel);
    label3_ = Named(new QLabel(QStr(174)), "Label3");
    refBar_ = Bar("RefBar");
    label2_ = Named(new QLabel(QStr(175)), "Label2");
    percBar_ = Bar("PercBar");
    label11_ = Named(new QLabel(QStr(165)), "Label11");
    timeLeft_ = Named(new QLabel("00:00"), "TLeft");
    QFont bold = timeLeft_->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 4);
    timeLeft_->setFont(bold);
    spectrum_ = new Spectrum;
    refreshButton_ = new QPushButton("Refresh");
    refreshButton_->setObjectName("FRefresh");
    stopButton_ = new QPushButton("Stop");
    stopButton_->setObjectName("StopFBtn");
    stopButton_->setEnabled(false);
    connect(refreshButton_, &QPushButton::clicked, this, [this] { RefreshClick(); });
    connect(stopButton_, &QPushButton::clicked, this, [this] { StopClick(); });
    // Fixed widths: the panel keeps its place whatever the labels say.
    for (QWidget* w : std::initializer_list<QWidget*>{label3_, refBar_, label2_, percBar_}) w->setFixedWidth(235);
    label11_->setFixedWidth(136);
    label11_->setAlignment(Qt::AlignCenter);
    timeLeft_->setFixedWidth(136);
    timeLeft_->setAlignment(Qt::AlignCenter);
    spectrum_->setFixedSize(136, 40);
    refreshButton_->setFixedWidth(66);
    stopButton_->setFixedWidth(66);
    grid->addWidget(label3_, 0, 0);
    grid->addWidget(refBar_, 1, 0);
    grid->addWidget(label2_, 2, 0);
    grid->addWidget(percBar_, 3, 0);
    grid->addWidget(label11_, 0, 1);
    grid->addWidget(timeLeft_, 1, 1);
    grid->addWidget(spectrum_, 2, 1, 2, 1);
    grid->addWidget(refreshButton_, 0, 2, 2, 1);
    grid->addWidget(stopButton_, 2, 2, 2, 1);
    report_.running = new QLabel("Report in corso...");
    report_.running->setWordWrap(true);
    report_.running->setObjectName("ReportRunning");
    report_.running->setAlignment(Qt::AlignCenter);
    report_.running->setStyleSheet("color: maroon; font-weight: bold;");
    report_.running->setFixedWidth(66);
    report_.running->hide();
    grid->addWidget(report_.running, 0, 2, 4, 1);
    auto* bar = addToolBar("RefreshBar");
    bar->setObjectName("RefreshToolBar");
    bar->setMovable(false);
    bar->addWidget(panel);
}

void TMainWin::BuildOptionPanel() {
    options_ = new QTabWidget;
    options_->setObjectName("OptionBar");

    auto* stats = new QWidget;
    auto* sg = new QGridLayout(stats);
    onNodes_ = Named(new QLabel("0"), "OnNodes");
    offNodes_ = Named(new QLabel("0"), "OffNodes");
    totNodes_ = Named(new QLabel("0"), "TotNodes");
    onBar_ = Bar("OnBar");
    offBar_ = Bar("OffBar");
    scanSel_ = new QComboBox;
    scanSel_->setObjectName("ScanSel");
    // Long range names do not widen the panel: the field shows their start, the list all of it.
    scanSel_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    scanSel_->setMinimumContentsLength(21);
    connect(scanSel_, &QComboBox::currentTextChanged, scanSel_, &QWidget::setToolTip);
    chartsButton_ = new QPushButton("Mostra Grafici");
    chartsButton_->setObjectName("GrFBtn");
    connect(chartsButton_, &QPushButton::clicked, this, [this] { GrBtnClick(); });
    sg->addWidget(new QLabel("IP Online"), 0, 0);
    sg->addWidget(onNodes_, 0, 1);
    sg->addWidget(onBar_, 0, 2);
    sg->addWidget(new QLabel("IP Offline"), 1, 0);
    sg->addWidget(offNodes_, 1, 1);
    sg->addWidget(offBar_, 1, 2);
    sg->addWidget(new QLabel("Totale IP"), 2, 0);
    sg->addWidget(totNodes_, 2, 1);
    sg->addWidget(new QLabel("Statistiche su"), 3, 0);
    sg->addWidget(scanSel_, 3, 1, 1, 2);
    sg->addWidget(chartsButton_, 0, 3, 2, 1);
    connect(scanSel_, &QComboBox::currentIndexChanged, this, [this] { UpdateCounters(); });
    options_->addTab(stats, "Statistiche");

    auto* ranges = new QWidget;
    auto* rl = new QGridLayout(ranges);
    scans_ = new QTreeWidget;
    scans_->setObjectName("Scans");
    scans_->setHeaderLabels({QStr(229), QStr(230), "Totale"});
    scans_->setRootIsDecorated(false);
    scans_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    scans_->header()->setStretchLastSection(false);
    // Two-line captions leave the list the room for three columns of long addresses.
    addScan_ = new QPushButton("Aggiungi\nRange");
    addScan_->setObjectName("AddScan");
    delScan_ = new QPushButton("Elimina\nRange");
    delScan_->setObjectName("DelScan");
    connect(delScan_, &QPushButton::clicked, this, [this] { DeleteRangeClick(); });
    connect(addScan_, &QPushButton::clicked, this, [this] { AddScanClick(); });
    rl->setContentsMargins(4, 4, 4, 4);
    rl->setHorizontalSpacing(4);
    addScan_->setFixedWidth(68);
    delScan_->setFixedWidth(68);
    rl->addWidget(scans_, 0, 0, 2, 1);
    rl->addWidget(addScan_, 0, 1);
    rl->addWidget(delScan_, 1, 1);
    options_->addTab(ranges, "Range di Scan");

    BuildReportPage();

    auto* bar = addToolBar("OptionBar");
    bar->setObjectName("OptionToolBar");
    bar->setMovable(false);
    bar->addWidget(options_);
}

void TMainWin::BuildAutoRefreshBar() {
    addToolBarBreak();
    auto* bar = addToolBar("AutoRefresh");
    bar->setObjectName("AutoRefresh");
    bar->addWidget(new QLabel(" AutoRefresh "));
    autoRef_ = new QLineEdit("10");
    autoRef_->setObjectName("AutoRef");
    autoRef_->setMaxLength(3);
    autoRef_->setFixedWidth(40);
    autoRef_->setToolTip("Specifica ogni quanti minuti verrà effettuato automaticamente il Refresh");
    connect(autoRef_, &QLineEdit::textEdited, this, [this](const QString& t) { SetAutoRefreshText(t); });
    bar->addWidget(autoRef_);
    bar->addWidget(new QLabel(" min "));
}

void TMainWin::BuildToolBar() {
    auto* bar = addToolBar("ToolBar");
    bar->setObjectName("ToolBar");
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->setIconSize(QSize(24, 24));
    for (QAction* a : {commands_.quickScan, commands_.tree, commands_.search, commands_.charts}) bar->addAction(a);
    bar->addSeparator();
    for (QAction* a : {commands_.save, commands_.change}) bar->addAction(a);
    bar->addSeparator();
    for (QAction* a : {commands_.netConf, commands_.trap, commands_.snmpTool, commands_.services}) bar->addAction(a);
    bar->addSeparator();
    for (QAction* a : {commands_.report, report_.viewAction, report_.exportAction, report_.removeAction}) {
        bar->addAction(a);
    }
    bar->addSeparator();
    for (QAction* a : {commands_.log, commands_.sounds}) bar->addAction(a);
    bar->addSeparator();
    for (QAction* a : {commands_.about, commands_.exit}) bar->addAction(a);
}

void TMainWin::BuildNodeList() {
    nodes_ = new QTableView;
    nodes_->setObjectName("Nodes");
    nodes_->setModel(model_);
    nodes_->setToolTip("Click col pulsante destro del mouse per visualizzare il menu");
    nodes_->setSelectionBehavior(QAbstractItemView::SelectRows);
    nodes_->setSelectionMode(QAbstractItemView::SingleSelection);
    nodes_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    nodes_->setShowGrid(true);
    nodes_->verticalHeader()->hide();
    nodes_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    nodes_->verticalHeader()->setDefaultSectionSize(17);
    nodes_->setContextMenuPolicy(Qt::CustomContextMenu);
    nodes_->horizontalHeader()->setSectionsClickable(true);
    // Room for the 16-pixel icons beside the texts.
    // The last, "MAC / Produttore", wide enough for an address and a maker's short name.
    const int widths[] = {120, 90, 100, 100, 155, 120, 100, 56, 50, 280};
    for (int c = 0; c < 10; ++c) nodes_->setColumnWidth(c, widths[c]);
    // The window opens wide enough for every column, "MAC / Produttore" too, as far as the
    // screen allows.
    const int allColumns = nodes_->horizontalHeader()->length() + 2 * nodes_->frameWidth() +
                           style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
    const int room = screen()->availableGeometry().width() - 40;
    resize(std::clamp(allColumns, minimumWidth(), std::max(minimumWidth(), room)), height());
    connect(nodes_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { SortByColumn(column, true); });
    connect(nodes_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { selectedAddress_ = model_->AddressAt(SelectedRow()); });
    connect(nodes_, &QAbstractItemView::doubleClicked, this, [this] { AnalyseSelectedNode(); });
    connect(nodes_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { ShowNodeMenu(p); });
    setCentralWidget(nodes_);
}

void TMainWin::BuildStatusBar() {
    const int widths[] = {100, 82, 82, 82, 210, 50};
    const QString texts[] = {"Stato: Libero", QStr(130) + "0", QStr(131) + "0", QStr(132) + "0",
                             "Ultimo aggiornamento: non disp.", ""};
    for (int i = 0; i < 6; ++i) {
        panels_[i] = new QLabel(texts[i]);
        panels_[i]->setObjectName(QString("StatusPanel%1").arg(i));
        panels_[i]->setMinimumWidth(widths[i]);
        panels_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panels_[i]->setContentsMargins(3, 0, 3, 0);
        if (i == 5) {
            statusBar()->addPermanentWidget(panels_[i]);
        } else {
            statusBar()->addWidget(panels_[i]);
        }
    }
}

void TMainWin::BuildLogWindow() {
    logWindow_ = new QDockWidget("Network Log", this);
    logWindow_->setObjectName("NetworkLog");
    logText_ = new QPlainTextEdit;
    logText_->setReadOnly(true);
    logText_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    logText_->setPlainText("Vantorix Network-Core Initialized");
    logWindow_->setWidget(logText_);
    addDockWidget(Qt::BottomDockWidgetArea, logWindow_);
    logWindow_->setFloating(true);
    logWindow_->resize(560, 300);
    logWindow_->hide();
    connect(logWindow_, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        view_.SetLogVisible(visible);
        if (visible && !logPlaced_) PlaceLogWindow();
    });
}

// The first time the log shows it goes beside the main window: on the right when the screen has
// room there, else on the left, else over the window's lower right corner.
void TMainWin::PlaceLogWindow() {
    logPlaced_ = true;
    if (!logWindow_->isFloating()) return;
    const QRect frame = frameGeometry();
    const QRect area = screen()->availableGeometry();
    const QSize size = logWindow_->frameGeometry().size();
    QPoint at(frame.right() + 1, frame.top());
    if (at.x() + size.width() > area.right()) at.setX(frame.left() - size.width());
    if (at.x() < area.left()) at = frame.bottomRight() - QPoint(size.width(), size.height());
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - size.width())));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - size.height())));
    logWindow_->move(at);
}

}  // namespace vtx
