#pragma once
// The wizard through which every profile is chosen: create a new one (name, speed template,
// first range), open a recent one, delete profiles, or end the program. It only chooses; the
// main window loads or sets up what was chosen.

#include <QDialog>
#include <QString>

#include <functional>

#include "common/address.h"
#include "common/interfaces.h"
#include "profile/recents.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QWidget;

namespace vtx {

class RangeChooser;

class TStartupDialog : public QDialog {
    Q_OBJECT

public:
    struct Choice {
        enum class Kind { None, Open, New } kind = Kind::None;
        QString path;  // the profile file
        // A new profile:
        Ipv4 first = 0;
        Ipv4 last = 0;
        QString speedTemplate;
        bool preciseHopCount = true;
    };

    explicit TStartupDialog(QWidget* parent = nullptr);

    // Shows the wizard modally. `profileArgument` is the "/p" argument of the first showing
    // (empty afterwards): a valid profile there is opened without a click.
    Choice Run(const QString& profileArgument = {});

    // "Quick Host Scan" of the start page runs this (the main window's quick host scan).
    void SetQuickScan(std::function<void()> quickScan);

    // The interfaces found at the last showing (the scan range dialog lists the same).
    const std::vector<NetInterface>& interfaces() const { return interfaces_; }

    // Esc and the close button: back to the start page.
    void reject() override;

private:
    enum Page { kStartPage, kNewPage, kOpenPage, kPageCount };
    void ShowPage(int page);
    void BuildStartPage();
    void BuildNewPage();
    void BuildOpenPage();
    void Reset();
    void FillInterfaces();
    void FillRecents();
    void ShowLastProfile();
    void ShowNewPage();
    void NewNext();
    bool ConfirmReplace(const QString& name, const QString& path);
    void OpenSelected();
    void PreviewSelected();
    void Browse();
    void DeleteSelected();
    void OpenLast();
    void SelectPath(const QString& path);
    void Accept(const Choice& choice);
    QString RecentsFile() const;

    Choice choice_;
    RecentProfiles recents_;
    std::vector<NetInterface> interfaces_;
    QString lastProfile_;

    QStackedWidget* pages_ = nullptr;
    QPushButton* lastButton_ = nullptr;
    QPushButton* quickButton_ = nullptr;
    std::function<void()> quickScan_;
    QLabel* lastPath_ = nullptr;
    QLineEdit* name_ = nullptr;
    QComboBox* speed_ = nullptr;
    RangeChooser* range_ = nullptr;
    QCheckBox* precise_ = nullptr;
    QListWidget* recentList_ = nullptr;
    QTreeWidget* previewRanges_ = nullptr;
    QLabel* previewCount_ = nullptr;
    QLabel* previewReport_ = nullptr;
    QStackedWidget* previewStack_ = nullptr;
    QPushButton* pageDefaults_[kPageCount] = {};
};

}  // namespace vtx
