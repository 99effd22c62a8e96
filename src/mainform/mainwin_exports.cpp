// The main window's exports: the node list through "&Esporta come", and the automatic export
// after each refresh with its settings window and registry values.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QTimer>

#include <ctime>

#include "common/strings.h"
#include "common/ui/message_box.h"
#include "common/ui/product_links.h"
#include "common/ui/registry.h"
#include "report/node_statistics.h"
#include "report/profile_html.h"
#include "report/ui/grafici.h"
#include "report/ui/report_charts.h"
#include "export/node_export.h"
#include "export/ui/autoexp.h"
#include "export/ui/list_export.h"
#include "mainform/mainwin.h"
#include "mainform/mainwin_shared.h"
#include "hwaddr/mac_column.h"
#include "mainform/node_model.h"
#include "session/monitor_session.h"

namespace vtx {

// The list as the window shows it: its captions carry the sort marker.
ExportList TMainWin::NodeListNow() {
    std::vector<std::string> captions;
    for (int c = 0; c < model_->columnCount(); ++c) {
        captions.push_back(model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toStdString());
    }
    return NodeListForExport(session_->engine(), captions);
}

void TMainWin::BuildExportMenu(QMenu* exportAs) {
    const std::pair<const char*, ListFormat> items[] = {
        {"ANSI Text", ListFormat::Text}, {"CSV File", ListFormat::Csv}, {"Simple HTML", ListFormat::Html}};
    for (const auto& [text, format] : items) {
        exportAs->addAction(text, this, [this, format = format] {
            ExportListInteractively(this, format, NodeListNow(), NodeListXmlNames());
        });
    }
    exportAs->addAction("Graphic HTML", this, [this] { ExpHTMLClick(); });
    const std::pair<const char*, ListFormat> more[] = {
        {"XML File", ListFormat::Xml}, {"Word DOC", ListFormat::Doc}, {"Excel File", ListFormat::Xls}};
    for (const auto& [text, format] : more) {
        exportAs->addAction(text, this, [this, format = format] {
            ExportListInteractively(this, format, NodeListNow(), NodeListXmlNames());
        });
    }
    autoExportTimer_ = new QTimer(this);
    autoExportTimer_->setSingleShot(true);
    autoExportTimer_->setInterval(2000);
    connect(autoExportTimer_, &QTimer::timeout, this, [this] { AutoExportTick(); });
    autoExport_.folder = QDir::homePath().toStdString();
    autoExportWindow_ = new TAutoExpWnd(this);
}

void TMainWin::AutoExportClick() {
    if (auto chosen = autoExportWindow_->Ask(autoExport_)) autoExport_ = *chosen;
    SaveAutoExportSettings();  // written whichever way the window closed
}

void TMainWin::LoadAutoExportSettings() {
    Registry registry(mainwin::kSettingsKey);
    const QString folder = registry.ReadString("ProfileAutoExportFolder");
    if (!registry.Contains("ProfileAutoExportFolder") && !registry.Contains("ProfileAutoExportFileName")) return;
    autoExport_.folder = folder.toStdString();
    autoExport_.fileName = registry.ReadString("ProfileAutoExportFileName").toStdString();
    autoExport_.method = registry.ReadString("ProfileAutoExportMethod").toInt();
    autoExport_.enabled = registry.ReadString("ProfileAutoExportEnabled").toInt() != 0;
}

void TMainWin::SaveAutoExportSettings() {
    Registry registry(mainwin::kSettingsKey);
    registry.WriteString("ProfileAutoExportFolder", QString::fromStdString(autoExport_.folder));
    registry.WriteString("ProfileAutoExportFileName", QString::fromStdString(autoExport_.fileName));
    registry.WriteString("ProfileAutoExportMethod", QString::number(autoExport_.method));
    registry.WriteString("ProfileAutoExportEnabled", autoExport_.enabled ? "1" : "0");
}

// A refresh ended: the export follows two seconds later, when the cycle's last changes are in
// the list.
// While a report with automatic export runs, its pages are exported then too; "Esporta" and
// "Visualizza" wait for it.
void TMainWin::ScheduleAutoExport() {
    const bool reportExport = session_->engine().reportRunning && report_.autoExport;
    if (!autoExport_.enabled && !reportExport) return;
    SetViewAndExportEnabled(false);
    autoExportTimer_->start();
}

void TMainWin::AutoExportTick() {
    autoExportTimer_->stop();
    ExportProfileList();
    if (session_->engine().reportRunning && report_.autoExport) {
        GenerateReportPages(ReportMode::AutoExport, report_.autoExportFolder);
    }
    SetViewAndExportEnabled(true);
}

void TMainWin::ExportProfileList() {
    if (!autoExport_.enabled) return;
    static const ListFormat kMethods[] = {ListFormat::Text, ListFormat::Csv, ListFormat::Xml, ListFormat::Html,
                                          ListFormat::Mhtml};
    if (autoExport_.method < 0 || autoExport_.method > 4) return;  // any other method writes nothing
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string path = AutoExportPath(autoExport_, session_->profileName(), local);
    const auto written = WriteList(path, kMethods[autoExport_.method], NodeListNow(), NodeListXmlNames(),
                                   NodeIconBitmaps(QDir::currentPath().toStdString()));
    if (written && written.value()) {
        AppendLog(" * Automatic profile export Completed");
    } else {
        AppendLog(QString(" * Automatic profile export Failed: %1")
                      .arg(written ? QString("the list has no columns")
                                   : QString::fromStdString(written.error().message)));
    }
}

// "Graphic HTML": the profile as one web page with its charts, in a new folder.
void TMainWin::ExpHTMLClick() {
    ScanEngine& engine = session_->engine();
    ProfilePageData data;
    {
        std::lock_guard lock(engine.vtxData);
        for (std::size_t i = 0; i < engine.nodes.size(); ++i) {
            const NodeRow& row = engine.nodes.row(i);
            const MacColumnParts mac = SplitMacColumn(row.texts[kColMac]);
            data.rows.push_back({FormatDotted(row.record.ip), row.texts[kColStato], row.texts[kColDistanza],
                                 row.texts[kColSistOp], row.texts[kColHostName], row.texts[kColNbtName],
                                 row.texts[kColNbtUser], row.texts[kColSnmp],
                                 mac.mac.empty() ? text::kNone : mac.mac,
                                 mac.vendor.empty() ? text::kNone : mac.vendor});
        }
        data.online = engine.totals.online;
        data.offline = engine.totals.offline;
        for (const ScanRange& range : engine.ranges) data.ranges.emplace_back(FormatDotted(range.first), FormatDotted(range.last()));
    }
    if (data.rows.empty()) {
        ShowMessage(this, 222, 106, QMessageBox::Information);
        return;
    }
    const std::time_t now = std::time(nullptr);
    localtime_r(&now, &data.saved);
    QFileDialog dialog(this, "Scegli il Nome della Directory in cui verrà esportato in HTML il Profilo");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter("Directory (*)");
    dialog.selectFile(QString::fromStdString(ProposedProfileFolderName(session_->profilePath().string(), data.saved)));
    if (!dialog.exec() || dialog.selectedFiles().isEmpty() || engine.refreshRunning) return;
    const std::filesystem::path folder = dialog.selectedFiles().first().toStdString();
    data.webAddress = ProductWebAddress().toStdString();
    // The charts are those of the statistics window for all ranges.
    scanSel_->setCurrentIndex(0);
    const NodeStatistics statistics = CountStatistics(engine, std::nullopt);
    grafici().Fill(statistics, StatisticsCaption(0, scanSel_->currentText()));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ProfileExportError result =
        ExportProfileHtml(folder, data, "Report", [&statistics](const std::filesystem::path& images) {
            WriteStatisticsPies(statistics, images);
        });
    QApplication::restoreOverrideCursor();
    if (result == ProfileExportError::FolderNotCreated) ShowMessage(this, 194, kTitleError, QMessageBox::Critical);
    if (result == ProfileExportError::PageNotWritten) ShowMessage(this, 223, kTitleMinorError, QMessageBox::Critical);
}

}  // namespace vtx
