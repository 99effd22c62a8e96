#pragma once
// "Analisi di un Host": asks for a host name or address, offering the hosts analysed before.

#include <QDialog>
#include <QStringList>

class QComboBox;

class QCompleter;
class QStringListModel;

namespace vtx {

class TAnalIP : public QDialog {
    Q_OBJECT

public:
    explicit TAnalIP(QWidget* parent = nullptr);
    // Shows the window with the recent hosts (most recent first); the text on "Analizza" or Enter,
    // nothing on "Annulla".
    std::optional<QString> Ask(const QStringList& recentHosts);

    // The drop-down's entries for the typed text: the hosts that begin with it (exact case).
    static QStringList Matching(const QStringList& recentHosts, const QString& typed);

private:
    void Typed(const QString& text);

    QComboBox* host_ = nullptr;
    QCompleter* offer_ = nullptr;  // the matches offered while typing
    QStringListModel* matches_ = nullptr;
    QStringList recent_;
};

}  // namespace vtx
