#include "hosttools/ui/vistatree.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/strings.h"
#include "common/ui/message_box.h"

namespace vtx {

namespace {

constexpr int kKeyRole = Qt::UserRole;

QIcon ImageOf(int image) {
    const char* names[] = {"tool-tree", "distance-hops", "node-normal", "", "", "distance-lan", "value-none"};
    if (image < 0 || image > 6 || !*names[image]) return {};
    return QIcon(QString(":/icons/%1.png").arg(names[image]));
}

void AddItems(QTreeWidgetItem* parent, const TreeNode& node) {
    for (const auto& child : node.children) {
        auto* item = new QTreeWidgetItem(parent, {QString::fromStdString(child->label)});
        item->setIcon(0, ImageOf(child->image));
        item->setData(0, kKeyRole, child->key);
        AddItems(item, *child);
    }
}

}  // namespace

TVistaTree::TVistaTree(Hooks hooks, QWidget* parent) : QDialog(parent), hooks_(std::move(hooks)) {
    setObjectName("TVistaTree");
    setWindowTitle("Visualizzazione Gerarchica delle Reti");
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    tree_ = new QTreeWidget;
    tree_->setObjectName("Albero");
    tree_->setHeaderHidden(true);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { Analyse(item); });
    connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (hooks_.playSound) hooks_.playSound("sounds/pop.wav");
        QMenu menu;
        QAction* analyse = menu.addAction("Esegui Analisi Approfondita", this, [this] { Analyse(tree_->currentItem()); });
        menu.setDefaultAction(analyse);
        menu.addAction("Copia Indirizzo IP negli Appunti", this, [this] {
            const QTreeWidgetItem* item = tree_->currentItem();
            const auto key = item ? item->data(0, kKeyRole).toUInt() : 0u;
            QApplication::clipboard()->setText(QString::fromStdString(FormatDotted(key)));
        });
        menu.addAction("Esporta come testo tabulato", this, [this] {
            QFileDialog dialog(this, "Esporta come testo tabulato", QString(), "Text file (*.txt);;All files (*)");
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setDefaultSuffix("txt");
            if (!dialog.exec() || dialog.selectedFiles().isEmpty()) return;
            QFile file(dialog.selectedFiles().first());
            if (!file.open(QIODevice::WriteOnly) || file.write(ExportText().toUtf8()) < 0) {
                ShowMessage(this, file.errorString(), kTitleError, QMessageBox::Warning);
            }
        });
        menu.exec(tree_->viewport()->mapToGlobal(at));
    });
    layout->addWidget(tree_, 1);
    auto* buttons = new QHBoxLayout;
    stop_ = new QPushButton("Stop");
    refresh_ = new QPushButton("Aggiorna");
    close_ = new QPushButton("Chiudi");
    stop_->setObjectName("Stop");
    refresh_->setObjectName("Aggiorna");
    close_->setObjectName("Chiudi");
    buttons->addWidget(stop_);
    buttons->addWidget(refresh_);
    buttons->addStretch();
    buttons->addWidget(close_);
    layout->addLayout(buttons);
    auto* status = new QHBoxLayout;
    state_ = new QLabel;
    progressText_ = new QLabel;
    progress_ = new QProgressBar;
    progress_->setObjectName("ProgBar");
    progress_->setTextVisible(false);
    for (QLabel* l : {state_, progressText_}) l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    status->addWidget(state_);
    status->addWidget(progressText_);
    status->addWidget(progress_, 1);
    layout->addLayout(status);
    connect(stop_, &QPushButton::clicked, this, [this] { StopClick(); });
    connect(refresh_, &QPushButton::clicked, this, [this] { StartRun(); });
    connect(close_, &QPushButton::clicked, this, [this] { CloseClick(); });
    setMinimumWidth(562);
    resize(640, 480);
}

TVistaTree::~TVistaTree() {
    ++generation_;
    coordinator_.request_stop();
    if (coordinator_.joinable()) coordinator_.join();
}

void TVistaTree::Show() {
    StartRun();
    exec();
}

void TVistaTree::StartRun() {
    if (hooks_.playSound) hooks_.playSound("sounds/analize.wav");
    ++generation_;
    coordinator_.request_stop();
    if (coordinator_.joinable()) coordinator_.join();
    running_ = true;
    {
        std::lock_guard lock(treeMutex_);
        routes_.Clear();
    }
    const std::vector<TreeTarget> targets = hooks_.onlineNodes ? hooks_.onlineNodes() : std::vector<TreeTarget>{};
    total_ = targets.size();
    state_->setText(QStr(270));
    progressText_->setText(QString("%1%2/%3").arg(QStr(271)).arg(0).arg(total_));
    progress_->setRange(0, static_cast<int>(std::max<std::size_t>(total_, 1)));
    progress_->setValue(0);
    refresh_->setEnabled(false);
    stop_->setEnabled(true);
    close_->setEnabled(true);  // the root exists from the start
    Rebuild();
    const TreeWalkSettings settings = hooks_.settings ? hooks_.settings() : TreeWalkSettings{};
    QPointer<TVistaTree> self(this);
    const unsigned generation = generation_;
    auto post = [self, generation](std::function<void(TVistaTree&)> action) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, generation, action] {
                if (self && self->generation_ == generation) action(*self);
            },
            Qt::QueuedConnection);
    };
    coordinator_ = std::jthread([this, targets, settings, post](std::stop_token stop) {
        const bool completed = RunTreeWalk(
            targets, settings, routes_, treeMutex_,
            [this](Ipv4 address, int hops) {
                if (hooks_.setDistance) hooks_.setDistance(address, hops);
            },
            [post](std::size_t done) {
                post([done](TVistaTree& w) {
                    w.progress_->setValue(static_cast<int>(done));
                    w.progressText_->setText(QString("%1%2/%3").arg(QStr(271)).arg(done).arg(w.total_));
                    w.Rebuild();
                });
            },
            stop);
        post([completed](TVistaTree& w) { w.RunEnded(completed); });
    });
}

void TVistaTree::RunEnded(bool completed) {
    if (!running_) return;
    running_ = false;
    if (completed && hooks_.playSound) hooks_.playSound("sounds/ready.wav");
    state_->setText(QStr(completed ? 272 : 274));
    refresh_->setEnabled(true);
    stop_->setEnabled(false);
    Rebuild();
}

void TVistaTree::StopClick() {
    if (hooks_.playSound) hooks_.playSound("sounds/stop.wav");
    coordinator_.request_stop();
    if (coordinator_.joinable()) coordinator_.join();  // every wait ends within 200 ms
    ++generation_;  // the stopped run's last reports are dropped
    RunEnded(false);
}

void TVistaTree::CloseClick() {
    if (!close_->isEnabled()) return;
    if (running_) StopClick();
    if (hooks_.playSound) hooks_.playSound("sounds/pop.wav");
    tree_->clear();
    accept();
}

void TVistaTree::Rebuild() {
    tree_->clear();
    std::lock_guard lock(treeMutex_);
    auto* root = new QTreeWidgetItem(tree_, {QString::fromStdString(routes_.root().label)});
    root->setIcon(0, ImageOf(0));
    root->setData(0, kKeyRole, 0u);
    AddItems(root, routes_.root());
    tree_->expandAll();
}

QString TVistaTree::ExportText() const {
    std::lock_guard lock(treeMutex_);
    return QString::fromStdString(routes_.ExportText());
}

void TVistaTree::Analyse(QTreeWidgetItem* item) {
    if (!item) return;
    if (running_) {
        ShowMessage(this, 273, kTitleWarning, QMessageBox::Information);
        return;
    }
    const auto key = item->data(0, kKeyRole).toUInt();
    if (key != 0 && hooks_.analyse) hooks_.analyse(QString::fromStdString(FormatDotted(key)));
}

}  // namespace vtx
