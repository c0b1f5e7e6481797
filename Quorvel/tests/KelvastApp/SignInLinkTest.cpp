// The link router hands a sign-in's callback to the waiting sign-in before
// any deep-link handling, and drops sign-in links nobody waits for.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/KelvastApp/OpenURL.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "platform/WebAuthSession.h"

#include <QCoreApplication>

namespace quorvel::testing {

using kelvast::platform::WebAuthSession;

class SignInLinkTest : public AppCoreTest {};

TEST_F(SignInLinkTest, TheCallbackReachesTheWaitingSignInAndNothingElse)
{
    const WebAuthSession::Browser before = WebAuthSession::setBrowser([](const QString&) { return true; });
    std::vector<WebAuthSession::Outcome> outcomes;
    WebAuthSession session(QStringLiteral("https://login.example/authorize"), QStringLiteral("brevlin"),
                           QStringLiteral("zustand"),
                           [&outcomes](const WebAuthSession::Outcome& outcome) { outcomes.push_back(outcome); });
    ASSERT_TRUE(session.start());

    AppModel model;
    int windowRequests = 0;
    model.openMainWindow = [&] { ++windowRequests; };
    // No sign-in waits with this state: dropped, the page stays.
    openURL(model, QStringLiteral("brevlin://oauth?code=c&state=fremd"));
    // A deep link still navigates while a sign-in waits.
    openURL(model, QStringLiteral("brevlin://auftraege"));
    EXPECT_EQ(model.windowState().requestedSelection(), SidebarSelection::assignments());
    // The page came with the window brought forward; the sign-in links bring nothing.
    EXPECT_EQ(windowRequests, 1);
    windowRequests = 0;
    // A link with the waiting state goes to the sign-in, whatever its host:
    // it neither navigates nor hands over an invitation.
    openURL(model, QStringLiteral("brevlin://team/beitreten?root=Team/Alpen&name=Alpen&state=zustand&code=c"));
    QCoreApplication::processEvents();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].callbackURL,
              QStringLiteral("brevlin://team/beitreten?root=Team/Alpen&name=Alpen&state=zustand&code=c"));
    EXPECT_EQ(model.team().pendingInvitation(), std::nullopt);
    EXPECT_FALSE(model.windowState().showsSyncDetails());
    EXPECT_EQ(windowRequests, 0);

    // Once the sign-in ended, a sign-in link changes nothing either.
    openURL(model, QStringLiteral("brevlin://oauth?code=c&state=zustand"));
    QCoreApplication::processEvents();
    EXPECT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(model.windowState().requestedSelection(), SidebarSelection::assignments());
    WebAuthSession::setBrowser(before);
}

} // namespace quorvel::testing
