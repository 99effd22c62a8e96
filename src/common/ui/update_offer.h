#pragma once
// The window side of the update check: the worker that asks once after start, the new-version
// dialog of Vantorix and the short message of Hostorix.

#include "common/update_check.h"

#include <QDialog>
#include <QObject>

#include <memory>
#include <thread>

class QCheckBox;
class QTextBrowser;

namespace vtx {

// Where the update check asks, from the settings store ("SOFTWARE\\Vantorix": "UpdateServer",
// "UpdateProbeAddress"); the defaults make no traffic.
UpdateSettings ReadUpdateSettings();

// Runs the check on a thread of its own from construction; `Offered` arrives on the owner's
// thread. Destroying it stops the check at once.
class UpdateCheckRunner : public QObject {
    Q_OBJECT

public:
    UpdateCheckRunner(UpdateClient client, QObject* parent = nullptr,
                      std::uint32_t startDelayMs = 1000);
    ~UpdateCheckRunner() override;

signals:
    void Offered(double version, const QString& downloadAddress, const QString& featuresAddress);
    // The check has ended, after Offered when there was an offer.
    void Finished();

private:
    std::jthread worker_;
};

class TNewVerQuery : public QDialog {
    Q_OBJECT

public:
    TNewVerQuery(const UpdateOffer& offer, QWidget* parent = nullptr);
    ~TNewVerQuery() override;
    // 1 after "SI" (the program should end), else 0.
    int quitFlag() const { return quit_; }

private:
    void ShowFeatures();
    void Yes();
    void No();

    UpdateOffer offer_;
    int quit_ = 0;
    QCheckBox* dontShow_;
    QTextBrowser* features_;
    std::jthread fetcher_;
};

// Vantorix's answer to an offer: nothing when "DisableUpdateCheck" is "1", else the dialog.
// True when the user chose to download and the program should end.
bool OfferUpdate(QWidget* mainWindow, const UpdateOffer& offer);

// Hostorix's answer: "Nuova Versione Disponibile: 2.51".
void AnnounceUpdate(QWidget* mainWindow, double version);

}  // namespace vtx
