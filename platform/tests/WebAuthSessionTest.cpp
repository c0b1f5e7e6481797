// Sign-in through the browser: which links reach a waiting session, which
// are dropped, and how a session ends without one.

#include "platform/WebAuthSession.h"
#include "platform/DesktopHandoff.h"

#include <QCoreApplication>
#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace kelvast::platform {

namespace detail_WebAuthSessionTest {

using Routing = WebAuthSession::Routing;

/// A fake browser and clock for the length of a test.
class WebAuthSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_oldBrowser = WebAuthSession::setBrowser([this](const QString& url) {
            opened.append(url);
            return browserWorks;
        });
        m_oldClock = WebAuthSession::setClock([this] { return now; });
    }
    void TearDown() override
    {
        WebAuthSession::setBrowser(m_oldBrowser);
        WebAuthSession::setClock(m_oldClock);
    }

    /// A started session that records its outcome.
    std::unique_ptr<WebAuthSession> session(const QString& scheme, const QString& state)
    {
        auto made = std::make_unique<WebAuthSession>(
            QStringLiteral("https://login.example/authorize?state=") + state, scheme, state,
            [this](const WebAuthSession::Outcome& outcome) { outcomes.push_back(outcome); });
        made->start();
        return made;
    }

    static void settle() { QCoreApplication::processEvents(); }

    QStringList opened;
    bool browserWorks = true;
    double now = 1000;
    std::vector<WebAuthSession::Outcome> outcomes;

private:
    WebAuthSession::Browser m_oldBrowser;
    WebAuthSession::Clock m_oldClock;
};

} // namespace detail_WebAuthSessionTest

using namespace detail_WebAuthSessionTest;

TEST_F(WebAuthSessionTest, OnlyTheCallbackWithTheSessionsStateEndsIt)
{
    const auto pending = session(QStringLiteral("brevlin"), QStringLiteral("s1"));
    ASSERT_EQ(opened, QStringList{QStringLiteral("https://login.example/authorize?state=s1")});

    struct Case {
        QString url;
        Routing routing;
    };
    const std::vector<Case> before{
        {QStringLiteral("brevlin://oauth?code=c&state=anders"), Routing::dropped},
        {QStringLiteral("brevlin://oauth?code=c"), Routing::dropped},
        {QStringLiteral("brevlin://oauth"), Routing::dropped},
        {QStringLiteral("BREVLIN://OAUTH?code=c&state=s0"), Routing::dropped},
        {QStringLiteral("brevlin://cloud"), Routing::notSignIn},
        {QStringLiteral("brevlin://team/beitreten?root=a&name=b&state=s2"), Routing::notSignIn},
        {QStringLiteral("https://login.example/?state=s1"), Routing::notSignIn},
        {QStringLiteral("kein link"), Routing::notSignIn},
        {QString(), Routing::notSignIn},
    };
    for (const Case& entry : before)
        EXPECT_EQ(WebAuthSession::route(entry.url), entry.routing) << entry.url.toStdString();
    settle();
    EXPECT_TRUE(outcomes.empty());
    EXPECT_TRUE(pending->isWaiting());

    const QString callback = QStringLiteral("brevlin://oauth?code=c%2F1&state=s1");
    EXPECT_EQ(WebAuthSession::route(callback), Routing::delivered);
    EXPECT_FALSE(pending->isWaiting());
    // Queued: the completion never runs inside the router's call.
    EXPECT_TRUE(outcomes.empty());
    settle();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].callbackURL, callback);
    EXPECT_FALSE(outcomes[0].error);

    // Once ended, the same link signs nobody in.
    EXPECT_EQ(WebAuthSession::route(callback), Routing::dropped);
    settle();
    EXPECT_EQ(outcomes.size(), 1u);
}

TEST_F(WebAuthSessionTest, ALinkOfTheCallbackHostThatNoStateClaimsEndsTheSessionWaitingThere)
{
    const auto other = session(QStringLiteral("brevlin"), QStringLiteral("s0"));
    const auto pending = session(QStringLiteral("brevlin"), QStringLiteral("s1"));
    pending->setCallbackHost(QStringLiteral("unsplash"));

    // Other hosts and schemes still go by state only.
    EXPECT_EQ(WebAuthSession::route(QStringLiteral("brevlin://oauth?error=access_denied")), Routing::dropped);
    EXPECT_EQ(WebAuthSession::route(QStringLiteral("brevlin://cloud?error=x")), Routing::notSignIn);
    EXPECT_EQ(WebAuthSession::route(QStringLiteral("other://unsplash?error=x")), Routing::notSignIn);
    settle();
    EXPECT_TRUE(outcomes.empty());

    // A state that another session waits for goes to that one.
    EXPECT_EQ(WebAuthSession::route(QStringLiteral("brevlin://unsplash?code=c&state=s0")), Routing::delivered);
    EXPECT_FALSE(other->isWaiting());
    EXPECT_TRUE(pending->isWaiting());

    // A refusal without the state ends the session of that host, which
    // reads it itself.
    const QString refusal = QStringLiteral("BREVLIN://Unsplash?error=access_denied");
    EXPECT_EQ(WebAuthSession::route(refusal), Routing::delivered);
    EXPECT_FALSE(pending->isWaiting());
    settle();
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[1].callbackURL, refusal);

    // With nobody waiting there, the link is no sign-in.
    EXPECT_EQ(WebAuthSession::route(refusal), Routing::notSignIn);
}

TEST_F(WebAuthSessionTest, TheStateDecidesWhateverTheHostAndTheSchemesLetterCase)
{
    const auto first = session(QStringLiteral("brevlin"), QStringLiteral("eins"));
    const auto second = session(QStringLiteral("brevlin"), QStringLiteral("zwei"));
    EXPECT_EQ(WebAuthSession::route(QStringLiteral("Brevlin://irgendwo?state=zwei&code=x")), Routing::delivered);
    settle();
    EXPECT_TRUE(first->isWaiting());
    EXPECT_FALSE(second->isWaiting());
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].callbackURL, QStringLiteral("Brevlin://irgendwo?state=zwei&code=x"));
    // Only the first "state" counts.
    EXPECT_EQ(WebAuthSession::route(QStringLiteral("brevlin://oauth?state=x&state=eins")), Routing::dropped);
    EXPECT_TRUE(first->isWaiting());
}

TEST_F(WebAuthSessionTest, AProviderSchemeIsASignInSchemeOnceUsed)
{
    EXPECT_EQ(WebAuthSession::route(QStringLiteral("db-schluessel1://2/token?code=c&state=s")), Routing::notSignIn);
    auto dropbox = session(QStringLiteral("db-schluessel1"), QStringLiteral("s"));
    EXPECT_EQ(WebAuthSession::route(QStringLiteral("db-schluessel1://2/token?code=c&state=falsch")), Routing::dropped);
    EXPECT_EQ(WebAuthSession::route(QStringLiteral("brevlin://oauth?code=c&state=s")), Routing::dropped);
    EXPECT_EQ(WebAuthSession::route(QStringLiteral("db-schluessel1://2/token?code=c&state=s")), Routing::delivered);
    EXPECT_EQ(WebAuthSession::route(QStringLiteral("db-schluessel1://2/token?code=c&state=s")), Routing::dropped);
}

TEST_F(WebAuthSessionTest, CancelTimeAndAMissingBrowserEndTheSession)
{
    const auto cancelled = session(QStringLiteral("brevlin"), QStringLiteral("a"));
    cancelled->cancel();
    cancelled->cancel();
    settle();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].error, WebAuthSession::Error::canceledLogin);
    EXPECT_FALSE(outcomes[0].callbackURL);
    EXPECT_EQ(WebAuthSession::route(QStringLiteral("brevlin://oauth?code=c&state=a")), Routing::dropped);

    outcomes.clear();
    const auto slow = session(QStringLiteral("brevlin"), QStringLiteral("b"));
    now += 599;
    WebAuthSession::expireOverdue();
    settle();
    EXPECT_TRUE(slow->isWaiting());
    now += 1;
    // The router looks at the time first: a callback after ten minutes is late.
    EXPECT_EQ(WebAuthSession::route(QStringLiteral("brevlin://oauth?code=c&state=b")), Routing::dropped);
    settle();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].error, WebAuthSession::Error::canceledLogin);

    outcomes.clear();
    browserWorks = false;
    WebAuthSession noBrowser(QStringLiteral("https://login.example/authorize"), QStringLiteral("brevlin"),
                             QStringLiteral("c"),
                             [this](const WebAuthSession::Outcome& outcome) { outcomes.push_back(outcome); });
    EXPECT_FALSE(noBrowser.start());
    EXPECT_FALSE(noBrowser.start());
    settle();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].error, WebAuthSession::Error::browserUnavailable);
    EXPECT_EQ(WebAuthSession::describe(WebAuthSession::Error::browserUnavailable),
              QStringLiteral("Der Browser konnte nicht geöffnet werden."));
}

// With somewhere to show the address, a sign-in whose browser did not open
// goes on waiting: the address can be opened by hand (its callback then
// signs in), or the sign-in cancelled. The browser's failure counts whether
// the fake says so at once or the desktop's handler says so later.
TEST_F(WebAuthSessionTest, ABrowserThatDidNotOpenLeavesTheAddressToOpenByHand)
{
    std::vector<WebAuthSession*> shown;
    const auto handlerBefore =
        WebAuthSession::setBrowserFailureHandler([&shown](WebAuthSession* s) { shown.push_back(s); });
    enum class Browser { fakeFails, desktopFails, desktopOpens };
    const struct {
        const char* name;
        Browser browser;
        bool fails;
    } cases[] = {
        {"a browser that fails at once", Browser::fakeFails, true},
        {"no handler for the address", Browser::desktopFails, true},
        {"the desktop's browser opened it", Browser::desktopOpens, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        outcomes.clear();
        browserWorks = c.browser != Browser::fakeFails;
        std::optional<WebAuthSession::Browser> fake;
        DesktopHandoff::Opener openerBefore;
        QList<QUrl> handed;
        if (c.browser != Browser::fakeFails) {
            fake = WebAuthSession::setBrowser({});
            openerBefore = DesktopHandoff::setOpener([&handed, opens = c.browser == Browser::desktopOpens](
                                                         const QUrl& url, QObject*, const DesktopHandoff::Done& done) {
                handed.append(url);
                done(opens);
            });
        }
        const QString state = QString::fromLatin1(c.name).left(8).replace(QLatin1Char(' '), QLatin1Char('-'));
        const auto pending = session(QStringLiteral("brevlin"), state);
        for (int turn = 0; turn < 5; ++turn)
            settle();
        if (fake) {
            WebAuthSession::setBrowser(*fake);
            DesktopHandoff::setOpener(openerBefore);
            ASSERT_EQ(handed.size(), 1);
            EXPECT_EQ(handed.first().toString(QUrl::FullyEncoded), pending->url());
        }
        EXPECT_TRUE(outcomes.empty());
        EXPECT_TRUE(pending->isWaiting());
        EXPECT_EQ(pending->browserFailed(), c.fails);
        ASSERT_EQ(shown.size(), c.fails ? 1u : 0u);
        if (c.fails) {
            EXPECT_EQ(shown.front(), pending.get());
        }
        // Opened by hand: its callback ends it as any other.
        EXPECT_EQ(WebAuthSession::route(QStringLiteral("brevlin://oauth?code=c&state=") + state), Routing::delivered);
        settle();
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_FALSE(outcomes[0].error);
    }
    WebAuthSession::setBrowserFailureHandler(handlerBefore);
}

TEST_F(WebAuthSessionTest, ASessionGoneBeforeItsCompletionRanIsNeverCalled)
{
    auto pending = session(QStringLiteral("brevlin"), QStringLiteral("weg"));
    EXPECT_EQ(WebAuthSession::route(QStringLiteral("brevlin://oauth?code=c&state=weg")), Routing::delivered);
    pending.reset();
    settle();
    EXPECT_TRUE(outcomes.empty());
    // A session destroyed while waiting leaves no pending sign-in behind.
    auto other = session(QStringLiteral("brevlin"), QStringLiteral("auch-weg"));
    other.reset();
    EXPECT_EQ(WebAuthSession::route(QStringLiteral("brevlin://oauth?code=c&state=auch-weg")), Routing::dropped);
}

} // namespace kelvast::platform
