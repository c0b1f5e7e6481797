#pragma once

// The client side of the Edits app's local automation endpoint (MCP over
// HTTP on 127.0.0.1): the connection check with its one German sentence, and
// the import of files through the endpoint's import tool. The key the user
// pasted is kept in the keychain (AutomationSecrets) and sent only as the
// bearer key of a client built for one operation; no client outlives its
// operation, so every check and import shakes hands anew.
//
// Edits has no Linux version, so no Edits process runs here: without one no
// client is built and nothing is sent (the key stays on this computer), the
// check says "Edits läuft gerade nicht." and an import gives no answer, so
// the hand-off shows the files in the file manager instead.
//
// Bound to the GUI thread; the client blocks, so every request runs on a
// pool thread and its outcome is applied back on the GUI thread.

#include "mcp/MCPClient.h"
#include "platform/Defaults.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class EditsBridge : public QObject {
    Q_OBJECT
public:
    /// Whether Edits runs on this computer.
    using RunningCheck = std::function<bool()>;

    /// The port when "editsPort" is missing, 0 or negative.
    static constexpr int defaultPort = 19501;

    explicit EditsBridge(QObject* parent = nullptr);
    ~EditsBridge() override;

    /// "editsPort".
    static QString portKey();
    /// The endpoint's port by the setting: missing, 0 or negative is 19501.
    static int port(const kelvast::platform::Defaults& defaults);
    /// "http://127.0.0.1:<port>/mcp"; none when no address can be made of it.
    static std::optional<QString> endpointURL(const kelvast::platform::Defaults& defaults);

    /// The sentence of the last check; none before the first.
    const std::optional<QString>& lastCheck() const { return m_lastCheck; }
    /// True after a check in which the endpoint listed its tools.
    bool isVerified() const { return m_isVerified; }

    /// The key as read from the keychain on first use (an absent key is the
    /// empty text); none until then.
    const std::optional<QString>& cachedToken() const { return m_cachedToken; }
    /// Whoever stores a new key sets it here too; the bridge does not watch
    /// the keychain.
    void setCachedToken(const QString& token) { m_cachedToken = token; }

    /// The key, possibly empty: read once, then from the cache.
    QString token();
    bool hasToken() { return !token().isEmpty(); }

    /// Whether Edits runs: never on this platform, where Edits has no
    /// version; tests put their own check in its place.
    bool isEditsRunning() const;
    /// Replaces the running check (tests); an empty one restores the
    /// platform's answer.
    void setRunningCheck(RunningCheck check) { m_runningCheck = std::move(check); }

    /// A new client for the endpoint with the key as bearer key, client
    /// "Kelvast" 1.0; none without a key, while Edits does not run, or when
    /// the address cannot be made.
    std::unique_ptr<kelvast::MCPClient> makeClient();

    /// Runs the connection check and records its outcome in `lastCheck` and
    /// `isVerified`; the future finishes once both are set. Virtual so that
    /// views can be tried against a bridge whose checks a test answers.
    virtual QFuture<void> check();

    /// Imports the files (absolute paths) through the endpoint's import tool;
    /// the sentence of what Edits took, or none when the automation did not
    /// take them. Leaves `lastCheck` and `isVerified` alone.
    QFuture<std::optional<QString>> importFiles(const QStringList& files, const QString& title,
                                                const std::optional<QString>& note);

signals:
    void lastCheckChanged();
    void isVerifiedChanged();

protected:
    /// Records a check's outcome; signals only what changed.
    void setOutcome(const QString& sentence, bool verified);

private:
    std::optional<QString> m_lastCheck;
    bool m_isVerified = false;
    std::optional<QString> m_cachedToken;
    RunningCheck m_runningCheck;
};

} // namespace quorvel
