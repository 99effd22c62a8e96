// The host-details window's port pane: the scan's progress, the open ports with their banners,
// and what the user does with a port (information, association, launch, telnet).

#include "hosttools/ui/pcdetails.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/app_folder.h"
#include "common/strings.h"
#include "common/utf8_text.h"
#include "common/ui/damaged_file_text.h"
#include "common/ui/message_box.h"
#include "engine/classify.h"
#include "engine/scan_engine.h"
#include "engine/trapping.h"
#include "export/ui/list_export.h"
#include "hosttools/ui/assserv.h"
#include "hosttools/ui/graphping.h"
#include "hosttools/ui/advtrace.h"
#include "hosttools/ui/launch.h"
#include "hosttools/ui/pcdetails_icons.h"


namespace vtx {

using namespace pcdetails;

// --- port scan ---

void TPCDetails::OnPortScanStarted(std::size_t entries) {
    portEntries_ = entries;
    scanRestart_->setEnabled(false);
    scanStop_->setEnabled(true);
    scanBar_->setMaximum(static_cast<int>(std::max<std::size_t>(entries, 1)));
    scanBar_->setValue(static_cast<int>(std::min<std::size_t>(9, entries)));
}

void TPCDetails::OnPortTried(std::size_t tried) {
    // The workers' reports may arrive out of order: the gauge only moves forward.
    const int value = static_cast<int>(std::min(9 + tried, portEntries_));
    if (value > scanBar_->value()) scanBar_->setValue(value);
}

void TPCDetails::OnWorkersStarted() { close_->setEnabled(true); }

void TPCDetails::OnPortOpen(const OpenPort& row) {
    // Rows stay in port order; a row goes after every row whose port is not above its own.
    const auto at = std::upper_bound(portRows_.begin(), portRows_.end(), row.port,
                                     [](int port, const OpenPort& r) { return port < r.port; });
    const int index = static_cast<int>(at - portRows_.begin());
    portRows_.insert(at, row);
    auto* item = new QTreeWidgetItem({QString::fromStdString(row.portText), QString::fromStdString(row.service),
                                      QString::fromStdString(row.description), QString()});
    item->setTextAlignment(1, Qt::AlignCenter);
    item->setIcon(3, Icon(row.banner ? kFound : kNotFound));
    if (associations_.Find(row.portText)) item->setIcon(0, Icon("tool-services"));
    ports_->insertTopLevelItem(index, item);
}

void TPCDetails::OnPortScanEnded(bool completed) {
    close_->setEnabled(true);
    scanStop_->setEnabled(false);
    scanRestart_->setEnabled(true);
    if (completed) Play("sounds/ready.wav");
}

void TPCDetails::StopPortScanClick() {
    Play("sounds/stop.wav");
    if (analysis_) analysis_->StopPortScan();
    scanStop_->setEnabled(false);
    scanRestart_->setEnabled(true);
}

void TPCDetails::RestartPortScanClick() {
    if (!analysis_) return;
    Play("sounds/analize.wav");
    analysis_->StopPortScan();
    ports_->clear();
    portRows_.clear();
    analysis_->RestartPortScan();
}

const OpenPort* TPCDetails::SelectedPort() const {
    QTreeWidgetItem* item = ports_->currentItem();
    if (!item || !item->isSelected()) return nullptr;
    const int index = ports_->indexOfTopLevelItem(item);
    return index >= 0 && static_cast<std::size_t>(index) < portRows_.size() ? &portRows_[static_cast<std::size_t>(index)]
                                                                            : nullptr;
}

void TPCDetails::ShowPortMenu(const QPoint& at) {
    const OpenPort* row = SelectedPort();
    if (row) Play("sounds/pop.wav");
    QMenu menu;
    QAction* info = menu.addAction("Mostra Info Addizionali", this, [this] { ShowPortInfo(); });
    menu.setDefaultAction(info);
    QAction* associate = menu.addAction("Associa Programma al Servizio ...", this, [this] { AssociateSelected(); });
    QAction* launch = menu.addAction("Lancia Programma Associato", this, [this] { LaunchSelected(); });
    QAction* telnet = menu.addAction("Esegui Telnet su questa Porta", this, [this] { TelnetSelected(); });
    AddListExportItems(menu.addMenu("Esporta Elenco come"), this, [this] { return ListFromTree(*ports_); },
                       PortListXmlNames());
    info->setEnabled(row && row->banner);
    associate->setEnabled(row);
    telnet->setEnabled(row);
    launch->setEnabled(row && associations_.Find(row->portText));
    menu.exec(ports_->viewport()->mapToGlobal(at));
}

void TPCDetails::ShowPortInfo() {
    const OpenPort* row = SelectedPort();
    if (!row) return;
    const QByteArray service = QByteArray::fromStdString(row->service);
    if (row->banner) {
        // The banner is the server's text: shown as plain text, never as markup.
        ShowMessageTitled(this, QString::asprintf(Str(407), service.constData()),
                          QString::fromStdString(*row->banner), QMessageBox::Information);
    } else {
        ShowMessage(this, QString::asprintf(Str(406), service.constData()), kTitleWarning, QMessageBox::Warning);
    }
}

void TPCDetails::AssociateSelected() {
    const OpenPort* row = SelectedPort();
    if (!row) return;
    const OpenPort selected = *row;
    auto made = assServ_->Ask(QString::fromStdString(selected.portText), QString::fromStdString(selected.service),
                              associations_.Find(selected.portText));
    if (!made) return;
    associations_.Set(std::move(*made));
    if (!associationsSavable_) {
        ShowMessage(this, QString("L'associazione vale fino alla chiusura del programma: il file delle "
                                  "associazioni \"%1\" non è stato letto per intero e non ne esiste una copia, "
                                  "quindi non viene sovrascritto.")
                              .arg(kAssociationsFileName),
                    kTitleWarning, QMessageBox::Warning);
    } else if (auto written = WriteAssociationsFile(associationsFile_, associations_); !written) {
        ShowMessage(this, QString::fromStdString(written.error().message), kTitleError, QMessageBox::Warning);
    }
    for (int i = 0; i < ports_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ports_->topLevelItem(i);
        item->setIcon(0, associations_.Find(item->text(0).toStdString()) ? Icon("tool-services") : QIcon());
    }
}

void TPCDetails::LaunchSelected() {
    const OpenPort* row = SelectedPort();
    if (!row) return;
    if (const ProgramAssociation* a = associations_.Find(row->portText)) {
        LaunchAssociation(this, *a, address_, QString::fromStdString(row->portText));
    }
}

void TPCDetails::TelnetSelected() {
    const OpenPort* row = SelectedPort();
    if (!row) return;
    // The association of port 23 says how telnet is run, whichever row is selected.
    if (const ProgramAssociation* a = associations_.Find("23")) {
        LaunchAssociation(this, *a, address_, QString::fromStdString(row->portText));
    }
}

}  // namespace vtx
