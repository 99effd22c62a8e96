#include "export/ui/autoexp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vtx {

TAutoExpWnd::TAutoExpWnd(QWidget* parent) : QDialog(parent) {
    setObjectName("TAutoExpWnd");
    setWindowTitle("Esportazione automatica  Profilo");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    enabled_ = new QCheckBox("&Abilita esportazione automatica Profilo dopo ogni refresh");
    enabled_->setObjectName("Enabled");
    layout->addWidget(enabled_);
    group_ = new QGroupBox("&Configurazione esportazione automatica");
    auto* grid = new QGridLayout(group_);
    method_ = new QComboBox;
    method_->setObjectName("Method");
    method_->addItems({"Text file", "CSV file", "XML file", "HTML file", "MHTML file"});
    folder_ = new QLineEdit;
    folder_->setObjectName("Folder");
    auto* browse = new QPushButton("...");
    browse->setObjectName("Browse");
    browse->setFixedWidth(32);
    fileName_ = new QLineEdit;
    fileName_->setObjectName("FileName");
    auto* methodLabel = new QLabel("&Esporta come:");
    methodLabel->setBuddy(method_);
    auto* folderLabel = new QLabel("&Cartella:");
    folderLabel->setBuddy(folder_);
    auto* nameLabel = new QLabel("&Nome File:");
    nameLabel->setBuddy(fileName_);
    grid->addWidget(methodLabel, 0, 0);
    grid->addWidget(method_, 0, 1, 1, 2);
    grid->addWidget(folderLabel, 1, 0);
    grid->addWidget(folder_, 1, 1);
    grid->addWidget(browse, 1, 2);
    grid->addWidget(nameLabel, 2, 0);
    grid->addWidget(fileName_, 2, 1, 1, 2);
    int row = 3;
    for (const char* line : {"Nel campo Nome File possono essere usate le seguenti stringhe speciali:",
                             "$profile verrà sostituito dal nome del profilo corrente",
                             "$date verrà sostituito dalla data corrente"}) {
        grid->addWidget(new QLabel(QString::fromUtf8(line)), row++, 0, 1, 3);
    }
    layout->addWidget(group_);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton("OK");
    ok->setObjectName("OK");
    ok->setDefault(true);
    auto* cancel = new QPushButton("&Cancel");
    cancel->setObjectName("Cancel");
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(enabled_, &QCheckBox::toggled, group_, &QWidget::setEnabled);
    connect(folder_, &QLineEdit::editingFinished, this, [this] { TrimFolder(); });
    connect(browse, &QPushButton::clicked, this, [this] { Browse(); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, sizeHint().height());
}

void TAutoExpWnd::TrimFolder() {
    folder_->setText(QString::fromStdString(WithoutTrailingSlash(folder_->text().toStdString())));
}

void TAutoExpWnd::Browse() {
    const QString chosen = QFileDialog::getExistingDirectory(this, "Select Folder:", folder_->text());
    if (chosen.isEmpty()) return;
    folder_->setText(chosen);
    TrimFolder();
}

std::optional<AutoExportSettings> TAutoExpWnd::Ask(const AutoExportSettings& settings) {
    enabled_->setChecked(settings.enabled);
    group_->setEnabled(settings.enabled);
    method_->setCurrentIndex(settings.method >= 0 && settings.method < method_->count() ? settings.method : 0);
    folder_->setText(QString::fromStdString(settings.folder));
    fileName_->setText(QString::fromStdString(settings.fileName));
    if (exec() != QDialog::Accepted) return std::nullopt;
    TrimFolder();
    return AutoExportSettings{enabled_->isChecked(), method_->currentIndex(), folder_->text().toStdString(),
                              fileName_->text().toStdString()};
}

}  // namespace vtx
