#include "hosttools/ui/ricerca.h"

#include <QBrush>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTreeWidget>

#include "common/strings.h"
#include "common/ui/message_box.h"
#include "engine/node_model.h"
#include "hosttools/node_search.h"

namespace vtx {

namespace {
constexpr int kWidths[] = {110, 155, 120, 100, 230};
constexpr int kResultColumns = 5;
QIcon NodeIcon(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= std::size(kNodeIconFiles)) return {};
    return QIcon(QString(":/icons/%1.png").arg(kNodeIconFiles[index]));
}
}  // namespace

TRicerca::TRicerca(ScanEngine& engine, std::function<void(const QString&)> select, QWidget* parent)
    : QDialog(parent), engine_(engine), select_(std::move(select)) {
    setObjectName("TRicerca");
    setWindowTitle("Search Box");
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Testo da cercare"), 0, 0);
    text_ = new QLineEdit;
    text_->setObjectName("SearchText");
    text_->setMaxLength(127);
    connect(text_, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int at = text_->cursorPosition();
        text_->setText(t.toUpper());  // upper case only
        text_->setCursorPosition(at);
    });
    connect(text_, &QLineEdit::returnPressed, this, [this] { Search(); });
    grid->addWidget(text_, 0, 1);
    auto* cerca = new QPushButton("Cerca");
    cerca->setObjectName("Cerca");
    connect(cerca, &QPushButton::clicked, this, [this] { Search(); });
    grid->addWidget(cerca, 0, 2);
    auto* in = new QGroupBox("Cerca in");
    auto* il = new QHBoxLayout(in);
    const char* names[] = {"HostName", "NetBIOS Name", "NetBIOS User", "MAC / Produttore"};
    const char* objectNames[] = {"HostName", "NetBIOSName", "NetBIOSUser", "MacMaker"};
    for (int i = 0; i < 4; ++i) {
        fields_[i] = new QCheckBox(names[i]);
        fields_[i]->setObjectName(objectNames[i]);
        fields_[i]->setChecked(true);
        il->addWidget(fields_[i]);
    }
    grid->addWidget(in, 1, 0, 1, 3);
    results_ = new QTreeWidget;
    results_->setObjectName("SRes");
    results_->setHeaderLabels({"Indirizzo IP", "HostName", "NetBIOS Name", "NetBIOS User", "MAC / Produttore"});
    results_->setRootIsDecorated(false);
    results_->setToolTip(QString::fromUtf8("Selezionando un host, esso verrà selezionato nella lista principale"));
    for (int c = 0; c < kResultColumns; ++c) results_->setColumnWidth(c, kWidths[c]);
    grid->addWidget(results_, 2, 0, 1, 3);
    auto pick = [this](QTreeWidgetItem* item) {
        if (item && select_) select_(item->text(0));
    };
    connect(results_, &QTreeWidget::itemClicked, this, pick);
    connect(results_, &QTreeWidget::itemDoubleClicked, this, pick);
    // 534 pixels hold the four columns of names; the hardware column brings its own width.
    const int width = 534 + kWidths[4];
    setFixedWidth(width);
    setMinimumHeight(244);
    resize(width, 320);
}

void TRicerca::Search() {
    const QString text = text_->text();
    if (text.isEmpty()) return;
    results_->clear();
    for (int c = 0; c < kResultColumns; ++c) {
        results_->setColumnHidden(c, false);
        results_->setColumnWidth(c, kWidths[c]);
    }
    const SearchFields fields{fields_[0]->isChecked(), fields_[1]->isChecked(), fields_[2]->isChecked(),
                              fields_[3]->isChecked()};
    const auto hits = SearchNodes(engine_, text.toStdString(), fields);
    const bool checked[] = {fields.hostName, fields.nbtName, fields.nbtUser, fields.hardware};
    QString macText = text;
    macText.replace('-', ':');
    for (const SearchHit& hit : hits) {
        auto* row = new QTreeWidgetItem(results_, {QString::fromStdString(hit.address), QString::fromStdString(hit.hostName),
                                                   QString::fromStdString(hit.nbtName), QString::fromStdString(hit.nbtUser),
                                                   QString::fromStdString(hit.hardware)});
        row->setIcon(0, NodeIcon(hit.stateIcon));
        const int icons[] = {hit.hostNameIcon, hit.nbtNameIcon, hit.nbtUserIcon};
        for (int i = 0; i < 4; ++i) {
            if (checked[i] && i < 3) row->setIcon(i + 1, NodeIcon(icons[i]));
            // Every occurrence is highlighted: the cells that hold the text.
            const QString cell = row->text(i + 1).toUpper();
            if (checked[i] && (cell.contains(text) || (i == 3 && cell.contains(macText)))) {
                row->setBackground(i + 1, QBrush(Qt::yellow));
            }
        }
    }
    if (hits.empty()) {
        // Across the whole row: the first column alone cuts the text to "Testo non t...".
        auto* none = new QTreeWidgetItem(results_, {QStr(266)});
        none->setIcon(0, NodeIcon(icon::kValueNone));
        none->setFirstColumnSpanned(true);
    }
    for (int i = 0; i < 4; ++i) {
        if (!checked[i]) results_->setColumnHidden(i + 1, true);  // width 0
    }
}

}  // namespace vtx
