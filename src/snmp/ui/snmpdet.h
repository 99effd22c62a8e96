#pragma once
// "Vantorix - SNMP System Details": what the SNMPv1 agent of a host says about it, as a tree of
// fixed-pitch lines that grows while the session reads. One window for the program's run: the
// host-details window starts a session each time it analyses a host, and hides this window when
// it closes.

#include "snmp/snmp_session.h"

#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vtx {

class TSNMPDetails : public QDialog {
    Q_OBJECT

public:
    struct Hooks {
        // The communities, time-out and retries of the profile's SNMP settings, for an address.
        std::function<SnmpSessionSettings(const QString& address)> settings;
        // Plays a sound of the "sounds" folder when the sounds setting is on.
        std::function<void(const QString&)> playSound;
        // The agents' port (161); tests give their own connector instead.
        std::function<std::unique_ptr<SnmpConnector>()> connector;
    };

    explicit TSNMPDetails(Hooks hooks, QWidget* parent = nullptr);
    ~TSNMPDetails() override;

    // A new session for the address: a running one ends first, the tree is emptied.
    void Start(const QString& address);
    // "Stop": the session ends at once; the lines read so far stay.
    void StopClick();
    // "Aggiorna": the session starts again for the same address.
    void RefreshClick();
    // The host-details window closed: the session ends and this window hides.
    void EndSession();
    // Where the next sessions reach their agents (tests give recorded agents).
    void SetConnector(std::function<std::unique_ptr<SnmpConnector>()> connector) {
        hooks_.connector = std::move(connector);
    }

    QTreeWidget* tree() const { return tree_; }
    QString statusText() const;
    int statusIcon() const { return shownIcon_; }
    bool running() const { return worker_.joinable() && !finished_; }
    std::string TabbedText() const;

signals:
    // Whether an agent answered ("Attivo" or "Inattivo" on the host-details window).
    void AgentAnswered(bool answered);
    // The session ended, completed, failed or stopped.
    void SessionEnded();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    class Mirror;
    void StopWorker();
    void Finished(SnmpOutcome outcome);
    void SetReading(bool on);
    void WidenFor(const QTreeWidgetItem* item);
    void Export();

    Hooks hooks_;
    QString address_;
    QTreeWidget* tree_;
    QLabel* status_;
    QLabel* statusImage_;
    QLabel* activity_;
    QPushButton* refresh_;
    QPushButton* stop_;
    QPushButton* hide_;
    QTimer iconTimer_;
    QTimer statusIconTimer_;
    int animation_ = 0;
    int wantedIcon_ = 5;
    int shownIcon_ = 5;
    bool finished_ = true;
    std::vector<QTreeWidgetItem*> items_;
    std::unique_ptr<Mirror> mirror_;
    std::jthread worker_;
};

}  // namespace vtx
