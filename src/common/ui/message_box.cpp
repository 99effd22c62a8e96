#include "common/ui/message_box.h"

#include "common/strings.h"

namespace vtx {

QString QStr(int id) { return QString::fromUtf8(Str(id)); }

namespace {

QMessageBox::StandardButton Show(QWidget* parent, const QString& text, const QString& title, QMessageBox::Icon icon,
                                 QMessageBox::StandardButton defaultButton) {
    QMessageBox box(icon, title, text, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    if (icon == QMessageBox::Question) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

QMessageBox::StandardButton ShowMessage(QWidget* parent, const QString& text, int titleId,
                                        QMessageBox::Icon icon) {
    return Show(parent, text, titleId ? QStr(titleId) : QString(), icon, QMessageBox::NoButton);
}

QMessageBox::StandardButton ShowMessageTitled(QWidget* parent, const QString& title, const QString& text,
                                              QMessageBox::Icon icon) {
    return Show(parent, text, title, icon, QMessageBox::NoButton);
}

QMessageBox::StandardButton AskDefaultNo(QWidget* parent, const QString& text, int titleId) {
    return Show(parent, text, QStr(titleId), QMessageBox::Question, QMessageBox::No);
}

QMessageBox::StandardButton ShowMessage(QWidget* parent, int textId, int titleId,
                                        QMessageBox::Icon icon) {
    return ShowMessage(parent, QStr(textId), titleId, icon);
}

}  // namespace vtx
