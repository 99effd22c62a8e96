#include "common/ui/damaged_file_text.h"

namespace vtx {

QString KeptOriginalText(const StoredFileRead& status) {
    if (!status.keptAs.empty()) {
        return QString("Il file originale è stato conservato come \"%1\".")
            .arg(QString::fromStdString(status.keptAs.string()));
    }
    return "Non è stato possibile conservare una copia del file originale: il file non verrà "
           "sovrascritto.";
}

QString DamagedFileText(const StoredFileRead& status, const QString& file, std::size_t read,
                        std::uint32_t promised) {
    if (status.unreadable) {
        return QString("Impossibile leggere %1. Il file non verrà sovrascritto.").arg(file);
    }
    QString subject = file;
    if (!subject.isEmpty()) subject[0] = subject[0].toUpper();
    return QString("%1 è danneggiato: voci lette %2 su %3.\n%4")
        .arg(subject)
        .arg(read)
        .arg(promised)
        .arg(KeptOriginalText(status));
}

}  // namespace vtx
