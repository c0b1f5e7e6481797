/*
 * A request starts on the bridge's thread, where a client is built from the cached key, the
 * running check and the port setting. The blocking work then runs detached on the free functions
 * below, which touch only the client and copied values, not the bridge. They turn exceptions into
 * plain results, and a continuation bound to the bridge completes the promise given to the caller.
 * A check also records its sentence and verdict; an import only returns its answer.
 */
#include "Quorvel/EditsBridge/EditsBridge.h"

#include "Quorvel/EditsBridge/AutomationSecrets.h"
#include "Quorvel/EditsBridge/URLSessionMCPTransport.h"

#include "KelvastCloud/URLSessionHTTPClient.h"
#include "core/KelvastError.h"
#include "core/RunDetached.h"
#include "mcp/ImportTool.h"
#include "platform/DefaultsKeys.h"

#include <QPromise>
#include <QUrl>

#include <algorithm>
#include <exception>
#include <limits>
#include <utility>

namespace quorvel {

namespace detail_editsbridge {

const kelvast::platform::DefaultsKeys::Registration editsPortRegistration({QStringLiteral("editsPort")});

/// What a tool listing brought: the tools, or the sentence of its failure.
struct ToolListing {
    std::optional<QList<kelvast::MCPToolDefinition>> tools;
    QString failure;
};

// The project's own errors carry a ready message; for the rest, the bytes of what() are read as
// UTF-8.
QString failureText(const std::exception& error)
{
    if (const auto* known = dynamic_cast<const kelvast::KelvastError*>(&error))
        return known->message();
    return QString::fromUtf8(error.what());
}

// Catches everything, so a failed listing travels back from the worker as data. Exactly one
// outcome is meant: `tools` set, even if the list is empty, or `failure` filled. The check shows
// that text, while the import ignores it.
ToolListing listEditsTools(kelvast::MCPClient& client)
{
    try {
        return {client.listTools(), {}};
    } catch (const std::exception& error) {
        return {std::nullopt, failureText(error)};
    } catch (...) {
        return {std::nullopt, QStringLiteral("Unbekannter Fehler")};
    }
}

// With the tools "b" and "a", where "b" is the import tool, the result is "Verbunden: 2 Werkzeuge,
// Import über „b“." and a second line "a, b". Without tools the second line is left out.
QString checkSentence(const QList<kelvast::MCPToolDefinition>& tools)
{
    QStringList names;
    for (const kelvast::MCPToolDefinition& tool : tools)
        names.append(tool.name);
    // Only the copied names are sorted, by UTF-16 code unit, so capitals come before small
    // letters. The import tool is searched in the endpoint's own order.
    std::sort(names.begin(), names.end());
    const std::optional<kelvast::MCPToolDefinition> importer = kelvast::ImportTool::find(tools);
    QString sentence = QStringLiteral("Verbunden: ") + QString::number(tools.size()) + QStringLiteral(" Werkzeuge");
    if (importer)
        sentence += QStringLiteral(", Import über „") + importer->name + QStringLiteral("“.");
    else
        sentence += QStringLiteral(". Kein Import-Werkzeug erkannt.");
    if (!names.isEmpty())
        sentence += QLatin1Char('\n') + names.join(QStringLiteral(", "));
    return sentence;
}

std::optional<QString> importThrough(kelvast::MCPClient& client, const QStringList& files, const QString& title,
                                     const std::optional<QString>& note)
{
    // The tools are listed before each import because both the tool's name and the shape of its
    // arguments come from the definition found there.
    const ToolListing listing = listEditsTools(client);
    if (!listing.tools)
        return std::nullopt;
    const std::optional<kelvast::MCPToolDefinition> tool = kelvast::ImportTool::find(*listing.tools);
    if (!tool)
        return std::nullopt;
    try {
        const kelvast::MCPToolResult result =
            client.callTool(tool->name, kelvast::ImportTool::arguments(*tool, files, title, note));
        // A call that went through can still report failure in its result; this is treated like an
        // exception, and the caller gets none.
        if (result.isError)
            return std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
    // The cover suggestion is mentioned only if a non-empty note was given and the tool can take
    // one. The number of files in the sentence is that of the list passed in, not a count from the
    // reply.
    const bool noteAccepted = note && !note->isEmpty() && kelvast::ImportTool::acceptsNote(*tool);
    return QStringLiteral("Edits hat ") + QString::number(files.size())
        + QStringLiteral(" Dateien über die Automation übernommen (") + tool->name + QStringLiteral(")")
        + (noteAccepted ? QStringLiteral(", mit Cover-Vorschlag.") : QStringLiteral("."));
}

} // namespace detail_editsbridge

EditsBridge::EditsBridge(QObject* parent) : QObject(parent)
{}

EditsBridge::~EditsBridge() = default;

QString EditsBridge::portKey()
{
    return QStringLiteral("editsPort");
}

int EditsBridge::port(const kelvast::platform::Defaults& defaults)
{
    const std::optional<qint64> stored = defaults.integer(portKey());
    if (!stored || *stored <= 0)
        return defaultPort;
    // Clamping comes before the narrowing to int, which could otherwise wrap into a plausible
    // port: 4294967376 would become 80. Clamped, it is 2147483647, and endpointURL() turns it
    // down.
    return int(std::min<qint64>(*stored, std::numeric_limits<int>::max()));
}

std::optional<QString> EditsBridge::endpointURL(const kelvast::platform::Defaults& defaults)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port(defaults));
    url.setPath(QStringLiteral("/mcp"));
    // A port beyond 65535 makes no address.
    if (!url.isValid() || url.port() != port(defaults))
        return std::nullopt;
    return url.toString();
}

QString EditsBridge::token()
{
    // A missing or unreadable key is cached as the empty text too, so the keychain is not asked
    // again until the bridge is rebuilt; setCachedToken() is the way to bring in a later key.
    if (!m_cachedToken)
        m_cachedToken = AutomationSecrets::read(AutomationSecrets::editsTokenAccount()).value_or(QString());
    return *m_cachedToken;
}

bool EditsBridge::isEditsRunning() const
{
    // No Edits for Linux exists, so no process of it can run here.
    return m_runningCheck ? m_runningCheck() : false;
}

std::unique_ptr<kelvast::MCPClient> EditsBridge::makeClient()
{
    const QString key = token();
    if (key.isEmpty() || !isEditsRunning())
        return nullptr;
    // The port is read for each client, so a changed setting takes effect with the next check or
    // import.
    const std::optional<QString> url = endpointURL(kelvast::platform::Defaults::standard());
    if (!url)
        return nullptr;
    auto transport = std::make_shared<URLSessionMCPTransport>(std::make_shared<kelvast::URLSessionHTTPClient>());
    return std::make_unique<kelvast::MCPClient>(*url, key, std::move(transport), QStringLiteral("Kelvast"),
                                                QStringLiteral("1.0"));
}

void EditsBridge::setOutcome(const QString& sentence, bool verified)
{
    // Each value is stored before its signal, but the sentence goes first: a listener to
    // lastCheckChanged still sees the previous verdict, and isVerifiedChanged follows if that
    // changes.
    if (m_lastCheck != sentence) {
        m_lastCheck = sentence;
        emit lastCheckChanged();
    }
    if (m_isVerified != verified) {
        m_isVerified = verified;
        emit isVerifiedChanged();
    }
}

QFuture<void> EditsBridge::check()
{
    // QPromise can only be moved, so a shared pointer lets the copied continuation hold it and
    // keeps it alive after this function returns.
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> done = promise->future();
    promise->start();
    std::shared_ptr<kelvast::MCPClient> client = makeClient();
    if (!client) {
        setOutcome(hasToken() ? QStringLiteral("Edits läuft gerade nicht.")
                              : QStringLiteral("Noch kein Zugangsschlüssel eingetragen."),
                   false);
        // On this path the outcome is set and signalled before the function returns, and the
        // caller receives a future that is already finished.
        promise->finish();
        return done;
    }
    // The worker's function holds its own share of the client, so the client outlasts this call.
    // The bridge's fields are changed only in the continuation.
    kelvast::whenFinished(this,
                          kelvast::runDetached(kelvast::TaskPriority::userInitiated,
                                               [client](const kelvast::DetachedStop&) {
                                                   return detail_editsbridge::listEditsTools(*client);
                                               }),
                          [this, promise](const QFuture<detail_editsbridge::ToolListing>& future) {
                              // A future that ended without a result has nothing to read; the
                              // earlier sentence and verdict then stay, and the promise is still
                              // finished so that nobody waits on it.
                              if (future.resultCount() > 0) {
                                  const detail_editsbridge::ToolListing listing = future.result();
                                  if (listing.tools)
                                      setOutcome(detail_editsbridge::checkSentence(*listing.tools), true);
                                  else
                                      setOutcome(QStringLiteral("Edits antwortet nicht: ") + listing.failure
                                                     + QStringLiteral(". Läuft Edits mit eingeschalteter Automation?"),
                                                 false);
                              }
                              promise->finish();
                          });
    return done;
}

QFuture<std::optional<QString>> EditsBridge::importFiles(const QStringList& files, const QString& title,
                                                         const std::optional<QString>& note)
{
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    QFuture<std::optional<QString>> answer = promise->future();
    promise->start();
    std::shared_ptr<kelvast::MCPClient> client = makeClient();
    if (!client) {
        // The result has to be added before finish(), since a finished promise takes no more.
        promise->addResult(std::nullopt);
        promise->finish();
        return answer;
    }
    kelvast::whenFinished(this,
                          kelvast::runDetached(kelvast::TaskPriority::userInitiated,
                                               [client, files, title, note](const kelvast::DetachedStop&) {
                                                   return detail_editsbridge::importThrough(*client, files, title,
                                                                                            note);
                                               }),
                          [promise](const QFuture<std::optional<QString>>& future) {
                              // A run that ended without a result gives the same none as a failed
                              // import, so callers can rely on one value being there.
                              promise->addResult(future.resultCount() > 0 ? future.result() : std::nullopt);
                              promise->finish();
                          });
    return answer;
}

} // namespace quorvel
