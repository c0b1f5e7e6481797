// The studio's collections and profile pages against a fake Unsplash API and
// maker service on 127.0.0.1, with the real Unsplash service: the sign-in
// started from the collections page's note ends with the account's
// collections on the page and its profile in the profile page's form; with
// a stored sign-in the pages create a collection, add the portfolio's online
// photo to one and save the profile at the server.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/KelvastApp/OpenURL.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/UnsplashService/UnsplashService.h"
#include "Quorvel/UnsplashStudio/UnsplashCollectionsView.h"
#include "Quorvel/UnsplashStudio/UnsplashProfileView.h"
#include "Quorvel/UnsplashStudio/UnsplashSignInNote.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/UnsplashPagesTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include "KelvastCloud/HTTPClient.h"
#include "KelvastCloud/MorvaneAccountModel.h"
#include "KelvastCloud/MorvaneAccountStore.h"
#include "KelvastCloud/URLSessionHTTPClient.h"
#include "core/RelativePath.h"
#include "platform/WebAuthSession.h"
#include "testsupport/LocalServer.h"
#include "testsupport/WaitAsserts.h"
#include "unsplash/UnsplashAuth.h"
#include "unsplash/UnsplashPortfolio.h"
#include "unsplash/UnsplashTokenStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimeZone>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quorvel::testing {

namespace detail_unsplashpagese2etest {

using kelvast::test::LocalServer;

// The model with a library folder and the maker account of the pages' tests.
using namespace detail_unsplashpagestest;

} // namespace detail_unsplashpagese2etest

using namespace detail_unsplashpagese2etest;

// Fixture that runs the app model and the Unsplash service against one LocalServer. The order
// matters: SetUp stores the base addresses and the account before it builds the model, a test
// registers its answers with json() or answerAccount(), and makeService() then attaches a service
// to that model. Pages go into host, which owns them.
class UnsplashPagesEndToEndTest : public KeychainAppTest {
protected:
    void SetUp() override
    {
        KeychainAppTest::SetUp();
        library = tempPath(QStringLiteral("Bibliothek"));
        ASSERT_TRUE(QDir().mkpath(library));
        // Maker service and API share one origin, so their handlers sit side by side and are told
        // apart by method and path. The web base is a mere name: the browser set below records the
        // address and does not load it.
        defaults().setString(QStringLiteral("makerServiceBase"), QString::fromStdString(server.origin()));
        defaults().setString(QStringLiteral("unsplashApiBase"), QString::fromStdString(server.origin()));
        defaults().setString(QStringLiteral("unsplashWebBase"), QStringLiteral("https://unsplash.example"));
        services.libraryFolder = library;
        // The browser: Unsplash at once sends the user back with a code.
        m_oldBrowser = kelvast::platform::WebAuthSession::setBrowser([this](const QString& url) {
            browsed.append(url);
            const QString state = QUrlQuery(QUrl(url)).queryItemValue(QStringLiteral("state"));
            const QString callback = QStringLiteral("brevlin://unsplash?code=c-1&state=") + state;
            // Queued, so the callback arrives from the event loop after the browser function has
            // returned, not in the middle of the call that opened it. The model is dereferenced
            // when the call runs, so it must still exist then; TearDown waits for a running
            // sign-in before it destroys the model.
            QMetaObject::invokeMethod(
                qApp, [this, callback] { openURL(*model, callback); }, Qt::QueuedConnection);
            return true;
        });

        // The account's dates are measured from the real clock, while the service from
        // makeService() is given unsplashPagesNow as its time.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // The session must be in the store before the model is built: the wait below expects a
        // signed-in account although no sign-in step runs in between.
        services.accountStore->save(kelvast::MorvaneAccountSession{
            QStringLiteral("better-auth.session_token"), QStringLiteral("k1"), QStringLiteral("u1"),
            QStringLiteral("lena@studio.de"), now.addDays(20), now.addSecs(-60)});
        model = std::make_unique<AppModel>(&services);
        KELVAST_WAIT_TRUE(model->account().isSignedIn());
    }
    void TearDown() override
    {
        // Teardown goes from user to used: the pages hold pointers to the service and to the
        // model's studio, and the service is attached to the model. Destroying the model first
        // would leave both with dangling pointers.
        host.reset();
        // The service is null when SetUp stopped at a failed assertion or a test never made one.
        // Otherwise a sync or sign-in still under way gets to finish before its objects go.
        if (service) {
            KELVAST_WAIT_TRUE(!service->isSyncing() && !service->isSigningIn());
        }
        service.reset();
        model.reset();
        // The installed browser function captures this fixture, so it must not stay behind once
        // the fixture is destroyed.
        kelvast::platform::WebAuthSession::setBrowser(m_oldBrowser);
        KeychainAppTest::TearDown();
    }

    /// The real service over the fake server, attached to the model.
    UnsplashService& makeService()
    {
        UnsplashService::Environment environment;
        environment.keychainScope = kelvast::KeychainScope::release;
        // A new client for each service, but over the shared session, so a second makeService() in
        // the same test keeps using the same session.
        environment.http = std::make_shared<kelvast::URLSessionHTTPClient>(session);
        environment.now = [] { return unsplashPagesNow; };
        // Drops whatever the service wants to run later. Work handed over here never happens, so a
        // test must not wait for it.
        environment.later = [](int, QObject*, std::function<void()>) {};
        service = std::make_unique<UnsplashService>(environment);
        // The service gets a bare pointer and the model stays owned by the fixture, so the service
        // has to be reset before the model.
        service->attach(model.get());
        return *service;
    }

    // Registers a fixed JSON answer. Status and body are copied into the handler, so it can reply
    // repeatedly and after the caller's strings are gone. The rate limit headers are constant too:
    // 44 of 50 remain however many requests were made.
    void json(const char* method, const char* path, int status, std::string body)
    {
        server.handle(method, path, [status, body](const LocalServer::Request&) {
            LocalServer::Answer reply = LocalServer::Answer::text(status, body);
            reply.header("Content-Type", "application/json");
            reply.header("X-Ratelimit-Limit", "50");
            reply.header("X-Ratelimit-Remaining", "44");
            return reply;
        });
    }

    /// The maker's exchange, the account, its two collections and an
    /// empty photo list for the sync that follows a sign-in.
    void answerAccount()
    {
        json("GET", "/unsplash/state", 200, R"({"state":"st-1"})");
        json("POST", "/unsplash/token", 200,
             R"({"access_token":"tok-neu","scope":"public read_user write_user write_photos write_collections",)"
             R"("created_at":1763640000})");
        json("GET", "/me", 200,
             R"({"id":"u1","username":"alex","name":"Alex Berg","bio":"Berge und Licht","location":"Zürich",)"
             R"("portfolio_url":"https://alex.example","instagram_username":"alexberg"})");
        // The two collections differ on purpose of the checks: c1 has a page link and one photo,
        // c2 has no link, is private, has 12 photos and carries markup in its title.
        json("GET", "/users/alex/collections", 200,
             R"([{"id":"c1","title":"Berge","private":false,"total_photos":1,)"
             R"("links":{"html":"https://unsplash.example/collections/c1"}},)"
             R"({"id":"c2","title":"Nacht & <i>Sterne</i>","private":true,"total_photos":12}])");
        json("GET", "/users/alex/photos", 200, "[]");
        json("GET", "/users/alex/statistics", 200,
             R"({"username":"alex","views":{"total":0},"downloads":{"total":0}})");
    }

    // Assigning the result to host destroys the previous host together with the page inside it, so
    // page pointers from before the assignment must not be used afterwards.
    std::unique_ptr<QWidget> makeHost()
    {
        auto made = std::make_unique<QWidget>();
        made->resize(912, 420);
        return made;
    }

    // Declared first: the server outlives the session's connections.
    LocalServer server;
    std::shared_ptr<kelvast::HTTPSession> session = std::make_shared<kelvast::HTTPSession>();
    // Declared before the model, which keeps a pointer to it. Members are destroyed in reverse
    // order, so host, service and model go before the services.
    UnsplashPagesServices services;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<UnsplashService> service;
    std::unique_ptr<QWidget> host;
    QString library;
    QStringList browsed;

private:
    kelvast::platform::WebAuthSession::Browser m_oldBrowser;
};

// Starts without a stored token and follows one sign-in from the click on the note to the filled
// pages.
TEST_F(UnsplashPagesEndToEndTest, TheSignInFromTheCollectionsNoteBringsTheCollectionsAndTheProfileForm)
{
    answerAccount();
    UnsplashService& unsplash = makeService();
    unsplash.setUsername(QStringLiteral("alex"));
    unsplash.setStoredAccessKey(QStringLiteral("key-1"));

    host = makeHost();
    // The host owns the page as its Qt parent; the raw pointer is valid until host is replaced.
    auto* page = new UnsplashCollectionsView(&model->unsplashStudio(), &unsplash, host.get());
    page->resize(912, 420);
    host->show();
    ASSERT_TRUE(page->signInNote());
    ASSERT_TRUE(page->signInNote()->button()->isEnabled());
    saveGrab(host.get(), QStringLiteral("UnsplashPagesE2ESignedOut"), QSize(912, 220));

    // The click sets off the whole chain: the sign-in address goes to the replaced browser, the
    // queued callback returns with code c-1, the code is exchanged for a token, and the account's
    // data is loaded.
    page->signInNote()->button()->click();
    // Waits for the end of the sign-in, not just for the token. The rows have a wait of their own
    // because the collections come in a separate answer.
    KELVAST_WAIT_TRUE(unsplash.isSignedIn() && !unsplash.isSigningIn());
    KELVAST_WAIT_EQ(page->rows().size(), 2);

    // The note made way for the account's collections.
    EXPECT_FALSE(page->signInNote());
    EXPECT_TRUE(page->content()->isVisible());
    ASSERT_EQ(browsed.size(), 1);
    EXPECT_TRUE(browsed[0].startsWith(QStringLiteral("https://unsplash.example/oauth/authorize?")));
    EXPECT_EQ(page->rows()[0]->titleLabel()->text(), QStringLiteral("Berge"));
    EXPECT_EQ(page->rows()[0]->countLabel()->text(), QStringLiteral("1 Foto"));
    EXPECT_TRUE(page->rows()[0]->pageButton());
    // The title has to appear letter by letter. Were the label to read it as rich text, the tags
    // would be meant as formatting, but text() returns them either way.
    EXPECT_EQ(page->rows()[1]->titleLabel()->text(), QStringLiteral("Nacht & <i>Sterne</i>"));
    EXPECT_EQ(page->rows()[1]->countLabel()->text(), QStringLiteral("12 Fotos · privat"));
    EXPECT_FALSE(page->rows()[1]->pageButton());
    // The photo list was answered empty and this test stores no portfolio, so there is no online
    // photo to add.
    EXPECT_FALSE(page->rows()[1]->addButton()->isEnabled());
    saveGrab(host.get(), QStringLiteral("UnsplashPagesE2ECollections"), QSize(912, 260));

    // The profile tab, built anew as the studio does, shows the loaded profile.
    host = makeHost();
    auto* profile = new UnsplashProfileView(&model->unsplashStudio(), &unsplash, host.get());
    profile->resize(912, 420);
    host->show();
    // No wait here: the service already holds the profile from the sign-in, and a newly built page
    // has to show it at once.
    ASSERT_TRUE(profile->form());
    EXPECT_FALSE(profile->signInNote());
    EXPECT_EQ(profile->header()->titleLabel()->text(), QStringLiteral("Alex Berg · @alex"));
    EXPECT_EQ(profile->bioField()->toPlainText(), QStringLiteral("Berge und Licht"));
    EXPECT_EQ(profile->locationField()->text(), QStringLiteral("Zürich"));
    EXPECT_EQ(profile->portfolioField()->text(), QStringLiteral("https://alex.example"));
    EXPECT_EQ(profile->instagramField()->text(), QStringLiteral("alexberg"));
    EXPECT_FALSE(profile->saveButton()->isEnabled());
    saveGrab(host.get(), QStringLiteral("UnsplashPagesE2EProfile"), QSize(912, 340));
}

TEST_F(UnsplashPagesEndToEndTest, WithTheStoredSignInThePagesCreateFillAndSaveAtTheServer)
{
    using kelvast::unsplash::UnsplashScope;
    // The answers must be registered before makeService(), since the service loads the account by
    // itself once it finds the stored token.
    answerAccount();
    json("POST", "/collections", 201,
         R"({"id":"c9","title":"Nacht am See","description":"  Sterne ","private":true,"total_photos":0,)"
         R"("links":{"html":"https://unsplash.example/collections/c9"}})");
    json("POST", "/collections/c1/add", 201, R"({"photo":{"id":"p7"}})");
    json("PUT", "/me", 200,
         R"({"id":"u1","username":"alex","name":"Alex Berg","bio":"Berge und Licht ","location":"",)"
         R"("portfolio_url":"alex.example","instagram_username":"@alex"})");

    // A sign-in from an earlier run lies in the keychain, and the portfolio
    // has one photo online.
    makeService().tokenStore().save(
        kelvast::unsplash::UnsplashToken{QStringLiteral("tok-alt"),
                                         {UnsplashScope::publicData, UnsplashScope::readUser, UnsplashScope::writeUser,
                                          UnsplashScope::writePhotos, UnsplashScope::writeCollections},
                                         unsplashPagesNow.addDays(-3)});
    {
        // One entry that is online under the photo ID p7. This is the ID the add request further
        // down must carry.
        kelvast::unsplash::UnsplashPortfolioEntry entry;
        entry.path = *kelvast::RelativePath::make(QStringLiteral("2026/Alpen/a.jpg"));
        entry.state = kelvast::unsplash::UnsplashPortfolioState::online;
        entry.photoID = QStringLiteral("p7");
        entry.markedAt = unsplashPagesNow.addDays(-5);
        kelvast::unsplash::UnsplashPortfolio portfolio;
        portfolio.update(entry);
        // The folder address is optional, so it is checked before it is dereferenced in the next
        // line.
        ASSERT_TRUE(service->portfolioURL());
        portfolio.save(*service->portfolioURL());
    }
    // The first service served just to reach the token store and the portfolio's place. It is
    // destroyed before the next one is made, because assigning a new one directly would build it
    // while the old one still lives.
    service.reset();
    UnsplashService& unsplash = makeService();
    unsplash.setUsername(QStringLiteral("alex"));
    unsplash.setStoredAccessKey(QStringLiteral("key-1"));
    // Signed in without a wait or a browser, from the stored token alone. Profile and collections
    // come from the server and need the wait that follows.
    ASSERT_TRUE(unsplash.isSignedIn());
    KELVAST_WAIT_TRUE(unsplash.profile().has_value() && unsplash.collections().size() == 2);
    ASSERT_EQ(unsplash.portfolio().entries.size(), 1);

    // ---- collections ----
    host = makeHost();
    auto* page = new UnsplashCollectionsView(&model->unsplashStudio(), &unsplash, host.get());
    page->resize(912, 420);
    host->show();
    ASSERT_EQ(page->rows().size(), 2);
    EXPECT_TRUE(page->rows()[0]->addButton()->isEnabled());

    // Space and tab around the title test the trimming: the request must carry "Nacht am See",
    // whereas the description is sent with its spaces as typed.
    page->titleField()->setText(QStringLiteral("  Nacht am See\t"));
    page->detailsField()->setText(QStringLiteral("  Sterne "));
    page->privateBox()->setChecked(true);
    page->createButton()->click();
    // The list handler still answers with two collections, so the third row can only stem from the
    // reply to the creation. It is placed first, which moves "Berge" to index 1.
    KELVAST_WAIT_EQ(page->rows().size(), 3);
    KELVAST_WAIT_TRUE(page->titleField()->text().isEmpty());
    EXPECT_TRUE(page->detailsField()->text().isEmpty());
    EXPECT_TRUE(page->privateBox()->isChecked());
    EXPECT_EQ(page->rows()[0]->titleLabel()->text(), QStringLiteral("Nacht am See"));
    EXPECT_EQ(page->rows()[0]->countLabel()->text(), QStringLiteral("0 Fotos · privat"));
    EXPECT_EQ(unsplash.accountMessage(), QStringLiteral("Sammlung „Nacht am See“ angelegt."));
    const auto created = server.requests("POST", "/collections");
    ASSERT_EQ(created.size(), 1u);
    // The body is form-encoded, so it can be parsed as a query. QUrlQuery does not turn a plus
    // sign into a space, so the comparisons below rely on spaces being sent as %20.
    const QUrlQuery form(QString::fromStdString(created[0].body));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("title"), QUrl::FullyDecoded), QStringLiteral("Nacht am See"));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("description"), QUrl::FullyDecoded), QStringLiteral("  Sterne "));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("private")), QStringLiteral("true"));
    // The token is the stored tok-alt, not the tok-neu that an exchange would have brought.
    EXPECT_EQ(created[0].header("Authorization"), "Bearer tok-alt");

    // The portfolio's online photo into "Berge", now the second row.
    ASSERT_EQ(page->rows()[1]->collection().id, QStringLiteral("c1"));
    page->rows()[1]->addButton()->click();
    KELVAST_WAIT_EQ(unsplash.accountMessage(), QStringLiteral("1 Foto liegt in „Berge“."));
    const auto added = server.requests("POST", "/collections/c1/add");
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(QUrlQuery(QString::fromStdString(added[0].body)).queryItemValue(QStringLiteral("photo_id")),
              QStringLiteral("p7"));
    // The count goes from 1 to 2 without the server's help: the add reply names no total, and the
    // list handler would still say 1.
    KELVAST_WAIT_EQ(page->rows()[1]->countLabel()->text(), QStringLiteral("2 Fotos"));
    saveGrab(host.get(), QStringLiteral("UnsplashPagesE2ECreated"), QSize(912, 300));

    // ---- profile ----
    host = makeHost();
    auto* profile = new UnsplashProfileView(&model->unsplashStudio(), &unsplash, host.get());
    profile->resize(912, 420);
    host->show();
    ASSERT_TRUE(profile->form());
    // The cursor is moved to the end so that the space is appended. "Berge und Licht" becomes
    // "Berge und Licht ", and the trailing space must survive sending and reloading.
    profile->bioField()->moveCursor(QTextCursor::End);
    profile->bioField()->insertPlainText(QStringLiteral(" "));
    profile->locationField()->clear();
    profile->portfolioField()->setText(QStringLiteral("alex.example"));
    profile->instagramField()->setText(QStringLiteral("@alex"));
    ASSERT_TRUE(profile->saveButton()->isEnabled());
    saveGrab(host.get(), QStringLiteral("UnsplashPagesE2EProfileEdited"), QSize(912, 340));
    profile->saveButton()->click();
    // The confirmation is there as soon as click() returns, without blocking, so the test can go
    // on and press its button.
    ASSERT_TRUE(profile->confirmation());
    // The button is looked up by its label. If none matches, the pointer stays null and the
    // assertion stops the test before the click.
    QAbstractButton* save = nullptr;
    for (QAbstractButton* button : profile->confirmation()->buttons())
        if (button->text() == QStringLiteral("Speichern"))
            save = button;
    ASSERT_TRUE(save);
    save->click();
    KELVAST_WAIT_EQ(unsplash.accountMessage(), QStringLiteral("Profil bei Unsplash geändert."));
    const auto changed = server.requests("PUT", "/me");
    ASSERT_EQ(changed.size(), 1u);
    const QUrlQuery sent(QString::fromStdString(changed[0].body));
    EXPECT_EQ(sent.queryItemValue(QStringLiteral("bio"), QUrl::FullyDecoded), QStringLiteral("Berge und Licht "));
    // A cleared field must be sent as an empty value. The presence check is needed because
    // queryItemValue() returns an empty string for a missing item as well.
    EXPECT_TRUE(sent.hasQueryItem(QStringLiteral("location")));
    EXPECT_EQ(sent.queryItemValue(QStringLiteral("location")), QString());
    EXPECT_EQ(sent.queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded), QStringLiteral("alex.example"));
    EXPECT_EQ(sent.queryItemValue(QStringLiteral("instagram_username"), QUrl::FullyDecoded), QStringLiteral("@alex"));
    // The name was not edited in the form, so neither part of it may appear in the request.
    EXPECT_FALSE(sent.hasQueryItem(QStringLiteral("first_name")));
    EXPECT_FALSE(sent.hasQueryItem(QStringLiteral("last_name")));
    // The profile Unsplash sent back fills the form; nothing left to save.
    KELVAST_WAIT_TRUE(!profile->resetButton()->isEnabled());
    // The form now equals the profile from the PUT reply, trailing space included, so there is no
    // difference left and saving is disabled again.
    EXPECT_EQ(profile->bioField()->toPlainText(), QStringLiteral("Berge und Licht "));
    EXPECT_EQ(profile->instagramField()->text(), QStringLiteral("@alex"));
    EXPECT_FALSE(profile->saveButton()->isEnabled());
    saveGrab(host.get(), QStringLiteral("UnsplashPagesE2EProfileSaved"), QSize(912, 340));
}

} // namespace quorvel::testing
