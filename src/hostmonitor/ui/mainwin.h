#pragma once
// The main window of Hostorix: the watched hosts with their states, the refresh cycle every few
// minutes, the alert on any change, the notification-area icon and the host menu.

#include <QMainWindow>
#include <QTimer>

#include <memory>
#include <optional>

#include "alerts/alert_channels.h"
#include "common/address.h"
#include "hostmonitor/host_file.h"
#include "hostmonitor/host_monitor.h"

class QAction;
class QLabel;
class QMenu;
class QSystemTrayIcon;

namespace vtx {

class ReorderList;
class SoundPlayer;
class UpdateCheckRunner;

// What the window says about a host list that could not be read whole (Italian, with the true
// reason and where the original went).
QString HostListDamageText(const HostListRead& read, const QString& file);

class TMainForm : public QMainWindow {
    Q_OBJECT

public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // Opens the sockets and starts the receiver and the update check; on failure it says why
    // and returns false (the program should end). The start timer then reads the settings and
    // the host list and runs the first cycle; a command-line address is taken at its end.
    bool Start(std::optional<Ipv4> commandLineAddress);
    // An address handed over by a second start (or kept during a cycle).
    void HandOver(Ipv4 address);
    // The refresh button.
    void RefreshClick();

    HostMonitor* monitor() { return monitor_.get(); }
    const HostorixSettings& settings() const { return settings_; }
    void SetSoundPlayer(std::unique_ptr<SoundPlayer> player);

signals:
    // A cycle ended; `alerted` when a host changed state (tests and tools wait on it).
    void CycleFinished(bool alerted);
    // The window was closed (the settings and the host list written): the program should end.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class View;
    void BuildWindow();
    void BuildTray();
    void FirstTick();
    void ReadHostList();
    void SaveHostList();
    void RefreshList();
    void ShowState(std::size_t index, HostState state);
    void EnterBusy();
    void CycleEnded(const std::vector<std::size_t>& changed, std::optional<Ipv4> pending);
    void Alert(const std::vector<std::size_t>& changed);
    void Animate(bool on);
    void NextFrame();
    void RestoreWindow();
    void RestartAutoRefresh();
    void OpenAddHost(const QString& preset, std::optional<std::size_t> modified);
    void ShowHostMenu(const QPoint& at);
    void MoveHost(int from, int to);
    void DeleteSelected();
    void SettingsClick();
    // The channels of "hostorix.vtx-alerts" in the application folder, started at the first tick.
    void StartAlertChannels();
    void AlertChannelsClick(QWidget* parent);
    // A problem that does not stop the watch (an alert channel's): the notification area says
    // it when it can, the log always.
    void TellProblem(const QString& text);
    void AboutClick();
    int SelectedRow() const;
    QString ShownText(const MonitoredHost& host) const;

    std::unique_ptr<View> view_;
    std::unique_ptr<HostMonitor> monitor_;
    std::unique_ptr<UpdateCheckRunner> updateCheck_;
    std::unique_ptr<SoundPlayer> sounds_;
    HostorixSettings settings_;
    AlertChoices alertChoices_;
    AlertChannels alertChannels_;
    std::optional<Ipv4> startAddress_;  // the command line's, until the first tick
    bool hostFileUnreadable_ = false;  // the list on disk must not be saved over
    bool addHostOpen_ = false;
    int frame_ = 0;

    ReorderList* list_ = nullptr;
    QLabel* busyPicture_ = nullptr;
    QAction* add_ = nullptr;
    QAction* refresh_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    QTimer fakeTimer_;
    QTimer autoRefTimer_;
    QTimer animTimer_;
};

}  // namespace vtx
