#pragma once
// "Creazione nuovo Report dettagliato": the duration, the interval between refreshes, the planned
// end, and the automatic export of the pages after every step into a chosen folder.

#include <QDialog>

#include <cstdint>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vtx {

struct NewReportRequest {
    std::int32_t hours = 0;
    std::int32_t minutes = 0;
    bool autoExport = false;
    QString folder;
    QString plannedEnd;  // Label6's text when "Inizia" was accepted
};

class TNewRepDlg : public QDialog {
    Q_OBJECT

public:
    // `chooseFolder` asks for the export folder ("Select Directory"); empty when cancelled.
    explicit TNewRepDlg(std::function<QString(QWidget*)> chooseFolder, QWidget* parent = nullptr);

    // Shows the dialog modally; `refreshMs` is the current refresh time (message 261).
    std::optional<NewReportRequest> Ask(std::int64_t refreshMs);

    QLineEdit* hoursEdit() const { return edit1_; }
    QLineEdit* minutesEdit() const { return edit2_; }
    QLabel* endLabel() const { return label6_; }
    QCheckBox* autoExportBox() const { return autoExport_; }
    QLineEdit* folderEdit() const { return edit3_; }
    QPushButton* folderButton() const { return folderButton_; }
    // "Inizia" (tests press it through here as the button does).
    void Start();

private:
    void ShowPlannedEnd();
    void SetFolder(const QString& folder);

    std::function<QString(QWidget*)> chooseFolder_;
    QLineEdit* edit1_ = nullptr;
    QLineEdit* edit2_ = nullptr;
    QLabel* label6_ = nullptr;
    QCheckBox* autoExport_ = nullptr;
    QLineEdit* edit3_ = nullptr;
    QPushButton* folderButton_ = nullptr;
    std::int64_t refreshMs_ = 0;
    std::optional<NewReportRequest> request_;
};

}  // namespace vtx
