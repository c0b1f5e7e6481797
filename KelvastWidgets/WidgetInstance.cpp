/*
 * Lets one process per user own the widgets, with a lock deciding who is first and a local socket
 * carrying a later start's request. claim() takes the lock before it touches the socket, so only
 * the holder listens. accept() drops peers with another user id and hands the rest to serve(),
 * which reads one JSON line, answers it and emits galleryRequested(). The asking side is the
 * static askForGallery(), which blocks and needs no event loop. Both paths are built from
 * m_folder; while that is empty there is neither lock nor channel.
 */
#include "KelvastWidgets/WidgetInstance.h"

#include "files/StoredJSON.h"
#include "platform/UserAccount.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <nlohmann/json.hpp>

namespace kelvast {

namespace detail_widgetinstance {

// dump() without an indent writes no raw line break and escapes those inside strings, so the one
// added here is the only one and marks the end of the message.
QByteArray line(const nlohmann::json& value)
{
    const std::string text = value.dump();
    return QByteArray(text.data(), qsizetype(text.size())) + '\n';
}

bool isPrivateFolder(const QString& folder)
{
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return false;
    const QFileInfo info(folder);
    // isDir() and ownerId() follow a link to its target, so a symbolic link needs its own test to
    // be refused.
    if (!info.isDir() || info.isSymLink() || info.ownerId() != platform::UserAccount::userId())
        return false;
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // One bit for the group or for others is enough to refuse: 0700 passes, 0750 does not.
    return !(info.permissions() & others);
}

} // namespace detail_widgetinstance

WidgetInstance::WidgetInstance(const QString& runtimeFolder, QObject* parent) : QObject(parent)
{
    // A given folder that fails the test leaves m_folder empty instead of falling back to the
    // environment, so claim() then answers alone.
    if (!runtimeFolder.isEmpty())
        m_folder = detail_widgetinstance::isPrivateFolder(runtimeFolder) ? runtimeFolder : QString();
    else
        m_folder = privateRuntimeFolder().value_or(QString());
}

WidgetInstance::~WidgetInstance()
{
    // The body runs before the members are destroyed, so listening ends while m_lock still exists.
    if (m_server)
        m_server->close();
}

std::optional<QString> WidgetInstance::privateRuntimeFolder()
{
    const QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!detail_widgetinstance::isPrivateFolder(folder))
        return std::nullopt;
    return folder;
}

QString WidgetInstance::lockPath() const
{
    if (m_folder.isEmpty())
        return {};
    return QDir(m_folder).filePath(QStringLiteral("kelvast-widgets-%1.lock").arg(platform::UserAccount::userId()));
}

QString WidgetInstance::socketPath() const
{
    if (m_folder.isEmpty())
        return {};
    return QDir(m_folder).filePath(QStringLiteral("kelvast-widgets-%1.socket").arg(platform::UserAccount::userId()));
}

WidgetInstance::Claim WidgetInstance::claim()
{
    if (m_folder.isEmpty())
        return Claim::alone;
    if (!m_lock) {
        InstanceLock::Attempt attempt = InstanceLock::tryAcquire(lockPath());
        // A lock held elsewhere and a lock that cannot be taken are different answers: the first
        // makes this start hand over and end, the second lets it run without a lock.
        if (attempt.heldElsewhere())
            return Claim::running;
        if (!attempt.lock)
            return Claim::alone;
        m_lock = std::move(attempt.lock);
    }
    if (!m_server) {
        m_server = new QLocalServer(this);
        // Has to be set before listen(), which creates the socket with these access rights.
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &WidgetInstance::accept);
        // Holding the lock, a socket file left behind belongs to a process
        // that ended.
        QLocalServer::removeServer(socketPath());
        // A failed listen only warns. The lock is held all the same, so the answer stays first.
        if (!m_server->listen(socketPath()))
            qWarning("Die Widgets können keinen Kanal für einen zweiten Start öffnen: %s",
                     qPrintable(m_server->errorString()));
    }
    return Claim::first;
}

void WidgetInstance::accept()
{
    // Several clients may be waiting by the time this runs, so the loop takes them until none is
    // left.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (platform::UserAccount::peerUserId(socket->socketDescriptor()) != platform::UserAccount::userId()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        serve(socket);
    }
}

void WidgetInstance::serve(QLocalSocket* socket)
{
    // As a child of the socket the timer is deleted with it and cannot fire for a socket that is
    // gone.
    auto* timeout = new QTimer(socket);
    timeout->setSingleShot(true);
    connect(timeout, &QTimer::timeout, socket, [socket] { socket->abort(); });
    timeout->start(requestTimeoutMs);
    auto handle = [this, socket, timeout] {
        if (socket->property("served").toBool())
            return;
        // A request may arrive in pieces, so an unfinished line waits for the next readyRead; more
        // than maximumRequest bytes without a line break end the connection.
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > maximumRequest)
                socket->abort();
            return;
        }
        socket->setProperty("served", true);
        timeout->stop();
        const QByteArray request = socket->readLine(maximumRequest + 1).trimmed();
        // The last argument turns exceptions off: broken JSON gives a discarded value, which is no
        // object and so is answered as an unknown request.
        const nlohmann::json value =
            nlohmann::json::parse(request.constData(), request.constData() + request.size(), nullptr, false);
        const bool gallery = value.is_object() && value.contains("kind") && value["kind"] == "gallery";
        nlohmann::json reply = {{"ok", gallery}};
        if (!gallery)
            reply["error"] = "unknown request";
        socket->write(detail_widgetinstance::line(reply));
        socket->flush();
        socket->disconnectFromServer();
        if (gallery)
            emit galleryRequested();
    };
    connect(socket, &QLocalSocket::readyRead, this, handle);
    // Bytes that arrived before the connect above may bring no further signal, so they are handled
    // at once.
    if (socket->bytesAvailable() > 0)
        handle();
}

bool WidgetInstance::askForGallery(const QString& socketPath, int timeoutMs)
{
    if (socketPath.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(detail_widgetinstance::line({{"kind", "gallery"}}));
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    QByteArray reply;
    QElapsedTimer clock;
    clock.start();
    while (!reply.contains('\n') && reply.size() <= maximumRequest) {
        // Each wait gets only the time that is left: with 3000 ms allowed and 1200 ms gone, the
        // next one lasts at most 1800 ms.
        const int left = timeoutMs - int(clock.elapsed());
        if (left <= 0)
            break;
        if (!socket.waitForReadyRead(left)) {
            // The wait also fails when the other side closes right after answering, so what is
            // already buffered is still collected.
            reply += socket.readAll();
            break;
        }
        reply += socket.readAll();
    }
    if (!reply.contains('\n'))
        return false;
    const QByteArray first = reply.left(reply.indexOf('\n'));
    const nlohmann::json value =
        nlohmann::json::parse(first.constData(), first.constData() + first.size(), nullptr, false);
    return value.is_object() && value.contains("ok") && value["ok"] == true;
}

} // namespace kelvast
