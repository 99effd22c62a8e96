#include "snmp/ui/snmpcnf.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QValidator>

#include "common/utf8_text.h"

namespace vtx {

namespace {

// A community travels in a 32-byte field: at most 31 bytes of UTF-8 can be typed.
class CommunityValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& text, int&) const override {
        return static_cast<std::size_t>(text.toUtf8().size()) <= SnmpSettings::kMaxCommunity ? Acceptable : Invalid;
    }
};

class CommunityDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setMaxLength(static_cast<int>(SnmpSettings::kMaxCommunity));
            line->setValidator(new CommunityValidator(line));
        }
        return editor;
    }
};

}  // namespace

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
    list_->setItemDelegate(new CommunityDelegate(list_));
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
    ok->setDefault(true);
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
        // A longer text (from a profile) is cut at a character's edge.
        if (!community.empty()) settings.communities.emplace_back(CutAtCharacter(community, SnmpSettings::kMaxCommunity));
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
