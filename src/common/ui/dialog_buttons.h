#pragma once
// The row of buttons at the foot of our dialogs: "Annulla" (it rejects) and the dialog's action
// (the default button), right-aligned.

#include <QString>

#include <functional>

class QBoxLayout;
class QDialog;
class QPushButton;

namespace vtx {

struct DialogButtons {
    QPushButton* cancel = nullptr;
    QPushButton* action = nullptr;
};

// Adds the row to the layout; `action` runs on the action button (accepting when none is given).
DialogButtons AddCancelAndAction(QDialog* dialog, QBoxLayout* layout, const QString& actionText,
                                 std::function<void()> action = {});

}  // namespace vtx
