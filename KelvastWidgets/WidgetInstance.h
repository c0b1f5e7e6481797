#pragma once

// One widget program per user. The first start takes a lock (flock) on a
// file in $XDG_RUNTIME_DIR and listens on an owner-only local socket beside
// it; a later start finds the lock taken and, unless it was started in the
// background, asks the first one to open the gallery. The channel carries
// one JSON line per connection, {"kind":"gallery"}, answered {"ok":true};
// a peer of another user is closed unanswered.

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace kelvast {

class InstanceLock;

class WidgetInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        first, // this process holds the lock and listens
        running, // another process holds it
        alone, // no private runtime folder: no lock, no channel
    };

    /// The longest request line; the time a client has to send it.
    static constexpr qsizetype maximumRequest = 4096;
    static constexpr int requestTimeoutMs = 5000;

    /// In `runtimeFolder`; empty: $XDG_RUNTIME_DIR when it is private.
    explicit WidgetInstance(const QString& runtimeFolder = {}, QObject* parent = nullptr);
    ~WidgetInstance() override;

    /// $XDG_RUNTIME_DIR when it is an absolute folder of this user closed to
    /// everyone else; a shared folder would let another user take the name.
    static std::optional<QString> privateRuntimeFolder();

    Claim claim();
    QString lockPath() const;
    QString socketPath() const;

    /// Asks the running instance at `socketPath` to open its gallery;
    /// true when it answered yes. Blocking, at most `timeoutMs`.
    static bool askForGallery(const QString& socketPath, int timeoutMs = 3000);

signals:
    void galleryRequested();

private:
    void accept();
    void serve(QLocalSocket* socket);

    QString m_folder;
    std::unique_ptr<InstanceLock> m_lock;
    QLocalServer* m_server = nullptr;
};

} // namespace kelvast
