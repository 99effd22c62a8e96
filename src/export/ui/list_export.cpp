#include "export/ui/list_export.h"

#include <QFileDialog>
#include <QMenu>
#include <QTreeWidget>

#include "common/ui/message_box.h"
#include "common/strings.h"

namespace vtx {

namespace {

struct DialogText {
    const char* title;
    const char* filter;
    const char* suffix;
};

DialogText TextOf(ListFormat format) {
    switch (format) {
        case ListFormat::Text: return {"Export as ANSI Text", "ANSI Text (*.txt)", "txt"};
        case ListFormat::Csv: return {"Export as CSV File", "CSV File (*.CSV *.csv)", "csv"};
        case ListFormat::Html: return {"Export as HTML Page", "HTML Page (*.html)", "html"};
        case ListFormat::Doc: return {"Export as Word Document", "WORD Document (*.doc)", "doc"};
        case ListFormat::Xls: return {"Export as Excel File", "Excel File (*.xls)", "xls"};
        case ListFormat::Xml: return {"Export as XML File", "XML File (*.xml)", "xml"};
        case ListFormat::Mhtml: return {"Esporta come Pagina MHTML", "Pagina MHTML (*.mht *.mhtml)", "mht"};
    }
    return {"", "", ""};
}

}  // namespace

bool ExportListInteractively(QWidget* parent, ListFormat format, const ExportList& list, const XmlNames& names,
                             const IconBitmaps& icons) {
    const DialogText text = TextOf(format);
    QFileDialog dialog(parent, text.title, QString(), text.filter);
    dialog.setObjectName("ListExpDialog");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(text.suffix);
    dialog.selectFile(QString());
    if (!dialog.exec() || dialog.selectedFiles().isEmpty()) return false;
    const std::string path = dialog.selectedFiles().first().toStdString();
    const auto written = WriteList(path, format, list, names, icons);
    if (!written) {
        ShowMessage(parent, QString::fromStdString(written.error().message), kTitleError, QMessageBox::Warning);
        return false;
    }
    return written.value();
}

ExportList ListFromTree(const QTreeWidget& tree) {
    ExportList list;
    const QTreeWidgetItem* header = tree.headerItem();
    for (int c = 0; c < tree.columnCount(); ++c) {
        const int align = header->textAlignment(c);
        const ColumnAlign a = align & Qt::AlignRight    ? ColumnAlign::Right
                              : align & Qt::AlignHCenter ? ColumnAlign::Center
                                                         : ColumnAlign::Left;
        list.columns.push_back({header->text(c).toStdString(), a});
    }
    for (int r = 0; r < tree.topLevelItemCount(); ++r) {
        const QTreeWidgetItem* item = tree.topLevelItem(r);
        ListRow row{item->text(0).toStdString(), {}, -1, 0};
        for (int c = 1; c < tree.columnCount(); ++c) row.subItems.push_back(item->text(c).toStdString());
        list.rows.push_back(std::move(row));
    }
    return list;
}

void AddListExportItems(QMenu* menu, QWidget* parent, std::function<ExportList()> list, const XmlNames& names) {
    const std::pair<const char*, ListFormat> items[] = {
        {"ANSI Text", ListFormat::Text}, {"CSV File", ListFormat::Csv},   {"HTML File", ListFormat::Html},
        {"XML File", ListFormat::Xml},   {"Word DOC", ListFormat::Doc},   {"Excel File", ListFormat::Xls}};
    for (const auto& [text, format] : items) {
        menu->addAction(text, parent, [parent, list, names, format = format] {
            ExportListInteractively(parent, format, list(), names);
        });
    }
}

}  // namespace vtx
