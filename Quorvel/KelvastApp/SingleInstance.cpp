/*
 * Carries a second start's arguments to the copy that already runs, over a local socket with one
 * JSON line each way. forward is the client side and blocks; SingleInstanceServer is the other
 * side and works from the event loop, where listen opens the socket, accept turns away other users
 * and serve collects one line per connection. A well-formed "open" request ends in openRequested,
 * while a line of another kind goes to IntentChannel. Both sides share the line format,
 * maximumRequest and tooLongError, so a change to one of these concerns both.
 */
#include "Quorvel/KelvastApp/SingleInstance.h"

#include "Quorvel/AppIntents/IntentChannel.h"
#include "core/PosixError.h"
#include "platform/Posix.h"
#include "platform/UserAccount.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <cerrno>

namespace quorvel {

namespace detail_singleinstance {

// A peer whose user cannot be told is an empty optional, which equals no number, so it counts as a
// stranger.
bool peerIsSameUser(QLocalSocket* socket, const std::function<std::optional<uint>(qintptr)>& peerUser)
{
    using namespace kelvast::platform;
    return peerUser(socket->socketDescriptor()) == UserAccount::userId();
}

// dump() without an indent writes no line breaks and escapes those inside strings, so the added
// newline is the only one and marks the end of the message.
QByteArray line(const nlohmann::json& value)
{
    const std::string text = value.dump();
    return QByteArray(text.data(), qsizetype(text.size())) + '\n';
}

void reply(QLocalSocket* socket, const nlohmann::json& value)
{
    socket->write(line(value));
    socket->flush();
    // disconnectFromServer() closes only after pending bytes are written; abort() here could lose
    // the reply.
    socket->disconnectFromServer();
}

void answer(QLocalSocket* socket, bool ok, const char* error = nullptr)
{
    nlohmann::json reply = {{"ok", ok}};
    if (error)
        reply["error"] = error;
    socket->write(line(reply));
    socket->flush();
    socket->disconnectFromServer();
}

} // namespace detail_singleinstance

SingleInstanceServer::SingleInstanceServer(QObject* parent) : QObject(parent), m_server(new QLocalServer(this))
{
    m_peerUser = &kelvast::platform::UserAccount::peerUserId;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstanceServer::accept);
}

SingleInstanceServer::~SingleInstanceServer() = default;

bool SingleInstanceServer::listen(const QString& path)
{
    // errorString() prefers m_error, so an old text would hide the server's own error after a
    // later attempt.
    m_error.clear();
    if (m_server->isListening())
        return m_server->listen(path); // refused, with Qt's own error
    QDir().mkpath(QFileInfo(path).absolutePath());
    QLocalServer::removeServer(path);
    // The socket is made owner-only by the platform layer and handed to the
    // server: Qt's own access option binds in a temporary folder beside it
    // and renames, and that folder's removal held the start for 0.1 s on a
    // busy disk.
    const int descriptor = kelvast::platform::UserAccount::listenForThisUser(path);
    if (descriptor < 0) {
        m_error = path + QStringLiteral(": ") + kelvast::posix::germanText(errno);
        return false;
    }
    // On success the server owns the descriptor. On failure it is still ours: the error text is
    // taken first, then the descriptor is closed and the socket file removed.
    if (!m_server->listen(qintptr(descriptor))) {
        m_error = m_server->errorString();
        kelvast::posix::close(descriptor);
        QLocalServer::removeServer(path);
        return false;
    }
    return true;
}

QString SingleInstanceServer::errorString() const
{
    return m_error.isEmpty() ? m_server->errorString() : m_error;
}

void SingleInstanceServer::accept()
{
    // One signal may stand for several waiting connections, so the queue is emptied. Each socket
    // deletes itself once disconnected and takes its timer along as a child.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!detail_singleinstance::peerIsSameUser(socket, m_peerUser)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        serve(socket);
    }
}

// The line may arrive in pieces over several readyRead signals, so the state between them lives in
// shared pointers held by the handler. It goes from collecting to handled, or to handled and
// refusedAsTooLong while the rest of a long line is drained.
void SingleInstanceServer::serve(QLocalSocket* socket)
{
    auto* timer = new QTimer(socket);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, socket, [socket] { socket->abort(); });
    timer->start(m_requestTimeoutMs);
    auto buffer = std::make_shared<QByteArray>();
    auto handled = std::make_shared<bool>(false);
    auto refusedAsTooLong = std::make_shared<bool>(false);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, timer, buffer, handled, refusedAsTooLong] {
        if (*refusedAsTooLong) {
            // The refusal is sent; the rest of the line is read and dropped
            // so the client can finish writing and read it. The request's
            // time limit still ends a client that never ends its line.
            if (socket->readAll().contains('\n'))
                socket->disconnectFromServer();
            return;
        }
        // One request per connection: whatever follows the first line is ignored.
        if (*handled)
            return;
        buffer->append(socket->readAll());
        const qsizetype end = buffer->indexOf('\n');
        // The limit does not count the newline. 65536 bytes without one still wait for more, 65537
        // are refused; a line of exactly 65536 bytes is accepted.
        if (end < 0 && buffer->size() <= maximumRequest)
            return;
        *handled = true;
        if (end < 0 || end > maximumRequest) {
            buffer->clear();
            *refusedAsTooLong = true;
            socket->write(detail_singleinstance::line({{"ok", false}, {"error", tooLongError}}));
            socket->flush();
            // With the newline already here nothing is left to drain. Otherwise the connection
            // stays open for the branch at the top of the handler.
            if (end >= 0)
                socket->disconnectFromServer();
            return;
        }
        // The limit covers sending the request only; an intent may take longer to answer.
        timer->stop();
        const QByteArray request = buffer->left(end);
        // With exceptions off, broken JSON gives a discarded value. It is no object, so it takes
        // the IntentChannel path below.
        const nlohmann::json value =
            nlohmann::json::parse(request.constData(), request.constData() + request.size(), nullptr, false);
        if (!value.is_object() || !value.contains("kind") || value["kind"] != "open") {
            // Answered once the model has it; the work goes on with the
            // application as its context, so a client that left early only
            // misses the reply.
            QPointer<QLocalSocket> client(socket);
            IntentChannel::handle(value, QCoreApplication::instance(), [client](const IntentReply& answer) {
                if (client && client->state() == QLocalSocket::ConnectedState)
                    detail_singleinstance::reply(client, answer.toJson());
            });
            return;
        }
        if (!value.contains("arguments") || !value["arguments"].is_array()) {
            detail_singleinstance::answer(socket, false, "unknown request");
            return;
        }
        QStringList arguments;
        // All or nothing: a single item that is not a string refuses the request before anything
        // is emitted.
        for (const nlohmann::json& item : value["arguments"]) {
            if (!item.is_string()) {
                detail_singleinstance::answer(socket, false, "arguments must be texts");
                return;
            }
            arguments.append(QString::fromStdString(item.get<std::string>()));
        }
        // The answer goes out before the signal, so slow slots do not use up the time the second
        // start waits.
        detail_singleinstance::answer(socket, true);
        emit openRequested(arguments);
    });
}

namespace SingleInstance {

std::optional<QString> socketPath()
{
    const QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return std::nullopt;
    const QFileInfo info(folder);
    // isDir() follows links, so a link to a folder must be ruled out separately.
    if (!info.isDir() || info.isSymLink() || info.ownerId() != kelvast::platform::UserAccount::userId())
        return std::nullopt;
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // A single group or other bit is enough to refuse: mode 0700 passes, 0750 does not.
    if (info.permissions() & others)
        return std::nullopt;
    return QDir(folder).filePath(QStringLiteral("quorvel-%1.socket").arg(kelvast::platform::UserAccount::userId()));
}

QString noRuntimeFolderMessage()
{
    return QStringLiteral("Quorvel findet keinen eigenen Laufzeitordner (XDG_RUNTIME_DIR). Ein zweiter Start holt "
                          "dieses Fenster darum nicht nach vorn, sondern öffnet ein eigenes, das nichts speichert.");
}

// Connects, sends one "open" line and reads until the first newline. The clock starts after the
// connection, so connecting and answering may each take up to timeoutMs.
Forward forward(const QString& path, const QStringList& arguments, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs)) {
        // No socket file, or one that nobody listens on (left by a process
        // that died): nobody runs. Anything else (a listener too busy to
        // take the connection in time) is a running copy that did not answer.
        const QLocalSocket::LocalSocketError error = socket.error();
        return error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError
            ? Forward::noServer
            : Forward::noAnswer;
    }
    nlohmann::json list = nlohmann::json::array();
    for (const QString& argument : arguments)
        list.push_back(argument.toStdString());
    socket.write(detail_singleinstance::line({{"kind", "open"}, {"arguments", list}}));
    // Writing and reading go on together: a running copy answers a request
    // over its limit before the whole line is written.
    QByteArray reply;
    QElapsedTimer clock;
    clock.start();
    while (!reply.contains('\n')) {
        // The time left shrinks with each round, so an answer that trickles in cannot stretch the
        // wait: with 5000 ms allowed and 1200 ms gone, the next wait is at most 3800 ms.
        const int left = timeoutMs - int(clock.elapsed());
        if (left <= 0)
            return Forward::noAnswer;
        // The wait also fails when the other side closes, and the answer may already be buffered
        // by then. A last read decides between an answer and none.
        if (!socket.waitForReadyRead(left)) {
            reply += socket.readAll();
            if (reply.contains('\n'))
                break;
            return Forward::noAnswer;
        }
        reply += socket.readAll();
        // Bounds the memory an answer without a newline can take.
        if (reply.size() > SingleInstanceServer::maximumRequest)
            return Forward::noAnswer;
    }
    const QByteArray first = reply.left(reply.indexOf('\n'));
    const nlohmann::json value =
        nlohmann::json::parse(first.constData(), first.constData() + first.size(), nullptr, false);
    if (value.is_object() && value.contains("ok") && value["ok"] == true)
        return Forward::delivered;
    if (value.is_object() && value.contains("error") && value["error"] == SingleInstanceServer::tooLongError)
        return Forward::tooLong;
    // An answer that is not valid JSON ends here too: something answered, but did not confirm.
    return Forward::refused;
}

QString failureMessage(Forward outcome)
{
    switch (outcome) {
    case Forward::delivered:
    case Forward::noServer:
        break;
    case Forward::tooLong:
        return QStringLiteral("Quorvel läuft schon, nimmt so lange Aufrufe aber nicht an (höchstens 64 KiB). Ein "
                              "zweites Fenster öffnet sich darum nicht.");
    case Forward::refused:
        return QStringLiteral("Quorvel läuft schon und hat diesen Aufruf abgelehnt. Ein zweites Fenster öffnet sich "
                              "darum nicht.");
    case Forward::noAnswer:
        return QStringLiteral("Quorvel läuft schon, hat aber nicht rechtzeitig geantwortet. Ein zweites Fenster öffnet "
                              "sich darum nicht; versuch es gleich noch einmal.");
    }
    // Reached for delivered and noServer, which need no message.
    return {};
}

// Keeps the matching arguments whole and in their order; others, such as plain file names, are
// dropped.
QStringList linksIn(const QStringList& arguments, const QStringList& signInSchemes)
{
    QStringList links;
    for (const QString& argument : arguments) {
        if (argument.startsWith(QLatin1String("brevlin:"), Qt::CaseInsensitive)) {
            links.append(argument);
            continue;
        }
        for (const QString& scheme : signInSchemes) {
            // The colon is part of the match, so a scheme "abc" does not take "abcd:x". An empty
            // scheme would match every argument that starts with a colon. The break keeps an
            // argument from being added twice when two schemes match.
            if (!scheme.isEmpty() && argument.startsWith(scheme + QLatin1Char(':'), Qt::CaseInsensitive)) {
                links.append(argument);
                break;
            }
        }
    }
    return links;
}

} // namespace SingleInstance
} // namespace quorvel
