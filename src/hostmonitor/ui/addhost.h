#pragma once
// Hostorix's add-host window: finds which status criteria work for a host right now (ping, a
// closed UDP port, the TCP ports of the services list), lets the user keep, drop and order the
// TCP ports, and gives the host to watch.

#include "common/services_file.h"
#include "hostmonitor/host_monitor.h"

#include <QDialog>
#include <QTimer>

#include <functional>
#include <optional>
#include <thread>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace vtx {

class ReorderList;

class TAddHostWin : public QDialog {
    Q_OBJECT

public:
    // A new host (the host field empty or preset: a preset one is scanned at once), or the host
    // at `modified` of the monitor's list. `animateMain` starts and stops the main window's
    // animation.
    TAddHostWin(HostMonitor& monitor, const QString& presetHost,
                std::optional<std::size_t> modified, std::function<void(bool)> animateMain,
                QWidget* parent = nullptr);
    ~TAddHostWin() override;

    // After "Avanti": the host to add, or to put in place of the modified one.
    const std::optional<MonitoredHost>& result() const { return result_; }
    std::optional<std::size_t> modified() const { return modified_; }

    void done(int code) override;

private:
    class Observer;
    void ScanClick();
    void Resolved(const QString& typed, std::optional<Ipv4> address);
    void StartScan(const QString& typed);
    void ScanEnded();
    void StopScanClick();
    void AvantiClick();
    void StopEverything();
    void Animate(bool on);
    void AddCriterion(const QString& row);
    std::vector<std::string> CheckedRows() const;

    HostMonitor& monitor_;
    std::optional<std::size_t> modified_;
    std::function<void(bool)> animateMain_;
    std::vector<ServiceEntry> services_;
    Ipv4 address_ = 0;
    std::string name_;
    std::optional<MonitoredHost> result_;
    bool scanStarted_ = false;

    QLabel* header_;
    QLineEdit* host_;
    ReorderList* criteria_;
    QProgressBar* bar_;
    QPushButton* scan_;
    QPushButton* next_;
    QPushButton* stopScan_;
    QPushButton* cancel_;
    QTimer animation_;
    int frame_ = 0;
    std::unique_ptr<Observer> observer_;
    std::jthread resolver_;
    std::jthread coordinator_;
};

}  // namespace vtx
