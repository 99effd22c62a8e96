#include "common/ui/app_start.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <system_error>

#include "common/app_folder.h"
#include "common/strings.h"
#include "common/ui/damaged_file_text.h"
#include "common/ui/registry.h"

namespace vtx {

void UseItalianForQtTexts() {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* catalogue : {"qtbase_it", "qtmultimedia_it"}) {
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(catalogue, folder)) {
            QCoreApplication::installTranslator(translator);
        } else {
            delete translator;
        }
    }
}

bool EnterApplicationFolder() {
    std::vector<std::string> warnings;
    auto folder = PrepareApplicationFolder(&warnings);
    std::error_code ec;
    if (folder) std::filesystem::current_path(folder.value(), ec);
    if (folder && !ec) {
        // A full or read-only folder: the program runs (the profile may live elsewhere).
        if (!warnings.empty()) {
            QStringList lines;
            for (const auto& warning : warnings) lines << QString::fromStdString(warning);
            QMessageBox::warning(nullptr, QString::fromUtf8(Str(kTitleWarning)), lines.join("\n"));
        }
        return true;
    }
    const QString why = folder ? QString::fromStdString(folder.value().string() + ": " +
                                                        ec.message())
                               : QString::fromStdString(folder.error());
    QMessageBox::critical(nullptr, QString::fromUtf8(Str(kTitleSevereError)), why);
    return false;
}

void TellAboutDamagedSettings() {
    const StoredFileRead read = Registry::CheckStorageFile();
    if (!read.error && !read.unreadable) return;
    const QString file = QString("il file delle impostazioni \"%1\"").arg(Registry::StorageFile());
    QString text;
    if (read.unreadable) {
        text = QString("Impossibile leggere %1 (%2). Le impostazioni di questa sessione non verranno salvate.")
                   .arg(file, QString::fromStdString(read.error.value_or("")));
    } else {
        text = QString("Il file delle impostazioni \"%1\" è danneggiato (%2): vengono usate le impostazioni "
                       "leggibili.\n%3")
                   .arg(Registry::StorageFile(), QString::fromStdString(*read.error), KeptOriginalText(read));
        if (read.keptAs.empty()) text += " Le impostazioni di questa sessione non verranno salvate.";
    }
    QMessageBox::warning(nullptr, QString::fromUtf8(Str(kTitleWarning)), text);
}

}  // namespace vtx
