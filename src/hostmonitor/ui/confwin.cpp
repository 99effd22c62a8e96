#include "hostmonitor/ui/confwin.h"

#include "hostmonitor/host_file.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vtx {

TConfWin::TConfWin(int autoRefreshMinutes, int refreshTimeoutSeconds, QWidget* parent,
                   std::function<void()> openAlerts)
    : QDialog(parent),
      interval_(new QLineEdit(QString::number(autoRefreshMinutes))),
      timeout_(new QLineEdit(QString::number(refreshTimeoutSeconds))) {
    setObjectName("ConfWin");
    setWindowTitle("ConfWin");
    interval_->setObjectName("AutoRefInterval");
    timeout_->setObjectName("RefreshTimeOut");
    for (QLineEdit* field : {interval_, timeout_}) {
        field->setMaxLength(6);
        field->setFixedWidth(70);
        field->setAlignment(Qt::AlignRight);
    }
    auto* layout = new QGridLayout(this);
    auto* header = new QLabel("<b>Impostazioni</b>");
    layout->addWidget(header, 0, 0, 1, 3);
    layout->addWidget(new QLabel("Refresh automatico ogni"), 1, 0);
    layout->addWidget(interval_, 1, 1);
    layout->addWidget(new QLabel("minuti"), 1, 2);
    layout->addWidget(new QLabel("Refresh Timeout"), 2, 0);
    layout->addWidget(timeout_, 2, 1);
    layout->addWidget(new QLabel("secondi"), 2, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    if (openAlerts) {
        // Kept apart from OK and Annulla: the alerts are saved by their own window.
        QPushButton* alerts = buttons->addButton("Avvisi...", QDialogButtonBox::ResetRole);
        alerts->setObjectName("Alerts");
        alerts->setAutoDefault(false);
        connect(alerts, &QPushButton::clicked, this, std::move(openAlerts));
    }
    layout->addWidget(buttons, 3, 0, 1, 3);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int TConfWin::autoRefreshMinutes() const {
    return SettingNumber(interval_->text().trimmed().toStdString(), 5);
}

int TConfWin::refreshTimeoutSeconds() const {
    return SettingNumber(timeout_->text().trimmed().toStdString(), 15);
}

}  // namespace vtx
