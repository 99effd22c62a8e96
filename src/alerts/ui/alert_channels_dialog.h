#pragma once
// "Configurazione Avvisi": the webhook, the ntfy topic and the MQTT broker for Home Assistant.
// Only the files holding the secrets are typed here, never the secrets. Each channel's "Prova"
// sends a test message from a thread of its own and shows the other end's answer under it; the
// window stays usable meanwhile, and closing it stops the test that runs.

#include <QDialog>

#include <array>
#include <thread>

#include "alerts/alert_channels.h"

class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vtx {

class TAlertChannelsDialog : public QDialog {
    Q_OBJECT

public:
    TAlertChannelsDialog(QWidget* parent, AlertSource source);
    ~TAlertChannelsDialog() override;

    void Load(const AlertChoices& choices);
    // What is typed, trimmed; an empty port is 0 (the default one).
    AlertChoices Result() const;
    // "OK": closes when CheckAlertChoices takes the result, otherwise says why and stays.
    void OkClick();

private:
    struct TestRow {
        QFormLayout* form = nullptr;
        QPushButton* button = nullptr;  // beside the URL or the server
        QLabel* answer = nullptr;       // the group's last row, shown once there is an answer
    };
    struct HttpFields {
        QLineEdit* url = nullptr;
        QLineEdit* tokenFile = nullptr;
        QLineEdit* caFile = nullptr;
        QLineEdit* pin = nullptr;
    };

    QWidget* BuildHttpGroup(const QString& title, const char* prefix, HttpFields& fields,
                            AlertChannelKind kind);
    QWidget* BuildMqttGroup();
    // The address's row with the channel's "Prova" beside it.
    void AddAddressRow(QFormLayout* form, const QString& label, QLineEdit* address, const char* prefix,
                       AlertChannelKind kind);
    void AddAnswerRow(AlertChannelKind kind);
    void SetAnswer(AlertChannelKind kind, const QString& text);
    QLineEdit* FileField(QFormLayout* form, const QString& label, const QString& objectName);
    void StartTest(AlertChannelKind kind);
    void ShowTestResult(AlertChannelKind kind, const ChannelTestResult& result);

    AlertSource source_;
    HttpFields webhook_;
    HttpFields ntfy_;
    QLineEdit* mqttHost_ = nullptr;
    QLineEdit* mqttPort_ = nullptr;
    QLineEdit* mqttCredentials_ = nullptr;
    QLineEdit* mqttCaFile_ = nullptr;
    QLineEdit* mqttTopic_ = nullptr;
    QLineEdit* mqttPrefix_ = nullptr;
    std::array<TestRow, 3> tests_;  // by AlertChannelKind
    // One test at a time per channel; a thread still running at closing is stopped and joined.
    std::array<std::jthread, 3> testThreads_;
};

}  // namespace vtx
