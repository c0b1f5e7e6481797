// The sign-in note of the Unsplash studio's pages: its texts by the maker
// account and the access key, its button while a sign-in runs, and the
// button starting the sign-in.

#include "Quorvel/UnsplashStudio/UnsplashSignInNote.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/TextLines.h"
#include "Quorvel/UnsplashService/UnsplashService.h"
#include "Quorvel/tests/UnsplashPagesTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include "testsupport/WaitAsserts.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace quorvel::testing {

using namespace detail_unsplashpagestest;

class UnsplashSignInNoteTest : public UnsplashPagesTestBase {};

TEST_F(UnsplashSignInNoteTest, WithTheMakerAccountSignedOutTheButtonIsOffAndTheDetailNamesTheAccountFirst)
{
    buildModel(false);
    UnsplashPagesService& unsplash = makeService();
    UnsplashSignInNote note(&model->unsplashStudio(), &unsplash, QStringLiteral("Sammlungen anlegen und füllen"));
    note.resize(860, 200);
    note.show();

    const QString expected = QStringLiteral("Sammlungen anlegen und füllen geht nur mit deiner Anmeldung bei "
                                            "Unsplash. Zuerst mit dem Quorvel-Konto anmelden (Einstellungen › "
                                            "Allgemein).");
    EXPECT_EQ(note.detailText(), expected);
    EXPECT_EQ(note.emptyState()->titleLabel()->text(), QStringLiteral("Mit Unsplash anmelden."));
    EXPECT_FALSE(note.button()->isEnabled());
    EXPECT_EQ(note.button()->text(), QStringLiteral("Mit Unsplash anmelden …"));
    // The detail is what the empty state shows.
    EXPECT_EQ(note.emptyState()->detailText()->text(), expected);

    // A key does not help without the maker account: the hint still names it.
    unsplash.setStoredAccessKey(QStringLiteral("key-1"));
    EXPECT_EQ(note.detailText(), expected);
    EXPECT_FALSE(note.button()->isEnabled());
    saveGrab(&note, QStringLiteral("UnsplashSignInNoteAccountSignedOut"), QSize(860, 200));

    // Clicking the disabled button starts nothing.
    note.button()->click();
    EXPECT_FALSE(unsplash.isSigningIn());
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(UnsplashSignInNoteTest, TheNoteFollowsTheKeyAndTheRunningSignIn)
{
    buildModel(true);
    UnsplashPagesService& unsplash = makeService();
    UnsplashSignInNote note(&model->unsplashStudio(), &unsplash, QStringLiteral("Bio, Ort und Links ändern"));
    note.resize(860, 200);
    note.show();

    // Signed in to the maker account, no key.
    EXPECT_EQ(note.detailText(),
              QStringLiteral("Bio, Ort und Links ändern geht nur mit deiner Anmeldung bei "
                             "Unsplash. Access Key fehlt, steht unter Erweitert."));
    EXPECT_FALSE(note.button()->isEnabled());

    // With the key everything is there.
    unsplash.setStoredAccessKey(QStringLiteral(" key-1 "));
    const QString ready = QStringLiteral("Bio, Ort und Links ändern geht nur mit deiner Anmeldung bei Unsplash. "
                                         "Für Texte, Sammlungen und Profil.");
    EXPECT_EQ(note.detailText(), ready);
    EXPECT_TRUE(note.button()->isEnabled());
    saveGrab(&note, QStringLiteral("UnsplashSignInNoteReady"), QSize(860, 200));

    // While a sign-in runs: waiting, off, and the hint unchanged.
    unsplash.setSigningIn(true);
    EXPECT_EQ(note.button()->text(), QStringLiteral("Warte auf Unsplash …"));
    EXPECT_FALSE(note.button()->isEnabled());
    EXPECT_EQ(note.detailText(), ready);
    saveGrab(&note, QStringLiteral("UnsplashSignInNoteWaiting"), QSize(860, 200));
    unsplash.setSigningIn(false);
    EXPECT_EQ(note.button()->text(), QStringLiteral("Mit Unsplash anmelden …"));
    EXPECT_TRUE(note.button()->isEnabled());
}

TEST_F(UnsplashSignInNoteTest, TheButtonStartsTheSignInAndReadsWaitingUntilItEnds)
{
    buildModel(true);
    UnsplashPagesService& unsplash = makeService();
    unsplash.setStoredAccessKey(QStringLiteral("key-1"));
    // The maker's service refuses the state: the sign-in ends with its message.
    server.handle("GET", "/unsplash/state", [](const kelvast::test::LocalServer::Request&) {
        return kelvast::test::LocalServer::Answer::text(503, "{}");
    });
    UnsplashSignInNote note(&model->unsplashStudio(), &unsplash, QStringLiteral("Sammlungen anlegen und füllen"));
    note.show();
    ASSERT_TRUE(note.button()->isEnabled());

    note.button()->click();
    EXPECT_TRUE(unsplash.isSigningIn());
    EXPECT_EQ(note.button()->text(), QStringLiteral("Warte auf Unsplash …"));
    EXPECT_FALSE(note.button()->isEnabled());

    KELVAST_WAIT_TRUE(!unsplash.isSigningIn());
    EXPECT_EQ(server.requests("GET", "/unsplash/state").size(), 1u);
    EXPECT_TRUE(unsplash.accountMessage().has_value());
    EXPECT_FALSE(unsplash.isSignedIn());
    EXPECT_TRUE(browsed.isEmpty());
    EXPECT_EQ(note.button()->text(), QStringLiteral("Mit Unsplash anmelden …"));
    EXPECT_TRUE(note.button()->isEnabled());
}

} // namespace quorvel::testing
