#pragma once

// Shared ground of the tests of the studio's collections and profile pages
// and their sign-in note: a model with a library in a temporary folder, a
// maker account whose session lies in memory (signed in or not), a local
// server standing in for the maker's service, and an Unsplash service whose
// changes at Unsplash only record what they were asked, optionally held
// until the test lets them finish.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/UnsplashService/UnsplashService.h"
#include "Quorvel/tests/AppTestSupport.h"

#include "KelvastCloud/HTTPClient.h"
#include "KelvastCloud/MorvaneAccountModel.h"
#include "KelvastCloud/MorvaneAccountStore.h"
#include "files/VolumeCheck.h"
#include "platform/Defaults.h"
#include "platform/WebAuthSession.h"
#include "testsupport/LocalServer.h"
#include "testsupport/WaitAsserts.h"
#include "unsplash/UnsplashAuth.h"
#include "unsplash/UnsplashPortfolio.h"
#include "unsplash/UnsplashProfile.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QDateTime>
#include <QDir>
#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace quorvel::testing {

namespace detail_unsplashpagestest {

inline const QDateTime unsplashPagesNow = QDateTime(QDate{2026, 11, 20}, QTime(12, 0), QTimeZone::utc());

class UnsplashPagesLibrary : public LibraryStore {
public:
    using LibraryStore::setFolder;
    void refresh() override {}
    void recheckAccess() override {}
};

/// The maker account's service: every request gets a fixed token.
class UnsplashPagesAccountHTTP : public kelvast::HTTPClient {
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

class UnsplashPagesServices : public AppServices {
public:
    QString libraryFolder;
    std::shared_ptr<kelvast::InMemoryMorvaneAccountStore> accountStore =
        std::make_shared<kelvast::InMemoryMorvaneAccountStore>();

    std::unique_ptr<VolumeMonitor> makeVolumeMonitor() override { return std::make_unique<SetVolumesMonitor>(); }
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        auto made = std::make_unique<UnsplashPagesLibrary>();
        // Chosen on the disk it lies on, as a library in use is.
        recordLibraryDisk(libraryFolder);
        made->setFolder(libraryFolder);
        return made;
    }
    std::unique_ptr<kelvast::MorvaneAccountModel> makeAccount() override
    {
        return std::make_unique<kelvast::MorvaneAccountModel>(
            kelvast::MorvaneAccountClient(
                {QStringLiteral("http://127.0.0.1:9/api/auth"), QStringLiteral("http://127.0.0.1:9")},
                std::make_shared<UnsplashPagesAccountHTTP>()),
            accountStore, [] { return QDateTime::currentDateTimeUtc(); }, kelvast::AccountDeletionClient::live({}));
    }
};

/// The service of the page tests: its state settable, its changes at
/// Unsplash recorded. A creation or a profile change waits for `gate` when
/// one is set, and then says `failure` in the account message when set.
class UnsplashPagesService : public UnsplashService {
public:
    using UnsplashService::setAccountMessage;
    using UnsplashService::setCollections;
    using UnsplashService::setPortfolio;
    using UnsplashService::setProfile;
    using UnsplashService::setSigningIn;
    using UnsplashService::setToken;
    using UnsplashService::UnsplashService;

    struct Creation {
        QString title;
        QString description;
        bool isPrivate = false;
    };

    QCoro::Task<> sync() override { co_return; }

    QCoro::Task<> createCollection(QString title, QString description, bool isPrivate) override
    {
        created.append({title, description, isPrivate});
        if (gate)
            co_await *gate;
        if (failure)
            setAccountMessage(*failure);
        ++finished;
    }
    QCoro::Task<> addOnlinePortfolio(kelvast::unsplash::UnsplashCollection collection) override
    {
        filled.append(collection);
        co_return;
    }
    QCoro::Task<> updateProfile(kelvast::unsplash::UnsplashProfileUpdate update) override
    {
        updates.append(update);
        if (gate)
            co_await *gate;
        if (failure)
            setAccountMessage(*failure);
        ++finished;
    }

    QList<Creation> created;
    QList<kelvast::unsplash::UnsplashCollection> filled;
    QList<kelvast::unsplash::UnsplashProfileUpdate> updates;
    std::optional<QFuture<void>> gate;
    std::optional<QString> failure;
    int finished = 0;
};

inline kelvast::unsplash::UnsplashToken unsplashPagesToken(QList<kelvast::unsplash::UnsplashScope> scopes)
{
    return kelvast::unsplash::UnsplashToken{QStringLiteral("tok"), std::move(scopes), unsplashPagesNow};
}

/// Every scope the sign-in asks for.
inline kelvast::unsplash::UnsplashToken unsplashPagesFullToken()
{
    using kelvast::unsplash::UnsplashScope;
    return unsplashPagesToken({UnsplashScope::publicData, UnsplashScope::readUser, UnsplashScope::writeUser,
                               UnsplashScope::writePhotos, UnsplashScope::writeCollections});
}

inline kelvast::unsplash::UnsplashCollection unsplashPagesCollection(const char* id, const char* title, qint64 photos,
                                                                     bool isPrivate, bool withPage = true)
{
    kelvast::unsplash::UnsplashCollection collection;
    collection.id = QString::fromUtf8(id);
    collection.title = QString::fromUtf8(title);
    collection.totalPhotos = photos;
    collection.isPrivate = isPrivate;
    if (withPage)
        collection.pageURL = QUrl(QStringLiteral("https://unsplash.example/collections/") + collection.id);
    return collection;
}

class UnsplashPagesTestBase : public KeychainAppTest {
protected:
    void SetUp() override
    {
        KeychainAppTest::SetUp();
        library = tempPath(QStringLiteral("Bibliothek"));
        ASSERT_TRUE(QDir().mkpath(library));
        defaults().setString(QStringLiteral("unsplashWebBase"), QStringLiteral("https://unsplash.example"));
        defaults().setString(QStringLiteral("makerServiceBase"), QString::fromStdString(server.origin()));
        services.libraryFolder = library;
        // No real browser ever opens.
        m_oldBrowser = kelvast::platform::WebAuthSession::setBrowser([this](const QString& url) {
            browsed.append(url);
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

    /// The model, with the maker account signed in when asked.
    void buildModel(bool accountSignedIn)
    {
        if (accountSignedIn) {
            const QDateTime now = QDateTime::currentDateTimeUtc();
            services.accountStore->save(kelvast::MorvaneAccountSession{
                QStringLiteral("better-auth.session_token"), QStringLiteral("k1"), QStringLiteral("u1"),
                QStringLiteral("lena@studio.de"), now.addDays(20), now.addSecs(-60)});
        }
        model = std::make_unique<AppModel>(&services);
        if (accountSignedIn) {
            KELVAST_WAIT_TRUE(model->account().isSignedIn());
        }
    }

    UnsplashPagesService& makeService()
    {
        UnsplashService::Environment environment;
        environment.keychainScope = kelvast::KeychainScope::release;
        environment.now = [] { return unsplashPagesNow; };
        environment.later = [](int, QObject*, std::function<void()>) {};
        service = std::make_unique<UnsplashPagesService>(environment);
        service->attach(model.get());
        return *service;
    }

    /// A portfolio with one entry in `state`.
    void givePortfolioEntry(kelvast::unsplash::UnsplashPortfolioState state)
    {
        kelvast::unsplash::UnsplashPortfolioEntry entry;
        entry.path = *kelvast::RelativePath::make(QStringLiteral("2026/Alpen/a.jpg"));
        entry.state = state;
        entry.markedAt = unsplashPagesNow.addDays(-2);
        if (state == kelvast::unsplash::UnsplashPortfolioState::online)
            entry.photoID = QStringLiteral("p1");
        kelvast::unsplash::UnsplashPortfolio portfolio;
        portfolio.update(entry);
        service->setPortfolio(portfolio);
    }

    // Declared first: the server outlives the connections to it.
    kelvast::test::LocalServer server;
    UnsplashPagesServices services;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<UnsplashPagesService> service;
    QString library;
    QStringList browsed;

private:
    kelvast::platform::WebAuthSession::Browser m_oldBrowser;
};

} // namespace detail_unsplashpagestest

} // namespace quorvel::testing
