#include "common/ui/dialog_buttons.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

namespace vtx {

DialogButtons AddCancelAndAction(QDialog* dialog, QBoxLayout* layout, const QString& actionText,
                                 std::function<void()> action) {
    auto* row = new QHBoxLayout;
    DialogButtons buttons{new QPushButton("Annulla"), new QPushButton(actionText)};
    buttons.action->setDefault(true);
    row->addStretch();
    row->addWidget(buttons.cancel);
    row->addWidget(buttons.action);
    layout->addLayout(row);
    QObject::connect(buttons.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    if (action) {
        QObject::connect(buttons.action, &QPushButton::clicked, dialog, std::move(action));
    } else {
        QObject::connect(buttons.action, &QPushButton::clicked, dialog, &QDialog::accept);
    }
    return buttons;
}

}  // namespace vtx
