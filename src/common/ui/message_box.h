#pragma once
// Message boxes with a text and a title from the string table, as every window shows them.

#include <QMessageBox>
#include <QString>

namespace vtx {

// Shows the text of `textId` (or the given text) with the title of `titleId` and the icon;
// gives the button pressed (Yes / No for a question, Ok otherwise). The text is shown as plain
// text: names and addresses in it are never read as markup.
QMessageBox::StandardButton ShowMessage(QWidget* parent, int textId, int titleId,
                                        QMessageBox::Icon icon);
QMessageBox::StandardButton ShowMessage(QWidget* parent, const QString& text, int titleId,
                                        QMessageBox::Icon icon);
// An OK box with a title of its own (not from the string table).
QMessageBox::StandardButton ShowMessageTitled(QWidget* parent, const QString& title, const QString& text,
                                              QMessageBox::Icon icon);
// A Yes/No question whose default answer (Enter) is No.
QMessageBox::StandardButton AskDefaultNo(QWidget* parent, const QString& text, int titleId);

// The string-table text as a QString.
QString QStr(int id);

}  // namespace vtx
