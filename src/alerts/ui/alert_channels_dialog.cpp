#include "alerts/ui/alert_channels_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "common/strings.h"
#include "common/ui/dialog_buttons.h"
#include "common/ui/message_box.h"
#include "common/ui/post.h"

namespace vtx {

namespace {

constexpr int kFieldWidth = 380;

std::size_t Index(AlertChannelKind kind) { return static_cast<std::size_t>(kind); }

QLineEdit* Field(const QString& objectName, const QString& placeholder = {}) {
    auto* edit = new QLineEdit;
    edit->setObjectName(objectName);
    edit->setPlaceholderText(placeholder);
    edit->setMinimumWidth(kFieldWidth);
    return edit;
}

std::string Text(const QLineEdit* edit) { return edit->text().trimmed().toStdString(); }

// Long paths and pins show their beginning.
void SetText(QLineEdit* edit, const std::string& text) {
    edit->setText(QString::fromStdString(text));
    edit->setCursorPosition(0);
}

// The three groups' fields in one column: their labels as wide as the widest.
void AlignLabels(QWidget* dialog) {
    const QList<QFormLayout*> forms = dialog->findChildren<QFormLayout*>();
    QList<QWidget*> labels;
    int widest = 0;
    for (QFormLayout* form : forms) {
        for (int row = 0; row < form->rowCount(); ++row) {
            if (QLayoutItem* item = form->itemAt(row, QFormLayout::LabelRole); item && item->widget()) {
                labels << item->widget();
                widest = std::max(widest, item->widget()->sizeHint().width());
            }
        }
    }
    for (QWidget* label : labels) label->setMinimumWidth(widest);
}

// Only the channel under test, so that a mistake in another group does not stop the test.
AlertChoices OnlyChannel(const AlertChoices& all, AlertChannelKind kind) {
    AlertChoices only;
    switch (kind) {
        case AlertChannelKind::Webhook:
            only.webhook = all.webhook;
            break;
        case AlertChannelKind::Ntfy:
            only.ntfy = all.ntfy;
            break;
        case AlertChannelKind::Mqtt:
            only.mqtt = all.mqtt;
            break;
    }
    return only;
}

// Why the channel cannot be tried as typed, in the window's words; empty when it can.
QString UntestableReason(const AlertChoices& only, AlertChannelKind kind) {
    const bool missing = kind == AlertChannelKind::Webhook ? only.webhook.url.empty()
                         : kind == AlertChannelKind::Ntfy  ? only.ntfy.url.empty()
                                                           : only.mqtt.host.empty();
    if (missing) return kind == AlertChannelKind::Mqtt ? "indicare il server" : "indicare l'URL";
    if (const auto problem = CheckAlertChoices(only)) return QString::fromStdString(*problem);
    return {};
}

}  // namespace

TAlertChannelsDialog::TAlertChannelsDialog(QWidget* parent, AlertSource source)
    : QDialog(parent), source_(std::move(source)) {
    setObjectName("TAlertChannelsDialog");
    setWindowTitle("Configurazione Avvisi");
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->setSizeConstraint(QLayout::SetFixedSize);

    auto* secrets = new QLabel(
        "I segreti (token, password) non vengono mai scritti qui: solo i file che li contengono,\n"
        "che devono essere leggibili soltanto dal loro proprietario (chmod 600).");
    secrets->setObjectName("secretsNote");
    column->addWidget(secrets);

    column->addWidget(
        BuildHttpGroup("Webhook", "webhook", webhook_, AlertChannelKind::Webhook));
    column->addWidget(BuildHttpGroup("ntfy", "ntfy", ntfy_, AlertChannelKind::Ntfy));
    column->addWidget(BuildMqttGroup());
    AlignLabels(this);

    const DialogButtons buttons = AddCancelAndAction(this, column, "OK", [this] { OkClick(); });
    buttons.action->setObjectName("OK");
    buttons.cancel->setObjectName("Annulla");
    Load(AlertChoices{});
}

TAlertChannelsDialog::~TAlertChannelsDialog() {
    // All stopped first, then waited for: the tests end together.
    for (std::jthread& thread : testThreads_) thread.request_stop();
    for (std::jthread& thread : testThreads_) {
        if (thread.joinable()) thread.join();
    }
}

QLineEdit* TAlertChannelsDialog::FileField(QFormLayout* form, const QString& label,
                                           const QString& objectName) {
    QLineEdit* edit = Field(objectName);
    auto* browse = new QToolButton;
    browse->setText("...");
    browse->setObjectName(objectName + "Browse");
    browse->setToolTip("Scegli il file");
    auto* row = new QHBoxLayout;
    row->addWidget(edit, 1);
    row->addWidget(browse);
    form->addRow(label, row);
    connect(browse, &QToolButton::clicked, this, [this, edit, label] {
        const QString current = edit->text().trimmed();
        const QString start = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
        const QString chosen = QFileDialog::getOpenFileName(this, label, start);
        if (!chosen.isEmpty()) edit->setText(chosen);
    });
    return edit;
}

void TAlertChannelsDialog::AddAddressRow(QFormLayout* form, const QString& label, QLineEdit* address,
                                         const char* prefix, AlertChannelKind kind) {
    TestRow& test = tests_[Index(kind)];
    test.form = form;
    test.button = new QPushButton("Prova");
    test.button->setObjectName(QString(prefix) + "Test");
    test.button->setToolTip("Invia subito un messaggio di prova");
    auto* row = new QHBoxLayout;
    row->addWidget(address, 1);
    row->addWidget(test.button);
    form->addRow(label, row);
    connect(test.button, &QPushButton::clicked, this, [this, kind] { StartTest(kind); });
    test.answer = new QLabel;
    test.answer->setObjectName(QString(prefix) + "Answer");
    test.answer->setWordWrap(true);
    test.answer->setTextFormat(Qt::PlainText);  // the other end's words are never markup
    test.answer->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void TAlertChannelsDialog::AddAnswerRow(AlertChannelKind kind) {
    TestRow& test = tests_[Index(kind)];
    test.form->addRow(test.answer);
    test.form->setRowVisible(test.answer, false);
}

void TAlertChannelsDialog::SetAnswer(AlertChannelKind kind, const QString& text) {
    TestRow& test = tests_[Index(kind)];
    test.answer->setText(text);
    test.form->setRowVisible(test.answer, !text.isEmpty());
}

QWidget* TAlertChannelsDialog::BuildHttpGroup(const QString& title, const char* prefix, HttpFields& fields,
                                              AlertChannelKind kind) {
    const bool webhook = kind == AlertChannelKind::Webhook;
    auto* group = new QGroupBox(title);
    group->setObjectName(QString(prefix) + "Group");
    auto* form = new QFormLayout(group);
    const QString name(prefix);
    fields.url = Field(name + "Url", webhook ? "https://hooks.example/vantorix" : "https://ntfy.sh/nome-del-topic");
    AddAddressRow(form, webhook ? "URL" : "URL del topic", fields.url, prefix, kind);
    fields.tokenFile = FileField(form, "File del token", name + "TokenFile");
    fields.caFile = FileField(form, "File dei certificati (CA)", name + "CaFile");
    fields.pin = Field(name + "Pin", "sha256//...");
    fields.pin->setToolTip("Per un server con certificato autofirmato: l'impronta della sua chiave pubblica");
    form->addRow("Impronta della chiave", fields.pin);
    AddAnswerRow(kind);
    return group;
}

QWidget* TAlertChannelsDialog::BuildMqttGroup() {
    auto* group = new QGroupBox("MQTT per Home Assistant");
    group->setObjectName("mqttGroup");
    auto* form = new QFormLayout(group);
    mqttHost_ = Field("mqttHost", "192.168.1.5");
    AddAddressRow(form, "Server", mqttHost_, "mqtt", AlertChannelKind::Mqtt);
    mqttPort_ = new QLineEdit;
    mqttPort_->setObjectName("mqttPort");
    mqttPort_->setMaxLength(5);
    mqttPort_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), mqttPort_));
    mqttPort_->setFixedWidth(70);
    mqttPort_->setPlaceholderText("1883");
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(mqttPort_);
    portRow->addWidget(new QLabel("vuota o 0: 1883, con TLS 8883"));
    portRow->addStretch();
    form->addRow("Porta", portRow);
    mqttCredentials_ = FileField(form, "File di utente e password", "mqttCredentialsFile");
    mqttCredentials_->setToolTip("L'utente sulla prima riga, la password sulla seconda");
    mqttCaFile_ = FileField(form, "File dei certificati (CA)", "mqttCaFile");
    mqttCaFile_->setToolTip("Indicato un file, la connessione usa TLS");
    mqttTopic_ = Field("mqttTopic", QString::fromStdString(source_.program));
    mqttTopic_->setToolTip("Il primo livello dei topic; vuoto: il nome del programma");
    form->addRow("Topic", mqttTopic_);
    mqttPrefix_ = Field("mqttDiscoveryPrefix", kDiscoveryPrefix);
    form->addRow("Prefisso di discovery", mqttPrefix_);
    connect(mqttCaFile_, &QLineEdit::textChanged, this, [this](const QString& text) {
        mqttPort_->setPlaceholderText(text.trimmed().isEmpty() ? "1883" : "8883");
    });
    AddAnswerRow(AlertChannelKind::Mqtt);
    return group;
}

void TAlertChannelsDialog::Load(const AlertChoices& choices) {
    for (auto [fields, channel] : {std::pair{&webhook_, &choices.webhook}, std::pair{&ntfy_, &choices.ntfy}}) {
        SetText(fields->url, channel->url);
        SetText(fields->tokenFile, channel->tokenFile);
        SetText(fields->caFile, channel->caFile);
        SetText(fields->pin, channel->pin);
    }
    const MqttChoice& mqtt = choices.mqtt;
    SetText(mqttHost_, mqtt.host);
    mqttPort_->setText(mqtt.port ? QString::number(mqtt.port) : QString());
    SetText(mqttCredentials_, mqtt.credentialsFile);
    SetText(mqttCaFile_, mqtt.caFile);
    SetText(mqttTopic_, mqtt.topic);
    SetText(mqttPrefix_, mqtt.discoveryPrefix);
    for (const AlertChannelKind kind : {AlertChannelKind::Webhook, AlertChannelKind::Ntfy, AlertChannelKind::Mqtt})
        SetAnswer(kind, {});
}

AlertChoices TAlertChannelsDialog::Result() const {
    AlertChoices choices;
    for (auto [fields, channel] : {std::pair{&webhook_, &choices.webhook}, std::pair{&ntfy_, &choices.ntfy}}) {
        channel->url = Text(fields->url);
        channel->tokenFile = Text(fields->tokenFile);
        channel->caFile = Text(fields->caFile);
        channel->pin = Text(fields->pin);
    }
    MqttChoice& mqtt = choices.mqtt;
    mqtt.host = Text(mqttHost_);
    mqtt.port = mqttPort_->text().trimmed().toInt();  // empty: 0, the default port
    mqtt.credentialsFile = Text(mqttCredentials_);
    mqtt.caFile = Text(mqttCaFile_);
    mqtt.topic = Text(mqttTopic_);
    mqtt.discoveryPrefix = Text(mqttPrefix_);
    return choices;
}

void TAlertChannelsDialog::OkClick() {
    if (const auto problem = CheckAlertChoices(Result())) {
        ShowMessage(this, QString("Le impostazioni degli avvisi non sono accettabili: %1.")
                              .arg(QString::fromStdString(*problem)),
                    kTitleMinorError, QMessageBox::Warning);
        return;
    }
    accept();
}

void TAlertChannelsDialog::StartTest(AlertChannelKind kind) {
    TestRow& test = tests_[Index(kind)];
    const AlertChoices only = OnlyChannel(Result(), kind);
    if (const QString reason = UntestableReason(only, kind); !reason.isEmpty()) {
        SetAnswer(kind, "Non consegnato: " + reason);
        return;
    }
    test.button->setEnabled(false);
    SetAnswer(kind, "Prova in corso...");
    // The previous test of this channel has ended (its button was off until then).
    testThreads_[Index(kind)] = std::jthread([this, kind, only, source = source_](std::stop_token stop) {
        const ChannelTestResult result = TestAlertChannel(kind, only, source, stop);
        if (stop.stop_requested()) return;  // the window is closing
        PostTo(this, [kind, result](TAlertChannelsDialog* dialog) { dialog->ShowTestResult(kind, result); });
    });
}

void TAlertChannelsDialog::ShowTestResult(AlertChannelKind kind, const ChannelTestResult& result) {
    tests_[Index(kind)].button->setEnabled(true);
    SetAnswer(kind, QString(result.delivered ? "Consegnato: %1" : "Non consegnato: %1")
                        .arg(QString::fromStdString(result.answer)));
}

}  // namespace vtx
