#include "profile/ui/add_scan_dialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/strings.h"
#include "common/ui/message_box.h"
#include "profile/ui/range_chooser.h"

namespace vtx {

TAddScanDlg::TAddScanDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("TAddScanDlg");
    setWindowTitle("Aggiunta di range di scan");
    setModal(true);
    resize(433, 217);
    auto* layout = new QVBoxLayout(this);
    chooser_ = new RangeChooser("Interfaccia", "Specifica manualmente il range di scan");
    layout->addWidget(chooser_);
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton("Annulla");
    cancel->setObjectName("BitBtn3");
    auto* add = new QPushButton("Aggiungi");
    add->setObjectName("BitBtn2");
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(add);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(add, &QPushButton::clicked, this, [this] { AddClick(); });
    add->setDefault(true);
}

void TAddScanDlg::SetInterfaces(const std::vector<NetInterface>& interfaces) {
    chooser_->SetInterfaces(interfaces);
}

void TAddScanDlg::AddClick() {
    if (const QString problem = chooser_->Problem(); !problem.isEmpty()) {
        ShowMessage(this, problem, kTitleMinorError, QMessageBox::Warning);
        return;
    }
    accept();
}

std::optional<std::pair<Ipv4, std::uint32_t>> TAddScanDlg::Ask() {
    chooser_->ClearChoice();
    if (exec() != QDialog::Accepted) return std::nullopt;
    const Ipv4 first = chooser_->first();
    const Ipv4 last = chooser_->last();
    // A last address below the first gives an empty range, as typed.
    return std::make_pair(first, last >= first ? last - first + 1 : 0u);
}

}  // namespace vtx
