#include "hostmonitor/ui/addhost.h"

#include "common/resolve.h"
#include "common/ui/message_box.h"
#include "common/ui/post.h"
#include "hostmonitor/criteria_scan.h"
#include "hostmonitor/ui/frames.h"
#include "hostmonitor/ui/reorder_list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace vtx {

// Hands the scan's findings to the window's thread; a window that is gone takes nothing.
class TAddHostWin::Observer : public CriteriaObserver {
public:
    explicit Observer(TAddHostWin* window) : window_(window) {}
    void CriterionFound(const std::string& row) override {
        Post([row](TAddHostWin* w) { w->AddCriterion(QString::fromStdString(row)); });
    }
    void PortTried() override {
        Post([](TAddHostWin* w) { w->bar_->setValue(w->bar_->value() + 1); });
    }
    void FirstStepsEnded(const std::string& name) override {
        Post([name](TAddHostWin* w) {
            w->name_ = name;
            w->stopScan_->setEnabled(true);
        });
    }

private:
    template <class F>
    void Post(F f) {
        PostTo(window_, f);
    }
    TAddHostWin* window_;
};

TAddHostWin::TAddHostWin(HostMonitor& monitor, const QString& presetHost,
                         std::optional<std::size_t> modified, std::function<void(bool)> animateMain,
                         QWidget* parent)
    : QDialog(parent),
      monitor_(monitor),
      modified_(modified),
      animateMain_(std::move(animateMain)),
      header_(new QLabel),
      host_(new QLineEdit),
      criteria_(new ReorderList),
      bar_(new QProgressBar),
      scan_(new QPushButton("Scan")),
      next_(new QPushButton("Avanti")),
      stopScan_(new QPushButton("Stop Scan")),
      cancel_(new QPushButton("Annulla")),
      observer_(std::make_unique<Observer>(this)) {
    setObjectName("TAddHostWin");
    setWindowTitle(modified ? "Modifica Host" : "Aggiungi Host");
    services_ = ReadServicesFile(kServicesFileName).entries;

    header_->setPixmap(WatchFrame(0, 32));
    auto* title = new QLabel(modified ? "<b>Modifica le proprietà dell'Host</b>"
                                      : "<b>Aggiungi un Host da monitorare</b>");
    auto* top = new QHBoxLayout;
    top->addWidget(header_);
    top->addWidget(title, 1);

    host_->setObjectName("HostEdit");
    host_->setMaxLength(kMaxHostName);
    auto* hostRow = new QHBoxLayout;
    hostRow->addWidget(new QLabel("Host:"));
    hostRow->addWidget(host_, 1);
    hostRow->addWidget(scan_);

    criteria_->setObjectName("CritList");
    const QString hint =
        "E' possibile scegliere l'ordine dei criteri di discernimento dello stato dell'Host";
    criteria_->setToolTip(hint);
    auto* column = new QLabel("Status Criteria");
    column->setToolTip(hint);
    connect(criteria_, &ReorderList::MoveRequested, criteria_, &ReorderList::MoveRow);

    bar_->setObjectName("ScanBar");
    bar_->setRange(0, static_cast<int>(services_.size()));
    bar_->setValue(0);
    bar_->setTextVisible(false);

    scan_->setObjectName("Scan");
    scan_->setDefault(true);
    next_->setObjectName("Avanti");
    next_->setEnabled(false);
    stopScan_->setObjectName("StopScan");
    stopScan_->setEnabled(false);
    cancel_->setObjectName("Annulla");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {stopScan_, next_, cancel_})
        buttons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(hostRow);
    layout->addWidget(column);
    layout->addWidget(criteria_, 1);
    layout->addWidget(bar_);
    layout->addLayout(buttons);
    resize(380, 360);

    connect(scan_, &QPushButton::clicked, this, &TAddHostWin::ScanClick);
    connect(stopScan_, &QPushButton::clicked, this, &TAddHostWin::StopScanClick);
    connect(next_, &QPushButton::clicked, this, &TAddHostWin::AvantiClick);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    animation_.setInterval(kWatchFrameMs);
    connect(&animation_, &QTimer::timeout, this, [this] {
        frame_ = (frame_ + 1) % kWatchFrames;
        header_->setPixmap(WatchFrame(frame_, 32));
    });

    if (modified) {
        const std::vector<MonitoredHost> hosts = monitor_.Hosts();
        const MonitoredHost& host = hosts.at(*modified);
        address_ = host.record.address;
        name_ = host.record.name;
        host_->setText(host.record.name.empty() ? QString::fromStdString(FormatDotted(address_))
                                                : QString::fromStdString(host.record.name));
        host_->setEnabled(false);
        next_->setEnabled(true);
        AddCriterion(kPingCriterion);
        AddCriterion(kUdpCriterion);
        for (const std::uint16_t port : host.record.ports) {
            AddCriterion(QString::fromStdString(StoredPortCriterion(port, services_)));
        }
    } else if (!presetHost.isEmpty()) {
        host_->setText(presetHost);
        QMetaObject::invokeMethod(this, &TAddHostWin::ScanClick, Qt::QueuedConnection);
    }
}

TAddHostWin::~TAddHostWin() {
    StopEverything();
}

void TAddHostWin::done(int code) {
    StopEverything();
    QDialog::done(code);
}

void TAddHostWin::AddCriterion(const QString& row) {
    auto* item = new QListWidgetItem(row);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
    item->setFlags(item->flags() & ~Qt::ItemIsDropEnabled);
    item->setCheckState(Qt::Checked);
    criteria_->addItem(item);
}

void TAddHostWin::ScanClick() {
    const QString typed = host_->text().trimmed();
    if (typed.isEmpty() || resolver_.joinable() || coordinator_.joinable())
        return;
    if (modified_) {
        StartScan(typed);  // the address is the modified host's own
        return;
    }
    scan_->setEnabled(false);
    // The resolver may wait for a slow name server: never on this thread.
    QPointer<TAddHostWin> self(this);
    resolver_ = std::jthread([self, typed](std::stop_token stop) {
        const auto address = RunUnlessStopped<std::optional<Ipv4>>(
            [text = typed.toStdString()] { return ForwardLookup(text); }, stop);
        if (stop.stop_requested())
            return;
        const std::optional<Ipv4> found = address ? *address : std::nullopt;
        QMetaObject::invokeMethod(
            self,
            [self, typed, found] {
                if (self)
                    self->Resolved(typed, found);
            },
            Qt::QueuedConnection);
    });
}

void TAddHostWin::Resolved(const QString& typed, std::optional<Ipv4> address) {
    if (resolver_.joinable())
        resolver_.join();
    if (!address) {
        scan_->setEnabled(!scanStarted_);
        ShowMessageTitled(this, "Error!", "This is not a valid host!", QMessageBox::Critical);
        return;
    }
    if (!modified_ && monitor_.Contains(*address)) {
        scan_->setEnabled(!scanStarted_);
        ShowMessageTitled(this, "Error!", "This host is already in the list!",
                          QMessageBox::Critical);
        return;
    }
    address_ = *address;
    StartScan(typed);
}

void TAddHostWin::StartScan(const QString& typed) {
    scanStarted_ = true;
    scan_->setEnabled(false);
    next_->setEnabled(false);
    host_->setEnabled(false);
    criteria_->clear();
    bar_->setRange(0, static_cast<int>(services_.size()));
    bar_->setValue(0);
    if (!ParseDotted(typed.toStdString()))
        name_ = NameForTypedHost(typed.toStdString(), address_, {});
    Animate(true);
    QPointer<TAddHostWin> self(this);
    coordinator_ = std::jthread([this, self, typed = typed.toStdString()](std::stop_token stop) {
        RunCriteriaScan(address_, typed, services_, monitor_.udpSocket(), {}, *observer_, stop);
        if (stop.stop_requested())
            return;
        QMetaObject::invokeMethod(
            self,
            [self] {
                if (self)
                    self->ScanEnded();
            },
            Qt::QueuedConnection);
    });
}

void TAddHostWin::ScanEnded() {
    if (coordinator_.joinable())
        coordinator_.join();
    Animate(false);
    next_->setEnabled(true);
    stopScan_->setEnabled(false);
}

void TAddHostWin::StopScanClick() {
    StopEverything();
    stopScan_->setEnabled(false);
    next_->setEnabled(true);
}

void TAddHostWin::StopEverything() {
    for (std::jthread* t : {&resolver_, &coordinator_}) {
        if (!t->joinable())
            continue;
        t->request_stop();
        t->join();
    }
    Animate(false);
}

void TAddHostWin::Animate(bool on) {
    if (on == animation_.isActive())
        return;
    if (on) {
        animation_.start();
    } else {
        animation_.stop();
        frame_ = 0;
        header_->setPixmap(WatchFrame(0, 32));
    }
    if (animateMain_)
        animateMain_(on);
}

std::vector<std::string> TAddHostWin::CheckedRows() const {
    std::vector<std::string> rows;
    for (int i = 0; i < criteria_->count(); ++i) {
        const QListWidgetItem* item = criteria_->item(i);
        if (item->checkState() == Qt::Checked)
            rows.push_back(item->text().toStdString());
    }
    return rows;
}

void TAddHostWin::AvantiClick() {
    MonitoredHost host;
    host.record = {address_, name_, PortsOfCriteria(CheckedRows())};
    host.state = HostState::Up;
    host.previous = HostState::Up;
    result_ = std::move(host);
    accept();
}

}  // namespace vtx
