#pragma once
// "Modifica Servizi per il PortScan": the services list the port scanner tries, kept in
// "vtxservices.dat". The window holds the list for the whole run; "OK" writes it.

#include <QDialog>

#include <vector>

#include "common/services_file.h"

class QLabel;
class QTreeWidget;

namespace vtx {

class TAddModServ;

class TEditServices : public QDialog {
    Q_OBJECT

public:
    // Reads the services file of the current (application) folder; a damaged file is told once
    // the window shows, with the entries that were whole.
    explicit TEditServices(QWidget* parent = nullptr);

    const std::vector<ServiceEntry>& services() const { return services_; }
    // Shown modally; "OK" is the only way out, so every change is saved.
    void Edit();
    void AddClick();
    void ChangeClick();
    void DeleteClick();
    // "OK": writes the file (a failure is told and the window stays) and closes; a file that
    // must not be saved over is left as it is.
    void OkClick();
    TAddModServ& entryDialog() { return *entryDialog_; }
    // The damage found when the file was read, or empty.
    const QString& readProblem() const { return readProblem_; }

protected:
    void reject() override {}  // Esc does not leave without saving

private:
    void Fill();
    int SelectedIndex() const;

    std::vector<ServiceEntry> services_;
    QString readProblem_;
    bool mayBeSaved_ = true;  // false: the file on disk must not be saved over
    QLabel* total_ = nullptr;
    QTreeWidget* list_ = nullptr;
    TAddModServ* entryDialog_ = nullptr;
};

}  // namespace vtx
