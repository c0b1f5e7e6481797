/*
 * Passes link strings to openURL and reads back what they leave in an AppModel: a requested page
 * together with a call to bring the window forward, the sync details flag, a pending team
 * invitation, or no change and a logged warning. Models are built inside the tests, most often one
 * per link, so a request left by one link cannot pass for the effect of the next. Two tests
 * replace process-wide hooks, the Qt message handler and the sign-in browser, and put the earlier
 * ones back afterwards. The last test sends links through MainWindow, with a model and without
 * one.
 */
#include "Quorvel/KelvastApp/OpenURL.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/KelvastApp/MainWindow.h"
#include "Quorvel/tests/AppTestSupport.h"

#include "platform/WebAuthSession.h"

#include <QSignalSpy>

namespace quorvel::testing {

class OpenURLTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        // No onboarding sheet in the way of the windows made here.
        defaults().setBool(QStringLiteral("onboardingDone"), true);
    }
};

TEST_F(OpenURLTest, LinksChooseThePageOrHandTheInvitationOver)
{
    // The three values are what the link below carries as drive, root and name, so the whole
    // invitation can be compared at once.
    const kelvast::TeamInvitation alpen{QStringLiteral("d1"), QStringLiteral("Team/Alpen"), QStringLiteral("Alpen")};
    const QString invitationLink = QStringLiteral("brevlin://team/beitreten?drive=d1&root=Team/Alpen&name=Alpen");
    // A selection of nullopt means that no page is requested, and the loop then also expects no
    // call for the window. The invitation works the same way: nullopt expects none pending and no
    // connecting.
    struct Case {
        QString url;
        std::optional<SidebarSelection> selection;
        bool syncDetails;
        std::optional<kelvast::TeamInvitation> invitation;
    };
    const auto today = std::optional(SidebarSelection::today());
    const auto assignments = std::optional(SidebarSelection::assignments());
    const QList<Case> cases{
        {QStringLiteral("brevlin://start"), today, false, std::nullopt},
        {QStringLiteral("brevlin://import"), today, false, std::nullopt},
        {QStringLiteral("brevlin://cloud"), today, true, std::nullopt},
        {QStringLiteral("brevlin://einstellungen"), today, false, std::nullopt},
        {QStringLiteral("brevlin://shotwuensche"), today, false, std::nullopt},
        {QStringLiteral("brevlin://freigabe"), today, false, std::nullopt},
        {QStringLiteral("brevlin://auftraege"), assignments, false, std::nullopt},
        {QStringLiteral("brevlin://posts"), today, false, std::nullopt},
        // Widget links do not mind letter case, path or query.
        {QStringLiteral("BREVLIN://AUFTRAEGE"), assignments, false, std::nullopt},
        {QStringLiteral("Brevlin://Cloud/irgendwas?x=1"), today, true, std::nullopt},
        {QStringLiteral("brevlin://freigabe/x?y"), today, false, std::nullopt},
        // An invitation leaves the page alone; written in capitals it is none.
        {invitationLink, std::nullopt, false, alpen},
        {QStringLiteral("BREVLIN://TEAM/beitreten?drive=d1&root=Team/Alpen&name=Alpen"), std::nullopt, false,
         std::nullopt},
        {QStringLiteral("brevlin://team/beitreten?root=/etc&name=Alpen"), std::nullopt, false, std::nullopt},
        // Neither kind: nothing changes.
        {QStringLiteral("brevlin://trip/2026%2FAlpen"), std::nullopt, false, std::nullopt},
        {QStringLiteral("https://example.com/cloud"), std::nullopt, false, std::nullopt},
        {QStringLiteral("kein link"), std::nullopt, false, std::nullopt},
        {QStringLiteral("brevlin://%66reigabe"), std::nullopt, false, std::nullopt},
        {QStringLiteral("brevlin:freigabe"), std::nullopt, false, std::nullopt},
        {QStringLiteral("other://freigabe"), std::nullopt, false, std::nullopt},
        {QString(), std::nullopt, false, std::nullopt},
    };
    // The model is new for each link because requested pages and invitations stay in it after
    // openURL returns.
    for (const Case& entry : cases) {
        AppModel model;
        int windowRequests = 0;
        // Stands in for the real window: the model calls this when a link wants it in front, and
        // here the calls are counted.
        model.openMainWindow = [&] { ++windowRequests; };
        openURL(model, entry.url);
        const std::string label = entry.url.toStdString();
        EXPECT_EQ(model.windowState().requestedSelection(), entry.selection) << label;
        EXPECT_EQ(model.windowState().showsSyncDetails(), entry.syncDetails) << label;
        // Every page a link chooses comes with the window brought forward.
        EXPECT_EQ(windowRequests, entry.selection ? 1 : 0) << label;
        EXPECT_EQ(model.team().pendingInvitation(), entry.invitation) << label;
        // Read straight after openURL with no event loop in between, so connecting has to begin
        // within the call itself.
        EXPECT_EQ(model.team().isConnecting(), entry.invitation.has_value()) << label;
    }
}

// A Qt message handler is a plain function pointer and cannot capture a test's locals, so the
// messages are collected in a static list that both tests of the log and the handler reach through
// here.
QStringList& openURLTestMessages()
{
    static QStringList messages;
    return messages;
}

// The message type is ignored, so a debug line would count towards the expected number just as a
// warning does.
void keepOpenURLTestMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    openURLTestMessages().append(message);
}

TEST_F(OpenURLTest, UnknownLinksAreDroppedWithAWarningWithoutTheirQuery)
{
    // The logged text is a part the message has to contain, not the whole message.
    struct Case {
        QString url;
        QString logged;
    };
    const QList<Case> cases{
        {QStringLiteral("brevlin://unbekannt/pfad?code=geheim#frag"), QStringLiteral("brevlin://unbekannt/pfad")},
        {QStringLiteral("brevlin://%66reigabe?code=geheim"), QStringLiteral("brevlin:")},
        {QStringLiteral("brevlin:freigabe?code=geheim"), QStringLiteral("brevlin:freigabe")},
        {QStringLiteral("other://freigabe?code=geheim"), QStringLiteral("other://freigabe")},
    };
    for (const Case& entry : cases) {
        const std::string label = entry.url.toStdString();
        AppModel model;
        int windowRequests = 0;
        model.openMainWindow = [&] { ++windowRequests; };
        // Cleared after the model is built, so that anything its construction logs is not counted
        // as the link's warning.
        openURLTestMessages().clear();
        // The handler applies to the whole process, so it is in place just for the one call and
        // the previous one returns before the results are checked.
        const QtMessageHandler before = qInstallMessageHandler(&keepOpenURLTestMessage);
        openURL(model, entry.url);
        qInstallMessageHandler(before);
        EXPECT_EQ(model.windowState().requestedSelection(), std::nullopt) << label;
        EXPECT_EQ(windowRequests, 0) << label;
        // Has to stop the test on failure, since first() below needs a message in the list.
        ASSERT_EQ(openURLTestMessages().size(), 1) << label;
        EXPECT_TRUE(openURLTestMessages().first().contains(entry.logged))
            << openURLTestMessages().first().toStdString();
        EXPECT_FALSE(openURLTestMessages().first().contains(QStringLiteral("geheim"))) << label;
    }
    // A link that was taken logs nothing.
    AppModel model;
    openURLTestMessages().clear();
    const QtMessageHandler before = qInstallMessageHandler(&keepOpenURLTestMessage);
    openURL(model, QStringLiteral("brevlin://auftraege?code=geheim"));
    qInstallMessageHandler(before);
    EXPECT_TRUE(openURLTestMessages().isEmpty());
}

TEST_F(OpenURLTest, ASignInCallbackGoesToItsSignInWhateverItsHost)
{
    using kelvast::platform::WebAuthSession;
    const WebAuthSession::Browser browserBefore = WebAuthSession::setBrowser([](const QString&) { return true; });
    std::optional<QString> delivered;
    WebAuthSession session(QStringLiteral("https://login.example/auth?state=s-openurl"), QStringLiteral("brevlin"),
                           QStringLiteral("s-openurl"),
                           [&](const WebAuthSession::Outcome& outcome) { delivered = outcome.callbackURL; });
    // The session has to be running before the link arrives, because the callback finds it by the
    // state s-openurl that both carry.
    ASSERT_TRUE(session.start());
    AppModel model;
    // Without a waiting sign-in, the host auftraege would choose the assignments page, as in the
    // first test. Here the sign-in comes first and the page stays unrequested.
    const QString callback = QStringLiteral("brevlin://auftraege?code=c1&state=s-openurl");
    openURL(model, callback);
    EXPECT_EQ(model.windowState().requestedSelection(), std::nullopt);
    // Delivery need not happen inside openURL, so the test waits for it.
    EXPECT_TRUE(kelvast::testing::waitFor([&] { return delivered.has_value(); }));
    EXPECT_EQ(delivered, callback);
    WebAuthSession::setBrowser(browserBefore);
}

TEST_F(OpenURLTest, ConnectingIsAnnouncedOnlyWhenItStarts)
{
    AppModel model;
    QSignalSpy team(&model.team(), &quorvel::TeamService::changed);
    // These links name no drive and are taken as invitations all the same.
    openURL(model, QStringLiteral("brevlin://team/beitreten?root=Team/Alpen&name=Alpen"));
    EXPECT_EQ(team.count(), 2); // the invitation, then connecting
    openURL(model, QStringLiteral("brevlin://team/beitreten?root=Team/Meer&name=Meer"));
    EXPECT_EQ(team.count(), 3); // only the new invitation
    EXPECT_EQ(model.team().pendingInvitation()->root, QStringLiteral("Team/Meer"));
    // The invitation already pending, sent again, is no change and gives no signal: the counts run
    // 2, 3, 3.
    openURL(model, QStringLiteral("brevlin://team/beitreten?root=Team/Meer&name=Meer"));
    EXPECT_EQ(team.count(), 3);
}

TEST_F(OpenURLTest, TheMainWindowHandlesLinksOnlyWithAModel)
{
    AppModel model;
    MainWindow window(&model);
    window.openURL(QStringLiteral("brevlin://auftraege"));
    EXPECT_EQ(model.windowState().requestedSelection(), SidebarSelection::assignments());

    // Without a model the window has to take the link and do nothing with it. The model above was
    // not handed to this window and must stay as it was.
    MainWindow firstStart(nullptr);
    firstStart.openURL(QStringLiteral("brevlin://cloud"));
    EXPECT_FALSE(model.windowState().showsSyncDetails());
}

} // namespace quorvel::testing
