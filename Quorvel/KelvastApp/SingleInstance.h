#pragma once

// One running instance per user: the first start listens on a local socket
// in $XDG_RUNTIME_DIR (owner-only); a second start hands its arguments over
// and exits. Without a private runtime folder there is no channel at all. One JSON object per line, one request per
// connection, each answered: {"kind":"open","arguments":[…]} → {"ok":true}; the intent kinds ("intent",
// "entities", "say") are answered by the intent channel (docs/command-line.md). Peers of another user are closed
// unanswered; a request longer than 64 KiB is refused with {"ok":false,"error":"too long"} (the rest of its line
// read and dropped), one slower than five seconds is dropped.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace quorvel {

class SingleInstanceServer : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype maximumRequest = 64 * 1024;
    static constexpr int requestTimeoutMs = 5000;
    /// The error of the answer to a request over `maximumRequest`.
    static constexpr const char* tooLongError = "too long";

    explicit SingleInstanceServer(QObject* parent = nullptr);
    ~SingleInstanceServer() override;

    /// Listens at `path`. Call only while holding the instance lock: a socket
    /// file left by a process that died is removed first.
    bool listen(const QString& path);
    QString errorString() const;

    /// The time a client has to send its whole line (tests shorten it).
    void setRequestTimeout(int ms) { m_requestTimeoutMs = ms; }
    /// Who sits at the other end of a connection, by its descriptor (tests
    /// stand in for the system's answer).
    void setPeerUser(std::function<std::optional<uint>(qintptr descriptor)> peerUser)
    {
        m_peerUser = std::move(peerUser);
    }

signals:
    /// A second start handed over its arguments.
    void openRequested(const QStringList& arguments);

private:
    void accept();
    void serve(QLocalSocket* socket);

    QLocalServer* m_server;
    /// Why the last listen failed before the server had the socket.
    QString m_error;
    int m_requestTimeoutMs = requestTimeoutMs;
    std::function<std::optional<uint>(qintptr)> m_peerUser;
};

namespace SingleInstance {

/// "$XDG_RUNTIME_DIR/quorvel-<uid>.socket". Absent when the runtime folder
/// is unset, missing, not ours or open to other users: a shared folder such
/// as /tmp would let another local user take the name first and receive the
/// links of this user's later starts.
std::optional<QString> socketPath();

/// The notice shown when there is no socket path: each start then runs on
/// its own.
QString noRuntimeFolderMessage();

enum class Forward {
    delivered, // the running instance took the arguments
    noServer, // nobody listens: this is the first instance
    noAnswer, // something listens but did not answer in time
    refused, // the running instance answered with an error
    tooLong, // the running instance refused the request as over its limit
};

/// Hands the arguments to the instance listening at `path`. Blocking; waits
/// at most `timeoutMs` for the answer.
Forward forward(const QString& path, const QStringList& arguments, int timeoutMs = 5000);

/// What a second start writes to its error output before it ends without a
/// window, for every outcome but `delivered` and `noServer` (empty for those):
/// a copy runs, so a second one would only open a window that saves nothing.
QString failureMessage(Forward outcome);

/// The arguments worth handing over: "brevlin:" links, and links of the
/// further schemes that end a provider's sign-in.
QStringList linksIn(const QStringList& arguments, const QStringList& signInSchemes = {});

} // namespace SingleInstance
} // namespace quorvel
