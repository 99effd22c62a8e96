#pragma once
// The About window and the exit splash.

#include <QDialog>
#include <QString>

namespace vtx {

// "2.50" and 35 of the profile version 2.5035: release and build.
QString ReleaseText(double version);
long BuildNumber(double version);

class TAboutBox : public QDialog {
    Q_OBJECT

public:
    explicit TAboutBox(QWidget* parent = nullptr);
};

// A borderless picture shown for two seconds when the program closes; a click closes it early.
class TSplash : public QDialog {
    Q_OBJECT

public:
    explicit TSplash(QWidget* parent = nullptr);
    void ShowFor(int milliseconds);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vtx
