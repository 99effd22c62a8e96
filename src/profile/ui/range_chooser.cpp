#include "profile/ui/range_chooser.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/ui/message_box.h"
#include "profile/new_profile.h"

namespace vtx {

namespace {
QString Dotted(Ipv4 address) { return QString::fromStdString(FormatDotted(address)); }
}  // namespace

RangeChooser::RangeChooser(const QString& listTitle, const QString& manualText, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(listTitle));
    list_ = new QListWidget;
    list_->setObjectName("IFaceList");
    layout->addWidget(list_);
    // Only a row the user picks counts: the list makes its first row current (not selected)
    // when it gets the focus.
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { InterfaceChosen(); });
    manualButton_ = new QPushButton(manualText);
    manualButton_->setObjectName("ManualBtn");
    layout->addWidget(manualButton_);
    manualGroup_ = new QGroupBox("Impostazioni Manuali");
    manualGroup_->setObjectName("ManualGroup");
    auto* mg = new QGridLayout(manualGroup_);
    firstEdit_ = new QLineEdit;
    firstEdit_->setObjectName("IPAddr");
    firstEdit_->setMaxLength(15);
    lastEdit_ = new QLineEdit;
    lastEdit_->setObjectName("NetMask");
    lastEdit_->setMaxLength(15);
    classButton_ = new QToolButton;
    classButton_->setObjectName("ClassPic");
    classButton_->setText("…");
    classButton_->setToolTip("Clicca col destro qui per le impostazioni manuali avanzate");
    auto* classMenu = new QMenu(classButton_);
    const char* classes[] = {"C Class", "B Class", "A Class"};
    for (int i = 0; i < 3; ++i) classMenu->addAction(classes[i], this, [this, i] { ApplyClass(i); });
    connect(classMenu, &QMenu::aboutToShow, this, [this, classMenu] {
        const bool valid = ValidDottedQuad(firstEdit_->text().toStdString());
        for (QAction* a : classMenu->actions()) a->setEnabled(valid);
    });
    classButton_->setMenu(classMenu);
    classButton_->setPopupMode(QToolButton::InstantPopup);
    mg->addWidget(new QLabel("Da IP"), 0, 0);
    mg->addWidget(firstEdit_, 0, 1);
    mg->addWidget(new QLabel("a IP"), 0, 2);
    mg->addWidget(lastEdit_, 0, 3);
    mg->addWidget(classButton_, 0, 4);
    layout->addWidget(manualGroup_);
    connect(manualButton_, &QPushButton::clicked, this, [this] {
        manualGroup_->show();
        manualButton_->hide();
        firstEdit_->setFocus();
    });
    connect(firstEdit_, &QLineEdit::textEdited, lastEdit_, &QLineEdit::setText);
    manualGroup_->hide();
}

void RangeChooser::SetInterfaces(const std::vector<NetInterface>& interfaces) {
    interfaces_ = interfaces;
    list_->clear();
    for (const auto& i : interfaces_) {
        auto* item = new QListWidgetItem(Dotted(i.address), list_);
        if (i.up) item->setIcon(QIcon(":/icons/state-online.png"));
    }
}

void RangeChooser::ClearChoice() {
    list_->clearSelection();
    list_->selectionModel()->clearCurrentIndex();
}

void RangeChooser::Reset() {
    ClearChoice();
    manualGroup_->hide();
    firstEdit_->clear();
    lastEdit_->clear();
    manualButton_->show();
}

QString RangeChooser::firstText() const { return firstEdit_->text(); }
QString RangeChooser::lastText() const { return lastEdit_->text(); }
Ipv4 RangeChooser::first() const { return ParseDotted(firstEdit_->text().toStdString()).value_or(0); }
Ipv4 RangeChooser::last() const { return ParseDotted(lastEdit_->text().toStdString()).value_or(0); }

namespace {
QString NotAnAddress(const QString& text) {
    return QString("\"%1\" non è un indirizzo IP valido.").arg(text);
}
}  // namespace

QString RangeChooser::Problem() const {
    // Empty fields first, in this order; then texts that are not addresses, which would
    // otherwise make a range from nonsense.
    if (firstEdit_->text().isEmpty()) return QStr(151);
    if (lastEdit_->text().isEmpty()) return QStr(152);
    if (!ParseDotted(firstEdit_->text().toStdString())) return NotAnAddress(firstEdit_->text());
    if (!ParseDotted(lastEdit_->text().toStdString())) return NotAnAddress(lastEdit_->text());
    return {};
}

void RangeChooser::InterfaceChosen() {
    const auto chosen = list_->selectedItems();
    if (chosen.isEmpty()) return;
    const int row = list_->row(chosen.first());
    if (row < 0 || static_cast<std::size_t>(row) >= interfaces_.size()) return;
    firstEdit_->setText(Dotted(NetworkFirst(interfaces_[static_cast<std::size_t>(row)])));
    lastEdit_->setText(Dotted(NetworkLast(interfaces_[static_cast<std::size_t>(row)])));
}

void RangeChooser::ApplyClass(int which) {
    const auto [first, last] =
        ClassRange(firstEdit_->text().toStdString(), static_cast<AddressClass>(which));
    firstEdit_->setText(QString::fromStdString(first));
    lastEdit_->setText(QString::fromStdString(last));
}

}  // namespace vtx
