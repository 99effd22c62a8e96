#include "common/ui/registry.h"

#include <QDir>
#include <QStandardPaths>

namespace vtx {

namespace {

QString& StorageFolderOverride() {
    static QString folder;
    return folder;
}

}  // namespace

Registry::Registry(const QString& keyPath)
    : group_(QString(keyPath).replace('\\', '/')),
      settings_(std::make_unique<QSettings>(StorageFile(), QSettings::IniFormat)) {}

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

bool Registry::Contains(const QString& name) const { return settings_->contains(Key(name)); }

QString Registry::ReadString(const QString& name, const QString& fallback) const {
    return settings_->value(Key(name), fallback).toString();
}

void Registry::WriteString(const QString& name, const QString& value) {
    settings_->setValue(Key(name), value);
}

QByteArray Registry::ReadBytes(const QString& name) const {
    return settings_->value(Key(name)).toByteArray();
}

void Registry::WriteBytes(const QString& name, const QByteArray& value) {
    settings_->setValue(Key(name), value);
}

void Registry::Remove(const QString& name) { settings_->remove(Key(name)); }

void Registry::Flush() { settings_->sync(); }

}  // namespace vtx
