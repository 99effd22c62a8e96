#include "common/ui/registry.h"

#include <QDir>
#include <QStandardPaths>

#include <algorithm>
#include <string_view>

namespace vtx {

namespace {

QString& StorageFolderOverride() {
    static QString folder;
    return folder;
}

// Set when the file could not be kept aside: writing would lose what it held.
bool& SavingRefused() {
    static bool refused = false;
    return refused;
}

// An INI line: blank, a comment, a section or "name=value" with a name.
bool IsIniLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) return true;
    line.remove_prefix(first);
    if (line.front() == ';' || line.front() == '#') return true;
    if (line.front() == '[') return line.find(']') != std::string_view::npos;
    const auto equals = line.find('=');
    return equals != std::string_view::npos && equals > 0;
}

// The first line that is not an INI line (counted from 1), or 0 when every line is one.
std::size_t FirstDamagedLine(std::span<const std::uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (text.find('\0') != std::string_view::npos) return 1;
    std::size_t number = 0;
    for (std::size_t from = 0; from <= text.size();) {
        const std::size_t end = std::min(text.find('\n', from), text.size());
        ++number;
        if (!IsIniLine(text.substr(from, end - from))) return number;
        from = end + 1;
    }
    return 0;
}

// Key paths are compared without regard to case, as the registry they stand for does: the root
// is always spelt "SOFTWARE", so "Software\\Vantorix\\MRUHosts" lands beside
// "SOFTWARE\\Vantorix" in one section spelling.
QString CanonicalGroup(const QString& keyPath) {
    QString group = QString(keyPath).replace('\\', '/');
    const qsizetype root = group.indexOf('/');
    const QString first = group.left(root < 0 ? group.size() : root);
    if (first.compare("SOFTWARE", Qt::CaseInsensitive) == 0) group.replace(0, first.size(), "SOFTWARE");
    return group;
}

}  // namespace

Registry::Registry(const QString& keyPath)
    : group_(CanonicalGroup(keyPath)),
      oldGroup_(QString(keyPath).replace('\\', '/')),
      settings_(std::make_unique<QSettings>(StorageFile(), QSettings::IniFormat)) {
    if (oldGroup_ == group_) oldGroup_.clear();
}

QString Registry::StorageFile() {
    QString folder = StorageFolderOverride();
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                 "/Vantorix";
    }
    QDir().mkpath(folder);
    return folder + "/registry.ini";
}

void Registry::SetStorageFolder(const QString& folder) {
    StorageFolderOverride() = folder;
    SavingRefused() = false;
}

StoredFileRead Registry::CheckStorageFile() {
    const std::filesystem::path path = StorageFile().toStdString();
    StoredFileRead read;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return read;
    read = ReadStoredFile<StoredFileRead>(path, [&](std::span<const std::uint8_t> bytes) {
        StoredFileRead parsed;
        if (const std::size_t line = FirstDamagedLine(bytes)) {
            parsed.error = path.string() + ": la riga " + std::to_string(line) + " non è un'impostazione";
        }
        return parsed;
    });
    SavingRefused() = !read.mayBeSaved();
    return read;
}

QString Registry::Key(const QString& name) const { return group_ + '/' + name; }

// Where a value is found: its key, or the key an earlier version wrote under another spelling.
QString Registry::FoundKey(const QString& name) const {
    if (!oldGroup_.isEmpty() && !settings_->contains(Key(name)) &&
        settings_->contains(oldGroup_ + '/' + name)) {
        return oldGroup_ + '/' + name;
    }
    return Key(name);
}

bool Registry::Contains(const QString& name) const { return settings_->contains(FoundKey(name)); }

QString Registry::ReadString(const QString& name, const QString& fallback) const {
    return settings_->value(FoundKey(name), fallback).toString();
}

void Registry::Write(const QString& name, const QVariant& value) {
    if (SavingRefused()) return;
    settings_->setValue(Key(name), value);
    if (!oldGroup_.isEmpty()) settings_->remove(oldGroup_ + '/' + name);  // one spelling from now on
}

void Registry::WriteString(const QString& name, const QString& value) { Write(name, value); }

QByteArray Registry::ReadBytes(const QString& name) const {
    return settings_->value(FoundKey(name)).toByteArray();
}

void Registry::WriteBytes(const QString& name, const QByteArray& value) { Write(name, value); }

void Registry::Remove(const QString& name) {
    if (SavingRefused()) return;
    settings_->remove(Key(name));
    if (!oldGroup_.isEmpty()) settings_->remove(oldGroup_ + '/' + name);
}

void Registry::Flush() { settings_->sync(); }

}  // namespace vtx
