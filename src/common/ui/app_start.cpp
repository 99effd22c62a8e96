#include "common/ui/app_start.h"

#include <QMessageBox>
#include <QString>

#include <filesystem>
#include <system_error>

#include "common/app_folder.h"
#include "common/strings.h"

namespace vtx {

bool EnterApplicationFolder() {
    auto folder = PrepareApplicationFolder();
    std::error_code ec;
    if (folder) std::filesystem::current_path(folder.value(), ec);
    if (folder && !ec) return true;
    const QString why = folder ? QString::fromStdString(folder.value().string() + ": " +
                                                        ec.message())
                               : QString::fromStdString(folder.error());
    QMessageBox::critical(nullptr, QString::fromUtf8(Str(kTitleSevereError)), why);
    return false;
}

}  // namespace vtx
