/*
 * Builds the service from its environment, changes its observable fields and moves the snapshot
 * and the portfolio between memory and the library's files. The setters go through assign(), which
 * emits the field's own signal and then, by way of noteDerived(), the signals of the values
 * computed from the fields. The user name and the access key are stored as soon as they are set,
 * while the two support files need a separate save call. followLibrary() empties the old library's
 * data and then loads the snapshot before the portfolio. A save copies its data first and lets
 * m_writer do the writing; it writes nothing when the current folder is not the one last loaded.
 */
#include "Quorvel/UnsplashService/UnsplashService.h"

#include "Quorvel/EditsBridge/AutomationSecrets.h"
#include "Quorvel/SupportFile/SupportFile.h"

#include "KelvastCloud/URLSessionHTTPClient.h"
#include "core/Calendar.h"
#include "core/GermanFormat.h"
#include "core/Unicode.h"
#include "platform/Defaults.h"
#include "platform/DefaultsKeys.h"
#include "platform/DesktopHandoff.h"
#include "platform/WebAuthSession.h"
#include "unsplash/UnsplashAttribution.h"
#include "unsplash/UnsplashClient.h"
#include "unsplash/UnsplashConfig.h"

#include "files/StoredJSON.h"

#include <QFile>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <limits>
#include <utility>
#include <variant>

namespace quorvel {

namespace detail_unsplashservice {

// Repeats the text returned by usernameKey(); the two must stay equal, or the registered key is no
// longer the one read and written below.
const kelvast::platform::DefaultsKeys::Registration unsplashUsernameRegistration({QStringLiteral("unsplashUsername")});

/// `a + b`, held at the largest value instead of overflowing.
qint64 unsplashSaturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // A sum can only overflow when both numbers have the same sign, so the sign of `b` alone tells
    // which end was passed: the largest value plus 1 stays the largest, the smallest plus -1 stays
    // the smallest.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

// Stands in for `Environment::later` when none is given. The timer is bound to `context`, so
// destroying that object also drops the pending call.
void unsplashRunLater(int ms, QObject* context, std::function<void()> run)
{
    QTimer::singleShot(ms, context, std::move(run));
}

} // namespace detail_unsplashservice

using namespace detail_unsplashservice;
using kelvast::unsplash::UnsplashPortfolio;
using kelvast::unsplash::UnsplashTokenStore;

QString UnsplashService::usernameKey()
{
    return QStringLiteral("unsplashUsername");
}

QString UnsplashService::webBase()
{
    return kelvast::unsplash::UnsplashConfig::webBase(kelvast::platform::Defaults::standard());
}

QString UnsplashService::webHost()
{
    return kelvast::unsplash::UnsplashConfig::webHost(kelvast::platform::Defaults::standard());
}

UnsplashService::UnsplashService(Environment environment) : m_environment(std::move(environment))
{
    // The scope comes first because both the token store and the read of the access key below
    // depend on it.
    m_scope = m_environment.keychainScope.value_or(kelvast::KeychainScope::release);
    m_http = m_environment.http ? m_environment.http : std::make_shared<kelvast::URLSessionHTTPClient>();
    if (!m_environment.later)
        m_environment.later = unsplashRunLater;
    m_writer.setMaxThreadCount(1);

    // A sealed installation keeps the token in memory only.
    m_tokenStore = UnsplashTokenStore::forScope(m_scope);
    // Read directly, without the setters' side effects; an unreadable value
    // counts as absent.
    m_username = kelvast::platform::Defaults::standard().string(usernameKey()).value_or(QString());
    m_storedAccessKey =
        AutomationSecrets::read(AutomationSecrets::unsplashAccessKeyAccount(), m_scope).value_or(QString());
    // Comes last because the setter computes inUse() and canSync() from the fields filled above.
    // Nobody can be connected to the object yet, so the signals reach no one.
    setToken(m_tokenStore.load());
}

UnsplashService::~UnsplashService()
{
    // The pending writes of the support files finish first.
    m_writer.waitForDone();
}

// ---- setters ------------------------------------------------------------------

template <typename T, typename Signal> void UnsplashService::assign(T& field, const T& value, Signal changed)
{
    // An equal value ends here without a signal, so callers may set a field again freely, and a
    // slot that sets the same value back cannot start a loop.
    if (field == value)
        return;
    // Taken before the assignment, because the old inUse() and canSync() cannot be computed
    // afterwards. Example: with no name, key, token or portfolio entry, setting a name turns
    // inUse() from false to true, while canSync() stays false until a key is there too.
    const Derived before = derived();
    field = value;
    emit(this->*changed)();
    noteDerived(before);
}

UnsplashService::Derived UnsplashService::derived() const
{
    return {inUse(), canSync()};
}

void UnsplashService::noteDerived(const Derived& before)
{
    // Computed after the field's own signal, so it includes changes made by slots of that signal.
    // Such a nested change can announce the same turn twice; observers should read the value, not
    // count signals.
    const Derived after = derived();
    if (after.inUse != before.inUse)
        emit inUseChanged();
    if (after.canSync != before.canSync)
        emit canSyncChanged();
    // Sent without comparing the text, after each assignment that changed a field, even one the
    // line does not use. Receivers have to read statusLine() again.
    emit statusLineChanged();
}

void UnsplashService::setUsername(const QString& username)
{
    // Lets the user enter the name as it is often written: "@fotowelt" followed by a line break
    // becomes "fotowelt".
    QString cleaned = kelvast::unicode::trimmed(username);
    cleaned.remove(u'@');
    if (cleaned != m_username) {
        assign(m_username, cleaned, &UnsplashService::usernameChanged);
    }
    kelvast::platform::Defaults::standard().setString(usernameKey(), m_username);
    // Setting the same name again keeps the numbers. With no snapshot in memory the call below is
    // harmless, since assign() ignores an equal value.
    if (m_snapshot && m_snapshot->username == m_username)
        return;
    // The numbers of another user leave memory; the file stays until the
    // next successful sync replaces it.
    setSnapshot(std::nullopt);
}

void UnsplashService::setStoredAccessKey(const QString& key)
{
    assign(m_storedAccessKey, key, &UnsplashService::storedAccessKeyChanged);
    // Every set is written (an empty key removes the item); a failing
    // keychain leaves the key in memory and is not reported.
    AutomationSecrets::write(key, AutomationSecrets::unsplashAccessKeyAccount(), m_scope);
}

// Changes memory only. The file keeps its old content until saveSnapshot() is called.
void UnsplashService::setSnapshot(const std::optional<UnsplashSnapshot>& snapshot)
{
    assign(m_snapshot, snapshot, &UnsplashService::snapshotChanged);
}

void UnsplashService::setSyncing(bool syncing)
{
    assign(m_isSyncing, syncing, &UnsplashService::isSyncingChanged);
}

void UnsplashService::setProgress(const std::optional<QString>& progress)
{
    assign(m_progress, progress, &UnsplashService::progressChanged);
}

void UnsplashService::setLastError(const std::optional<QString>& error)
{
    assign(m_lastError, error, &UnsplashService::lastErrorChanged);
}

void UnsplashService::setRateLimit(const kelvast::unsplash::UnsplashRateLimit& limit)
{
    assign(m_rateLimit, limit, &UnsplashService::rateLimitChanged);
}

// Does not touch the token store; whoever ends or renews a sign-in must update m_tokenStore as
// well, as disconnect() does.
void UnsplashService::setToken(const std::optional<kelvast::unsplash::UnsplashToken>& token)
{
    assign(m_token, token, &UnsplashService::tokenChanged);
}

void UnsplashService::setProfile(const std::optional<kelvast::unsplash::UnsplashProfile>& profile)
{
    assign(m_profile, profile, &UnsplashService::profileChanged);
}

void UnsplashService::setCollections(const QList<kelvast::unsplash::UnsplashCollection>& collections)
{
    assign(m_collections, collections, &UnsplashService::collectionsChanged);
}

void UnsplashService::setSigningIn(bool signingIn)
{
    assign(m_isSigningIn, signingIn, &UnsplashService::isSigningInChanged);
}

void UnsplashService::setAccountMessage(const std::optional<QString>& message)
{
    assign(m_accountMessage, message, &UnsplashService::accountMessageChanged);
}

void UnsplashService::setPortfolio(const UnsplashPortfolio& portfolio)
{
    assign(m_portfolio, portfolio, &UnsplashService::portfolioChanged);
}

void UnsplashService::setShowsStudio(bool shows)
{
    assign(m_showsStudio, shows, &UnsplashService::showsStudioChanged);
}

void UnsplashService::setStudioTab(UnsplashStudioTab tab)
{
    assign(m_studioTab, tab, &UnsplashService::studioTabChanged);
}

void UnsplashService::setLicenseRequest(const std::optional<QList<kelvast::RelativePath>>& paths)
{
    assign(m_licenseRequest, paths, &UnsplashService::licenseRequestChanged);
}

void UnsplashService::clearMessages()
{
    setPortfolioMessage(std::nullopt);
    setAccountMessage(std::nullopt);
}

// Null when no sign-in is waiting, and also once the session object has been destroyed, because
// the member is a guarded pointer.
kelvast::platform::WebAuthSession* UnsplashService::authSession() const
{
    return m_authSession.data();
}

QDateTime UnsplashService::now() const
{
    return m_environment.now ? m_environment.now() : QDateTime::currentDateTimeUtc();
}

// ---- wiring -------------------------------------------------------------------

void UnsplashService::followLibrary()
{
    const std::optional<QString> folder = libraryFolder();
    // Two missing folders compare equal too, so repeated calls without a library do nothing.
    if (folder == m_loadedLibrary)
        return;
    // Set before the files are read. saveSnapshot() and savePortfolio() compare it with the
    // current folder and write only when both agree.
    m_loadedLibrary = folder;
    // Nothing of the old library stays in memory, so nothing of it can be
    // written into the new library's files.
    setSnapshot(std::nullopt);
    setPortfolio(UnsplashPortfolio());
    setFreshlyOnline({});
    // Sizes measured under the old library's paths say nothing about the new one.
    if (!m_measuredPixels.isEmpty()) {
        m_measuredPixels.clear();
        emit measuredPixelsChanged();
    }
    // The snapshot has to be read first, because loadPortfolio() applies its matches to the
    // portfolio. Without a folder both return early and the emptied state stays.
    loadSnapshot();
    loadPortfolio();
}

void UnsplashService::scheduleStart()
{
    if (!canSync())
        return;
    // With the limit of 21600 seconds, numbers read 5 hours ago (18000) are kept and numbers read
    // 7 hours ago (25200) are fetched again. A snapshot without a date counts as stale.
    if (m_snapshot && m_snapshot->fetchedAt && m_snapshot->fetchedAt->secsTo(now()) <= staleAfterSeconds)
        return;
    const QPointer<UnsplashService> weak(this);
    // The conditions are tested again when the delay ends, since meanwhile a sync may have been
    // started by hand or the user may have disconnected. The guarded pointer also covers a `later`
    // that ignores its context.
    m_environment.later(startDelayMs, this, [weak] {
        if (weak && !weak->isSyncing() && weak->canSync())
            weak->sync();
    });
}

// ---- derived values -------------------------------------------------------------

bool UnsplashService::canSync() const
{
    return (!m_username.isEmpty()
            && !kelvast::unsplash::UnsplashConfig::effectiveAccessKey(m_storedAccessKey).isEmpty())
        || isSignedIn();
}

// Portfolio entries keep this true after disconnect(), which empties the name and the token but
// leaves the portfolio alone.
bool UnsplashService::inUse() const
{
    return !m_username.isEmpty() || isSignedIn() || !m_portfolio.entries.isEmpty();
}

// The order of the tests is the priority: a running sync hides an error, and an error hides the
// age of the numbers still held. The count shown is that of matched recordings, not of all photos
// at Unsplash.
QString UnsplashService::statusLine() const
{
    if (m_isSyncing)
        return m_progress.value_or(QStringLiteral("Frage Unsplash …"));
    if (m_lastError)
        return *m_lastError;
    if (m_snapshot && m_snapshot->fetchedAt)
        return QStringLiteral("Zahlen von Unsplash, Stand ")
            + kelvast::GermanFormat::relative(*m_snapshot->fetchedAt, now(), kelvast::Calendar::system())
            + QStringLiteral(" · ") + kelvast::GermanFormat::number(m_snapshot->matches.size())
            + QStringLiteral(" in deiner Bibliothek");
    if (canSync())
        return QStringLiteral("Noch nicht abgeglichen");
    return QStringLiteral("Benutzername und Access Key eintragen");
}

// ---- entry points ---------------------------------------------------------------

std::unique_ptr<kelvast::unsplash::UnsplashClient> UnsplashService::makeClient() const
{
    // The client gets the key and the token as they are at this moment. After a new sign-in or a
    // changed key, a new client has to be made.
    std::optional<QString> token;
    if (m_token)
        token = m_token->accessToken;
    // Handed on as it was given, possibly empty; the fallback to the system clock in now() is not
    // applied here.
    const std::function<QDateTime()> clock = m_environment.now;
    return std::make_unique<kelvast::unsplash::UnsplashClient>(
        kelvast::unsplash::UnsplashConfig::effectiveAccessKey(m_storedAccessKey), token, m_http,
        kelvast::unsplash::UnsplashConfig::apiBase(kelvast::platform::Defaults::standard()),
        kelvast::unsplash::UnsplashClient::Clock(clock));
}

std::optional<UnsplashMatch> UnsplashService::match(const QString& path) const
{
    if (!m_snapshot)
        return std::nullopt;
    const std::optional<kelvast::RelativePath> relative = kelvast::RelativePath::make(path);
    if (!relative)
        return std::nullopt;
    return m_snapshot->match(*relative);
}

std::optional<std::tuple<qint64, qint64, qint64>>
UnsplashService::totals(const QList<kelvast::RelativePath>& paths) const
{
    if (!m_snapshot)
        return std::nullopt;
    // Example: three paths, one matched with 100 views and no download number, one with 50 views
    // and 3 downloads, one without a match, give (2, 150, 3). A path listed twice is counted
    // twice.
    qint64 count = 0;
    qint64 views = 0;
    qint64 downloads = 0;
    for (const kelvast::RelativePath& path : paths) {
        const std::optional<UnsplashMatch> found = m_snapshot->match(path);
        if (!found)
            continue;
        count = unsplashSaturatingAdd(count, 1);
        views = unsplashSaturatingAdd(views, found->views.value_or(0));
        downloads = unsplashSaturatingAdd(downloads, found->downloads.value_or(0));
    }
    // None instead of three zeros, so that callers can tell photos without a match from matched
    // photos nobody has viewed yet.
    if (count == 0)
        return std::nullopt;
    return std::tuple{count, views, downloads};
}

std::optional<QUrl> UnsplashService::pageURL(const UnsplashMatch& match) const
{
    if (!m_snapshot)
        return std::nullopt;
    // Looked up in the current snapshot, so a match kept from an earlier one gives no address when
    // its photo is no longer there.
    const std::optional<kelvast::unsplash::UnsplashPhoto> photo = m_snapshot->photo(match.photoID);
    if (!photo)
        return std::nullopt;
    // The address came in a reply: only a web page goes to the desktop's
    // opener, never a local file or one of the application's own links.
    if (!photo->pageURL.isValid() || photo->pageURL.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0
        || photo->pageURL.host().isEmpty())
        return std::nullopt;
    return kelvast::unsplash::UnsplashAttribution::link(photo->pageURL);
}

bool UnsplashService::openWebPage(const QUrl& url) const
{
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0
        || url.host().isEmpty())
        return false;
    kelvast::platform::DesktopHandoff::openOrTell(url);
    // Means that the address was handed over, not that a browser opened it.
    return true;
}

// The signal carries no data, so `changed` has to read the snapshot itself. The connection ends
// when `context` or the service is destroyed.
void UnsplashService::connectSnapshotChanges(QObject* context, std::function<void()> changed)
{
    QObject::connect(this, &UnsplashService::snapshotChanged, context, std::move(changed));
}

void UnsplashService::connectPortfolioChanges(QObject* context, std::function<void()> changed)
{
    QObject::connect(this, &UnsplashService::portfolioChanged, context, std::move(changed));
}

void UnsplashService::clearSession()
{
    if (kelvast::platform::WebAuthSession* session = m_authSession.data()) {
        // Emptied before the cancellation, so code that runs because of cancel() already finds no
        // waiting session.
        m_authSession.clear();
        session->cancel();
    }
}

// Hides QObject::disconnect: called on this class, disconnect() ends the Unsplash account and
// leaves signal connections alone. To cut those, QObject::disconnect must be written out.
void UnsplashService::disconnect()
{
    m_tokenStore.clear();
    setToken(std::nullopt);
    setProfile(std::nullopt);
    setCollections({});
    setAccountMessage(std::nullopt);
    clearSession();
    setUsername(QString());
    // Needed besides setUsername(), which keeps a snapshot whose user name equals the new one,
    // here the empty name.
    setSnapshot(std::nullopt);
}

// ---- support files -------------------------------------------------------------

std::optional<QString> UnsplashService::snapshotURL() const
{
    const std::optional<QString> folder = libraryFolder();
    if (!folder)
        return std::nullopt;
    return SupportFile::url(QStringLiteral("unsplash"), *folder);
}

// Leaves the snapshot in memory as it is when nothing fitting is found; followLibrary() therefore
// clears it beforehand. The user name must already be set, because it decides whether the file's
// numbers are accepted.
void UnsplashService::loadSnapshot()
{
    const std::optional<QString> url = snapshotURL();
    if (!url)
        return;
    const std::optional<UnsplashSnapshot> loaded = UnsplashSnapshot::load(*url);
    // The numbers of another user name stay on disk, unread.
    if (!loaded || loaded->username != m_username)
        return;
    setSnapshot(loaded);
}

QFuture<void> UnsplashService::saveSnapshot()
{
    const std::optional<QString> url = snapshotURL();
    // The folder can change before followLibrary() has run. Data loaded from library A is then not
    // written while the folder already points to library B. The future returned here is finished
    // at once, so a finished future is no proof of a write.
    if (!url || !m_snapshot || m_loadedLibrary != libraryFolder())
        return QtFuture::makeReadyFuture();
    // The task works on copies, because the members may change on the service's thread while it
    // waits. The path is fixed now too, so a later change of library does not redirect the write.
    const UnsplashSnapshot snapshot = *m_snapshot;
    const QString path = *url;
    return QtConcurrent::run(&m_writer, [snapshot, path] {
        // An exception leaving the task would be stored in the future by QtConcurrent and thrown
        // at whoever waits for it.
        try {
            snapshot.save(path);
        } catch (const std::exception&) {
            // Not reported: the next successful sync tries again.
        }
    });
}

std::optional<QString> UnsplashService::portfolioURL() const
{
    const std::optional<QString> folder = libraryFolder();
    if (!folder)
        return std::nullopt;
    return SupportFile::url(QStringLiteral("unsplash-portfolio"), *folder);
}

void UnsplashService::loadPortfolio()
{
    // The block belongs to the file read last; each new read decides afresh whether that file may
    // be written.
    m_portfolioBlocked = false;
    const std::optional<QString> url = portfolioURL();
    if (!url)
        return;
    kelvast::StoredJSON::Outcome<UnsplashPortfolio> read = kelvast::StoredJSON::read<UnsplashPortfolio>(
        *url, now(), [](const QByteArray& bytes) { return UnsplashPortfolio::fromJson(kelvast::json::parse(bytes)); });
    if (!read.value()) {
        // A missing file is the ordinary empty start. An unreadable one is
        // set aside before anything is written, so the next save cannot
        // destroy the marks and the licence confirmation it holds; when it
        // cannot even be copied aside, it is never written over. Either is
        // told once, however often the portfolio is read again meanwhile.
        if (read.isUnreadable()) {
            // Decided before the return for an already told failure, so the block also holds on
            // repeated reads. With a copy set aside saving stays allowed; without one
            // savePortfolio() writes nothing.
            m_portfolioBlocked = !read.keptAs();
            if (read.alreadyTold())
                return;
            if (read.keptAs())
                SupportFile::detail::noteSetAside(*url, *read.keptAs());
            else
                SupportFile::detail::noteUnreadable(*url);
        }
        return;
    }
    UnsplashPortfolio loaded = std::move(*read.value());
    // Marks read from disk may be older than the snapshot, so its matches are applied before
    // observers see the portfolio. The result is in memory only; nothing is saved here.
    if (m_snapshot)
        loaded.apply(m_snapshot->matches);
    setPortfolio(loaded);
}

QFuture<void> UnsplashService::savePortfolio()
{
    const std::optional<QString> url = portfolioURL();
    // Besides the folder test known from saveSnapshot(), this keeps an unreadable file that has no
    // copy from being overwritten. Changes then live in memory only, and the caller still gets a
    // finished future.
    if (!url || m_loadedLibrary != libraryFolder() || m_portfolioBlocked)
        return QtFuture::makeReadyFuture();
    const UnsplashPortfolio portfolio = m_portfolio;
    const QString path = *url;
    return QtConcurrent::run(&m_writer, [portfolio, path] {
        try {
            portfolio.save(path);
        } catch (const std::exception&) {
            // Not reported; the portfolio in memory stays as changed.
        }
    });
}

} // namespace quorvel
