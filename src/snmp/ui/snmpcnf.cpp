#include "snmp/ui/snmpcnf.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

namespace vtx {

TSNMPConf::TSNMPConf(QWidget* parent) : QDialog(parent) {
    setObjectName("TSNMPConf");
    setWindowTitle("Impostazioni SNMP");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* grid = new QGridLayout(this);
    timeout_ = new QLineEdit;
    timeout_->setObjectName("TOut");
    retries_ = new QLineEdit;
    retries_->setObjectName("Retries");
    grid->addWidget(new QLabel("Timeout di comunicazione"), 0, 0);
    grid->addWidget(timeout_, 0, 1);
    grid->addWidget(new QLabel("ms"), 0, 2);
    grid->addWidget(new QLabel("Numero di tentativi"), 1, 0);
    grid->addWidget(retries_, 1, 1);
    grid->addWidget(new QLabel("volte"), 1, 2);
    grid->addWidget(new QLabel("Community Strings"), 2, 0, 1, 3);
    list_ = new QListWidget;
    list_->setObjectName("CSList");
    list_->setToolTip(
        "Click sinistro per modificare un elemento, Click destro per aggiungere o rimuovere un elemento");
    list_->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    grid->addWidget(list_, 3, 0, 1, 3);
    auto* menu = new QMenu(this);
    menu->addAction("Aggiungi una Community String", this, [this] { AddCommunity(); });
    QAction* remove = menu->addAction("Elimina una Community String", this, [this] { DeleteCommunity(); });
    connect(list_, &QWidget::customContextMenuRequested, this, [this, menu, remove](const QPoint& at) {
        remove->setEnabled(list_->currentItem() && list_->currentItem()->isSelected());
        menu->popup(list_->viewport()->mapToGlobal(at));
    });
    auto* ok = new QPushButton("OK");
    ok->setObjectName("OK");
    grid->addWidget(ok, 4, 2);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void TSNMPConf::Load(const SnmpSettings& settings) {
    timeout_->setText(QString::fromStdString(settings.timeoutText));
    retries_->setText(QString::fromStdString(settings.retriesText));
    list_->clear();
    for (const auto& community : settings.communities) {
        auto* item = new QListWidgetItem(QString::fromStdString(community), list_);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
}

SnmpSettings TSNMPConf::Result() const {
    SnmpSettings settings;
    settings.timeoutText = timeout_->text().toStdString();
    settings.retriesText = retries_->text().toStdString();
    for (int i = 0; i < list_->count(); ++i) {
        const std::string community = list_->item(i)->text().toStdString();
        if (!community.empty()) settings.communities.push_back(community.substr(0, SnmpSettings::kMaxCommunity));
    }
    if (settings.communities.empty()) settings.communities.push_back(DefaultCommunity());
    return settings;
}

void TSNMPConf::AddCommunity() {
    auto* item = new QListWidgetItem("<NewString>", list_);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
}

void TSNMPConf::DeleteCommunity() {
    if (QListWidgetItem* item = list_->currentItem(); item && item->isSelected()) delete item;
}

}  // namespace vtx
