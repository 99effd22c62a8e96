#include "profile/ui/startup_dialog.h"

#include <filesystem>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/date_text.h"
#include "common/strings.h"
#include "common/ui/message_box.h"
#include "common/ui/product_links.h"
#include "common/ui/registry.h"
#include "engine/settings.h"
#include "profile/new_profile.h"
#include "profile/profile_file.h"
#include "profile/ui/range_chooser.h"
#include "report/profile_preview.h"

namespace vtx {

namespace {

constexpr char kSettingsKey[] = "SOFTWARE\\Vantorix";
constexpr char kNoLastProfile[] = "Non è possibile individuare l'ultimo profilo";
constexpr int kPathRole = Qt::UserRole;
// The path's bytes as the file system has them: a path that is not UTF-8 does not survive the
// trip through a QString, and the preview and the delete must reach that very file.
constexpr int kPathBytesRole = Qt::UserRole + 1;

std::string PathBytes(const QListWidgetItem* item) {
    return item->data(kPathBytesRole).toByteArray().toStdString();
}

QPushButton* BigButton(const QString& title, const QString& subtitle, const char* name) {
    auto* button = new QPushButton(title + "\n" + subtitle);
    button->setObjectName(name);
    button->setMinimumHeight(48);
    button->setStyleSheet("text-align: left; padding-left: 12px;");
    return button;
}

QString Dotted(Ipv4 address) { return QString::fromStdString(FormatDotted(address)); }

}  // namespace

TStartupDialog::TStartupDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("TStartupDialog");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(505, 361 + 40);
    auto* layout = new QVBoxLayout(this);
    auto* header = new QLabel("<b>Vantorix</b> Network Monitor &nbsp; <a href=\"" +
                              ProductWebAddress() +
                              "\">Sito web</a>");
    header->setOpenExternalLinks(true);
    layout->addWidget(header);
    pages_ = new QStackedWidget;
    layout->addWidget(pages_);
    BuildStartPage();
    BuildNewPage();
    BuildOpenPage();
}

void TStartupDialog::BuildStartPage() {
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    auto* create = BigButton("Crea Nuovo Profilo", "Crea un nuovo profilo di monitoraggio", "NewBtn");
    auto* open = BigButton("Apri Profilo Esistente", "Apri un profilo precedentemente creato", "OpenBtn");
    lastButton_ = BigButton("Apri Ultimo Profilo", kNoLastProfile, "LastBtn");
    auto* quick = BigButton("Quick Host Scan", "Analizza rapidamente un singolo Host", "QuickBtn");
    auto* quit = BigButton("Uscita", "Esci da Vantorix", "ExitBtn");
    for (auto* b : {create, open, lastButton_, quick, quit}) l->addWidget(b);
    quickButton_ = quick;
    quick->setEnabled(false);  // until the main window gives its quick host scan
    connect(quick, &QPushButton::clicked, this, [this] {
        if (quickScan_) quickScan_();
    });
    connect(create, &QPushButton::clicked, this, [this] { ShowNewPage(); });
    connect(open, &QPushButton::clicked, this, [this] { ShowPage(kOpenPage); });
    connect(lastButton_, &QPushButton::clicked, this, [this] { OpenLast(); });
    // Only "Uscita" leaves the wizard without a profile (and so ends the program).
    connect(quit, &QPushButton::clicked, this, [this] { QDialog::reject(); });
    pages_->addWidget(page);
}

void TStartupDialog::BuildNewPage() {
    auto* page = new QWidget;
    auto* g = new QGridLayout(page);
    g->addWidget(new QLabel("<b>Creazione Nuovo Profilo</b>"), 0, 0, 1, 3);
    g->addWidget(new QLabel("Nome Profilo"), 1, 0);
    name_ = new QLineEdit;
    name_->setObjectName("NewVTX");
    name_->setMaxLength(64);
    g->addWidget(name_, 1, 1, 1, 2);
    g->addWidget(new QLabel("Velocità"), 2, 0);
    speed_ = new QComboBox;
    speed_->setObjectName("TempConf");
    for (const auto& t : SpeedTemplates()) speed_->addItem(t.name);
    g->addWidget(speed_, 2, 1, 1, 2);
    range_ = new RangeChooser("Elenco Interfacce", "Specifica manualmente il Range di Scan");
    g->addWidget(range_, 3, 0, 4, 3);
    precise_ = new QCheckBox("Calcola precisamente gli Hop");
    precise_->setObjectName("PreciseHop");
    precise_->setToolTip("Utilizza l'algoritmo proprietario di Precise Hop Count");
    g->addWidget(precise_, 7, 0, 1, 3);
    auto* back = new QPushButton("Indietro");
    back->setObjectName("NewBack");
    auto* next = new QPushButton("Avanti");
    next->setObjectName("NewNext");
    g->addWidget(back, 8, 1);
    g->addWidget(next, 8, 2);
    pageDefaults_[kNewPage] = next;
    connect(back, &QPushButton::clicked, this, [this] { ShowPage(kStartPage); });
    connect(next, &QPushButton::clicked, this, [this] { NewNext(); });
    pages_->addWidget(page);
}

void TStartupDialog::BuildOpenPage() {
    auto* page = new QWidget;
    auto* g = new QGridLayout(page);
    g->addWidget(new QLabel("<b>Apri Profilo Esistente</b>"), 0, 0, 1, 4);
    recentList_ = new QListWidget;
    recentList_->setObjectName("RecList");
    recentList_->setSortingEnabled(true);
    g->addWidget(new QLabel("Profili Recenti"), 1, 0);
    g->addWidget(recentList_, 2, 0, 3, 2);
    auto* preview = new QWidget;
    auto* pg = new QGridLayout(preview);
    pg->addWidget(new QLabel("<b>Anteprima Profilo</b>"), 0, 0, 1, 2);
    pg->addWidget(new QLabel("Totale IP in lista:"), 1, 0);
    previewCount_ = new QLabel;
    previewCount_->setObjectName("TotIP");
    pg->addWidget(previewCount_, 1, 1);
    pg->addWidget(new QLabel("Report:"), 2, 0);
    previewReport_ = new QLabel;
    previewReport_->setObjectName("ReportDate");
    pg->addWidget(previewReport_, 2, 1);
    previewRanges_ = new QTreeWidget;
    previewRanges_->setObjectName("AntRanges");
    previewRanges_->setHeaderLabels({"Da IP", "a IP"});
    previewRanges_->setRootIsDecorated(false);
    pg->addWidget(previewRanges_, 3, 0, 1, 2);
    auto* cover = new QLabel("Selezionare\nun Profilo\ndall'Elenco");
    cover->setObjectName("Cover");
    cover->setAlignment(Qt::AlignCenter);
    cover->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // The cover takes the preview's place while nothing is selected.
    previewStack_ = new QStackedWidget;
    previewStack_->addWidget(cover);
    previewStack_->addWidget(preview);
    g->addWidget(previewStack_, 2, 2, 3, 2);
    connect(recentList_, &QListWidget::itemSelectionChanged, this, [this] { PreviewSelected(); });
    connect(recentList_, &QListWidget::itemDoubleClicked, this, [this] { OpenSelected(); });
    const char* names[] = {"OpenBack", "Browse", "DeleteBtn", "OpenNext"};
    const char* texts[] = {"Indietro", "Sfoglia", "Elimina Profilo", "Avanti"};
    QPushButton* buttons[4];
    for (int i = 0; i < 4; ++i) {
        buttons[i] = new QPushButton(texts[i]);
        buttons[i]->setObjectName(names[i]);
        g->addWidget(buttons[i], 5, i);
    }
    connect(buttons[0], &QPushButton::clicked, this, [this] { ShowPage(kStartPage); });
    connect(buttons[1], &QPushButton::clicked, this, [this] { Browse(); });
    connect(buttons[2], &QPushButton::clicked, this, [this] { DeleteSelected(); });
    connect(buttons[3], &QPushButton::clicked, this, [this] { OpenSelected(); });
    pageDefaults_[kOpenPage] = buttons[3];
    pages_->addWidget(page);
}

void TStartupDialog::ShowPage(int page) {
    pages_->setCurrentIndex(page);
    // Enter confirms the page: "Avanti" on the new and open pages.
    for (int i = 0; i < kPageCount; ++i) {
        if (pageDefaults_[i]) pageDefaults_[i]->setDefault(i == page);
    }
}

// Esc and the window manager's close button go back to the start page; on the start page they
// do nothing. Leaving without a profile ends the program, so only "Uscita" does that.
void TStartupDialog::reject() {
    if (pages_->currentIndex() != kStartPage) ShowPage(kStartPage);
}

void TStartupDialog::SetQuickScan(std::function<void()> quickScan) {
    quickScan_ = std::move(quickScan);
    quickButton_->setEnabled(static_cast<bool>(quickScan_));
}

QString TStartupDialog::RecentsFile() const { return QDir::current().filePath(kRecentsFileName); }

TStartupDialog::Choice TStartupDialog::Run(const QString& profileArgument) {
    Reset();
    FillInterfaces();
    FillRecents();
    ShowLastProfile();
    if (!profileArgument.isEmpty()) {
        QString path = profileArgument.trimmed();
        if (!path.contains('/')) path = QDir::current().filePath(path);
        if (CheckProfileFile(path.toStdString())) {
            SelectPath(path);
            QTimer::singleShot(0, this, [this] { OpenSelected(); });
        }
    }
    exec();
    return choice_;
}

void TStartupDialog::Reset() {
    choice_ = {};
    setWindowTitle("Vantorix Wizard");
    ShowPage(kStartPage);
    speed_->setCurrentIndex(0);
    name_->setText("NewProfile");
    range_->Reset();
    precise_->setChecked(true);
    recents_ = {};
}

void TStartupDialog::FillInterfaces() {
    interfaces_.clear();
    auto listed = ListInterfaces();
    if (listed) {
        interfaces_ = ScannableInterfaces(listed.value());
    } else {
        ShowMessage(this, QString::fromStdString(listed.error()), 0, QMessageBox::Critical);
    }
    range_->SetInterfaces(interfaces_);
}

void TStartupDialog::FillRecents() {
    recents_.Load(RecentsFile().toStdString());
    recentList_->clear();
    for (const auto& item : recents_.items()) {
        auto* row = new QListWidgetItem(QString::fromStdString(item.name), recentList_);
        row->setData(kPathRole, QString::fromStdString(item.path));
        row->setData(kPathBytesRole, QByteArray::fromStdString(item.path));
    }
    PreviewSelected();
}

void TStartupDialog::ShowLastProfile() {
    lastProfile_ = Registry(kSettingsKey).ReadString("LastProfile");
    if (!lastProfile_.isEmpty() && CheckProfileFile(lastProfile_.toStdString())) {
        lastButton_->setText(QString("Apri Ultimo Profilo (%1)\n%2")
                                 .arg(QString::fromStdString(RecentName(lastProfile_.toStdString())), lastProfile_));
    } else {
        lastButton_->setText(QString("Apri Ultimo Profilo\n") + kNoLastProfile);
    }
}

void TStartupDialog::ShowNewPage() {
    ShowPage(kNewPage);
    if (!range_->hasInterfaces()) ShowMessage(this, 150, kTitleWarning, QMessageBox::Warning);
}

void TStartupDialog::NewNext() {
    const QString name = name_->text();
    QString problem = range_->Problem();
    if (problem.isEmpty()) {
        if (const int id = CheckNewProfile("-", "-", name.toStdString())) problem = QStr(id);
    }
    const QString path = QDir::current().filePath(name + ".vtx");
    const bool exists = QFileInfo::exists(path);
    if (problem.isEmpty() && !CanCreateProfile(path.toStdString())) problem = QStr(154);
    if (!problem.isEmpty()) {
        ShowMessage(this, problem, kTitleMinorError, QMessageBox::Warning);
        return;
    }
    // An existing profile of that name is replaced only when the user says so.
    if (exists && !ConfirmReplace(name, path)) return;
    Choice c;
    c.kind = Choice::Kind::New;
    c.path = path;
    c.first = range_->first();
    c.last = range_->last();
    c.speedTemplate = speed_->currentText();
    c.preciseHopCount = precise_->isChecked();
    recents_.Add(path.toStdString());
    Accept(c);
}

bool TStartupDialog::ConfirmReplace(const QString& name, const QString& path) {
    const QString question =
        QString("Esiste già un profilo di nome '%1'.\nSostituirlo? I suoi nodi, i suoi range e il suo "
                "report andranno persi.")
            .arg(name);
    if (AskDefaultNo(this, question, kTitleConfirm) != QMessageBox::Yes) return false;
    // The old report belongs to the old profile: the new one starts without.
    std::error_code ec;
    std::filesystem::remove(ReportLogPathFor(path.toStdString()), ec);
    return true;
}

void TStartupDialog::SelectPath(const QString& path) {
    recents_.Add(path.toStdString());
    for (int i = 0; i < recentList_->count(); ++i) {
        if (recentList_->item(i)->data(kPathRole).toString() == path) {
            recentList_->setCurrentRow(i);
            return;
        }
    }
    auto* row = new QListWidgetItem(QString::fromStdString(RecentName(path.toStdString())), recentList_);
    row->setData(kPathRole, path);
    row->setData(kPathBytesRole, path.toUtf8());
    recentList_->setCurrentItem(row);
}

void TStartupDialog::OpenSelected() {
    QListWidgetItem* item = recentList_->currentItem();
    if (!item || !item->isSelected()) {
        ShowMessage(this, 159, kTitleWarning, QMessageBox::Information);
        return;
    }
    Choice c;
    c.kind = Choice::Kind::Open;
    c.path = item->data(kPathRole).toString();
    Accept(c);
}

void TStartupDialog::OpenLast() {
    if (recents_.Find(lastProfile_.toStdString()) < 0) return;
    SelectPath(lastProfile_);
    OpenSelected();
}

void TStartupDialog::PreviewSelected() {
    QListWidgetItem* item = recentList_->currentItem();
    const bool selected = item && item->isSelected();
    previewStack_->setCurrentIndex(selected ? 1 : 0);
    previewRanges_->clear();
    previewCount_->clear();
    previewReport_->clear();
    if (!selected) return;
    const auto preview = PreviewProfile(PathBytes(item));
    if (!preview) return;
    for (const auto& [first, last] : preview->ranges) {
        previewRanges_->addTopLevelItem(new QTreeWidgetItem({Dotted(first), Dotted(last)}));
    }
    previewCount_->setText(QString::number(preview->nodeCount));
    if (preview->reportStart) {
        previewReport_->setText(QString::fromStdString(FormatDateTime(*preview->reportStart)));
        previewReport_->setStyleSheet("color: green");
    } else {
        previewReport_->setText("NO");
        previewReport_->setStyleSheet("color: maroon");
    }
}

void TStartupDialog::Browse() {
    QFileDialog dialog(this, QString(), QDir::currentPath(), "Vantorix (*.vtx)");
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix("vtx");
    if (!dialog.exec() || dialog.selectedFiles().isEmpty()) return;
    const QString path = dialog.selectedFiles().first();
    const auto read = ReadFilePrefix(path.toStdString(), 16);
    if (!CheckProfileFile(path.toStdString())) {
        const bool magic = read && read.value().size() >= 8 &&
                           std::string(read.value().begin(), read.value().begin() + 8) == "Vantorix";
        ShowMessage(this, magic ? 158 : 157, kTitleSevereError, QMessageBox::Critical);
        return;
    }
    SelectPath(path);
}

void TStartupDialog::DeleteSelected() {
    QListWidgetItem* item = recentList_->currentItem();
    if (!item || !item->isSelected()) {
        ShowMessage(this, 159, kTitleHint, QMessageBox::Information);
        return;
    }
    const QString question = QString::asprintf(Str(160), item->text().toUtf8().constData());
    if (ShowMessage(this, question, kTitleConfirm, QMessageBox::Question) != QMessageBox::Yes) return;
    const std::string path = PathBytes(item);
    std::error_code ec;
    std::filesystem::remove(path, ec);
    std::filesystem::remove(ReportLogPathFor(path), ec);
    if (const long at = recents_.Find(path); at >= 0) {
        recents_.Remove(static_cast<std::size_t>(at));
    }
    delete item;
    PreviewSelected();
}

void TStartupDialog::Accept(const Choice& choice) {
    choice_ = choice;
    recents_.Save(RecentsFile().toStdString());
    Registry(kSettingsKey).WriteString("LastProfile", choice.path);
    accept();
}

}  // namespace vtx
