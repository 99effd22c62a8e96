#include "common/ui/product_links.h"

#include <QDesktopServices>
#include <QUrl>

#include "common/ui/registry.h"

namespace vtx {

namespace {
constexpr char kSettingsKey[] = "SOFTWARE\\Vantorix";
}

QString ProductWebAddress() {
    return Registry(kSettingsKey).ReadString("ProductWebAddress", "https://vantorix.example");
}

QString ProductMailAddress() {
    return Registry(kSettingsKey).ReadString("ProductMailAddress", "info@vantorix.example");
}

void OpenProductWebPage() { QDesktopServices::openUrl(QUrl(ProductWebAddress())); }

}  // namespace vtx
