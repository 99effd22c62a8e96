#pragma once
// Hostorix's settings window: the minutes between automatic cycles and the seconds the TCP
// checks of a cycle may take in all.

#include <QDialog>

class QLineEdit;

namespace vtx {

class TConfWin : public QDialog {
    Q_OBJECT

public:
    TConfWin(int autoRefreshMinutes, int refreshTimeoutSeconds, QWidget* parent = nullptr);
    // After OK: the fields as numbers, 5 and 15 for what is not one.
    int autoRefreshMinutes() const;
    int refreshTimeoutSeconds() const;

private:
    QLineEdit* interval_;
    QLineEdit* timeout_;
};

}  // namespace vtx
