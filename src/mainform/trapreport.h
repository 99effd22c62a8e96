#pragma once
// The trap report window "Report dei cambiamenti": the new, back-online and gone-offline hosts of
// the last trapping step. Selecting an entry selects its node in the main list.

#include <QDialog>
#include <QString>

#include <functional>
#include <vector>

class QLabel;
class QTreeWidget;

class QGroupBox;

namespace vtx {

class TTrapReport : public QDialog {
    Q_OBJECT

public:
    struct Entry {
        QString text;    // the host name, or the address when the node has none
        QString detail;  // a hardware address change: "OLD -> NEW (MAKER)"
    };
    // Called with the entry's text when the user picks one.
    explicit TTrapReport(std::function<void(const QString&)> select, QWidget* parent = nullptr);

    // The fourth list, of addresses that changed hands, shows only when it has entries.
    void Fill(const std::vector<Entry>& fresh, const std::vector<Entry>& back,
              const std::vector<Entry>& gone, const std::vector<Entry>& macs = {});
    QTreeWidget* list(int section) const { return lists_[section]; }
    QString count(int section) const;
    // Shows the filled window and brings it to the front, unless a dialog of the program is
    // waiting for an answer: then it shows beneath that dialog.
    void ShowNews();
    // Esc and a window manager's close button (openbox draws one whatever the window asks) do
    // what "Nascondi" does.
    void reject() override { Hide(); }
    // "Nascondi": empties the lists and hides the window.
    void Hide();

private:

    std::function<void(const QString&)> select_;
    static constexpr int kSections = 4;
    QTreeWidget* lists_[kSections] = {};
    QLabel* counts_[kSections] = {};
    QGroupBox* macGroup_ = nullptr;
};

}  // namespace vtx
