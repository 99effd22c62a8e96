#include "mainform/trapreport.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QHeaderView>
#include <QTreeWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "mainform/node_model.h"

namespace vtx {

TTrapReport::TTrapReport(std::function<void(const QString&)> select, QWidget* parent)
    : QDialog(parent), select_(std::move(select)) {
    setObjectName("TTrapReport");
    setWindowTitle("Report dei cambiamenti");
    // A tool window of the main window: above the main window, but not above the program's
    // dialogs (kept on top of everything, it hid them and seemed to take clicks they blocked).
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setMinimumWidth(200);
    auto* layout = new QVBoxLayout(this);
    const char* titles[] = {"Nuovi Host", "Host tornati ONLINE", "Host andati OFFLINE", "MAC cambiati"};
    for (int i = 0; i < kSections; ++i) {
        auto* group = new QGroupBox(titles[i]);
        auto* gl = new QVBoxLayout(group);
        counts_[i] = new QLabel("0");
        counts_[i]->setAlignment(Qt::AlignRight);
        lists_[i] = new QTreeWidget;
        if (i == 3) {
            lists_[i]->setHeaderLabels({"Host", "MAC"});
            macGroup_ = group;
        } else {
            lists_[i]->setHeaderLabels({"Host"});
        }
        lists_[i]->setRootIsDecorated(false);
        // The one column fills the list: no sideways scrolling for a name.
        lists_[i]->header()->setStretchLastSection(true);
        lists_[i]->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        lists_[i]->setToolTip("Selezionando un host, esso verrà selezionato nella lista principale");
        lists_[i]->setFixedHeight(90);
        gl->addWidget(counts_[i]);
        gl->addWidget(lists_[i]);
        layout->addWidget(group);
        connect(lists_[i], &QTreeWidget::itemClicked, this,
                [this](QTreeWidgetItem* item) { select_(item->text(0)); });
        connect(lists_[i], &QTreeWidget::itemDoubleClicked, this,
                [this](QTreeWidgetItem* item) { select_(item->text(0)); });
    }
    auto* hide = new QPushButton("Nascondi");
    hide->setObjectName("Nascondi");
    layout->addWidget(hide);
    connect(hide, &QPushButton::clicked, this, [this] { Hide(); });
    macGroup_->hide();
    setFixedHeight(sizeHint().height());
}

void TTrapReport::Fill(const std::vector<Entry>& fresh, const std::vector<Entry>& back,
                       const std::vector<Entry>& gone, const std::vector<Entry>& macs) {
    const std::vector<Entry>* sections[] = {&fresh, &back, &gone, &macs};
    const int icons[] = {3, 0, 1, 4};  // new, normal (back online), waiting (gone offline), present
    const auto& iconList = NodeTableModel::Icons();
    for (int i = 0; i < kSections; ++i) {
        lists_[i]->clear();
        counts_[i]->setText(QString::number(sections[i]->size()));
        for (const auto& entry : *sections[i]) {
            auto* item = new QTreeWidgetItem(lists_[i], {entry.text, entry.detail});
            item->setIcon(0, iconList[static_cast<std::size_t>(icons[i])]);
        }
    }
    if (macGroup_->isVisible() != !macs.empty()) {
        macGroup_->setVisible(!macs.empty());
        setFixedHeight(sizeHint().height());
    }
}

void TTrapReport::ShowNews() {
    show();
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == this) {
        raise();
        activateWindow();
        return;
    }
    // A dialog waits for an answer: the report shows beneath it, the dialog keeps the front.
    modal->raise();
    modal->activateWindow();
}

QString TTrapReport::count(int section) const { return counts_[section]->text(); }

void TTrapReport::Hide() {
    for (auto* list : lists_) list->clear();
    hide();
}

}  // namespace vtx
