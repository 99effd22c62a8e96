#include "profile/ui/add_scan_dialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/strings.h"
#include "common/ui/dialog_buttons.h"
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
    const DialogButtons buttons = AddCancelAndAction(this, layout, "Aggiungi", [this] { AddClick(); });
    buttons.cancel->setObjectName("BitBtn3");
    buttons.action->setObjectName("BitBtn2");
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
