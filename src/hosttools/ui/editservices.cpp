#include "hosttools/ui/editservices.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "common/strings.h"
#include "common/ui/damaged_file_text.h"
#include "common/ui/message_box.h"
#include "hosttools/ui/addmodserv.h"

namespace vtx {

TEditServices::TEditServices(QWidget* parent) : QDialog(parent) {
    setObjectName("TEditServices");
    setWindowTitle("Modifica Servizi per il PortScan");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Totale Servizi in Elenco:"), 0, 0);
    total_ = new QLabel("0");
    total_->setObjectName("Totale");
    grid->addWidget(total_, 0, 1);
    list_ = new QTreeWidget;
    list_->setObjectName("ServiceList");
    list_->setHeaderLabels({"Porta", "Servizio", "Descrizione"});
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->header()->setSectionResizeMode(QHeaderView::Interactive);
    list_->setColumnWidth(0, 60);
    list_->setColumnWidth(1, 120);
    grid->addWidget(list_, 1, 0, 5, 2);
    const char* texts[] = {"Aggiungi", "Modifica", "Elimina", "OK"};
    QPushButton* buttons[4];
    for (int i = 0; i < 4; ++i) {
        buttons[i] = new QPushButton(texts[i]);
        buttons[i]->setObjectName(texts[i]);
        grid->addWidget(buttons[i], i == 3 ? 5 : i + 1, 2);
    }
    buttons[3]->setDefault(true);
    grid->setRowStretch(4, 1);
    connect(buttons[0], &QPushButton::clicked, this, [this] { AddClick(); });
    connect(buttons[1], &QPushButton::clicked, this, [this] { ChangeClick(); });
    connect(buttons[2], &QPushButton::clicked, this, [this] { DeleteClick(); });
    connect(buttons[3], &QPushButton::clicked, this, [this] { OkClick(); });
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { ChangeClick(); });
    entryDialog_ = new TAddModServ(this);
    setMinimumHeight(250);
    resize(560, 420);

    ServicesRead read = ReadServicesFile(kServicesFileName);
    services_ = std::move(read.entries);
    mayBeSaved_ = read.mayBeSaved();
    if (read.error) {
        readProblem_ = DamagedFileText(read, QString("il file dei servizi \"%1\"").arg(kServicesFileName),
                                       services_.size(), read.promised);
    }
    Fill();
}

void TEditServices::Fill() {
    list_->clear();
    QList<QTreeWidgetItem*> rows;
    for (const auto& s : services_) {
        rows << new QTreeWidgetItem({QString::number(s.port), QString::fromStdString(s.name),
                                     QString::fromStdString(s.description)});
    }
    list_->addTopLevelItems(rows);
    total_->setText(QString::number(services_.size()));
}

int TEditServices::SelectedIndex() const {
    QTreeWidgetItem* item = list_->currentItem();
    return item && item->isSelected() ? list_->indexOfTopLevelItem(item) : -1;
}

void TEditServices::Edit() {
    if (!readProblem_.isEmpty()) {
        ShowMessage(this, readProblem_, kTitleWarning, QMessageBox::Warning);
        readProblem_.clear();
    }
    exec();
}

void TEditServices::AddClick() {
    if (auto entry = entryDialog_->Ask(std::nullopt)) {
        InsertInPortOrder(services_, std::move(*entry));
        Fill();
    }
}

void TEditServices::ChangeClick() {
    const int index = SelectedIndex();
    if (index < 0) {
        ShowMessage(this, 251, kTitleHint, QMessageBox::Information);
        return;
    }
    if (auto entry = entryDialog_->Ask(services_[static_cast<std::size_t>(index)])) {
        services_.erase(services_.begin() + index);
        InsertInPortOrder(services_, std::move(*entry));
        Fill();
    }
}

void TEditServices::DeleteClick() {
    const int index = SelectedIndex();
    if (index < 0) {
        ShowMessage(this, 251, kTitleHint, QMessageBox::Information);
        return;
    }
    const std::string& name = services_[static_cast<std::size_t>(index)].name;
    if (ShowMessage(this, QString::asprintf(Str(252), name.c_str()), kTitleConfirm, QMessageBox::Question) !=
        QMessageBox::Yes) {
        return;
    }
    services_.erase(services_.begin() + index);
    Fill();
}

void TEditServices::OkClick() {
    // A file that could not be read whole and could not be kept aside is not saved over; the
    // window still closes, as OK is its only way out.
    if (!mayBeSaved_) {
        ShowMessage(this, QString("Le modifiche non sono state salvate: il file dei servizi \"%1\" "
                                  "non è stato letto per intero e non ne esiste una copia.")
                              .arg(kServicesFileName),
                    kTitleError, QMessageBox::Warning);
        accept();
        return;
    }
    if (auto written = WriteServicesFile(kServicesFileName, services_); !written) {
        ShowMessage(this, QString::fromStdString(written.error().message), kTitleError, QMessageBox::Warning);
        return;
    }
    accept();
}

}  // namespace vtx
