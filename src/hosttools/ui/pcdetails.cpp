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

QTreeWidgetItem* Row(QTreeWidget* list, const QStringList& texts, const char* icon) {
    auto* item = new QTreeWidgetItem(list, texts);
    if (icon) item->setIcon(0, Icon(icon));
    return item;
}

}  // namespace

// The analysis' reports, posted to the window's thread. Reports of an analysis that was stopped
// (its generation is over) are dropped there.
class DetailsRelay : public HostAnalysisView {
public:
    DetailsRelay(TPCDetails* window, unsigned generation) : window_(window), generation_(generation) {}

    void PingResult(int index, std::optional<std::uint32_t> rtt) override {
        Post([=](TPCDetails& w) { w.OnPing(index, rtt); });
    }
    void OsDecided(HostOs os, const std::string& text) override {
        Post([=, t = QString::fromStdString(text)](TPCDetails& w) { w.OnOs(os, t); });
    }
    void NamesFound(const std::vector<NameRow>& rows) override {
        Post([rows](TPCDetails& w) { w.OnNames(rows); });
    }
    void TraceStarted() override {
        Post([](TPCDetails& w) { w.OnTraceStarted(); });
    }
    void TraceRowAdded(std::size_t index, const TraceHop& hop) override {
        Post([=](TPCDetails& w) { w.OnTraceRow(index, hop); });
    }
    void TraceRowNamed(std::size_t index, const std::string& name) override {
        Post([=, n = QString::fromStdString(name)](TPCDetails& w) { w.OnTraceName(index, n); });
    }
    void TraceEnded(const TraceOutcome& outcome) override {
        Post([=](TPCDetails& w) { w.OnTraceEnded(outcome); });
    }
    void PortScanStarted(std::size_t entries) override {
        Post([=](TPCDetails& w) { w.OnPortScanStarted(entries); });
    }
    void PortTried(std::size_t tried) override {
        Post([=](TPCDetails& w) { w.OnPortTried(tried); });
    }
    void PortOpen(const OpenPort& row) override {
        Post([row](TPCDetails& w) { w.OnPortOpen(row); });
    }
    void WorkersStarted() override {
        Post([](TPCDetails& w) { w.OnWorkersStarted(); });
    }
    void HardwareFound(const std::string& mac, const std::string& maker) override {
        Post([m = QString::fromStdString(mac), v = QString::fromStdString(maker)](TPCDetails& w) {
            w.OnHardware(m, v);
        });
    }
    void PortScanEnded(bool completed) override {
        Post([=](TPCDetails& w) { w.OnPortScanEnded(completed); });
    }

private:
    template <class F>
    void Post(F action) {
        QMetaObject::invokeMethod(
            window_.data(),
            [window = window_, generation = generation_, action] {
                if (window && window->generation_ == generation) action(*window);
            },
            Qt::QueuedConnection);
    }

    QPointer<TPCDetails> window_;
    unsigned generation_;
};

TPCDetails::TPCDetails(HostDetailsContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)) {
    setObjectName("TPCDetails");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    BuildWindow();
    assServ_ = new TAssServ(this);
    pingGraphWindow_ = new TGraphPing(context_.playSound, this);
    advTraceWindow_ = new TAdvTrace(context_.playSound, this);
    associationsFile_ = ApplicationFolder() / kAssociationsFileName;
    const AssociationsRead read = ReadAssociationsFile(associationsFile_);
    associations_ = read.list;
    associationsSavable_ = read.mayBeSaved();
    if (read.error) {
        associationsProblem_ =
            DamagedFileText(read, QString("il file delle associazioni \"%1\"").arg(kAssociationsFileName),
                            read.list.items().size(), read.promised);
    }
    setFixedWidth(689);
    setMinimumHeight(456);
    resize(689, 640);
}

// A damaged associations file is told once, when the window first opens.
void TPCDetails::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (associationsProblem_.isEmpty()) return;
    const QString text = std::exchange(associationsProblem_, QString());
    QTimer::singleShot(0, this, [this, text] { ShowMessage(this, text, kTitleWarning, QMessageBox::Warning); });
}

TPCDetails::~TPCDetails() {
    ++generation_;
    analysis_.reset();  // its threads end before the window goes
}

void TPCDetails::Play(const char* file) {
    if (context_.playSound) context_.playSound(file);
}

// --- opening and closing ---

void TPCDetails::Analyse(const QString& address, bool fromNode) {
    const bool reuse = isVisible();
    if (reuse) {
        CloseToolWindows();
        StopEverything();
    }
    address_ = address;
    fromNode_ = fromNode && context_.engine;
    Play("sounds/analize.wav");
    ResetPanes();
    StartAnalysis();
    if (context_.startSnmp) context_.startSnmp(address_);
    if (!reuse) exec();
}

void TPCDetails::ResetPanes() {
    for (QTreeWidget* list : {names_, netbios_, pings_, ports_, trace_}) list->clear();
    hardware_.clear();
    portRows_.clear();
    scanBar_->setValue(0);
    setWindowTitle(QStr(400) + address_);
    ipText_->setText(address_);
    snmpStatus_->setText("?");
    snmpStatus_->setStyleSheet("background: yellow; font-weight: bold");
    close_->setEnabled(false);
    openNbt_->setEnabled(false);
    sharesAvailable_ = false;
    Row(netbios_, {QStr(401), QStr(320)}, kNotFound);
    netbios_->setToolTip(QStr(402));
    ShowOs(HostOs::Unknown, "...", 24);
    if (fromNode_) {
        bool on = false;
        {
            std::lock_guard lock(context_.engine->vtxData);
            const long row = context_.engine->FindNode(address_.toStdString(), false);
            on = row >= 0 && context_.engine->nodes.row(static_cast<std::size_t>(row)).texts[kColTrap] == "ON";
        }
        trapButton_->setEnabled(true);
        SetTrapButton(on);
    } else {
        trapButton_->setEnabled(false);
        trapButton_->setText("n/a");
        trapButton_->setStyleSheet({});
    }
}

void TPCDetails::StartAnalysis() {
    ++generation_;
    HostAnalysisSettings settings;
    const NetworkSettings network = context_.network ? context_.network() : NetworkSettings{};
    settings.pingTimeoutMs = network.pingTimeoutMs;
    settings.pingCount = network.pingCount;
    settings.pingPauseMs = network.pingPauseMs;
    if (context_.services) settings.services = context_.services();
    const Ipv4 address = ParseDotted(address_.toStdString()).value_or(0);
    analysis_.reset();
    relay_ = std::make_unique<DetailsRelay>(this, generation_);
    analysis_ = std::make_unique<HostAnalysis>(*relay_);
    analysis_->Start(address, settings);
    if (context_.sendNbstat) context_.sendNbstat(address);
}

void TPCDetails::CloseToolWindows() {
    if (pingGraphWindow_->isVisible()) pingGraphWindow_->CloseClick();
    if (advTraceWindow_->isVisible()) advTraceWindow_->CloseClick();
    if (assServ_->isVisible()) assServ_->reject();
}

void TPCDetails::StopEverything() {
    ++generation_;  // what the stopped threads still post is dropped
    if (analysis_) analysis_->StopAll();
    scanStop_->setEnabled(false);
    scanRestart_->setEnabled(true);
    traceStop_->setEnabled(false);
    traceRestart_->setEnabled(true);
}

void TPCDetails::CloseClick() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Play("sounds/pop.wav");
    StopEverything();
    if (context_.endSnmp) context_.endSnmp();
    analysis_.reset();
    relay_.reset();
    address_.clear();
    QApplication::restoreOverrideCursor();
    accept();
}

void TPCDetails::reject() {
    if (close_->isEnabled()) CloseClick();  // Esc is "Chiudi", once "Chiudi" may be pressed
}

// --- the panes ---

void TPCDetails::OnPing(int index, std::optional<std::uint32_t> rttMs) {
    if (pings_->topLevelItemCount() == 0) new QTreeWidgetItem(pings_);
    QTreeWidgetItem* row = pings_->topLevelItem(0);
    row->setText(index, rttMs ? QString("%1 ms").arg(*rttMs) : QString("timeout"));
    row->setIcon(index, Icon(rttMs ? "state-online" : "state-offline"));
}

void TPCDetails::ShowOs(HostOs os, const QString& text, int pointSize) {
    QFont font = osLabel_->font();
    font.setPointSize(pointSize);
    font.setBold(true);
    osLabel_->setFont(font);
    osLabel_->setText(text);
    const char* style = "color: red; background: silver";
    const char* picture = "value-checking";
    if (os == HostOs::Windows) {
        style = "color: black; background: rgb(0, 128, 192)";
        picture = "os-windows";
    } else if (os == HostOs::NotWindows) {
        style = "color: white; background: navy";
        picture = "os-other";
    } else if (os == HostOs::FromServer) {
        style = "color: white; background: navy";
        picture = "os-other";
    }
    osLabel_->setStyleSheet(style);
    osPicture_->setPixmap(Icon(picture).pixmap(32, 32));
}

QString TPCDetails::osText() const { return osLabel_->text(); }

void TPCDetails::OnOs(HostOs os, const QString& text) {
    ShowOs(os, os == HostOs::NotWindows ? QStr(405) : text, os == HostOs::FromServer ? 18 : 24);
}

void TPCDetails::OnNames(const std::vector<NameRow>& rows) {
    names_->clear();
    for (const auto& r : rows) {
        Row(names_, {QString::fromStdString(r.type), QString::fromStdString(r.value)}, r.found ? kFound : kNotFound);
    }
    ShowHardware();
}

void TPCDetails::OnHardware(const QString& mac, const QString& maker) {
    hardware_ = {mac, maker};
    ShowHardware();
}

// The hardware rows go last in the names pane, whichever of names and pings ended first.
void TPCDetails::ShowHardware() {
    for (int i = names_->topLevelItemCount() - 1; i >= 0; --i) {
        if (names_->topLevelItem(i)->data(0, Qt::UserRole).toBool()) delete names_->takeTopLevelItem(i);
    }
    if (hardware_.size() == 2) {
        QTreeWidgetItem* mac = Row(names_, {"Indirizzo MAC", hardware_[0]}, kFound);
        mac->setData(0, Qt::UserRole, true);
        if (!hardware_[1].isEmpty()) {
            QTreeWidgetItem* maker = Row(names_, {"Produttore", hardware_[1]}, kFound);
            maker->setData(0, Qt::UserRole, true);
        }
    }
    names_->resizeColumnToContents(0);
}

void TPCDetails::NetbiosAnswer(Ipv4 source, const NbtSummary& summary) {
    if (!isVisible() || address_.isEmpty() || FormatDotted(source) != address_.toStdString()) return;
    netbios_->clear();
    netbios_->setToolTip(QStr(403));
    sharesAvailable_ = true;
    // The names come from the network: plain text, control characters shown as '?'.
    const QString name = QString::fromStdString(PrintableText(summary.name));
    const QString user = QString::fromStdString(PrintableText(summary.user));
    Row(netbios_, {"Computer Name", name}, name == "(n/a)" ? kNotFound : kFound);
    Row(netbios_, {"User Name", user}, user == "(n/a)" ? kNotFound : kFound);
    Row(netbios_, {"Server Status", QStr(summary.fileServer ? 321 : 320)}, summary.fileServer ? kFound : kNotFound);
    netbios_->resizeColumnToContents(0);
    openNbt_->setEnabled(true);
}

void TPCDetails::SnmpAnswered() {
    snmpStatus_->setText(QStr(321));
    snmpStatus_->setStyleSheet("background: lime; font-weight: bold");
    if (!fromNode_) return;
    {
        std::lock_guard lock(context_.engine->vtxData);
        const long row = context_.engine->FindNode(address_.toStdString(), false);
        if (row >= 0) {
            NodeRow& node = context_.engine->nodes.row(static_cast<std::size_t>(row));
            node.texts[kColSnmp] = "ON";
            node.icons[kColSnmp] = icon::kValuePresent;
        }
    }
    context_.engine->repaintRequest = true;
}

void TPCDetails::SnmpUnanswered() {
    snmpStatus_->setText(QStr(320));
    snmpStatus_->setStyleSheet("color: maroon; font-weight: bold");
}

bool TPCDetails::eventFilter(QObject* watched, QEvent* event) {
    if (watched == snmpStatus_ && event->type() == QEvent::MouseButtonRelease &&
        snmpStatus_->text() == QStr(321) && context_.openSnmpDetails) {
        context_.openSnmpDetails(address_);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TPCDetails::SetTrapButton(bool on) {
    trapButton_->setText(on ? "ON" : "OFF");
    trapButton_->setStyleSheet(on ? "color: green; font-weight: bold" : "color: red; font-weight: bold");
}

void TPCDetails::TrapClick() {
    if (!fromNode_) return;
    Play("sounds/pop.wav");
    const bool on = trapButton_->text() == "OFF";
    SetTrapButton(on);
    {
        std::lock_guard lock(context_.engine->vtxData);
        const long row = context_.engine->FindNode(address_.toStdString(), false);
        if (row >= 0) SetNodeTrap(context_.engine->nodes.row(static_cast<std::size_t>(row)), on);
    }
    context_.engine->repaintRequest = true;
}

// --- traceroute ---

void TPCDetails::OnTraceStarted() {
    traceStop_->setEnabled(true);
    traceRestart_->setEnabled(false);
    advTrace_->setEnabled(false);
}

void TPCDetails::OnTraceRow(std::size_t index, const TraceHop& hop) {
    while (static_cast<std::size_t>(trace_->topLevelItemCount()) < index) new QTreeWidgetItem(trace_);
    auto* row = new QTreeWidgetItem({QString::fromStdString(TraceCaption(hop)),
                                     QString::fromStdString(TraceAddressText(hop)),
                                     hop.silent ? QString("...") : QString("resolving..."),
                                     QString::fromStdString(TraceTimeText(hop))});
    row->setIcon(0, Icon(hop.silent ? "value-none" : hop.destination ? "node-normal" : "distance-hops"));
    trace_->insertTopLevelItem(static_cast<int>(index), row);
}

void TPCDetails::OnTraceName(std::size_t index, const QString& name) {
    if (QTreeWidgetItem* row = trace_->topLevelItem(static_cast<int>(index))) row->setText(2, name);
}

void TPCDetails::OnTraceEnded(const TraceOutcome& outcome) {
    if (fromNode_ && outcome.reached) {
        {
            std::lock_guard lock(context_.engine->vtxData);
            const long row = context_.engine->FindNode(address_.toStdString(), false);
            if (row >= 0) {
                SetDistance(context_.engine->nodes.row(static_cast<std::size_t>(row)),
                            trace_->topLevelItemCount() - 1);
            }
        }
        context_.engine->repaintRequest = true;
    }
    traceStop_->setEnabled(false);
    traceRestart_->setEnabled(true);
    advTrace_->setEnabled(true);
}

void TPCDetails::AdvancedTraceClick() {
    Play("sounds/analize.wav");
    std::vector<TAdvTrace::RouteRow> route;
    for (int r = 0; r < trace_->topLevelItemCount(); ++r) {
        const QTreeWidgetItem* item = trace_->topLevelItem(r);
        route.push_back({item->text(0), item->icon(0), item->text(1), item->text(2)});
    }
    const NetworkSettings network = context_.network ? context_.network() : NetworkSettings{};
    advTraceWindow_->Watch(address_, route, network.pingTimeoutMs, [this](int r) {
        const QTreeWidgetItem* item = trace_->topLevelItem(r);
        return item ? item->text(2) : QString("-");
    });
}

void TPCDetails::StopTraceClick() {
    Play("sounds/stop.wav");
    if (analysis_) analysis_->StopTrace();
    traceStop_->setEnabled(false);
    traceRestart_->setEnabled(true);
}

void TPCDetails::RestartTraceClick() {
    if (!analysis_) return;
    Play("sounds/analize.wav");
    analysis_->StopTrace();
    trace_->clear();
    analysis_->RestartTrace();
}

}  // namespace vtx
