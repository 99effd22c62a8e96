#pragma once
// Start-up steps both window programs share.

namespace vtx {

// Makes the application folder ready (created, shipped files installed) and makes it the
// current folder, where every data file is read and written. On failure it shows why in an
// error box and returns false; the program should then end.
bool EnterApplicationFolder();

// Checks the settings file (Registry::CheckStorageFile) and, when it is damaged or cannot be
// read, says so in a warning box with where the original went.
void TellAboutDamagedSettings();

// Qt's own texts (Yes/No, OK/Cancel, the font and file dialogs) in Italian, like every window of
// ours. Without the translation files installed they stay English.
void UseItalianForQtTexts();

}  // namespace vtx
