#include "mainform/trapconf.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "common/strings.h"
#include "common/ui/message_box.h"

namespace vtx {

namespace {

QCheckBox* Check(const char* text, const char* name) {
    auto* box = new QCheckBox(text);
    box->setObjectName(name);
    return box;
}

QLineEdit* Edit(int maxLength, const char* name) {
    auto* edit = new QLineEdit;
    edit->setMaxLength(maxLength);
    edit->setObjectName(name);
    return edit;
}

}  // namespace

TTrapConf::TTrapConf(QWidget* parent) : QDialog(parent) {
    setObjectName("TTrapConf");
    setWindowTitle("Configurazione Trap");
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    auto* about = new QGroupBox("Il Trapping");
    auto* al = new QVBoxLayout(about);
    for (const char* line :
         {"Il Trapping consiste nell'avvisare l'utente (ad. esempio via posta elettronica)",
          "circa alcuni eventi di rete. Ad esempio l'andare online o offline di un pc.",
          "Vantorix tiene informati di ogni cambiamento di stato di ogni IP che abbia",
          "il trapping abilitato."}) {
        al->addWidget(new QLabel(QString::fromUtf8(line)));
    }
    layout->addWidget(about);

    auto* general = new QGroupBox("Generale");
    auto* gl = new QVBoxLayout(general);
    window_ = Check("Schermata di Trap-Report dopo ogni aggiornamento", "TrapReportWindow");
    sound_ = Check("Abilita avvisi sonori", "SoundAlerts");
    mail_ = Check("Abilita Trap-Report via E-Mail", "MailTrapReport");
    for (auto* box : {window_, sound_, mail_}) gl->addWidget(box);
    layout->addWidget(general);

    auto* mail = new QGroupBox("Configurazione E-Mail");
    auto* ml = new QGridLayout(mail);
    server_ = Edit(63, "SmtpServer");
    // Five digits: the submission ports 465 and 587 that most mail servers ask for.
    port_ = Edit(5, "SmtpPort");
    port_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), port_));
    port_->setFixedWidth(60);
    address_ = Edit(63, "MailAddress");
    ml->addWidget(new QLabel("Server SMTP"), 0, 0);
    ml->addWidget(server_, 0, 1);
    ml->addWidget(new QLabel("Porta"), 0, 2);
    ml->addWidget(port_, 0, 3);
    ml->addWidget(new QLabel("E-Mail"), 1, 0);
    ml->addWidget(address_, 1, 1, 1, 3);
    layout->addWidget(mail);

    auto* trapping = new QGroupBox("Impostazioni di Mail-Trapping");
    auto* tl = new QVBoxLayout(trapping);
    notifyNew_ = Check("Avvisami quando un nuovo PC entra in rete", "NotifyNewNode");
    trapNew_ = Check("Metti Trap ON ad ogni nuovo PC che entra in rete", "TrapNewNode");
    tl->addWidget(notifyNew_);
    tl->addWidget(trapNew_);
    layout->addWidget(trapping);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton("Annulla");
    auto* apply = new QPushButton("Applica");
    cancel->setObjectName("Annulla");
    apply->setObjectName("Applica");
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(apply);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(apply, &QPushButton::clicked, this, [this] { ApplyClick(); });
    apply->setDefault(true);
}

void TTrapConf::ApplyClick() {
    const auto port = LeadingNumber(port_->text().toStdString());
    if (port && (*port < 1 || *port > 65535)) {
        ShowMessage(this, "La porta SMTP deve essere un numero da 1 a 65535.", kTitleMinorError,
                    QMessageBox::Warning);
        port_->setFocus();
        port_->selectAll();
        return;
    }
    accept();
}

void TTrapConf::Load(const TrapSettings& s) {
    window_->setChecked(s.trapReportWindow);
    sound_->setChecked(s.soundAlerts);
    mail_->setChecked(s.mailTrapReport);
    notifyNew_->setChecked(s.notifyNewNode);
    trapNew_->setChecked(s.trapNewNode);
    server_->setText(QString::fromStdString(s.smtpServer));
    port_->setText(QString::number(s.smtpPort));
    address_->setText(QString::fromStdString(s.mailAddress));
}

void TTrapConf::Store(TrapSettings& s) const {
    s.trapReportWindow = window_->isChecked();
    s.soundAlerts = sound_->isChecked();
    s.mailTrapReport = mail_->isChecked();
    s.notifyNewNode = notifyNew_->isChecked();
    s.trapNewNode = trapNew_->isChecked();
    s.smtpServer = server_->text().toStdString();
    const auto port = LeadingNumber(port_->text().toStdString());
    s.smtpPort = port ? static_cast<std::int32_t>(*port) : 25;
    s.mailAddress = address_->text().toStdString();
}

}  // namespace vtx
