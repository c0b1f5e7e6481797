// The Unsplash service over a model with a library in a temporary folder,
// a temporary defaults store and the in-memory keychain: the user name and
// key with their stores, the snapshot and portfolio files of the library
// (also across a library change), the delayed start with the test's clock
// and timers, the derived values, and the sign-in against a fake maker
// service and Unsplash API on 127.0.0.1 with a scripted browser that
// answers through the application's link router.

#include "Quorvel/UnsplashService/UnsplashService.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/KelvastApp/OpenURL.h"
#include "Quorvel/Sidebar/SidebarModel.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "Quorvel/tests/AppTestSupport.h"

#include "KelvastCloud/MorvaneAccountStore.h"
#include "KelvastCloud/URLSessionHTTPClient.h"
#include "core/Json.h"
#include "platform/Keychain.h"
#include "platform/WebAuthSession.h"
#include "testsupport/CaughtOpens.h"
#include "testsupport/LocalServer.h"
#include "unsplash/UnsplashClient.h"
#include "unsplash/UnsplashPortfolio.h"
#include "unsplash/UnsplashSnapshot.h"
#include "unsplash/UnsplashTokenStore.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace quorvel::testing {

namespace detail_unsplashservicetest {

using kelvast::RelativePath;
using kelvast::test::LocalServer;
using kelvast::unsplash::UnsplashPhoto;
using kelvast::unsplash::UnsplashPortfolio;
using kelvast::unsplash::UnsplashScope;
using kelvast::unsplash::UnsplashToken;
using kelvast::unsplash::UnsplashTokenStore;

const QDateTime unsplashTestNow = QDateTime(QDate{2026, 11, 20}, QTime(12, 0), QTimeZone::utc());

RelativePath unsplashTestPath(const char* text)
{
    return *RelativePath::make(QString::fromUtf8(text));
}

/// A library store whose folder the test changes.
class UnsplashTestLibrary : public LibraryStore {
public:
    using LibraryStore::setFolder;
    void refresh() override {}
    void recheckAccess() override {}
};

/// The maker account service: every request succeeds with a fixed token.
class UnsplashTestAccountHTTP : public kelvast::HTTPClient {
public:
    kelvast::HTTPReply send(const kelvast::HTTPRequest& request, std::stop_token) const override
    {
        kelvast::HTTPReply reply;
        reply.response.url = request.url;
        reply.response.status = 200;
        reply.body = R"({"token":"tok-konto"})";
        return reply;
    }
    kelvast::HTTPDownload download(const kelvast::HTTPRequest&, std::stop_token) const override { return {}; }
};

class UnsplashTestServices : public AppServices {
public:
    QString libraryFolder;
    std::shared_ptr<kelvast::InMemoryMorvaneAccountStore> accountStore =
        std::make_shared<kelvast::InMemoryMorvaneAccountStore>();
    UnsplashTestLibrary* library = nullptr;

    std::unique_ptr<VolumeMonitor> makeVolumeMonitor() override { return std::make_unique<SetVolumesMonitor>(); }
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        auto made = std::make_unique<UnsplashTestLibrary>();
        made->setFolder(libraryFolder);
        library = made.get();
        return made;
    }
    std::unique_ptr<kelvast::MorvaneAccountModel> makeAccount() override
    {
        return std::make_unique<kelvast::MorvaneAccountModel>(
            kelvast::MorvaneAccountClient(
                {QStringLiteral("http://127.0.0.1:9/api/auth"), QStringLiteral("http://127.0.0.1:9")},
                std::make_shared<UnsplashTestAccountHTTP>()),
            accountStore, [] { return QDateTime::currentDateTimeUtc(); }, kelvast::AccountDeletionClient::live({}));
    }
};

/// The service with the sync run counted and the sync run's setters open.
class CountingUnsplashService : public UnsplashService {
public:
    using UnsplashService::setSnapshot;
    using UnsplashService::setSyncing;
    using UnsplashService::setToken;
    using UnsplashService::UnsplashService;

    QCoro::Task<> sync() override
    {
        ++syncs;
        co_return;
    }
    int syncs = 0;
};

/// Serves events until the coroutine has ended.
bool unsplashTestFinished(QCoro::Task<> task)
{
    auto done = std::make_shared<bool>(false);
    QCoro::Task<> chained = task.then([done] { *done = true; });
    return kelvast::testing::waitFor([done] { return *done; });
}

/// Records the addresses the desktop was asked to open.
class UnsplashOpenedPages : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }
};

/// A timer the test fires itself.
struct UnsplashTestTimer {
    int ms = 0;
    std::function<void()> run;
};

} // namespace detail_unsplashservicetest

using namespace detail_unsplashservicetest;

class UnsplashServiceTest : public KeychainAppTest {
protected:
    void SetUp() override
    {
        KeychainAppTest::SetUp();
        libraryA = tempPath(QStringLiteral("Bibliothek A"));
        libraryB = tempPath(QStringLiteral("Bibliothek B"));
        ASSERT_TRUE(QDir().mkpath(libraryA));
        ASSERT_TRUE(QDir().mkpath(libraryB));
        defaults().setString(QStringLiteral("makerServiceBase"), QString::fromStdString(server.origin()));
        defaults().setString(QStringLiteral("unsplashApiBase"), QString::fromStdString(server.origin()));
        defaults().setString(QStringLiteral("unsplashWebBase"), QStringLiteral("https://unsplash.example"));
        services.libraryFolder = libraryA;
        m_oldBrowser = kelvast::platform::WebAuthSession::setBrowser([this](const QString& url) {
            opened.append(url);
            if (!answer)
                return true;
            const QString state = QUrlQuery(QUrl(url)).queryItemValue(QStringLiteral("state"));
            const QString callback = answer(state);
            QMetaObject::invokeMethod(
                qApp, [this, callback] { openURL(*model, callback); }, Qt::QueuedConnection);
            return true;
        });
    }
    void TearDown() override
    {
        service.reset();
        model.reset();
        kelvast::platform::WebAuthSession::setBrowser(m_oldBrowser);
        KeychainAppTest::TearDown();
    }

    void buildModel(bool signedInAccount = true)
    {
        if (signedInAccount) {
            const QDateTime now = QDateTime::currentDateTimeUtc();
            services.accountStore->save(kelvast::MorvaneAccountSession{
                QStringLiteral("better-auth.session_token"), QStringLiteral("k1"), QStringLiteral("u1"),
                QStringLiteral("lena@studio.de"), now.addDays(20), now.addSecs(-60)});
        }
        model = std::make_unique<AppModel>(&services);
        if (signedInAccount) {
            ASSERT_TRUE(waitFor([this] { return model->account().isSignedIn(); }));
        }
    }

    /// A service of the test's own, built now and attached to the model.
    CountingUnsplashService& makeService(std::optional<kelvast::KeychainScope> scope = kelvast::KeychainScope::release,
                                         bool attach = true)
    {
        UnsplashService::Environment environment;
        environment.keychainScope = scope;
        environment.http = std::make_shared<kelvast::URLSessionHTTPClient>(session);
        environment.now = [] { return unsplashTestNow; };
        environment.later = [this](int ms, QObject*, std::function<void()> run) {
            timers.push_back({ms, std::move(run)});
        };
        service = std::make_unique<CountingUnsplashService>(environment);
        if (attach)
            service->attach(model.get());
        return *service;
    }

    static UnsplashPhoto photoOf(const char* id, const char* page)
    {
        UnsplashPhoto photo;
        photo.id = QString::fromUtf8(id);
        photo.pageURL = QUrl(QString::fromUtf8(page));
        photo.thumbURL = QUrl(QStringLiteral("https://images.unsplash.com/") + photo.id + QStringLiteral("?w=200"));
        photo.fullURL = QUrl(QStringLiteral("https://images.unsplash.com/") + photo.id);
        photo.downloadLocation = QUrl(QStringLiteral("https://api.unsplash.com/photos/") + photo.id);
        return photo;
    }

    static UnsplashSnapshot snapshotOf(const QString& user, std::optional<QDateTime> fetched = unsplashTestNow)
    {
        UnsplashSnapshot snapshot(user, fetched);
        const UnsplashPhoto secure = photoOf("p1", "https://unsplash.com/photos/p1?utm_source=x");
        const UnsplashPhoto plain = photoOf("p2", "http://unsplash.com/photos/p2");
        const UnsplashPhoto local = photoOf("p3", "file:///etc/passwd");
        snapshot.photos = {secure, plain, local};
        snapshot.matches = {{unsplashTestPath("2026/Alpen/a.jpg"), QStringLiteral("p1"), 120, 7, {}, {}},
                            {unsplashTestPath("2026/Alpen/b.jpg"), QStringLiteral("p2"), {}, {}, {}, {}},
                            {unsplashTestPath("2026/Alpen/c.jpg"), QStringLiteral("p3"), 5, 3, {}, {}}};
        return snapshot;
    }

    static UnsplashPortfolio portfolioWith(const char* path)
    {
        UnsplashPortfolio portfolio;
        portfolio.mark(unsplashTestPath(path), unsplashTestNow.addDays(-1));
        return portfolio;
    }

    static QByteArray fileBytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    static UnsplashToken tokenOf(const char* text)
    {
        return UnsplashToken{QString::fromUtf8(text), {UnsplashScope::publicData}, unsplashTestNow};
    }

    /// The maker service and the API of a successful sign-in.
    void answerSignIn()
    {
        json("GET", "/unsplash/state", 200, R"({"state":"st-1"})");
        json("POST", "/unsplash/token", 200,
             R"({"access_token":"tok-neu","scope":"public read_user write_user","created_at":1763640000})");
        json("GET", "/me", 200, R"({"id":"u1","username":"Alex","name":"Alex Berg"})");
        json("GET", "/users/Alex/collections", 200,
             R"([{"id":"c1","title":"Berge","private":false,"total_photos":2,)"
             R"("links":{"html":"https://unsplash.com/collections/c1"}}])");
    }
    void json(const char* method, const char* path, int status, std::string body,
              std::vector<std::pair<std::string, std::string>> headers = {})
    {
        server.handle(method, path, [status, body, headers](const LocalServer::Request&) {
            LocalServer::Answer reply = LocalServer::Answer::text(status, body);
            reply.header("Content-Type", "application/json");
            for (const auto& [name, value] : headers)
                reply.header(name, value);
            return reply;
        });
    }

    // Declared first: the server outlives the session's connections.
    LocalServer server;
    std::shared_ptr<kelvast::HTTPSession> session = std::make_shared<kelvast::HTTPSession>();
    UnsplashTestServices services;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<CountingUnsplashService> service;
    std::vector<UnsplashTestTimer> timers;
    QString libraryA;
    QString libraryB;
    QStringList opened;
    /// The browser's callback for the state it was opened with; none: the
    /// browser never answers.
    std::function<QString(const QString& state)> answer;

private:
    kelvast::platform::WebAuthSession::Browser m_oldBrowser;
};

TEST_F(UnsplashServiceTest, TheUserNameIsCleanedStoredOnceAndDropsOnlyAnotherUsersNumbers)
{
    buildModel(false);
    CountingUnsplashService& unsplash = makeService();
    QSignalSpy names(&unsplash, &UnsplashService::usernameChanged);
    QSignalSpy stored(&defaults(), &kelvast::platform::Defaults::changed);

    unsplash.setUsername(QStringLiteral(" @alex\n"));
    EXPECT_EQ(unsplash.username(), "alex");
    EXPECT_EQ(defaults().string(QStringLiteral("unsplashUsername")), QStringLiteral("alex"));
    EXPECT_EQ(names.count(), 1);
    EXPECT_EQ(stored.count(), 1);
    EXPECT_TRUE(unsplash.inUse());

    unsplash.setSnapshot(snapshotOf(QStringLiteral("alex")));
    unsplash.setUsername(QStringLiteral("@alex"));
    EXPECT_TRUE(unsplash.snapshot());
    EXPECT_EQ(names.count(), 1);
    unsplash.setUsername(QStringLiteral("bea"));
    EXPECT_FALSE(unsplash.snapshot());
    EXPECT_EQ(defaults().string(QStringLiteral("unsplashUsername")), QStringLiteral("bea"));

    // A new service reads the stored name back.
    EXPECT_EQ(makeService().username(), "bea");
}

TEST_F(UnsplashServiceTest, ASnapshotOfAnotherUserStaysOnDiskUnreadAndTheStatusLineSaysWhy)
{
    const QString file = SupportFile::url(QStringLiteral("unsplash"), libraryA);
    snapshotOf(QStringLiteral("bea")).save(file);
    const QByteArray before = fileBytes(file);
    defaults().setString(QStringLiteral("unsplashUsername"), QStringLiteral("alex"));
    buildModel(false);

    CountingUnsplashService& unsplash = makeService();
    EXPECT_FALSE(unsplash.snapshot());
    EXPECT_EQ(unsplash.statusLine(), "Benutzername und Access Key eintragen");
    unsplash.setStoredAccessKey(QStringLiteral("key-1"));
    EXPECT_EQ(unsplash.statusLine(), "Noch nicht abgeglichen");
    EXPECT_EQ(unsplash.saveSnapshot().isFinished(), true);
    EXPECT_EQ(fileBytes(file), before);

    // The user's own snapshot is read, and the line tells its numbers.
    snapshotOf(QStringLiteral("alex"), unsplashTestNow.addSecs(-7200)).save(file);
    CountingUnsplashService& again = makeService();
    ASSERT_TRUE(again.snapshot());
    EXPECT_TRUE(again.statusLine().startsWith("Zahlen von Unsplash, Stand ")) << again.statusLine().toStdString();
    EXPECT_TRUE(again.statusLine().endsWith(" · 3 in deiner Bibliothek")) << again.statusLine().toStdString();
    again.setSyncing(true);
    EXPECT_EQ(again.statusLine(), "Frage Unsplash …");
}

TEST_F(UnsplashServiceTest, TheKeyIsStoredAsTypedAndWhiteSpaceCountsAsNoKey)
{
    buildModel(false);
    CountingUnsplashService& unsplash = makeService();
    const QString service = QStringLiteral("com.brevlin.Brevlin.automation");
    const QString account = QStringLiteral("unsplashAccessKey");
    unsplash.setUsername(QStringLiteral("alex"));

    unsplash.setStoredAccessKey(QStringLiteral("  \n "));
    EXPECT_FALSE(unsplash.canSync());
    EXPECT_FALSE(unsplash.makeClient()->hasAccessKey());
    EXPECT_EQ(keychain->peek(service, account), QByteArray("  \n "));

    unsplash.setStoredAccessKey(QStringLiteral(" key-1 "));
    EXPECT_TRUE(unsplash.canSync());
    EXPECT_TRUE(unsplash.makeClient()->hasAccessKey());
    EXPECT_EQ(keychain->peek(service, account), QByteArray(" key-1 "));

    // A keychain that refuses leaves the key in memory, unreported.
    keychain->failWith(kelvast::platform::InMemorySecretStore::Operation::write, -25300);
    unsplash.setStoredAccessKey(QStringLiteral("key-2"));
    EXPECT_EQ(unsplash.storedAccessKey(), "key-2");
    keychain->failWith(kelvast::platform::InMemorySecretStore::Operation::write, 0);

    unsplash.setStoredAccessKey(QString());
    EXPECT_FALSE(keychain->peek(service, account));
    EXPECT_FALSE(unsplash.canSync());
}

TEST_F(UnsplashServiceTest, ASealedInstallationKeepsTheTokenInMemoryAndNeverWritesTheKey)
{
    buildModel(false);
    const int writesBefore = keychain->calls(kelvast::platform::InMemorySecretStore::Operation::write);
    CountingUnsplashService& unsplash = makeService(kelvast::KeychainScope::sealed);
    EXPECT_FALSE(unsplash.tokenStore().item());
    unsplash.setStoredAccessKey(QStringLiteral("key-1"));
    unsplash.tokenStore().save(tokenOf("tok-demo"));
    EXPECT_EQ(unsplash.tokenStore().load(), tokenOf("tok-demo"));
    EXPECT_EQ(keychain->calls(kelvast::platform::InMemorySecretStore::Operation::write), writesBefore);
    EXPECT_EQ(makeService(kelvast::KeychainScope::sealed).storedAccessKey(), "");
}

TEST_F(UnsplashServiceTest, DisconnectForgetsTheAccountAndNumbersButKeepsKeyAndPortfolio)
{
    portfolioWith("2026/Alpen/a.jpg").save(SupportFile::url(QStringLiteral("unsplash-portfolio"), libraryA));
    buildModel(false);
    CountingUnsplashService& unsplash = makeService();
    unsplash.setUsername(QStringLiteral("alex"));
    unsplash.setStoredAccessKey(QStringLiteral("key-1"));
    unsplash.tokenStore().save(tokenOf("tok-alt"));
    unsplash.setToken(tokenOf("tok-alt"));
    unsplash.setSnapshot(snapshotOf(QStringLiteral("alex")));
    ASSERT_EQ(unsplash.portfolio().entries.size(), 1);

    unsplash.disconnect();
    EXPECT_FALSE(unsplash.token());
    EXPECT_FALSE(unsplash.tokenStore().load());
    EXPECT_FALSE(unsplash.snapshot());
    EXPECT_EQ(unsplash.username(), "");
    EXPECT_EQ(defaults().string(QStringLiteral("unsplashUsername")), QString());
    EXPECT_EQ(unsplash.storedAccessKey(), "key-1");
    EXPECT_EQ(unsplash.portfolio().entries.size(), 1);
    // The portfolio alone keeps the Unsplash entries in the window.
    EXPECT_TRUE(unsplash.inUse());
}

TEST_F(UnsplashServiceTest, TheDelayedStartReadsAStaleSnapshotTwentySecondsAfterAttachOnlyIfItStillMay)
{
    struct Case {
        const char* name;
        std::optional<qint64> ageHours;
        bool scheduled;
        enum { nothing, syncing, keyRemoved } meanwhile;
        int syncs;
    };
    const std::vector<Case> cases{
        {"five hours", 5, false, Case::nothing, 0},
        {"seven hours", 7, true, Case::nothing, 1},
        {"no snapshot", std::nullopt, true, Case::nothing, 1},
        {"a sync runs", 7, true, Case::syncing, 0},
        {"key removed", 7, true, Case::keyRemoved, 0},
    };
    defaults().setString(QStringLiteral("unsplashUsername"), QStringLiteral("alex"));
    buildModel(false);
    const QString file = SupportFile::url(QStringLiteral("unsplash"), libraryA);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file);
        if (c.ageHours)
            snapshotOf(QStringLiteral("alex"), unsplashTestNow.addSecs(-*c.ageHours * 3600)).save(file);
        timers.clear();
        CountingUnsplashService& unsplash = makeService(kelvast::KeychainScope::release, false);
        unsplash.setStoredAccessKey(QStringLiteral("key-1"));
        unsplash.attach(model.get());
        ASSERT_EQ(timers.size(), c.scheduled ? 1u : 0u);
        if (!c.scheduled)
            continue;
        EXPECT_EQ(timers[0].ms, 20000);
        if (c.meanwhile == Case::syncing)
            unsplash.setSyncing(true);
        if (c.meanwhile == Case::keyRemoved)
            unsplash.setStoredAccessKey(QString());
        timers[0].run();
        EXPECT_EQ(unsplash.syncs, c.syncs);
    }
}

TEST_F(UnsplashServiceTest, TotalsPagesAndWebPagesFollowTheSnapshotAndOpenOnlyHttps)
{
    buildModel(false);
    CountingUnsplashService& unsplash = makeService();
    const QList<RelativePath> all{unsplashTestPath("2026/Alpen/a.jpg"), unsplashTestPath("2026/Alpen/b.jpg"),
                                  unsplashTestPath("2026/Alpen/x.jpg")};
    EXPECT_FALSE(unsplash.totals(all));
    EXPECT_FALSE(unsplash.match(QStringLiteral("2026/Alpen/a.jpg")));

    unsplash.setUsername(QStringLiteral("alex"));
    unsplash.setSnapshot(snapshotOf(QStringLiteral("alex")));
    EXPECT_FALSE(unsplash.totals({unsplashTestPath("2026/Alpen/x.jpg")}));
    EXPECT_EQ(unsplash.totals({unsplashTestPath("2026/Alpen/b.jpg")}), (std::tuple<qint64, qint64, qint64>{1, 0, 0}));
    EXPECT_EQ(unsplash.totals(all), (std::tuple<qint64, qint64, qint64>{2, 120, 7}));
    EXPECT_TRUE(unsplash.match(QStringLiteral("2026/Alpen/a.jpg")));
    EXPECT_FALSE(unsplash.match(QStringLiteral("../a.jpg")));

    UnsplashSnapshot huge = snapshotOf(QStringLiteral("alex"));
    huge.matches[0].views = std::numeric_limits<qint64>::max();
    huge.matches[2].views = std::numeric_limits<qint64>::max();
    unsplash.setSnapshot(huge);
    EXPECT_EQ(std::get<1>(*unsplash.totals({huge.matches[0].path, huge.matches[2].path})),
              std::numeric_limits<qint64>::max());

    UnsplashOpenedPages caught;
    std::optional<kelvast::testing::CaughtOpens> handedOver(std::in_place, &caught);
    const auto page = [&](int index) { return unsplash.pageURL(huge.matches[index]); };
    ASSERT_TRUE(page(0));
    EXPECT_EQ(QUrlQuery(*page(0)).queryItemValue(QStringLiteral("utm_source")), "morvane_kelvast");
    EXPECT_FALSE(page(1));
    EXPECT_FALSE(page(2));
    EXPECT_TRUE(unsplash.openWebPage(*page(0)));
    EXPECT_FALSE(unsplash.openWebPage(QUrl(QStringLiteral("http://unsplash.com/photos/p2"))));
    EXPECT_FALSE(unsplash.openWebPage(QUrl(QStringLiteral("file:///etc/passwd"))));
    EXPECT_FALSE(unsplash.openWebPage(QUrl(QStringLiteral("brevlin://unsplash?error=x"))));
    handedOver.reset();
    EXPECT_EQ(caught.urls, QList<QUrl>{*page(0)});
}

TEST_F(UnsplashServiceTest, OpenStudioBringsTheWindowForwardOnTheTabAsked)
{
    buildModel(false);
    CountingUnsplashService& unsplash = makeService();
    int forward = 0;
    model->openMainWindow = [&forward] { ++forward; };
    unsplash.openStudio(UnsplashStudioTab::photos);
    EXPECT_EQ(unsplash.studioTab(), UnsplashStudioTab::photos);
    EXPECT_TRUE(unsplash.showsStudio());
    EXPECT_EQ(forward, 1);
    unsplash.setShowsStudio(false);
    unsplash.openStudio();
    EXPECT_EQ(unsplash.studioTab(), UnsplashStudioTab::photos);
    EXPECT_TRUE(unsplash.showsStudio());
}

TEST_F(UnsplashServiceTest, ALibraryChangeNeverCarriesOneLibrarysNumbersOrPortfolioIntoAnothersFiles)
{
    const QString snapshotA = SupportFile::url(QStringLiteral("unsplash"), libraryA);
    const QString portfolioA = SupportFile::url(QStringLiteral("unsplash-portfolio"), libraryA);
    const QString snapshotB = SupportFile::url(QStringLiteral("unsplash"), libraryB);
    const QString portfolioB = SupportFile::url(QStringLiteral("unsplash-portfolio"), libraryB);
    snapshotOf(QStringLiteral("alex")).save(snapshotA);
    portfolioWith("2026/Alpen/a.jpg").save(portfolioA);
    portfolioWith("2025/Meer/m.jpg").save(portfolioB);
    const QByteArray portfolioBytesA = fileBytes(portfolioA);
    const QByteArray bytesB = fileBytes(portfolioB);
    defaults().setString(QStringLiteral("unsplashUsername"), QStringLiteral("alex"));
    buildModel(false);

    CountingUnsplashService& unsplash = makeService();
    ASSERT_TRUE(unsplash.snapshot());
    ASSERT_EQ(unsplash.portfolio().entries.size(), 1);
    // The matches of the snapshot applied on load: the marked photo is online.
    EXPECT_EQ(unsplash.portfolio().entries[0].state, kelvast::unsplash::UnsplashPortfolioState::online);

    services.library->setFolder(libraryB);
    EXPECT_FALSE(unsplash.snapshot());
    ASSERT_EQ(unsplash.portfolio().entries.size(), 1);
    EXPECT_EQ(unsplash.portfolio().entries[0].path, unsplashTestPath("2025/Meer/m.jpg"));
    unsplash.saveSnapshot().waitForFinished();
    unsplash.savePortfolio().waitForFinished();
    EXPECT_FALSE(QFile::exists(snapshotB));
    EXPECT_EQ(UnsplashPortfolio::load(portfolioB), portfolioWith("2025/Meer/m.jpg"));
    EXPECT_FALSE(fileBytes(portfolioB).contains("Alpen"));

    services.library->setFolder(std::nullopt);
    EXPECT_FALSE(unsplash.snapshot());
    EXPECT_TRUE(unsplash.portfolio().entries.isEmpty());
    unsplash.savePortfolio().waitForFinished();

    services.library->setFolder(libraryA);
    EXPECT_TRUE(unsplash.snapshot());
    unsplash.saveSnapshot().waitForFinished();
    EXPECT_EQ(UnsplashSnapshot::load(snapshotA), snapshotOf(QStringLiteral("alex")));
    EXPECT_EQ(fileBytes(portfolioA), portfolioBytesA);
    EXPECT_EQ(fileBytes(portfolioB), bytesB);
}

TEST_F(UnsplashServiceTest, UnpostedMatchesLeaveOutTheMaterialOfPostedAssignments)
{
    buildModel(false);
    CountingUnsplashService& unsplash = makeService();
    EXPECT_TRUE(unsplash.unpostedMatches(1).isEmpty());
    unsplash.setUsername(QStringLiteral("alex"));
    unsplash.setSnapshot(snapshotOf(QStringLiteral("alex")));

    AssignmentEntry posted = titledEntry(QUuid::createUuid(), QStringLiteral("Alpen"));
    posted.assignment.status = kelvast::tasks::AssignmentStatus::posted;
    posted.assignment.material = {unsplashTestPath("2026/Alpen/a.jpg")};
    AssignmentEntry open = titledEntry(QUuid::createUuid(), QStringLiteral("Offen"));
    open.assignment.material = {unsplashTestPath("2026/Alpen/c.jpg")};
    model->assignments().setEntries({posted, open});
    EXPECT_EQ(model->postedMaterialPaths(), QSet<RelativePath>{unsplashTestPath("2026/Alpen/a.jpg")});

    const QList<UnsplashMatch> unposted = unsplash.unpostedMatches(1);
    ASSERT_EQ(unposted.size(), 1);
    EXPECT_EQ(unposted[0].path, unsplashTestPath("2026/Alpen/c.jpg"));
}

TEST_F(UnsplashServiceTest, TheSidebarShowsTheUnsplashRowWhileTheModelsServiceIsInUse)
{
    buildModel(false);
    model->setWorkspace(kelvast::Workspace::marketing);
    SidebarModel rows(model->sidebarFaces());
    const auto hasRow = [&rows] {
        return std::any_of(rows.rows().cbegin(), rows.rows().cend(),
                           [](const SidebarRow& row) { return row.kind == SidebarRow::Kind::unsplash; });
    };
    ASSERT_TRUE(std::any_of(rows.rows().cbegin(), rows.rows().cend(),
                            [](const SidebarRow& row) { return row.kind == SidebarRow::Kind::brands; }));
    EXPECT_FALSE(hasRow());
    model->unsplash().setUsername(QStringLiteral("alex"));
    ASSERT_TRUE(waitFor(hasRow));
    model->unsplash().setUsername(QString());
    ASSERT_TRUE(waitFor([&] { return !hasRow(); }));
}

// ---- sign-in ---------------------------------------------------------------------

TEST_F(UnsplashServiceTest, ASignInTakesTheTokenTheProfileAndItsNameThenSyncs)
{
    answerSignIn();
    buildModel();
    CountingUnsplashService& unsplash = makeService();
    unsplash.setUsername(QStringLiteral("alex"));
    unsplash.setStoredAccessKey(QStringLiteral(" key-1 "));
    EXPECT_TRUE(unsplash.canSignIn(true));
    EXPECT_EQ(unsplash.signInHint(true), "Für Texte, Sammlungen und Profil");
    answer = [](const QString& state) { return QStringLiteral("brevlin://unsplash?code=c-1&state=") + state; };

    unsplash.signIn();
    unsplash.signIn();
    EXPECT_TRUE(unsplash.isSigningIn());
    EXPECT_FALSE(unsplash.canSignIn(true));
    ASSERT_TRUE(waitFor([&] { return !unsplash.isSigningIn(); }));

    EXPECT_EQ(server.requests("GET", "/unsplash/state").size(), 1u);
    EXPECT_EQ(server.requests("GET", "/unsplash/state")[0].header("Authorization"), "Bearer tok-konto");
    ASSERT_EQ(opened.size(), 1);
    const QUrlQuery asked{QUrl(opened[0])};
    EXPECT_TRUE(opened[0].startsWith("https://unsplash.example/oauth/authorize?"));
    EXPECT_EQ(asked.queryItemValue(QStringLiteral("client_id")), "key-1");
    EXPECT_EQ(asked.queryItemValue(QStringLiteral("state")), "st-1");
    const auto exchanged = server.requests("POST", "/unsplash/token");
    ASSERT_EQ(exchanged.size(), 1u);
    const kelvast::Json body = kelvast::json::parse(QByteArray::fromStdString(exchanged[0].body));
    EXPECT_EQ(body.at("code").get<std::string>(), "c-1");
    EXPECT_EQ(body.at("state").get<std::string>(), "st-1");
    EXPECT_EQ(body.at("redirect_uri").get<std::string>(), "brevlin://unsplash");

    ASSERT_TRUE(unsplash.token());
    EXPECT_EQ(unsplash.token()->accessToken, "tok-neu");
    EXPECT_EQ(unsplash.tokenStore().load(), unsplash.token());
    ASSERT_TRUE(unsplash.profile());
    EXPECT_EQ(unsplash.username(), "Alex");
    EXPECT_EQ(defaults().string(QStringLiteral("unsplashUsername")), QStringLiteral("Alex"));
    ASSERT_EQ(unsplash.collections().size(), 1);
    EXPECT_EQ(unsplash.collections()[0].title, "Berge");
    EXPECT_EQ(unsplash.accountMessage(), std::nullopt);
    EXPECT_EQ(unsplash.syncs, 1);
    EXPECT_FALSE(unsplash.authSession());
    EXPECT_EQ(server.requests("GET", "/me")[0].header("Authorization"), "Bearer tok-neu");

    // A later service finds the token in the keychain and refreshes with it.
    CountingUnsplashService& later = makeService();
    EXPECT_TRUE(later.isSignedIn());
    ASSERT_TRUE(waitFor([&] { return later.profile().has_value(); }));
}

TEST_F(UnsplashServiceTest, EveryFailedSignInSaysWhyAndKeepsTheEarlierToken)
{
    struct Case {
        const char* name;
        std::function<void()> setUp;
        std::function<QString(const QString& state)> callback;
        QString message;
    };
    const auto callbackWith = [](const char* query) {
        return
            [query](const QString& state) { return QString::fromUtf8(query).replace(QStringLiteral("STATE"), state); };
    };
    const std::vector<Case> cases{
        {"refused with a reason",
         {},
         callbackWith("brevlin://unsplash?error=access_denied&error_description=Nein%20danke&state=STATE"),
         "Unsplash sagt: Nein danke"},
        {"refused without the state",
         {},
         callbackWith("brevlin://unsplash?error=access_denied"),
         "Unsplash sagt: access_denied"},
        {"refused, no words",
         {},
         callbackWith("brevlin://unsplash?error=&state=STATE"),
         "Die Anmeldung wurde abgebrochen."},
        {"another attempt's state",
         {},
         callbackWith("brevlin://unsplash?code=c-1&state=anders"),
         "Die Antwort von Unsplash passt nicht zu diesem Anmeldeversuch. Versuch es noch einmal."},
        {"no code", {}, callbackWith("brevlin://unsplash?state=STATE"), "Unsplash hat keinen Code geschickt."},
        {"maker account refused", [this] { json("GET", "/unsplash/state", 401, "{}"); },
         callbackWith("brevlin://unsplash?code=c-1&state=STATE"),
         "Melde dich zuerst mit deinem Quorvel-Konto an, dann mit Unsplash."},
        {"exchange failed",
         [this] { json("POST", "/unsplash/token", 400, R"({"code":"BAD","message":"Code abgelaufen."})"); },
         callbackWith("brevlin://unsplash?code=c-1&state=STATE"), "Code abgelaufen."},
        {"keychain refuses",
         [this] {
             keychain->failWith(kelvast::platform::InMemorySecretStore::Operation::write, -25308,
                                UnsplashTokenStore::service());
         },
         callbackWith("brevlin://unsplash?code=c-1&state=STATE"), "Anmeldung nicht möglich: "},
    };
    buildModel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answerSignIn();
        keychain->failWith(kelvast::platform::InMemorySecretStore::Operation::write, 0, UnsplashTokenStore::service());
        if (c.setUp)
            c.setUp();
        server.clearLog();
        CountingUnsplashService& unsplash = makeService();
        unsplash.setStoredAccessKey(QStringLiteral("key-1"));
        unsplash.setToken(tokenOf("tok-alt"));
        answer = c.callback;
        unsplash.signIn();
        ASSERT_TRUE(waitFor([&] { return !unsplash.isSigningIn(); }));
        ASSERT_TRUE(unsplash.accountMessage());
        EXPECT_TRUE(unsplash.accountMessage()->startsWith(c.message)) << unsplash.accountMessage()->toStdString();
        EXPECT_EQ(unsplash.token(), tokenOf("tok-alt"));
        EXPECT_EQ(unsplash.syncs, 0);
        EXPECT_FALSE(unsplash.authSession());
    }
}

TEST_F(UnsplashServiceTest, ClosingTheBrowsersWaitEndsTheSignInQuietly)
{
    answerSignIn();
    buildModel();
    CountingUnsplashService& unsplash = makeService();
    unsplash.setStoredAccessKey(QStringLiteral("key-1"));
    unsplash.setToken(tokenOf("tok-alt"));
    unsplash.signIn();
    ASSERT_TRUE(waitFor([&] { return unsplash.authSession() != nullptr; }));
    unsplash.authSession()->cancel();
    ASSERT_TRUE(waitFor([&] { return !unsplash.isSigningIn(); }));
    EXPECT_EQ(unsplash.accountMessage(), std::nullopt);
    EXPECT_EQ(unsplash.token(), tokenOf("tok-alt"));
    EXPECT_FALSE(unsplash.authSession());
    EXPECT_TRUE(server.requests("POST", "/unsplash/token").empty());
}

TEST_F(UnsplashServiceTest, NoSignInWithoutKeyOrMakerAccount)
{
    buildModel(false);
    CountingUnsplashService& unsplash = makeService();
    unsplash.setStoredAccessKey(QStringLiteral("   "));
    EXPECT_FALSE(unsplash.canSignIn(true));
    EXPECT_EQ(unsplash.signInHint(true), "Access Key fehlt, steht unter Erweitert");
    EXPECT_EQ(unsplash.signInHint(false), "Zuerst mit dem Quorvel-Konto anmelden (Einstellungen › Allgemein)");
    unsplash.signIn();
    EXPECT_FALSE(unsplash.isSigningIn());
    EXPECT_EQ(unsplash.accountMessage(), QStringLiteral("Ohne Access Key kann Quorvel Unsplash nicht fragen."));

    // With a key but no maker account, the exchange's own refusal is told.
    answerSignIn();
    unsplash.setStoredAccessKey(QStringLiteral("key-1"));
    EXPECT_FALSE(unsplash.canSignIn(false));
    unsplash.signIn();
    ASSERT_TRUE(waitFor([&] { return !unsplash.isSigningIn(); }));
    EXPECT_EQ(unsplash.accountMessage(),
              QStringLiteral("Melde dich zuerst mit deinem Quorvel-Konto an, dann mit Unsplash."));
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(UnsplashServiceTest, AnExpiredSignInSignsOutAndKeepsNameNumbersAndPortfolio)
{
    portfolioWith("2026/Alpen/a.jpg").save(SupportFile::url(QStringLiteral("unsplash-portfolio"), libraryA));
    json("GET", "/me", 401, "{}");
    buildModel(false);
    CountingUnsplashService& unsplash = makeService();
    unsplash.setUsername(QStringLiteral("alex"));
    unsplash.setSnapshot(snapshotOf(QStringLiteral("alex")));
    unsplash.tokenStore().save(tokenOf("tok-alt"));
    unsplash.setToken(tokenOf("tok-alt"));

    ASSERT_TRUE(unsplashTestFinished(unsplash.refreshProfile()));
    EXPECT_FALSE(unsplash.isSignedIn());
    EXPECT_EQ(unsplash.accountMessage(),
              QStringLiteral("Die Anmeldung bei Unsplash gilt nicht mehr. Melde dich neu an."));
    EXPECT_FALSE(unsplash.tokenStore().load());
    EXPECT_EQ(unsplash.username(), "alex");
    EXPECT_TRUE(unsplash.snapshot());
    EXPECT_EQ(unsplash.portfolio().entries.size(), 1);
}

TEST_F(UnsplashServiceTest, TheProfileRefreshTellsFailuresAndNotesTheRateLimitOnlyWhenItChanges)
{
    buildModel(false);
    CountingUnsplashService& unsplash = makeService();
    unsplash.setUsername(QStringLiteral("Alex"));

    // Without a token nothing is asked.
    ASSERT_TRUE(unsplashTestFinished(unsplash.refreshProfile()));
    EXPECT_TRUE(server.requests().empty());

    unsplash.setToken(tokenOf("tok-1"));
    json("GET", "/me", 200, R"({"id":"u1","username":"Alex"})",
         {{"X-Ratelimit-Limit", "50"}, {"X-Ratelimit-Remaining", "49"}});
    json("GET", "/users/Alex/collections", 500, "{}");
    unsplash.setStoredAccessKey(QStringLiteral("key-1"));
    QSignalSpy limits(&unsplash, &UnsplashService::rateLimitChanged);
    for (int round = 0; round < 2; ++round) {
        server.clearLog();
        ASSERT_TRUE(unsplashTestFinished(unsplash.refreshProfile()));
        EXPECT_EQ(server.requests("GET", "/users/Alex/collections").size(), 1u);
        EXPECT_TRUE(unsplash.profile());
    }
    // Both rounds: the profile, no collections and no message.
    EXPECT_TRUE(unsplash.collections().isEmpty());
    EXPECT_EQ(unsplash.accountMessage(), std::nullopt);
    EXPECT_EQ(unsplash.rateLimit().remaining, 49);
    EXPECT_EQ(limits.count(), 1);

    struct Case {
        int status;
        QString message;
    };
    for (const Case& c : {Case{503, QStringLiteral("Unsplash hat mit Fehler 503 geantwortet.")},
                          Case{200, QStringLiteral("Die Antwort von Unsplash war nicht lesbar.")}}) {
        json("GET", "/me", c.status, c.status == 200 ? "kein json" : "{}");
        ASSERT_TRUE(unsplashTestFinished(unsplash.refreshProfile()));
        EXPECT_EQ(unsplash.accountMessage(), c.message);
        EXPECT_TRUE(unsplash.isSignedIn());
    }
    defaults().setString(QStringLiteral("unsplashApiBase"), QStringLiteral("http://127.0.0.1:9"));
    ASSERT_TRUE(unsplashTestFinished(unsplash.refreshProfile()));
    EXPECT_EQ(unsplash.accountMessage(), QStringLiteral("Unsplash war nicht erreichbar."));
}

} // namespace quorvel::testing

#include "UnsplashServiceTest.moc"
