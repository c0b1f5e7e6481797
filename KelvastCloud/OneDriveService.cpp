/*
 * Signs the user in to OneDrive and keeps what the program knows of the drive: account, quota,
 * folders, speed, snapshot and move queue. Slow work goes to runDetachedThen as two lambdas: the
 * first works on captured copies and shared pointers, the second writes the result into the
 * members, and the setters emit a signal on change. m_state steers the rest: signIn starts from
 * signedOut, while the speed test, the snapshot refresh and the moves need connected. A restored
 * and a new sign-in both lead to refreshAccount, whose result applyAccount turns into account data
 * or an expired sign-in.
 */
#include "KelvastCloud/OneDriveService.h"

#include "KelvastCloud/CloudProviderConfig.h"
#include "KelvastCloud/OneDriveError.h"
#include "KelvastCloud/TokenManager.h"
#include "KelvastCloud/TokenStore.h"
#include "core/RunDetached.h"
#include "files/BatchCopier.h"
#include "platform/Defaults.h"
#include "platform/WebAuthSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFuture>
#include <QMetaObject>
#include <QUuid>

#include <utility>

namespace kelvast {

namespace detail_OneDriveService {

/// The error's German sentence, "unbekannter Fehler" without one.
QString describe(const std::exception_ptr& error)
{
    return error ? BatchCopier::reasonText(error) : QStringLiteral("unbekannter Fehler");
}

// Rethrows the stored error to learn its type. The pointer must not be null, since rethrowing a
// null one is undefined. A OneDriveError of another kind and any other exception give false.
bool isUnauthorized(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const OneDriveError& e) {
        return e.kind() == OneDriveError::Kind::unauthorized;
    } catch (...) {
        return false;
    }
}

} // namespace detail_OneDriveService

using detail_OneDriveService::describe;

/// What one account refresh read off the GUI thread.
struct OneDriveService::AccountRead {
    // Set when reading the account was refused; quota and folders were then not asked for and stay
    // empty.
    bool unauthorized = false;
    std::optional<OneDriveAccount> account;
    std::optional<DriveQuota> quota;
    QStringList folders;
};

OneDriveService::OneDriveService(QObject* parent) : QObject(parent)
{}

OneDriveService::OneDriveService(Setup setup, QObject* parent) : QObject(parent), m_setup(std::move(setup))
{
    // Lets signIn and signOut use the token manager, which a detached service does not have.
    m_attached = true;
    // The clock has to be filled in first, because loading the queue, the OAuth client and the
    // token manager below all use it.
    if (!m_setup.now)
        m_setup.now = [] { return QDateTime::currentDateTimeUtc(); };
    if (m_setup.defaults) {
        // Written straight into the member without a signal, as nothing can be connected to the
        // object while it is being constructed.
        m_isExpired = m_setup.defaults->boolean(expiredKey()).value_or(false);
        m_chosenFolder = m_setup.defaults->string(folderKey());
    }
    if (!m_setup.supportFolder.isEmpty()) {
        const QString file = supportFile(relocationsFileName());
        const auto outcome = CloudRelocationQueue::load(file, m_setup.now());
        // Without a value the queue stays empty. The application is told only of an unreadable
        // file that was not reported before.
        if (outcome.value())
            m_relocations = *outcome.value();
        else if (outcome.isUnreadable() && !outcome.alreadyTold() && m_setup.unreadable)
            m_setup.unreadable(file, outcome.keptAs());
    }
    m_oauth.emplace(m_setup.oauth, m_setup.http, m_setup.now);
    // The service and the Graph client share this one manager, so both work on the same sign-in.
    m_tokens = std::make_shared<TokenManager>(*m_oauth, m_setup.tokenStore, m_setup.now);
    m_client = std::make_shared<const OneDriveClient>(m_setup.http, m_tokens, m_setup.graphBaseURL, uploadChunkSize,
                                                      DriveLocation::personal());
    // Queued, so the creator can connect signals and set onConnected before the first state
    // change, which has to wait for the event loop.
    QMetaObject::invokeMethod(this, &OneDriveService::restore, Qt::QueuedConnection);
}

OneDriveService::~OneDriveService()
{
    // The session is a child of this object and would otherwise be deleted by the QObject
    // destructor, after the members are gone. The pointer is null if the session was deleted
    // earlier.
    if (m_authSession)
        delete m_authSession.data();
}

QString OneDriveService::supportFile(const QString& name) const
{
    return QDir(m_setup.supportFolder).filePath(name);
}

// ---- watched properties -------------------------------------------------------

void OneDriveService::setState(State state)
{
    // The exchange stores the new value and hands back the old one for the comparison, so a slot
    // of the signal already reads the new state. The setters below work the same way.
    if (std::exchange(m_state, state) != state)
        emit stateChanged();
}

void OneDriveService::setAccount(const std::optional<OneDriveAccount>& account)
{
    if (std::exchange(m_account, account) != account)
        emit accountChanged();
}

void OneDriveService::setQuota(const std::optional<DriveQuota>& quota)
{
    if (std::exchange(m_quota, quota) != quota)
        emit quotaChanged();
}

void OneDriveService::setLastError(const std::optional<QString>& error)
{
    if (std::exchange(m_lastError, error) != error)
        emit lastErrorChanged();
}

void OneDriveService::setExpired(bool expired)
{
    // Stored before the signal is sent, so a slot that reads the defaults finds the new flag
    // there.
    if (m_setup.defaults)
        m_setup.defaults->setBool(expiredKey(), expired);
    if (std::exchange(m_isExpired, expired) != expired)
        emit isExpiredChanged();
}

void OneDriveService::setDefaultFolder(const QString& folder)
{
    if (std::exchange(m_defaultFolder, folder) != folder)
        emit defaultFolderChanged();
}

void OneDriveService::setRootFolders(const QStringList& folders)
{
    if (std::exchange(m_rootFolders, folders) != folders)
        emit rootFoldersChanged();
}

void OneDriveService::setUploadSpeed(std::optional<double> speed)
{
    if (std::exchange(m_uploadSpeed, speed) != speed)
        emit uploadSpeedChanged();
}

void OneDriveService::setTestingSpeed(bool testing)
{
    if (std::exchange(m_isTestingSpeed, testing) != testing)
        emit isTestingSpeedChanged();
}

void OneDriveService::setRelocations(const CloudRelocationQueue& queue)
{
    if (std::exchange(m_relocations, queue) != queue)
        emit relocationsChanged();
}

bool OneDriveService::relocationHoldsBack(const RelativePath& destination) const
{
    return m_relocations.holdsBack(destination.string());
}

// ---- start, sign-in and sign-out ----------------------------------------------

void OneDriveService::restore()
{
    // A sign-out whose token removal failed is finished first; the session
    // the user ended never comes back by itself.
    if (m_setup.defaults && m_setup.defaults->boolean(signOutPendingKey()).value_or(false)) {
        // The state stays signedOut while the removal is tried again. If it fails once more, the
        // flag remains and the next start comes here too.
        retrySignOut();
        return;
    }
    std::shared_ptr<TokenManager> tokens = m_tokens;
    runDetachedThen(
        this, TaskPriority::userInitiated, [tokens] { return tokens->isSignedIn(); },
        [this](bool signedIn) {
            // The state is checked again because signIn may have been called while the tokens were
            // being looked up; that sign-in then decides the state.
            if (!signedIn || m_state != State::signedOut)
                return;
            setState(State::connected);
            refreshAccount();
        });
}

void OneDriveService::signIn()
{
    if (m_state != State::signedOut || !m_attached)
        return;
    // The callback below captures the request, since finishSignIn needs its state to read the code
    // from the callback address and its PKCE to redeem that code.
    const PKCE pkce = PKCE::generate();
    const AuthorizationRequest request = m_oauth->authorizationRequest(std::nullopt, pkce);
    // Clearing the old text first makes the same message count as a change if this attempt fails
    // in the same way, so lastErrorChanged is sent again.
    setLastError(std::nullopt);
    setState(State::signingIn);
    QPointer<OneDriveService> weak(this);
    auto* session = new platform::WebAuthSession(
        request.url, OneDriveConfig::callbackScheme(), request.state,
        [weak, request](const platform::WebAuthSession::Outcome& outcome) {
            if (!weak)
                return;
            if (outcome.callbackURL) {
                weak->finishSignIn(*outcome.callbackURL, request);
                return;
            }
            weak->setState(State::signedOut);
            // An empty error also differs from canceledLogin in this comparison and is reported as
            // "unbekannter Fehler". Only a cancelled login ends without a message.
            if (outcome.error != platform::WebAuthSession::Error::canceledLogin) {
                const QString why = outcome.error ? platform::WebAuthSession::describe(*outcome.error)
                                                  : QStringLiteral("unbekannter Fehler");
                weak->setLastError(QStringLiteral("Anmeldung nicht möglich: ") + why);
            }
            // Deleted later and not at once, because this code runs inside the session's own
            // callback.
            if (weak->m_authSession)
                weak->m_authSession->deleteLater();
        },
        this);
    if (m_authSession)
        m_authSession->deleteLater();
    // Set before the start, because the callback finds the session through this member, even if it
    // is called from within start.
    m_authSession = session;
    session->start();
}

void OneDriveService::finishSignIn(const QString& callbackURL, const AuthorizationRequest& request)
{
    std::shared_ptr<TokenManager> tokens = m_tokens;
    runDetachedThen(
        this, TaskPriority::userInitiated,
        [tokens, callbackURL, request]() -> std::exception_ptr {
            try {
                // Reading the code and redeeming it can both throw. The exception travels back as
                // a value, so the second lambda can turn it into the message on the GUI thread.
                tokens->signIn(OAuthClient::authorizationCode(callbackURL, request.state), request.pkce);
                return nullptr;
            } catch (...) {
                return std::current_exception();
            }
        },
        [this](std::exception_ptr error) {
            if (error) {
                setState(State::signedOut);
                setLastError(QStringLiteral("Anmeldung fehlgeschlagen: ") + describe(error));
                if (m_authSession)
                    m_authSession->deleteLater();
                return;
            }
            // New tokens replace whatever a failed sign-out left behind.
            if (m_setup.defaults)
                m_setup.defaults->remove(signOutPendingKey());
            // The service counts as connected before the account is known; for a moment account()
            // can still be empty, until the refresh below delivers it.
            setState(State::connected);
            setExpired(false);
            QPointer<OneDriveService> weak(this);
            // The session is kept until the refresh has ended, whether or not that succeeded.
            refreshAccount([weak] {
                if (weak && weak->m_authSession)
                    weak->m_authSession->deleteLater();
            });
        });
}

void OneDriveService::signOut()
{
    setExpired(false);
    if (m_attached) {
        // The flag holds no secret; it keeps the next start from restoring
        // tokens that could not be removed now.
        if (m_setup.defaults)
            m_setup.defaults->setBool(signOutPendingKey(), true);
        // The flag has to be set before this call, since a successful removal clears it again.
        retrySignOut();
    }
    // The properties change at once, without waiting for the token removal. The account goes
    // before the state, so slots of stateChanged do not see signedOut together with the old
    // account.
    setAccount(std::nullopt);
    setQuota(std::nullopt);
    setState(State::signedOut);
    if (onSignedOut)
        onSignedOut();
}

void OneDriveService::retrySignOut()
{
    std::shared_ptr<TokenManager> tokens = m_tokens;
    runDetachedThen(
        this, TaskPriority::userInitiated,
        [tokens] {
            // A failure becomes false, so the flag survives and restore tries the removal again at
            // the next start.
            try {
                tokens->signOut();
                return true;
            } catch (...) {
                return false;
            }
        },
        [this](bool removed) {
            if (removed && m_setup.defaults)
                m_setup.defaults->remove(signOutPendingKey());
        });
}

// ---- account, quota, folder and speed -----------------------------------------

void OneDriveService::refreshAccount(std::function<void()> done)
{
    // A detached service has no client. In that case done is called before this method returns,
    // not queued as after a real read.
    if (!m_client) {
        if (done)
            done();
        return;
    }
    std::shared_ptr<const OneDriveClient> client = m_client;
    runDetachedThen(
        this, TaskPriority::userInitiated,
        [client] {
            AccountRead read;
            try {
                read.account = client->account();
            } catch (...) {
                // Only a refused sign-in ends the read here, as the other two requests depend on
                // the same sign-in. After any other error, such as a lost network, the account
                // stays empty and quota and folders are still read.
                if (detail_OneDriveService::isUnauthorized(std::current_exception())) {
                    read.unauthorized = true;
                    return read;
                }
            }
            try {
                // Quota and folders each have their own try block, so a failed quota does not cost
                // the folder list.
                read.quota = client->quota();
            } catch (...) {
            }
            try {
                read.folders = client->folders(QString());
            } catch (...) {
            }
            return read;
        },
        [this, done](const AccountRead& read) { applyAccount(read, done); });
}

void OneDriveService::applyAccount(const AccountRead& read, std::function<void()> done)
{
    if (read.unauthorized) {
        setAccount(std::nullopt);
        setQuota(std::nullopt);
        setState(State::signedOut);
        setLastError(QStringLiteral("Die Anmeldung bei OneDrive gilt nicht mehr."));
        setExpired(true);
        if (onSignedOut)
            onSignedOut();
    } else {
        setAccount(read.account);
        // A quota that could not be read arrives empty and replaces the old one, unlike in
        // refreshQuota.
        setQuota(read.quota);
        setRootFolders(read.folders);
        if (onConnected)
            onConnected();
    }
    if (done)
        done();
}

void OneDriveService::refreshQuota(std::function<void()> done)
{
    if (!m_client) {
        if (done)
            done();
        return;
    }
    std::shared_ptr<const OneDriveClient> client = m_client;
    runDetachedThen(
        this, TaskPriority::userInitiated,
        [client]() -> std::optional<DriveQuota> {
            // A refused sign-in is not told apart here: every error becomes an empty quota, and
            // the state stays as it is. Noticing an expiry is left to refreshAccount.
            try {
                return client->quota();
            } catch (...) {
                return std::nullopt;
            }
        },
        [this, done](const std::optional<DriveQuota>& quota) {
            if (quota)
                setQuota(quota);
            if (done)
                done();
        });
}

// For example " Bilder / /2024/" splits into " Bilder ", " " and "2024". The blank piece shrinks
// to nothing and is dropped, which gives "Bilder/2024". Blanks inside a piece stay.
QString OneDriveService::cleanedFolder(const QString& path)
{
    QStringList kept;
    for (const QString& piece : path.split(u'/', Qt::SkipEmptyParts)) {
        qsizetype from = 0;
        qsizetype to = piece.size();
        while (from < to && (piece[from] == u' ' || piece[from] == u'\t'))
            ++from;
        while (to > from && (piece[to - 1] == u' ' || piece[to - 1] == u'\t'))
            --to;
        if (to > from)
            kept.append(piece.mid(from, to - from));
    }
    return kept.join(u'/');
}

void OneDriveService::chooseFolder(const QString& path)
{
    const QString folder = cleanedFolder(path);
    if (folder.isEmpty())
        return;
    if (m_setup.defaults)
        m_setup.defaults->setString(folderKey(), folder);
    if (std::exchange(m_chosenFolder, folder) != folder)
        emit chosenFolderChanged();
}

void OneDriveService::testUploadSpeed()
{
    if (m_state != State::connected || m_isTestingSpeed || !m_client)
        return;
    setTestingSpeed(true);
    std::shared_ptr<const OneDriveClient> client = m_client;
    runDetachedThen(
        this, TaskPriority::userInitiated,
        [client]() -> std::optional<double> {
            try {
                return client->measureUploadSpeed(speedSampleBytes);
            } catch (...) {
                return std::nullopt;
            }
        },
        [this](std::optional<double> speed) {
            // The speed is set before the test flag falls, so a slot of isTestingSpeedChanged
            // already reads the new result. A failed test clears an earlier speed.
            setUploadSpeed(speed);
            setTestingSpeed(false);
        });
}

// ---- drive snapshot -----------------------------------------------------------

void OneDriveService::refreshSnapshot(std::function<void(const DriveRefreshProgress&)> progress,
                                      std::function<void(Result<DriveRefresh>)> done)
{
    // The error is delivered at once, so done can run before this method returns.
    if (m_state != State::connected || !m_client) {
        if (done)
            done({std::nullopt, std::make_exception_ptr(OneDriveError::unauthorized())});
        return;
    }
    // Carries the results out of the worker, so the members are written only in the second lambda.
    struct Outcome {
        /// Set when the file was read in this step.
        std::optional<std::optional<OneDriveSnapshot>> loaded;
        Result<DriveRefresh> refresh;
    };
    const QString file = m_setup.supportFolder.isEmpty() ? QString() : supportFile(snapshotFileName());
    // The file is read until one load has come back; after that the snapshot in memory is the
    // starting point.
    const bool load = !m_snapshotLoaded;
    const std::optional<OneDriveSnapshot> remembered = m_snapshot;
    const QDateTime now = m_setup.now();
    // The guard is asked here, on the GUI thread; a second instance never writes.
    const bool mayWrite = this->mayWrite() && !file.isEmpty();
    std::shared_ptr<const OneDriveClient> client = m_client;
    QPointer<OneDriveService> weak(this);
    auto report = [weak, progress](const DriveRefreshProgress& value) {
        if (!progress || !weak)
            return;
        // Posted to the application, which outlives the service.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, progress, value] {
                // Checked again, because the service may have been destroyed between the posting
                // and this call.
                if (weak)
                    progress(value);
            },
            Qt::QueuedConnection);
    };
    runDetachedThen(
        this, TaskPriority::userInitiated,
        [client, file, load, remembered, now, mayWrite, report] {
            Outcome outcome;
            std::optional<OneDriveSnapshot> known = remembered;
            if (load) {
                known = file.isEmpty() ? std::nullopt : OneDriveSnapshot::load(file);
                // The outer optional is set even when no snapshot was found. An empty inner value
                // thus means "read, but nothing there", and the file is not read again.
                outcome.loaded = known;
            }
            try {
                DriveRefresh refresh = client->whole(known, now, report);
                // A failed save is ignored, as the refresh itself succeeded and its snapshot is
                // still handed on. The guard passed to save can answer true because the real one
                // was asked before the worker started.
                if (refresh.snapshot && mayWrite) {
                    try {
                        refresh.snapshot->save(file, [] { return true; });
                    } catch (...) {
                    }
                }
                // Moved only after the save, which still needs the snapshot inside.
                outcome.refresh.value = std::move(refresh);
            } catch (...) {
                outcome.refresh.error = std::current_exception();
            }
            return outcome;
        },
        [this, done](const Outcome& outcome) {
            // The loaded file is taken over even when the refresh failed, so the next attempt can
            // start from it. After a success the snapshot of the refresh takes its place.
            if (outcome.loaded) {
                m_snapshot = *outcome.loaded;
                m_snapshotLoaded = true;
            }
            if (outcome.refresh.value)
                m_snapshot = outcome.refresh.value->snapshot;
            if (done)
                done(outcome.refresh);
        });
}

// ---- moves inside OneDrive ----------------------------------------------------

void OneDriveService::saveRelocations()
{
    if (m_setup.supportFolder.isEmpty())
        return;
    const QString file = supportFile(relocationsFileName());
    try {
        // A missing guard counts as a refusal, as it does in mayWrite().
        m_relocations.save(
            file, m_setup.mayWrite ? m_setup.mayWrite : [] { return false; });
    } catch (...) {
        // The queue stays in memory and is written after the next job.
        qWarning("Die Umzugsliste von OneDrive ließ sich nicht sichern.");
    }
}

void OneDriveService::queueRelocation(const QList<CloudRelocation::Move>& moves)
{
    if (m_state != State::connected || moves.isEmpty())
        return;
    // The job is given the mirror folder of this moment, not the one chosen when it is carried
    // out.
    CloudRelocationQueue queue = m_relocations;
    queue.add(CloudRelocation(QUuid::createUuid(), m_setup.now ? m_setup.now() : QDateTime::currentDateTimeUtc(),
                              mirrorFolder(), moves));
    setRelocations(queue);
    saveRelocations();
    QMetaObject::invokeMethod(
        this, [this] { runRelocations(); }, Qt::QueuedConnection);
}

void OneDriveService::runRelocations(std::function<void()> done)
{
    // Here done is also called when another run is still going on, so it does not prove that the
    // queue has been worked off.
    if (m_state != State::connected || m_isRelocating || !m_client) {
        if (done)
            done();
        return;
    }
    m_isRelocating = true;
    runNextRelocation(m_relocations.pending(), std::move(done));
}

// Works as a chain in which each finished job calls this method with the rest of the list. With A
// and B pending, the first call takes A and passes on B, the second takes B, and the third finds
// the list empty and ends the run.
void OneDriveService::runNextRelocation(QList<CloudRelocation> jobs, std::function<void()> done)
{
    if (jobs.isEmpty()) {
        // Cleared before done is called, so done can start a new run.
        m_isRelocating = false;
        if (done)
            done();
        return;
    }
    const CloudRelocation job = jobs.takeFirst();
    std::shared_ptr<const OneDriveClient> client = m_client;
    runDetachedThen(
        this, TaskPriority::userInitiated,
        [client, job] {
            Result<CloudRelocation::Report> result;
            try {
                result.value = client->relocate(job);
            } catch (...) {
                result.error = std::current_exception();
            }
            return result;
        },
        [this, id = job.id(), jobs, done](const Result<CloudRelocation::Report>& result) {
            // Copied from the member now and not at the start of the run, so jobs added in the
            // meantime are kept.
            CloudRelocationQueue queue = m_relocations;
            if (result.value)
                queue.finish(id, *result.value);
            else
                queue.fail(id, describe(result.error));
            // The save is tried after each job, failed ones included, and before the next one
            // starts, so results already written survive if the program ends during the run.
            setRelocations(queue);
            saveRelocations();
            runNextRelocation(jobs, done);
        });
}

std::optional<CloudSyncRunner> OneDriveService::syncRunner(const QString& localRoot,
                                                           const QHash<RelativePath, QString>& itemIDs) const
{
    if (!m_client)
        return std::nullopt;
    // Only the item ids are filled in; the other fields of the inventory keep their defaults.
    RemoteInventory remote;
    remote.itemIDs = itemIDs;
    auto copy = std::make_shared<const OneDriveClient>(*m_client);
    return CloudSyncRunner(copy, localRoot, mirrorFolder(), remote, m_client);
}

} // namespace kelvast
