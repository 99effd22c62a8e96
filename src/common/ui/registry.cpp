#include "common/ui/registry.h"

#include <QDir>
#include <QStandardPaths>

namespace vtx {

namespace {

QString& StorageFolderOverride() {
    static QString folder;
    return folder;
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

void Registry::SetStorageFolder(const QString& folder) { StorageFolderOverride() = folder; }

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
    settings_->setValue(Key(name), value);
    if (!oldGroup_.isEmpty()) settings_->remove(oldGroup_ + '/' + name);  // one spelling from now on
}

void Registry::WriteString(const QString& name, const QString& value) { Write(name, value); }

QByteArray Registry::ReadBytes(const QString& name) const {
    return settings_->value(FoundKey(name)).toByteArray();
}

void Registry::WriteBytes(const QString& name, const QByteArray& value) { Write(name, value); }

void Registry::Remove(const QString& name) {
    settings_->remove(Key(name));
    if (!oldGroup_.isEmpty()) settings_->remove(oldGroup_ + '/' + name);
}

void Registry::Flush() { settings_->sync(); }

}  // namespace vtx
