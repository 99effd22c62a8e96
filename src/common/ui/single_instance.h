#pragma once
// One running copy per user: the first start holds a lock and listens on a local socket named
// after the program; a second start hands its address to the running copy and ends. The socket
// is accessible to the same user only. User-interface thread only.

#include <QLockFile>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

class QLocalServer;

namespace vtx {

class SingleInstance : public QObject {
    Q_OBJECT

public:
    // `name`: "Vantorix" or "Hostorix".
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when no other copy runs; this copy then listens for hand-overs.
    bool IsFirst();

    // Stops being the running copy (the program is ending): a new start becomes the first.
    void Release();

    // Sends the address to the running copy: up to 10 tries, 100 ms apart. True when it went.
    static bool HandOver(const QString& name, std::uint32_t address);

signals:
    // A second start handed this address over (the 32-bit number, first octet highest).
    void AddressHandedOver(quint32 address);

private:
    void ReadHandOver();

    QString name_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};

}  // namespace vtx
