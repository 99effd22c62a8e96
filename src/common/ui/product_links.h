#pragma once
// The product's web page and mail address, shown in the wizard's header, the About window and the
// main window's caption. A site that runs its own copy of the pages may change them in the
// settings ("ProductWebAddress", "ProductMailAddress").

#include <QString>

namespace vtx {

QString ProductWebAddress();
QString ProductMailAddress();
// "&Visita Vantorix": the web page in the default browser.
void OpenProductWebPage();

}  // namespace vtx
