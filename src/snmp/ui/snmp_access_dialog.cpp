#include "snmp/ui/snmp_access_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vtx {

namespace {

QComboBox* Choices(const std::vector<std::string>& names, const char* objectName) {
    auto* box = new QComboBox;
    box->setObjectName(objectName);
    for (const std::string& name : names) box->addItem(QString::fromStdString(name));
    return box;
}

QLineEdit* Passphrase(const char* objectName) {
    auto* edit = new QLineEdit;
    edit->setObjectName(objectName);
    edit->setEchoMode(QLineEdit::Password);
    edit->setMinimumWidth(180);
    return edit;
}

}  // namespace

TSnmpAccessDialog::TSnmpAccessDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("TSnmpAccessDialog");
    setWindowTitle("Versione SNMP e sicurezza");
    auto* column = new QVBoxLayout(this);
    column->setSizeConstraint(QLayout::SetFixedSize);
    auto* general = new QFormLayout;
    version_ = Choices({"1", "2c", "3"}, "SnmpVersion");
    general->addRow("Versione SNMP", version_);
    bulkSize_ = new QSpinBox;
    bulkSize_->setObjectName("BulkSize");
    bulkSize_->setRange(1, kMaxBulkSize);
    bulkSize_->setToolTip("Quanti oggetti chiede ogni richiesta GETBULK (SNMPv2c e SNMPv3)");
    general->addRow("Oggetti per richiesta GETBULK", bulkSize_);
    column->addLayout(general);

    v3_ = new QGroupBox("SNMPv3");
    auto* form = new QFormLayout(v3_);
    user_ = new QLineEdit;
    user_->setObjectName("V3User");
    user_->setMaxLength(32);
    form->addRow("Utente", user_);
    level_ = Choices({"noAuthNoPriv", "authNoPriv", "authPriv"}, "SecurityLevel");
    form->addRow("Livello di sicurezza", level_);
    authProtocol_ = Choices(SnmpAuthProtocols(), "AuthProtocol");
    form->addRow("Autenticazione", authProtocol_);
    authPass_ = Passphrase("AuthPass");
    form->addRow("Passphrase di autenticazione", authPass_);
    privProtocol_ = Choices(SnmpPrivProtocols(), "PrivProtocol");
    form->addRow("Cifratura", privProtocol_);
    privPass_ = Passphrase("PrivPass");
    form->addRow("Passphrase di cifratura", privPass_);
    column->addWidget(v3_);
    column->addWidget(new QLabel("Le passphrase restano in un file accanto al profilo\n"
                                 "che solo il suo proprietario può leggere."));

    auto* buttons = new QDialogButtonBox;
    buttons->addButton("OK", QDialogButtonBox::AcceptRole)->setObjectName("OK");
    buttons->addButton("Annulla", QDialogButtonBox::RejectRole)->setObjectName("Annulla");
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        const QString problem = Problem();
        if (problem.isEmpty()) {
            accept();
            return;
        }
        QMessageBox::warning(this, "Errore", problem);
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(version_, &QComboBox::currentIndexChanged, this, [this] { UpdateEnabled(); });
    connect(level_, &QComboBox::currentIndexChanged, this, [this] { UpdateEnabled(); });
    Load(SnmpAccess{});
}

void TSnmpAccessDialog::UpdateEnabled() {
    const bool v3 = version_->currentIndex() == 2;
    v3_->setEnabled(v3);
    bulkSize_->setEnabled(version_->currentIndex() != 0);
    const int level = level_->currentIndex();
    authProtocol_->setEnabled(level >= 1);
    authPass_->setEnabled(level >= 1);
    privProtocol_->setEnabled(level == 2);
    privPass_->setEnabled(level == 2);
}

void TSnmpAccessDialog::Load(const SnmpAccess& access) {
    version_->setCurrentIndex(static_cast<int>(access.version));
    bulkSize_->setValue(access.bulkSize);
    user_->setText(QString::fromStdString(access.user));
    level_->setCurrentIndex(static_cast<int>(access.level));
    authProtocol_->setCurrentText(QString::fromStdString(access.authProtocol));
    authPass_->setText(QString::fromStdString(access.authPass));
    privProtocol_->setCurrentText(QString::fromStdString(access.privProtocol));
    privPass_->setText(QString::fromStdString(access.privPass));
    UpdateEnabled();
}

SnmpAccess TSnmpAccessDialog::Result() const {
    SnmpAccess access;
    access.version = static_cast<SnmpVersion>(version_->currentIndex());
    access.bulkSize = bulkSize_->value();
    access.user = user_->text().toStdString();
    access.level = static_cast<SnmpSecurityLevel>(level_->currentIndex());
    access.authProtocol = authProtocol_->currentText().toStdString();
    access.authPass = authPass_->text().toStdString();
    access.privProtocol = privProtocol_->currentText().toStdString();
    access.privPass = privPass_->text().toStdString();
    return access;
}

QString TSnmpAccessDialog::Problem() const {
    if (version_->currentIndex() != 2) return {};
    if (user_->text().trimmed().isEmpty()) return "Indicare l'utente SNMPv3.";
    const int level = level_->currentIndex();
    if (level >= 1 && authPass_->text().toUtf8().size() < 8)
        return "La passphrase di autenticazione deve avere almeno 8 caratteri.";
    if (level == 2 && privPass_->text().toUtf8().size() < 8)
        return "La passphrase di cifratura deve avere almeno 8 caratteri.";
    return {};
}

}  // namespace vtx
