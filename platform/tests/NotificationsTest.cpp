/*
 * Runs the notification client against a fake server on a private D-Bus, so that both sides
 * exchange real messages without touching the user's desktop. Calls and answers are asynchronous:
 * a test shows or closes a notice, waits until the server has recorded the call or the client
 * knows the server's id, and only then compares. The client has to be probed before it shows
 * anything, because the capabilities read then decide about buttons and markup. Ids given by the
 * server link later closings, clicks and tokens back to the notices.
 */
#include "platform/Notifications.h"
#include "testsupport/FakeNotificationServer.h"
#include "testsupport/PrivateBus.h"
#include "testsupport/TestHelpers.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using kelvast::platform::Notifications;
using kelvast::testing::FakeNotificationServer;

namespace detail_notificationstest {

// Equal arguments give equal notices, so a test can build the expected value with a second call
// instead of keeping the first.
Notifications::Notice notice(const QString& identifier, const QString& body = QStringLiteral("Text"))
{
    return {identifier,
            QStringLiteral("Titel"),
            body,
            QStringLiteral("card"),
            {{QStringLiteral("link"), QStringLiteral("sync")}}};
}

// The last action has no label: it stands for a click on the notice itself and travels under the
// key `default`.
const QList<Notifications::Action> buttons{{QStringLiteral("import"), QStringLiteral("Sichern")},
                                           {QStringLiteral("show"), QStringLiteral("Anzeigen")},
                                           {Notifications::defaultAction, QString()}};

} // namespace detail_notificationstest

using namespace detail_notificationstest;

// The bus is declared before the two connections, so it is destroyed after them. Server and client
// have separate connections and meet on the bus like two programs.
class NotificationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skip returns from `SetUp` before any connection is opened, and the test body is then
        // not run.
        if (!bus.isRunning())
            GTEST_SKIP() << "no dbus-daemon";
        services = bus.connect(QStringLiteral("services"));
        client = bus.connect(QStringLiteral("client"));
    }
    /// A client whose probe has read the server's capabilities.
    std::unique_ptr<Notifications> probedClient()
    {
        // The callback writes to a local variable by reference, so the wait has to come before the
        // return. `EXPECT_` is used because the `ASSERT_` macros cannot leave a function that
        // returns a value.
        auto center = std::make_unique<Notifications>(client);
        center->setDesktopEntry(QStringLiteral("quorvel"));
        std::optional<bool> answer;
        center->probe([&](bool available) { answer = available; });
        EXPECT_TRUE(kelvast::testing::waitFor([&] { return answer.has_value(); }));
        EXPECT_EQ(answer, true);
        return center;
    }
    static bool waitFor(const std::function<bool()>& done) { return kelvast::testing::waitFor(done); }

    kelvast::testing::PrivateBus bus;
    // `QDBusConnection` has no default constructor, so both members start as placeholders until
    // `SetUp` assigns the real connections.
    QDBusConnection services{QString()};
    QDBusConnection client{QString()};
};

TEST_F(NotificationsTest, NotifyCarriesTheApplicationTheEntryTheButtonsAndAnEscapedBody)
{
    FakeNotificationServer server;
    ASSERT_TRUE(server.offer(services));
    auto center = probedClient();

    // The last argument asks for a sound, which shows up as the `sound-name` hint below; the next
    // test leaves it out and finds no such hint.
    center->show(notice(QStringLiteral("kelvast.karte"), QStringLiteral("<b>x</b> & y")), buttons, true);
    // The server records the call before its reply with the id is back at the client, so both have
    // to be waited for.
    ASSERT_TRUE(
        waitFor([&] { return server.notified.size() == 1 && center->serverId(QStringLiteral("kelvast.karte")); }));
    const FakeNotificationServer::Notify& call = server.notified.first();
    EXPECT_EQ(call.appName, QStringLiteral("Quorvel"));
    // Zero means a new notice; any other value names the one to replace.
    EXPECT_EQ(call.replacesId, 0u);
    EXPECT_EQ(call.summary, QStringLiteral("Titel"));
    EXPECT_EQ(call.body, QStringLiteral("&lt;b&gt;x&lt;/b&gt; &amp; y"));
    // Keys and labels alternate in one flat list, so three actions make six strings, the last of
    // them the empty label.
    EXPECT_EQ(call.actions,
              (QStringList{QStringLiteral("import"), QStringLiteral("Sichern"), QStringLiteral("show"),
                           QStringLiteral("Anzeigen"), QStringLiteral("default"), QString()}));
    EXPECT_EQ(call.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("quorvel"));
    EXPECT_EQ(call.hints.value(QStringLiteral("sound-name")).toString(), QStringLiteral("message-new-instant"));
    // Minus one leaves the time on screen to the server.
    EXPECT_EQ(call.timeout, -1);
    // The notice is kept by its server id, user info and all.
    EXPECT_EQ(center->notice(call.id), notice(QStringLiteral("kelvast.karte"), QStringLiteral("<b>x</b> & y")));
}

TEST_F(NotificationsTest, AServerWithoutButtonsOrMarkupGetsOnlyTheClickAndThePlainBody)
{
    // This server offers `body` alone, without buttons or markup. The two labelled actions are
    // therefore dropped, and `A & B` has to arrive unescaped, or the user would read `&amp;`.
    FakeNotificationServer server({QStringLiteral("body")});
    ASSERT_TRUE(server.offer(services));
    auto center = probedClient();

    center->show(notice(QStringLiteral("ordnen"), QStringLiteral("A & B")), buttons);
    ASSERT_TRUE(waitFor([&] { return server.notified.size() == 1; }));
    EXPECT_EQ(server.notified.first().actions, (QStringList{QStringLiteral("default"), QString()}));
    EXPECT_EQ(server.notified.first().body, QStringLiteral("A & B"));
    EXPECT_FALSE(server.notified.first().hints.contains(QStringLiteral("sound-name")));
}

TEST_F(NotificationsTest, AnIdentifierHoldsOneNoticeUntilTheServerClosesIt)
{
    FakeNotificationServer server;
    ASSERT_TRUE(server.offer(services));
    auto center = probedClient();

    // Sent back to back: the second waits for the first one's id.
    center->show(notice(QStringLiteral("kelvast.karte")), buttons);
    center->show(notice(QStringLiteral("kelvast.karte"), QStringLiteral("Zweiter")), buttons);
    center->show(notice(QStringLiteral("kelvast.frei")), buttons);
    ASSERT_TRUE(
        waitFor([&] { return server.notified.size() == 3 && center->serverId(QStringLiteral("kelvast.frei")); }));
    // Three calls but two notices on show: the second call carries the id given to the first,
    // although that id was not yet known when `show` was called.
    EXPECT_EQ(server.notified.at(1).replacesId, server.notified.at(0).id);
    EXPECT_EQ(server.notified.at(2).replacesId, 0u);
    EXPECT_EQ(server.showing.size(), 2);
    const uint card = *center->serverId(QStringLiteral("kelvast.karte"));
    EXPECT_EQ(center->notice(card)->body, QStringLiteral("Zweiter"));

    // The user dismisses it: forgotten, and the next one is new.
    QSignalSpy closed(center.get(), &Notifications::closed);
    server.dismiss(card);
    ASSERT_TRUE(waitFor([&] { return closed.size() == 1; }));
    EXPECT_EQ(closed.first().at(0).toUInt(), card);
    // Both ways of looking it up, by id and by identifier, have to be empty. A leftover id would
    // make the next `show` replace a notice that is gone.
    EXPECT_EQ(center->notice(card), std::nullopt);
    EXPECT_EQ(center->serverId(QStringLiteral("kelvast.karte")), std::nullopt);
    center->show(notice(QStringLiteral("kelvast.karte")), buttons);
    ASSERT_TRUE(waitFor([&] { return server.notified.size() == 4; }));
    EXPECT_EQ(server.notified.at(3).replacesId, 0u);
}

TEST_F(NotificationsTest, ClosingAnIdentifierClosesItsNoticeOnly)
{
    FakeNotificationServer server;
    ASSERT_TRUE(server.offer(services));
    auto center = probedClient();
    center->close(QStringLiteral("kelvast.karte")); // nothing shown: nothing asked
    center->show(notice(QStringLiteral("kelvast.karte")), buttons);
    center->show(notice(QStringLiteral("kelvast.frei")), buttons);
    // The notice of `kelvast.karte` was sent first, so its id is known once the later one's is,
    // and can be read without another check.
    ASSERT_TRUE(waitFor([&] { return center->serverId(QStringLiteral("kelvast.frei")).has_value(); }));
    const uint card = *center->serverId(QStringLiteral("kelvast.karte"));

    center->close(QStringLiteral("kelvast.karte"));
    ASSERT_TRUE(waitFor([&] { return !server.closeRequests.isEmpty(); }));
    // Exactly one request also proves that the early `close`, made before anything was shown, sent
    // nothing.
    EXPECT_EQ(server.closeRequests, QList<uint>{card});
    EXPECT_EQ(center->serverId(QStringLiteral("kelvast.karte")), std::nullopt);
    EXPECT_TRUE(center->serverId(QStringLiteral("kelvast.frei")).has_value());
}

TEST_F(NotificationsTest, AnswersReachOnlyTheNoticesOfThisClient)
{
    FakeNotificationServer server;
    ASSERT_TRUE(server.offer(services));
    auto center = probedClient();
    center->show(notice(QStringLiteral("kelvast.karte")), buttons);
    ASSERT_TRUE(waitFor([&] { return center->serverId(QStringLiteral("kelvast.karte")).has_value(); }));
    const uint id = *center->serverId(QStringLiteral("kelvast.karte"));

    QSignalSpy actions(center.get(), &Notifications::actionInvoked);
    QSignalSpy tokens(center.get(), &Notifications::activationToken);
    // The foreign id goes first. By the time the client's own action has arrived, a wrongly
    // accepted foreign one would have been counted as well.
    server.invoke(id + 100, QStringLiteral("show")); // another program's notice
    server.invoke(id, QStringLiteral("import"), QStringLiteral("token-1"));
    ASSERT_TRUE(waitFor([&] { return actions.size() == 1; }));
    EXPECT_EQ(actions.first().at(0).toUInt(), id);
    EXPECT_EQ(actions.first().at(1).toString(), QStringLiteral("import"));
    // There is no further wait here: the token has to be out by the time the action is reported,
    // so that whoever handles the action can already use it.
    ASSERT_EQ(tokens.size(), 1);
    EXPECT_EQ(tokens.first().at(1).toString(), QStringLiteral("token-1"));
}

TEST_F(NotificationsTest, TheProbeAnswersWhetherAServiceIsThereAndReadsItsCapabilitiesOnce)
{
    Notifications center(client);
    std::optional<bool> answer;
    center.probe([&](bool available) { answer = available; });
    ASSERT_TRUE(waitFor([&] { return answer.has_value(); }));
    // A missing service gives the answer false and does not stick: the same object is probed again
    // below, once a server is there, and then answers true.
    EXPECT_EQ(answer, false);
    EXPECT_EQ(center.isAvailable(), false);

    FakeNotificationServer server;
    ASSERT_TRUE(server.offer(services));
    // Both rounds must answer, but the second has to do so from what the first one read, which the
    // count of one afterwards confirms.
    for (int round = 0; round < 2; ++round) {
        answer.reset();
        center.probe([&](bool available) { answer = available; });
        ASSERT_TRUE(waitFor([&] { return answer.has_value(); }));
        EXPECT_EQ(answer, true);
    }
    EXPECT_EQ(server.capabilityReads, 1);
    EXPECT_EQ(center.capabilities(), server.capabilities);
}

TEST(NotificationsEscape, EscapesTheThreeMarkupCharacters)
{
    // The ampersand of an existing `&amp;` is escaped too and becomes `&amp;amp;`, so the reader
    // sees the text exactly as it was given. Quotation marks stay as they are.
    EXPECT_EQ(Notifications::escaped(QStringLiteral("„A“ <i>&amp;</i> > 3")),
              QStringLiteral("„A“ &lt;i&gt;&amp;amp;&lt;/i&gt; &gt; 3"));
}
