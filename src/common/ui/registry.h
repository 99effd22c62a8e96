#pragma once
// Settings that are not per profile, kept as text values under a key path such as
// "SOFTWARE\\Vantorix" or "Software\\Vantorix\\ToolBarSave3", with the value names and text
// forms the programs have always used. Stored in one INI file in the user's config folder; the
// root of every key path is stored as "SOFTWARE" whatever its spelling, and a value an earlier
// version stored under "Software" is still read, then moved when written.
//
// Used on the user-interface thread only.

#include <QByteArray>
#include <QSettings>
#include <QString>

#include <memory>

#include "common/file_io.h"

namespace vtx {

class Registry {
public:
    explicit Registry(const QString& keyPath);

    bool Contains(const QString& name) const;
    QString ReadString(const QString& name, const QString& fallback = {}) const;
    void WriteString(const QString& name, const QString& value);
    QByteArray ReadBytes(const QString& name) const;
    void WriteBytes(const QString& name, const QByteArray& value);
    void Remove(const QString& name);
    // Writes pending changes to disk now (they are also written when the object goes).
    void Flush();

    // The INI file every Registry uses. Tests point it at a temporary folder with
    // SetStorageFolder; otherwise it is $XDG_CONFIG_HOME/Vantorix/registry.ini.
    static QString StorageFile();
    static void SetStorageFolder(const QString& folder);

    // Reads the INI file once at start: a file with lines that are not INI lines (sections,
    // "name=value", comments, blanks) is damaged. Its values that can be read are used, and the
    // original is kept aside before anything is saved over it; when no copy could be kept (or
    // the file cannot be read), nothing is saved for the rest of the run.
    static StoredFileRead CheckStorageFile();

private:
    QString Key(const QString& name) const;
    QString FoundKey(const QString& name) const;
    void Write(const QString& name, const QVariant& value);

    QString group_;     // the key path as stored: the root always spelt "SOFTWARE"
    QString oldGroup_;  // the path as given, when it is spelt otherwise (read as a fallback)
    std::unique_ptr<QSettings> settings_;
};

}  // namespace vtx
