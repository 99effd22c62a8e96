#include "snmp/ui/snmpdet.h"

#include "common/sleep.h"
#include "common/strings.h"
#include "common/ui/message_box.h"
#include "common/ui/post.h"
#include "common/ui/screen_fit.h"
#include "snmp/net_snmp_agent.h"
#include "snmp/ui/snmp_icons.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vtx {

// The session's tree and status, carried to the window's thread in the order they happen.
class TSNMPDetails::Mirror : public SnmpSessionObserver {
public:
    explicit Mirror(TSNMPDetails* window) : window_(window) {}
    void Cleared() override {
        PostTo(window_, [](TSNMPDetails* w) {
            w->tree_->clear();
            w->items_.clear();
            w->tree_->header()->resizeSection(0, w->tree_->viewport()->width());
        });
    }
    void LineAdded(LineId id, LineId parent, std::size_t position, const std::string& text,
                   int icon) override {
        PostTo(window_, [id, parent, position, text, icon](TSNMPDetails* w) {
            auto* item = new QTreeWidgetItem({QString::fromStdString(text)});
            item->setIcon(0, SnmpIcon(icon));
            if (w->items_.size() <= id)
                w->items_.resize(id + 1, nullptr);
            w->items_[id] = item;
            QTreeWidgetItem* above =
                parent == kTreeTop || parent >= w->items_.size() ? nullptr : w->items_[parent];
            if (above) {
                above->insertChild(
                    static_cast<int>(std::min<std::size_t>(position, above->childCount())), item);
            } else {
                w->tree_->insertTopLevelItem(static_cast<int>(std::min<std::size_t>(
                                                 position, w->tree_->topLevelItemCount())),
                                             item);
            }
            w->WidenFor(item);
        });
    }
    void IconChanged(LineId id, int icon) override {
        PostTo(window_, [id, icon](TSNMPDetails* w) {
            if (id < w->items_.size() && w->items_[id])
                w->items_[id]->setIcon(0, SnmpIcon(icon));
        });
    }
    void Expanded(LineId id, bool expanded) override {
        PostTo(window_, [id, expanded](TSNMPDetails* w) {
            if (id == kTreeTop) {
                w->tree_->expandAll();
            } else if (id < w->items_.size() && w->items_[id]) {
                w->items_[id]->setExpanded(expanded);
            }
        });
    }
    void Status(const std::string& text) override {
        PostTo(window_,
               [text](TSNMPDetails* w) { w->status_->setText(QString::fromStdString(text)); });
    }
    void StatusIcon(int icon) override {
        PostTo(window_, [icon](TSNMPDetails* w) { w->wantedIcon_ = icon; });
    }
    void AgentAnswered(bool answered) override {
        PostTo(window_, [answered](TSNMPDetails* w) {
            if (answered)
                w->SetReading(true);
            emit w->AgentAnswered(answered);
        });
    }

private:
    TSNMPDetails* window_;
};

TSNMPDetails::TSNMPDetails(Hooks hooks, QWidget* parent)
    : QDialog(parent),
      hooks_(std::move(hooks)),
      tree_(new QTreeWidget),
      status_(new QLabel("Trying to connect...")),
      statusImage_(new QLabel),
      activity_(new QLabel),
      refresh_(new QPushButton("Aggiorna")),
      stop_(new QPushButton("Stop")),
      hide_(new QPushButton("Nascondi")),
      mirror_(std::make_unique<Mirror>(this)) {
    setObjectName("TSNMPDetails");
    setWindowTitle("Vantorix - SNMP System Details");
    tree_->setObjectName("Albero");
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setMouseTracking(true);
    tree_->setUniformRowHeights(true);
    // The one column is as wide as the longest line (WidenFor): lines are never cut, and the
    // tree scrolls sideways when they are wider than the window.
    tree_->header()->setSectionResizeMode(QHeaderView::Fixed);
    tree_->header()->setStretchLastSection(false);
    tree_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(9);
    tree_->setFont(fixed);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (hooks_.playSound)
            hooks_.playSound("sounds/pop.wav");
        QMenu menu(this);
        menu.addAction("Esporta come testo tabulato", this, &TSNMPDetails::Export);
        menu.exec(tree_->viewport()->mapToGlobal(at));
    });

    status_->setObjectName("Status");
    // The status gains a dot for every row read (thousands on a large agent): it is cut at the
    // window's edge instead of widening the window beyond the screen.
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusImage_->setObjectName("StatusImg");
    statusImage_->setFixedSize(16, 16);
    activity_->setObjectName("Image1");
    activity_->setFixedSize(16, 16);
    activity_->setPixmap(SnmpActivityFrame(0).pixmap(16, 16));
    auto* state = new QLabel("<b>Stato:</b>");
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(activity_);
    statusRow->addWidget(state);
    statusRow->addWidget(status_, 1);
    statusRow->addWidget(statusImage_);

    refresh_->setObjectName("Aggiorna");
    refresh_->setEnabled(false);
    stop_->setObjectName("Stop");
    hide_->setObjectName("Nascondi");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {refresh_, stop_, hide_})
        buttons->addWidget(b);
    connect(refresh_, &QPushButton::clicked, this, &TSNMPDetails::RefreshClick);
    connect(stop_, &QPushButton::clicked, this, &TSNMPDetails::StopClick);
    connect(hide_, &QPushButton::clicked, this, &QWidget::hide);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tree_, 1);
    layout->addLayout(statusRow);
    layout->addLayout(buttons);
    // Long lines scroll sideways inside the tree; the window keeps a size that fits a screen.
    resize(760, 560);

    iconTimer_.setInterval(100);
    connect(&iconTimer_, &QTimer::timeout, this, [this] {
        activity_->setPixmap(SnmpActivityFrame(animation_).pixmap(16, 16));
        animation_ = animation_ == 4 ? 1 : animation_ + 1;
    });
    // The worker only says which status icon it wants; the window applies it.
    statusIconTimer_.setInterval(100);
    connect(&statusIconTimer_, &QTimer::timeout, this, [this] {
        if (wantedIcon_ == shownIcon_)
            return;
        shownIcon_ = wantedIcon_;
        statusImage_->setPixmap(SnmpIcon(shownIcon_).pixmap(16, 16));
    });
    statusIconTimer_.start();
    statusImage_->setPixmap(SnmpIcon(shownIcon_).pixmap(16, 16));
}

// Measured line by line as they arrive: a whole-tree measure at every line would cost the
// square of the lines of a large agent.
void TSNMPDetails::WidenFor(const QTreeWidgetItem* item) {
    int depth = 1;  // the top lines are indented too (their expand marks)
    for (const QTreeWidgetItem* above = item->parent(); above; above = above->parent())
        ++depth;
    const int icon = tree_->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, tree_);
    const int needed = depth * tree_->indentation() + icon + 12 +
                       tree_->fontMetrics().horizontalAdvance(item->text(0));
    if (needed > tree_->header()->sectionSize(0))
        tree_->header()->resizeSection(0, needed);
}

TSNMPDetails::~TSNMPDetails() {
    StopWorker();
}

QString TSNMPDetails::statusText() const {
    return status_->text();
}

void TSNMPDetails::Start(const QString& address) {
    StopWorker();
    address_ = address;
    finished_ = false;
    animation_ = 0;
    refresh_->setEnabled(false);
    stop_->setEnabled(true);
    const SnmpSessionSettings settings =
        hooks_.settings ? hooks_.settings(address) : SnmpSessionSettings{};
    std::shared_ptr<SnmpConnector> connector =
        hooks_.connector ? hooks_.connector()
                         : std::make_unique<NetSnmpConnector>(kSnmpAgentPort, settings.access);
    Mirror* mirror = mirror_.get();
    QPointer<TSNMPDetails> self(this);
    worker_ = std::jthread([self, mirror, settings, connector](std::stop_token stop) {
        if (!SleepFor(std::chrono::milliseconds(100), stop))
            return;
        SnmpTree tree(mirror);
        const SnmpRun run = RunSnmpSession(settings, *connector, tree, *mirror, stop);
        if (stop.stop_requested())
            return;
        PostTo(self.data(), [self, outcome = run.outcome](TSNMPDetails*) {
            if (self)
                self->Finished(outcome);
        });
    });
}

void TSNMPDetails::StopWorker() {
    if (!worker_.joinable())
        return;
    worker_.request_stop();
    worker_.join();
}

void TSNMPDetails::Finished(SnmpOutcome) {
    if (worker_.joinable())
        worker_.join();
    finished_ = true;
    SetReading(false);
    emit SessionEnded();
}

void TSNMPDetails::SetReading(bool on) {
    if (on) {
        iconTimer_.start();
        stop_->setEnabled(true);
        refresh_->setEnabled(false);
        return;
    }
    iconTimer_.stop();
    animation_ = 0;
    activity_->setPixmap(SnmpActivityFrame(0).pixmap(16, 16));
    stop_->setEnabled(false);
    refresh_->setEnabled(true);
}

void TSNMPDetails::StopClick() {
    StopWorker();
    finished_ = true;
    status_->setText(QString::fromUtf8(Str(750)));
    wantedIcon_ = kIconStopped;
    SetReading(false);
    emit SessionEnded();
}

void TSNMPDetails::RefreshClick() {
    if (address_.isEmpty())
        return;
    Start(address_);
}

void TSNMPDetails::EndSession() {
    StopWorker();
    finished_ = true;
    SetReading(false);
    hide();
}

void TSNMPDetails::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FitWindowToScreen(this);
}

void TSNMPDetails::closeEvent(QCloseEvent* event) {
    hide();  // the window stays for the next host; the session goes on
    event->ignore();
}

std::string TSNMPDetails::TabbedText() const {
    std::string out;
    std::function<void(const QTreeWidgetItem*, int)> add = [&](const QTreeWidgetItem* item,
                                                               int depth) {
        out.append(static_cast<std::size_t>(depth), '\t');
        out += item->text(0).toStdString() + "\r\n";
        for (int i = 0; i < item->childCount(); ++i)
            add(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree_->topLevelItemCount(); ++i)
        add(tree_->topLevelItem(i), 0);
    return out;
}

void TSNMPDetails::Export() {
    QFileDialog dialog(this, "Esporta come testo tabulato", QString(),
                       "Text file (*.txt);;All files (*)");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("txt");
    if (!dialog.exec() || dialog.selectedFiles().isEmpty())
        return;
    QFile file(dialog.selectedFiles().first());
    const std::string text = TabbedText();
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) < 0) {
        ShowMessage(this, file.errorString(), kTitleError, QMessageBox::Warning);
    }
}

}  // namespace vtx
