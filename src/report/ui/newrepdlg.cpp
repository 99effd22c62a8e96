#include "report/ui/newrepdlg.h"

#include "common/date_text.h"
#include "common/strings.h"
#include "common/ui/dialog_buttons.h"
#include "common/ui/message_box.h"
#include "report/new_report.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <ctime>

namespace vtx {

namespace {

constexpr int kFieldLength = 3;  // at most 999 hours, 999 minutes

QLineEdit* NumberField(const char* name, const char* preset) {
    auto* edit = new QLineEdit(preset);
    edit->setObjectName(name);
    edit->setMaxLength(kFieldLength);
    edit->setFixedWidth(48);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

void ShowFieldEmpty(QLineEdit* field, bool empty) {
    field->setStyleSheet(empty ? "background: #c0c0c0;" : "background: white;");
}

}  // namespace

TNewRepDlg::TNewRepDlg(std::function<QString(QWidget*)> chooseFolder, QWidget* parent)
    : QDialog(parent), chooseFolder_(std::move(chooseFolder)) {
    setObjectName("TNewRepDlg");
    setWindowTitle("Creazione nuovo Report dettagliato");
    setFixedSize(409, 233);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    edit1_ = NumberField("Edit1", "24");
    edit2_ = NumberField("Edit2", "60");
    grid->addWidget(new QLabel("Durata del monitoraggio"), 0, 0);
    grid->addWidget(edit1_, 0, 1);
    grid->addWidget(new QLabel("ore"), 0, 2);
    grid->addWidget(new QLabel("Esegui Refresh ogni "), 1, 0);
    grid->addWidget(edit2_, 1, 1);
    grid->addWidget(new QLabel("min"), 1, 2);
    grid->addWidget(new QLabel("Data di fine Report"), 2, 0);
    label6_ = new QLabel;
    label6_->setObjectName("Label6");
    QFont bold = label6_->font();
    bold.setBold(true);
    label6_->setFont(bold);
    grid->addWidget(label6_, 2, 1, 1, 2);
    grid->setColumnStretch(3, 1);
    layout->addLayout(grid);

    autoExport_ = new QCheckBox("Abilita esportazione automatica Report in tempo reale");
    autoExport_->setObjectName("AGenCBox");
    layout->addWidget(autoExport_);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel("Directory"));
    edit3_ = new QLineEdit;
    edit3_->setObjectName("Edit3");
    edit3_->setReadOnly(true);
    folderRow->addWidget(edit3_, 1);
    folderButton_ = new QPushButton("...");
    folderButton_->setObjectName("BitBtn3");
    folderButton_->setFixedWidth(28);
    folderRow->addWidget(folderButton_);
    layout->addLayout(folderRow);
    layout->addStretch(1);
    const DialogButtons buttons = AddCancelAndAction(this, layout, "Inizia", [this] { Start(); });
    buttons.cancel->setObjectName("BitBtn1");
    buttons.action->setObjectName("BitBtn2");

    connect(edit1_, &QLineEdit::textChanged, this, [this] { ShowPlannedEnd(); });
    connect(autoExport_, &QCheckBox::toggled, this, [this](bool on) {
        folderButton_->setEnabled(on);
        if (!on) SetFolder({});
    });
    connect(folderButton_, &QPushButton::clicked, this, [this] {
        const QString folder = chooseFolder_ ? chooseFolder_(this) : QString();
        if (!folder.isEmpty()) SetFolder(folder);
    });
}

void TNewRepDlg::ShowPlannedEnd() {
    const NewReportPlan plan = ReadNewReportPlan(edit1_->text().toStdString(), "");
    const auto end = PlannedReportEnd(static_cast<std::int64_t>(std::time(nullptr)), plan.hours);
    label6_->setText(QString::fromStdString(FormatDateTime(static_cast<std::int32_t>(end))));
}

void TNewRepDlg::SetFolder(const QString& folder) {
    edit3_->setText(folder);
    ShowFieldEmpty(edit3_, folder.isEmpty());
}

std::optional<NewReportRequest> TNewRepDlg::Ask(std::int64_t refreshMs) {
    refreshMs_ = refreshMs;
    request_.reset();
    ShowPlannedEnd();
    SetFolder({});
    folderButton_->setEnabled(autoExport_->isChecked());
    exec();
    return request_;
}

void TNewRepDlg::Start() {
    const NewReportPlan plan =
        ReadNewReportPlan(edit1_->text().toStdString(), edit2_->text().toStdString());
    switch (CheckNewReport(plan, autoExport_->isChecked(), !edit3_->text().isEmpty(), refreshMs_)) {
        case NewReportVerdict::WaitForFolder:
            return;
        case NewReportVerdict::NotPositive:
            ShowMessage(this, 260, kTitleError, QMessageBox::Critical);
            return;
        case NewReportVerdict::ShorterThanRefresh:
            ShowMessage(this,
                        QString::asprintf(Str(261), static_cast<long>(plan.minutes) * 60,
                                          static_cast<long>(refreshMs_ / 1000)),
                        kTitleError, QMessageBox::Critical);
            return;
        case NewReportVerdict::Start:
            break;
    }
    ShowPlannedEnd();
    request_ = NewReportRequest{plan.hours, plan.minutes, autoExport_->isChecked(), edit3_->text(),
                                label6_->text()};
    accept();
}

}  // namespace vtx
