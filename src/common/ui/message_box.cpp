#include "common/ui/message_box.h"

#include "common/strings.h"

namespace vtx {

QString QStr(int id) { return QString::fromUtf8(Str(id)); }

QMessageBox::StandardButton ShowMessage(QWidget* parent, const QString& text, int titleId,
                                        QMessageBox::Icon icon) {
    QMessageBox box(icon, titleId ? QStr(titleId) : QString(), text, QMessageBox::NoButton,
                    parent);
    if (icon == QMessageBox::Question) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QMessageBox::StandardButton ShowMessage(QWidget* parent, int textId, int titleId,
                                        QMessageBox::Icon icon) {
    return ShowMessage(parent, QStr(textId), titleId, icon);
}

}  // namespace vtx
