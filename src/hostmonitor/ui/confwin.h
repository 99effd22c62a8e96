#pragma once
// Hostorix's settings window: the minutes between automatic cycles and the seconds the TCP
// checks of a cycle may take in all; "Avvisi..." opens the alert channels' window.

#include <QDialog>

#include <functional>

class QLineEdit;

namespace vtx {

class TConfWin : public QDialog {
    Q_OBJECT

public:
    // Without `openAlerts` there is no "Avvisi..." button.
    TConfWin(int autoRefreshMinutes, int refreshTimeoutSeconds, QWidget* parent = nullptr,
             std::function<void()> openAlerts = {});
    // After OK: the fields as numbers, 5 and 15 for what is not one.
    int autoRefreshMinutes() const;
    int refreshTimeoutSeconds() const;

private:
    QLineEdit* interval_;
    QLineEdit* timeout_;
};

}  // namespace vtx
