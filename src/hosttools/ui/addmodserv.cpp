#include "hosttools/ui/addmodserv.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/strings.h"
#include "common/ui/dialog_buttons.h"
#include "common/ui/message_box.h"

namespace vtx {

TAddModServ::TAddModServ(QWidget* parent) : QDialog(parent) {
    setObjectName("TAddModServ");
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    port_ = new QLineEdit;
    port_->setObjectName("Porta");
    port_->setMaxLength(16);
    name_ = new QLineEdit;
    name_->setObjectName("NomeServizio");
    name_->setMaxLength(static_cast<int>(kMaxServiceName));
    description_ = new QLineEdit;
    description_->setObjectName("DescrizioneServizio");
    description_->setMaxLength(static_cast<int>(kMaxServiceDescription));
    form->addRow("Porta", port_);
    form->addRow("Nome Servizio", name_);
    form->addRow("Descrizione Servizio", description_);
    layout->addLayout(form);
    AddCancelAndAction(this, layout, "OK", [this] { OkClick(); }).action->setObjectName("OK");
    resize(420, sizeHint().height());
}

std::optional<ServiceEntry> TAddModServ::Ask(const std::optional<ServiceEntry>& existing) {
    setWindowTitle(QStr(existing ? 241 : 240));
    port_->setText(existing ? QString::number(existing->port) : QString());
    name_->setText(existing ? QString::fromStdString(existing->name) : QString());
    description_->setText(existing ? QString::fromStdString(existing->description) : QString());
    port_->setFocus();
    if (exec() != QDialog::Accepted) return std::nullopt;
    // Texts are kept within what the file can hold, cut at a character's edge.
    return ServiceEntry{port_->text().toInt(), name_->text().toStdString(), description_->text().toStdString()};
}

void TAddModServ::OkClick() {
    const int port = port_->text().toInt();  // 0 when it is not a number
    const int problem = port < 1 || port > 65535 ? 242 : name_->text().isEmpty() ? 243 : 0;
    if (problem) {
        ShowMessage(this, problem, kTitleError, QMessageBox::Warning);
        return;
    }
    accept();
}

}  // namespace vtx
