#pragma once
// Hostorix's about window: the program's name, what it is, and two animated icons.

#include <QDialog>
#include <QTimer>

class QLabel;

namespace vtx {

class THostorixAbout : public QDialog {
    Q_OBJECT

public:
    explicit THostorixAbout(QWidget* parent = nullptr);

private:
    QLabel* left_;
    QLabel* right_;
    QTimer timer_;
    int frame_ = 0;
};

}  // namespace vtx
