/*
 * Runs the local server's life from the stored wish to the listening port and registers the tools
 * its calls are routed to. A start takes the stored key or makes one, opens the listener on a
 * worker thread and returns to the GUI thread, where the connection files are written before the
 * new state is announced. A generation counter, raised by every start and stop, lets a late result
 * recognise that it is outdated. The observed values change only through setters that emit a
 * signal on a real change.
 */
#include "Quorvel/AutomationService/AutomationService.h"

#include "Quorvel/AutomationService/AutomationAssignmentChanges.h"
#include "Quorvel/AutomationService/AutomationAssignments.h"
#include "Quorvel/AutomationService/AutomationBrands.h"
#include "Quorvel/AutomationService/AutomationOrganize.h"
#include "Quorvel/AutomationService/AutomationPosts.h"

#include "Quorvel/AppUpdates/AppVersionString.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "core/ErrorMessage.h"
#include "core/RunDetached.h"
#include "mcp/KelvastToolCatalog.h"
#include "mcp/MCPConnectionFile.h"
#include "mcp/MCPHTTPServer.h"
#include "platform/Defaults.h"
#include "platform/DefaultsKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

namespace quorvel {

namespace detail_AutomationService {

/// The connection this process last wrote to "mcp.json": where, and what.
struct WrittenConnection {
    // Kept with the record because the static removal has no instance to ask for its support
    // folder.
    QString path;
    kelvast::MCPConnectionFile record;
};

/// Shared by every instance; touched on the GUI thread only.
std::optional<WrittenConnection>& writtenConnection()
{
    static std::optional<WrittenConnection> written;
    return written;
}

std::optional<kelvast::MCPConnectionFile> readConnection(const QString& path)
{
    // Any failure to load counts as no connection, so a damaged file leads to the next key source
    // instead of an error.
    try {
        return kelvast::MCPConnectionFile::load(path);
    } catch (...) {
        return std::nullopt;
    }
}

void removeQuietly(const QString& path)
{
    // The result is ignored: a file that is already gone is as good as a removed one.
    QFile::remove(path);
}

const QString& enabledKey()
{
    static const QString key = QStringLiteral("automationEnabled");
    return key;
}
const QString& portKey()
{
    static const QString key = QStringLiteral("automationPort");
    return key;
}
const QString& lastContactKey()
{
    static const QString key = QStringLiteral("automationLastContact");
    return key;
}
// Runs during static initialisation. The keys come from functions with local statics, so they
// exist by then whatever the order of initialisation.
const kelvast::platform::DefaultsKeys::Registration registration({enabledKey(), portKey(), lastContactKey()});

} // namespace detail_AutomationService

using namespace detail_AutomationService;

AutomationService::Environment AutomationService::Environment::standard()
{
    Environment environment;
    environment.supportFolder = SupportFile::supportFolder();
    // Asked anew at each call, so a lock gained or lost after construction counts.
    environment.holdsInstanceLock = [] { return SupportFile::instanceLockState() == LockState::held; };
    environment.now = [] { return QDateTime::currentDateTimeUtc(); };
    environment.defaults = nullptr;
    environment.version = appVersionString();
    return environment;
}

AutomationService::AutomationService(Environment environment)
    : m_environment(std::move(environment)),
      m_rateBudget(kelvast::KelvastToolCatalog::rateLimit, kelvast::KelvastToolCatalog::rateWindow)
{
    // Calling an empty std::function throws, so gaps are filled here and later code calls both
    // without a check. Without a lock function the answer is no: the server never starts.
    if (!m_environment.holdsInstanceLock)
        m_environment.holdsInstanceLock = [] { return false; };
    if (!m_environment.now)
        m_environment.now = [] { return QDateTime::currentDateTimeUtc(); };
    if (m_environment.version.isEmpty())
        m_environment.version = QStringLiteral("0");
    // A stored value of another type counts as absent.
    m_lastContact = defaults().date(lastContactKey());
    setTool(QStringLiteral("status"),
            textTool([](AutomationService& service, AutomationModel& model, const CallContext&) {
                return service.status(model);
            }));
    setTool(QStringLiteral("request_backup"),
            textTool([](AutomationService& service, AutomationModel& model, const CallContext&) {
                return service.requestBackup(model);
            }));
    setTool(QStringLiteral("list_adventures"),
            textTool([](AutomationService& service, AutomationModel& model, const CallContext&) {
                return service.listAdventures(model);
            }));
    // Installed without the text wrapper because it returns a future of a whole tool result,
    // previews included, rather than one text at once.
    setTool(QStringLiteral("browse"),
            [](AutomationService& service, AutomationModel& model, const CallContext& context) {
                return service.browse(model, context);
            });
    setTool(QStringLiteral("open"),
            textTool([](AutomationService& service, AutomationModel& model, const CallContext& context) {
                return service.open(model, context);
            }));
    setTool(QStringLiteral("rate"),
            textTool([](AutomationService& service, AutomationModel& model, const CallContext& context) {
                return service.rate(model, context);
            }));
    AutomationOrganize::install(*this);
    AutomationAssignments::installHandoff(*this);
    setGroup(Group::assignments, AutomationAssignments::group());
    setGroup(Group::brands, AutomationBrands::group());
    setGroup(Group::posts, AutomationPosts::group());
}

AutomationService::~AutomationService()
{
    // Only the listener is stopped here; "mcp.json" stays until the static removal is called.
    ++m_generation;
    if (m_server)
        m_server->stop();
}

kelvast::platform::Defaults& AutomationService::defaults() const
{
    return m_environment.defaults ? *m_environment.defaults : kelvast::platform::Defaults::standard();
}

AutomationModel* AutomationService::model() const
{
    // Null both when the model has been destroyed and when the attached object does not implement
    // the surface.
    return dynamic_cast<AutomationModel*>(m_model.data());
}

QString AutomationService::connectionFilePath() const
{
    return QDir(m_environment.supportFolder).filePath(QStringLiteral("mcp.json"));
}

QString AutomationService::keyFilePath() const
{
    return QDir(m_environment.supportFolder).filePath(QStringLiteral("mcp-schluessel.json"));
}

quint16 AutomationService::requestedPort() const
{
    // Checked at full width before narrowing: a stored 70000 would otherwise wrap to 4464 and pass
    // as a valid port. Out of range, it yields 19502.
    const qint64 stored = defaults().integer(portKey()).value_or(0);
    if (stored < lowestPort || stored > highestPort)
        return defaultPort;
    return quint16(stored);
}

void AutomationService::setRequestedPort(quint16 port)
{
    defaults().setInteger(portKey(), port);
}

bool AutomationService::enabled() const
{
    return defaults().boolean(enabledKey()).value_or(false);
}

void AutomationService::setEnabled(bool on)
{
    defaults().setBool(enabledKey(), on);
}

QString AutomationService::portProblem() const
{
    return QStringLiteral("Port ") + QString::number(requestedPort())
        + QStringLiteral(" ist belegt oder nicht erlaubt. Anderen Port wählen.");
}

// ---- lifecycle ----------------------------------------------------------------

void AutomationService::attach(QObject* model)
{
    // Set before the start, so that a first tool call already finds the model.
    m_model = model;
    if (enabled()) {
        startServer();
        return;
    }
    stopServer();
    // The stop above removes only what this process wrote. This also clears a file left by an
    // earlier run, but only with the lock, since otherwise it may belong to another running
    // instance. The key file stays, so the next start keeps the key.
    if (m_environment.holdsInstanceLock())
        removeQuietly(connectionFilePath());
}

void AutomationService::startServer()
{
    // A server that is still opening counts too, so a second call cannot start a second listener.
    if (m_server)
        return;
    // Ends silently, with no problem set: the connection files belong to the instance that holds
    // the lock.
    if (!m_environment.holdsInstanceLock())
        return;
    QString key;
    try {
        // Reusing the stored key keeps clients connected across restarts; a new one is made only
        // when neither file holds any.
        key = storedToken().value_or(QString());
        if (key.isEmpty())
            key = kelvast::MCPConnectionFile::generateToken();
    } catch (const std::exception& error) {
        // No secure random source: no key, no server.
        setRunning(false);
        setProblem(kelvast::errorMessage(error));
        return;
    }

    const QHash<QString, QString>& aliases = kelvast::KelvastToolCatalog::aliases();
    QSet<QString> earlierNames;
    for (auto it = aliases.cbegin(); it != aliases.cend(); ++it)
        earlierNames.insert(it.key());
    kelvast::MCPServerCore core(QStringLiteral("kelvast"), m_environment.version,
                                kelvast::KelvastToolCatalog::instructions(), key, kelvast::KelvastToolCatalog::all(),
                                toolHandler(), earlierNames);
    auto server = std::make_shared<kelvast::MCPHTTPServer>(std::move(core), int(requestedPort()), maxBodySize,
                                                           std::chrono::seconds(30), std::chrono::seconds(30));
    // Held before it listens, so that a stop can reach a start still under way.
    m_server = server;
    // For example, a first start gets 1, a stop raises the counter to 2 and the next start gets 3.
    // If the first listener reports only then, its 1 no longer matches and its result is dropped.
    const qint64 generation = ++m_generation;
    // The listener's start blocks until it listens: off the GUI thread.
    QFuture<quint16> started = QtConcurrent::run([server] { return server->start(); });
    // The callback captures the key and generation of this start, as the members may belong to a
    // later one by the time it runs.
    kelvast::whenFinished(this, started, [this, server, generation, key](const QFuture<quint16>& done) {
        listenerStarted(server, generation, key, done);
    });
}

void AutomationService::failStart(const std::shared_ptr<kelvast::MCPHTTPServer>& server, qint64 generation)
{
    // Stopped even when outdated, since the service may no longer hold this server. Only the
    // current start may go on to change the state, or an old failure would take down its
    // successor.
    server->stop();
    if (generation != m_generation || m_server != server)
        return;
    m_server.reset();
    setRunning(false);
    setProblem(portProblem());
}

void AutomationService::listenerStarted(const std::shared_ptr<kelvast::MCPHTTPServer>& server, qint64 generation,
                                        const QString& key, QFuture<quint16> started)
{
    quint16 bound = 0;
    try {
        // Rethrows what the listener's start threw. A future can also finish without a result, for
        // instance when cancelled, and reading its result would then be invalid; hence the count
        // check.
        started.waitForFinished();
        if (started.resultCount() == 0) {
            failStart(server, generation);
            return;
        }
        bound = started.result();
    } catch (...) {
        failStart(server, generation);
        return;
    }
    // A stop or newer start came in between: this server closes without writing files or touching
    // the observed values.
    if (generation != m_generation || m_server != server) {
        server->stop();
        return;
    }
    // Holds the port actually bound, which is what clients must connect to.
    const kelvast::MCPConnectionFile record{bound, key};
    try {
        // Required for success: clients read port and key from this file, so a server they cannot
        // find is treated as a failed start.
        record.save(connectionFilePath());
    } catch (...) {
        failStart(server, generation);
        return;
    }
    try {
        record.save(keyFilePath());
    } catch (...) {
        // The key file only spares the assistant a new key after a restart.
    }
    // Remembered only after the save succeeded, as the removal compares the file with this record.
    writtenConnection() = WrittenConnection{connectionFilePath(), record};
    // Port and key come before the running state because signals reach direct slots at once:
    // whoever hears that the server runs can already read both.
    setPort(bound);
    setToken(key);
    setRunning(true);
    setProblem(std::nullopt);
}

void AutomationService::stopServer()
{
    // Raised even without a server, which outdates any start whose result is still on its way.
    ++m_generation;
    if (m_server) {
        // A start still under way holds the server and stops it when it
        // finds the generation changed; stopping here waits only for a
        // listener that is just opening.
        m_server->stop();
        m_server.reset();
    }
    // The key and the last problem are kept; clearing the port is enough to make the terminal
    // command disappear.
    setRunning(false);
    setPort(std::nullopt);
    removeConnectionFile();
}

void AutomationService::renewKey()
{
    // The stop must come first, or the start below would return early. Both files must go, because
    // a start takes the old key from whichever one still has it.
    stopServer();
    removeQuietly(keyFilePath());
    removeQuietly(connectionFilePath());
    startServer();
}

std::optional<QString> AutomationService::terminalCommand() const
{
    if (!m_port || !m_token)
        return std::nullopt;
    return QStringLiteral("kelvast verbinden ") + QString::number(*m_port) + QLatin1Char(' ') + *m_token;
}

std::optional<QString> AutomationService::storedToken() const
{
    // The running server's file is asked first. A file with an empty key is passed over like a
    // missing one.
    for (const QString& path : {connectionFilePath(), keyFilePath()}) {
        const std::optional<kelvast::MCPConnectionFile> record = readConnection(path);
        if (record && !record->token.isEmpty())
            return record->token;
    }
    return std::nullopt;
}

void AutomationService::removeConnectionFile()
{
    std::optional<WrittenConnection>& written = writtenConnection();
    if (!written)
        return;
    // The file is read again because another instance may have replaced it. If this process wrote
    // port 19502 and the file now names 19503, the records differ and it stays.
    const std::optional<kelvast::MCPConnectionFile> onDisk = readConnection(written->path);
    if (!onDisk)
        return;
    if (*onDisk != written->record)
        return; // another instance or a later start wrote it
    removeQuietly(written->path);
    // Forgotten after the removal, so a repeated call, such as on quitting after a stop, does
    // nothing.
    written.reset();
}

// ---- observed values ------------------------------------------------------------

void AutomationService::setRunning(bool running)
{
    if (m_isRunning == running)
        return;
    // Stored before the signal, so a slot that reads the value back gets the new one; the other
    // setters keep this order.
    m_isRunning = running;
    emit isRunningChanged();
}

void AutomationService::setPort(const std::optional<quint16>& port)
{
    if (m_port == port)
        return;
    m_port = port;
    emit portChanged();
}

void AutomationService::setToken(const std::optional<QString>& token)
{
    if (m_token == token)
        return;
    m_token = token;
    emit tokenChanged();
}

void AutomationService::setProblem(const std::optional<QString>& problem)
{
    if (m_problem == problem)
        return;
    m_problem = problem;
    emit problemChanged();
}

void AutomationService::setLastContact(const std::optional<QDateTime>& contact)
{
    // The store is written before the comparison, so it is brought up to date even when the value
    // in memory is unchanged and no signal follows.
    if (contact)
        defaults().setDate(lastContactKey(), *contact);
    else
        defaults().remove(lastContactKey());
    if (m_lastContact == contact)
        return;
    m_lastContact = contact;
    emit lastContactChanged();
}

void AutomationService::setSecureRequest(const std::optional<QString>& request)
{
    if (request == m_secureRequest)
        return;
    m_secureRequest = request;
    emit secureRequestChanged();
}

} // namespace quorvel
