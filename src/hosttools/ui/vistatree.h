#pragma once
// "Visualizzazione Gerarchica delle Reti": the routes to the profile's online nodes as one tree.

#include <QDialog>

#include <functional>
#include <mutex>
#include <thread>

#include "hosttools/route_tree.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace vtx {

class TVistaTree : public QDialog {
    Q_OBJECT

public:
    struct Hooks {
        std::function<std::vector<TreeTarget>()> onlineNodes;    // read under VTXdata
        std::function<void(Ipv4, int)> setDistance;               // from a tree worker (tree lock held)
        std::function<void(const QString&)> analyse;              // the host-details window
        std::function<void(const QString&)> playSound;
        std::function<TreeWalkSettings()> settings;
    };
    TVistaTree(Hooks hooks, QWidget* parent = nullptr);
    ~TVistaTree() override;

    // Starts a run and shows the window modally.
    void Show();
    void StartRun();  // also "Aggiorna"
    void StopClick();
    void CloseClick();
    bool running() const { return running_; }
    QTreeWidget* tree() const { return tree_; }
    QString ExportText() const;

protected:
    void reject() override { CloseClick(); }

private:
    void Rebuild();
    void RunEnded(bool completed);
    void Analyse(QTreeWidgetItem* item);

    Hooks hooks_;
    RouteTree routes_;
    mutable std::mutex treeMutex_;  // vistreeMutex
    std::jthread coordinator_;
    bool running_ = false;
    std::size_t total_ = 0;
    unsigned generation_ = 0;
    QTreeWidget* tree_ = nullptr;
    QLabel* state_ = nullptr;
    QLabel* progressText_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* refresh_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace vtx
