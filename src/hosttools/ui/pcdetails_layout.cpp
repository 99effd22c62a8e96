// The host-details window's panes and controls, built once.

#include "hosttools/ui/pcdetails.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/app_folder.h"
#include "common/strings.h"
#include "common/utf8_text.h"
#include "common/ui/damaged_file_text.h"
#include "common/ui/message_box.h"
#include "engine/classify.h"
#include "engine/scan_engine.h"
#include "engine/trapping.h"
#include "export/ui/list_export.h"
#include "hosttools/ui/assserv.h"
#include "hosttools/ui/graphping.h"
#include "hosttools/ui/advtrace.h"
#include "hosttools/ui/launch.h"
#include "hosttools/ui/pcdetails_icons.h"


namespace vtx {

using namespace pcdetails;

namespace {

QTreeWidget* List(const char* name, const QStringList& columns) {
    auto* list = new QTreeWidget;
    list->setObjectName(name);
    list->setHeaderLabels(columns);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

// The height that shows `rows` rows of the list under its header, with room for a sideways
// scroll bar (a long name brings one).
int HeightForRows(QTreeWidget* list, int rows) {
    auto* probe = new QTreeWidgetItem(list, {"Ag"});
    probe->setIcon(0, QIcon(":/icons/value-present.png"));
    const int row = list->sizeHintForRow(0);
    delete probe;
    return list->header()->sizeHint().height() + rows * row + 2 * list->frameWidth() +
           list->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

QGroupBox* Group(const QString& title, QWidget* content) {
    auto* group = new QGroupBox(title);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(content);
    return group;
}

QToolButton* Glyph(const QString& glyph, const QString& hint, const char* name) {
    auto* button = new QToolButton;
    button->setText(glyph);
    button->setToolTip(hint);
    button->setObjectName(name);
    return button;
}

}  // namespace

void TPCDetails::BuildWindow() {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BuildTopRow());
    names_ = List("HostNames", {"Tipo", "Valore"});
    names_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(names_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        Play("sounds/pop.wav");
        QMenu menu;
        QAction* copy = menu.addAction("Copia Valore negli Appunti");
        copy->setEnabled(names_->currentItem() && names_->currentItem()->isSelected());
        if (menu.exec(names_->viewport()->mapToGlobal(at)) == copy) {
            QApplication::clipboard()->setText(names_->currentItem()->text(1));
        }
    });
    // Names, addresses, the hardware address and its maker: five rows seen without scrolling.
    names_->setMinimumHeight(HeightForRows(names_, 5));
    netbios_ = List("NetBios", {"Campo", "Valore"});
    openNbt_ = new QPushButton(Icon("tool-search"), "");
    openNbt_->setObjectName("OpenNbt");
    openNbt_->setToolTip("Accedi alle risorse condivise");
    auto openShares = [this] {
        if (!sharesAvailable_) return;
        Play("sounds/pop.wav");
        OpenShares(this, address_);
    };
    connect(openNbt_, &QPushButton::clicked, this, openShares);
    connect(netbios_, &QTreeWidget::itemDoubleClicked, this, openShares);
    auto* nbtPane = new QWidget;
    auto* nl = new QHBoxLayout(nbtPane);
    nl->setContentsMargins(0, 0, 0, 0);
    nl->addWidget(netbios_);
    nl->addWidget(openNbt_, 0, Qt::AlignTop);
    auto* middle = new QHBoxLayout;
    middle->addWidget(Group("HostName", names_));
    middle->addWidget(Group("NetBios", nbtPane));
    layout->addLayout(middle, 2);
    layout->addWidget(Group("TraceRoute", BuildTracePane()), 2);
    layout->addWidget(Group("Servizi Attivi", BuildPortPane()), 3);

    auto* buttons = new QHBoxLayout;
    pingGraph_ = new QPushButton("Ping Grafico");
    pingGraph_->setObjectName("PingGrafico");
    advTrace_ = new QPushButton("TraceRoute Avanzato");
    advTrace_->setObjectName("TraceRouteAvanzato");
    advTrace_->setEnabled(false);  // until the traceroute has ended
    connect(advTrace_, &QPushButton::clicked, this, [this] { AdvancedTraceClick(); });
    connect(pingGraph_, &QPushButton::clicked, this, [this] {
        Play("sounds/analize.wav");
        const NetworkSettings network = context_.network ? context_.network() : NetworkSettings{};
        pingGraphWindow_->Graph(address_, network.pingTimeoutMs);
    });
    close_ = new QPushButton("Chiudi");
    close_->setObjectName("Chiudi");
    close_->setDefault(true);
    connect(close_, &QPushButton::clicked, this, [this] { CloseClick(); });
    buttons->addWidget(pingGraph_);
    buttons->addWidget(advTrace_);
    buttons->addStretch();
    buttons->addWidget(close_);
    layout->addLayout(buttons);
}

QWidget* TPCDetails::BuildTopRow() {
    auto* top = new QWidget;
    auto* grid = new QGridLayout(top);
    grid->setContentsMargins(0, 0, 0, 0);
    ipText_ = new QLabel;
    ipText_->setObjectName("IpText");
    QFont big = ipText_->font();
    big.setPointSize(20);
    big.setBold(true);
    ipText_->setFont(big);
    ipText_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ipText_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        Play("sounds/pop.wav");
        QMenu menu;
        QAction* copy = menu.addAction("Copia Indirizzo IP negli Appunti");
        if (menu.exec(ipText_->mapToGlobal(at)) == copy) QApplication::clipboard()->setText(address_);
    });
    osPicture_ = new QLabel;
    osPicture_->setObjectName("OsPicture");
    osLabel_ = new QLabel("...");
    osLabel_->setObjectName("OsLabel");
    osLabel_->setTextFormat(Qt::PlainText);
    osLabel_->setAlignment(Qt::AlignCenter);
    osLabel_->setMinimumWidth(220);
    grid->addWidget(ipText_, 0, 0, 1, 3);
    grid->addWidget(osPicture_, 0, 3);
    grid->addWidget(osLabel_, 0, 4);

    pings_ = List("PingView", {"Ping 1", "Ping 2", "Ping 3", "Ping 4"});
    pings_->header()->setSectionResizeMode(QHeaderView::Stretch);
    pings_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pings_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pings_->setFixedHeight(52);
    pings_->setSelectionMode(QAbstractItemView::NoSelection);
    grid->addWidget(Group("Round Trip Time", pings_), 1, 0, 1, 3);
    snmpStatus_ = new QLabel("?");
    snmpStatus_->setObjectName("SNMPStatus");
    snmpStatus_->setAlignment(Qt::AlignCenter);
    snmpStatus_->setToolTip("Clicca qui per mostrare i dettagli di SNMP System");
    snmpStatus_->installEventFilter(this);
    grid->addWidget(Group("SNMP System", snmpStatus_), 1, 3);
    trapButton_ = new QPushButton("n/a");
    trapButton_->setObjectName("TrapBtn");
    connect(trapButton_, &QPushButton::clicked, this, [this] { TrapClick(); });
    grid->addWidget(Group("Mail-Trap", trapButton_), 1, 4);
    return top;
}

QWidget* TPCDetails::BuildTracePane() {
    auto* pane = new QWidget;
    auto* layout = new QHBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    trace_ = List("TraceRouteList", {"HOP", "Indirizzo IP", "HostName", "Ping"});
    trace_->setColumnWidth(0, 60);
    trace_->setColumnWidth(1, 120);
    trace_->setColumnWidth(2, 260);
    trace_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(trace_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        Play("sounds/pop.wav");
        QMenu menu;
        QAction* copy = menu.addAction("Copia Indirizzo IP negli Appunti");
        copy->setEnabled(trace_->currentItem() && trace_->currentItem()->isSelected());
        AddListExportItems(menu.addMenu("Esporta Elenco come"), this, [this] { return ListFromTree(*trace_); },
                           TraceListXmlNames());
        if (menu.exec(trace_->viewport()->mapToGlobal(at)) == copy) {
            QApplication::clipboard()->setText(trace_->currentItem()->text(1));
        }
    });
    traceStop_ = Glyph("■", "Ferma il TraceRoute", "TraceStop");
    traceRestart_ = Glyph("↻", "Riavvia il TraceRoute", "TraceRestart");
    connect(traceStop_, &QToolButton::clicked, this, [this] { StopTraceClick(); });
    connect(traceRestart_, &QToolButton::clicked, this, [this] { RestartTraceClick(); });
    auto* side = new QVBoxLayout;
    side->addWidget(traceStop_);
    side->addWidget(traceRestart_);
    side->addStretch();
    layout->addWidget(trace_);
    layout->addLayout(side);
    return pane;
}

QWidget* TPCDetails::BuildPortPane() {
    auto* pane = new QWidget;
    auto* grid = new QGridLayout(pane);
    grid->setContentsMargins(0, 0, 0, 0);
    ports_ = List("PortView", {"Porta", "Servizio", "Descrizone", "Info"});
    ports_->setColumnWidth(0, 70);
    ports_->setColumnWidth(1, 100);
    ports_->setColumnWidth(2, 330);
    ports_->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    ports_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ports_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { ShowPortMenu(at); });
    connect(ports_, &QTreeWidget::itemDoubleClicked, this, [this] { ShowPortInfo(); });
    scanBar_ = new QProgressBar;
    scanBar_->setObjectName("ScanBar");
    scanBar_->setTextVisible(false);
    scanBar_->setMaximumHeight(12);
    scanStop_ = Glyph("■", "Ferma il PortScan", "ScanStop");
    scanRestart_ = Glyph("↻", "Riavvia il PortScan", "ScanRestart");
    connect(scanStop_, &QToolButton::clicked, this, [this] { StopPortScanClick(); });
    connect(scanRestart_, &QToolButton::clicked, this, [this] { RestartPortScanClick(); });
    grid->addWidget(scanBar_, 0, 0);
    grid->addWidget(scanStop_, 0, 1);
    grid->addWidget(scanRestart_, 0, 2);
    grid->addWidget(ports_, 1, 0, 1, 3);
    return pane;
}

}  // namespace vtx
