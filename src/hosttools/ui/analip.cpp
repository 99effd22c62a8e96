#include "hosttools/ui/analip.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QStringListModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/ui/dialog_buttons.h"

namespace vtx {

TAnalIP::TAnalIP(QWidget* parent) : QDialog(parent) {
    setObjectName("TAnalIP");
    setWindowTitle("Analisi di un Host");
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("HostName o IP "));
    host_ = new QComboBox;
    host_->setObjectName("HostCombo");
    host_->setEditable(true);
    host_->setInsertPolicy(QComboBox::NoInsert);
    host_->setMinimumWidth(240);
    row->addWidget(host_, 1);
    layout->addLayout(row);
    AddCancelAndAction(this, layout, "Analizza").action->setObjectName("Analizza");
    // The matches are offered by a completer's list, which leaves the keys to the field: the
    // combo's own drop-down would take them while it is open, and Enter would analyse the old host.
    host_->setCompleter(nullptr);  // the combo's own inline completion would rewrite the text
    matches_ = new QStringListModel(this);
    offer_ = new QCompleter(matches_, this);
    offer_->setObjectName("HostMatches");
    offer_->setWidget(host_->lineEdit());
    offer_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    offer_->setCaseSensitivity(Qt::CaseSensitive);
    connect(offer_, qOverload<const QString&>(&QCompleter::activated), this,
            [this](const QString& chosen) { host_->setEditText(chosen); });
    connect(host_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) { Typed(t); });
    setFixedSize(sizeHint());
}

QStringList TAnalIP::Matching(const QStringList& recentHosts, const QString& typed) {
    QStringList found;
    for (const QString& host : recentHosts) {
        if (host.startsWith(typed, Qt::CaseSensitive)) found << host;
    }
    found.sort(Qt::CaseInsensitive);  // the drop-down is sorted alphabetically
    return found;
}

// The drop-down follows the typing: it opens on matches unless one is the text itself; the typed
// text stays, with the rest selected after the caret.
void TAnalIP::Typed(const QString& text) {
    const QStringList matches = Matching(recent_, text);
    host_->blockSignals(true);
    host_->clear();
    host_->addItems(matches);
    host_->setEditText(text);
    host_->lineEdit()->setCursorPosition(static_cast<int>(text.size()));
    host_->blockSignals(false);
    const bool exact = matches.contains(text, Qt::CaseInsensitive);
    if (!matches.isEmpty() && !exact) {
        matches_->setStringList(matches);
        offer_->complete();
    } else {
        offer_->popup()->hide();
    }
}

std::optional<QString> TAnalIP::Ask(const QStringList& recentHosts) {
    recent_ = recentHosts;
    host_->clear();
    QStringList sorted = recentHosts;
    sorted.sort(Qt::CaseInsensitive);
    host_->addItems(sorted);
    host_->setEditText(QString());
    host_->setFocus();
    if (exec() != QDialog::Accepted) return std::nullopt;
    return host_->currentText().trimmed();
}

}  // namespace vtx
