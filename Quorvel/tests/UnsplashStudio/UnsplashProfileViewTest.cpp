// The studio's profile page: its three states, the exact comparison with
// the loaded profile, the write right, the confirmation and what it sends,
// the refill on every change of the profile and the reset.

#include "Quorvel/UnsplashStudio/UnsplashProfileView.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/UnsplashService/UnsplashService.h"
#include "Quorvel/UnsplashStudio/UnsplashSignInNote.h"
#include "Quorvel/tests/UnsplashPagesTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include "testsupport/WaitAsserts.h"
#include "unsplash/UnsplashAuth.h"
#include "unsplash/UnsplashProfile.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvel::testing {

using namespace detail_unsplashpagestest;

namespace detail_unsplashprofileviewtest {

// Builds the profile the tests hand to the service. Id and user name are fixed, which is why each
// title expected below ends in "@alex". A text left out stays std::nullopt, and the page shows it
// as an empty field.
kelvast::unsplash::UnsplashProfile profileOf(const char* name, std::optional<QString> bio = std::nullopt,
                                             std::optional<QString> location = std::nullopt,
                                             std::optional<QString> link = std::nullopt,
                                             std::optional<QString> instagram = std::nullopt)
{
    kelvast::unsplash::UnsplashProfile profile;
    profile.id = QStringLiteral("u1");
    profile.username = QStringLiteral("alex");
    profile.name = QString::fromUtf8(name);
    profile.bio = std::move(bio);
    profile.location = std::move(location);
    profile.portfolioURL = std::move(link);
    profile.instagramUsername = std::move(instagram);
    return profile;
}

// The page builds the question itself, so its buttons are found by their visible text. The match
// is exact, and nullptr comes back when no label fits; a changed label in the page has to be
// changed here as well.
QAbstractButton* profileQuestionButton(QMessageBox* box, const QString& text)
{
    for (QAbstractButton* button : box->buttons())
        if (button->text() == text)
            return button;
    return nullptr;
}

} // namespace detail_unsplashprofileviewtest

using namespace detail_unsplashprofileviewtest;

// makePage() reads both the model and the service, so each test calls buildModel() and
// makeService() before it. Token and profile can be set on either side of makePage(): before it
// they exercise the first fill, after it the reaction of a standing page.
class UnsplashProfileViewTest : public UnsplashPagesTestBase {
protected:
    // The host is the page's Qt parent and owns it; the returned pointer is only borrowed. Calling
    // this again in one test replaces the host and deletes the earlier page with it.
    UnsplashProfileView* makePage()
    {
        host = std::make_unique<QWidget>();
        host->resize(912, 520);
        page = new UnsplashProfileView(&model->unsplashStudio(), service.get(), host.get());
        page->resize(912, 520);
        // isVisible() is true only below a shown ancestor, so without this the check on the form's
        // visibility would fail however the page behaves. The page was made as a child beforehand
        // and is shown along with its host.
        host->show();
        return page;
    }
    void TearDown() override
    {
        // The page was given pointers to the service and the model, so it goes before the base
        // fixture cleans up. A page that a test has deleted itself is no longer a child of the
        // host and is not deleted twice.
        host.reset();
        UnsplashPagesTestBase::TearDown();
    }
    bool saveOn() const { return page->saveButton()->isEnabled(); }
    bool resetOn() const { return page->resetButton()->isEnabled(); }

    /// Saves through the confirmation's "Speichern".
    void confirmSave()
    {
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller's
        // next checks still run.
        ASSERT_TRUE(saveOn());
        page->saveButton()->click();
        ASSERT_TRUE(page->confirmation());
        profileQuestionButton(page->confirmation(), QStringLiteral("Speichern"))->click();
        // Waiting until the page no longer counts as confirming lets a test call this helper twice
        // in a row without the second call meeting the first question.
        KELVAST_WAIT_TRUE(!page->isConfirming());
    }

    std::unique_ptr<QWidget> host;
    // Owned by host. The test that deletes the page itself sets this back to nullptr.
    UnsplashProfileView* page = nullptr;
};

TEST_F(UnsplashProfileViewTest, ThePageShowsTheNoteNothingOrTheFormByProfileAndSignIn)
{
    // With false the maker account is signed out. The page's states do not depend on it here,
    // because the token is set on the service directly.
    buildModel(false);
    UnsplashPagesService& unsplash = makeService();
    makePage();

    // Neither profile nor sign-in: the note.
    ASSERT_TRUE(page->signInNote());
    EXPECT_EQ(page->signInNote()->purpose(), QStringLiteral("Bio, Ort und Links ändern"));
    EXPECT_FALSE(page->form());
    saveGrab(host.get(), QStringLiteral("UnsplashProfileSignedOut"), QSize(912, 220));

    // Signed in, the profile not there yet: nothing.
    unsplash.setToken(unsplashPagesFullToken());
    // Checked without a wait: the page has to follow the token within the setter's call. The same
    // holds for the profile set next.
    EXPECT_FALSE(page->signInNote());
    EXPECT_FALSE(page->form());

    // The profile arrives: header, form and buttons, filled.
    unsplash.setProfile(profileOf("Alex Berg", QStringLiteral("Berge und Licht"), QStringLiteral("Zürich"),
                                  QStringLiteral("https://alex.example"), QStringLiteral("alexberg")));
    // Asserted rather than expected, since the lines below dereference the form and what belongs
    // to it.
    ASSERT_TRUE(page->form());
    EXPECT_TRUE(page->form()->isVisible());
    EXPECT_EQ(page->header()->titleLabel()->text(), QStringLiteral("Alex Berg · @alex"));
    ASSERT_TRUE(page->header()->detailLabel());
    EXPECT_EQ(page->header()->detailLabel()->text(), QStringLiteral("So steht es auf deinem Profil"));
    EXPECT_EQ(page->bioField()->toPlainText(), QStringLiteral("Berge und Licht"));
    EXPECT_EQ(page->locationField()->text(), QStringLiteral("Zürich"));
    EXPECT_EQ(page->portfolioField()->text(), QStringLiteral("https://alex.example"));
    EXPECT_EQ(page->instagramField()->text(), QStringLiteral("alexberg"));
    EXPECT_EQ(page->bioField()->placeholderText(), QStringLiteral("Ein Satz über dich"));
    EXPECT_EQ(page->locationField()->placeholderText(), QStringLiteral("z. B. Zürich"));
    EXPECT_EQ(page->portfolioField()->placeholderText(), QStringLiteral("https://"));
    EXPECT_EQ(page->instagramField()->placeholderText(), QStringLiteral("Name ohne @"));
    // Collects the texts of all labels in the form, so the check below depends neither on their
    // order nor on further labels beside the four captions.
    QStringList captions;
    for (const QLabel* label : page->form()->findChildren<QLabel*>())
        captions.append(label->text());
    for (const char* caption : {"Bio", "Ort", "Portfolio-Link", "Instagram"})
        EXPECT_TRUE(captions.contains(QString::fromUtf8(caption))) << caption;
    // Only an upper bound: in a page 912 wide the field must stop at 620 instead of stretching
    // over the whole row.
    EXPECT_LE(page->locationField()->width(), 620);
    EXPECT_EQ(page->saveButton()->text(), QStringLiteral("Bei Unsplash speichern …"));
    EXPECT_EQ(page->resetButton()->text(), QStringLiteral("Zurücksetzen"));
    // Filling the fields from the profile changes their texts too, and that must not count as a
    // change by the user.
    EXPECT_FALSE(saveOn());
    EXPECT_FALSE(resetOn());
    saveGrab(host.get(), QStringLiteral("UnsplashProfileForm"), QSize(912, 360));
}

TEST_F(UnsplashProfileViewTest, AnEmptyProfileHasEmptyFieldsAndTypingAndDeletingACharacterLeavesNoChange)
{
    buildModel(false);
    UnsplashPagesService& unsplash = makeService();
    unsplash.setToken(unsplashPagesFullToken());
    // Set before the page is built, so here the fields get their first texts from the building and
    // not from a later change of the profile.
    unsplash.setProfile(profileOf("Alex Berg"));
    makePage();

    for (const QString& text : {page->bioField()->toPlainText(), page->locationField()->text(),
                                page->portfolioField()->text(), page->instagramField()->text()})
        EXPECT_TRUE(text.isEmpty());
    EXPECT_FALSE(saveOn());
    EXPECT_FALSE(resetOn());

    // The casts bring the text edit and the three line edits to one type, as the list needs. Each
    // field is back to its loaded text before the next one is tried, so a change found can only
    // come from the field in hand.
    for (QWidget* field :
         {static_cast<QWidget*>(page->bioField()), static_cast<QWidget*>(page->locationField()),
          static_cast<QWidget*>(page->portfolioField()), static_cast<QWidget*>(page->instagramField())}) {
        QTest::keyClicks(field, QStringLiteral("x"));
        EXPECT_TRUE(page->hasChanges()) << field->objectName().toStdString();
        EXPECT_TRUE(saveOn());
        EXPECT_TRUE(resetOn());
        QTest::keyClick(field, Qt::Key_Backspace);
        // The field now holds an empty text while the loaded profile holds std::nullopt. The
        // comparison has to treat the two as equal, or an untouched-looking form would offer to
        // save.
        EXPECT_FALSE(page->hasChanges()) << field->objectName().toStdString();
        EXPECT_FALSE(saveOn());
        EXPECT_FALSE(resetOn());
    }
}

TEST_F(UnsplashProfileViewTest, ATrailingSpaceIsAChangeAndAllFourTextsAreSentAsTheyStand)
{
    buildModel(false);
    UnsplashPagesService& unsplash = makeService();
    unsplash.setToken(unsplashPagesFullToken());
    unsplash.setProfile(profileOf("Alex Berg", QStringLiteral("Berge"), QStringLiteral("Zürich"), std::nullopt,
                                  QStringLiteral("alexberg")));
    makePage();

    // Puts the cursor behind the loaded text so that the space really trails: "Berge" becomes
    // "Berge ".
    page->bioField()->moveCursor(QTextCursor::End);
    QTest::keyClicks(page->bioField(), QStringLiteral(" "));
    EXPECT_TRUE(page->hasChanges());
    EXPECT_TRUE(saveOn());
    EXPECT_TRUE(resetOn());
    // Nothing is completed or trimmed: a link without scheme, a name with "@".
    QTest::keyClicks(page->portfolioField(), QStringLiteral("alex.example"));
    // With the old name selected, typing replaces it: "alexberg" becomes "@alex", not
    // "alexberg@alex".
    page->instagramField()->selectAll();
    QTest::keyClicks(page->instagramField(), QStringLiteral("@alex"));
    // The location cleared.
    page->locationField()->selectAll();
    QTest::keyClick(page->locationField(), Qt::Key_Backspace);

    // Clicked here and not through confirmSave(), because this question is read and cancelled
    // first. The click returns while the question is still open.
    page->saveButton()->click();
    ASSERT_TRUE(page->confirmation());
    QMessageBox* box = page->confirmation();
    EXPECT_EQ(box->text(), QStringLiteral("Profil bei Unsplash ändern?"));
    EXPECT_EQ(box->informativeText(),
              QStringLiteral("Bio, Ort, Portfolio-Link und Instagram-Name stehen dann so auf unsplash.example."));
    EXPECT_TRUE(profileQuestionButton(box, QStringLiteral("Abbrechen")));
    // Cancelled: nothing goes.
    profileQuestionButton(box, QStringLiteral("Abbrechen"))->click();
    KELVAST_WAIT_TRUE(!page->isConfirming());
    EXPECT_TRUE(unsplash.updates.isEmpty());

    confirmSave();
    // The update can end after the question has closed, so its record is read once the counter has
    // moved. The counter goes up for a failed update too.
    KELVAST_WAIT_EQ(unsplash.finished, 1);
    ASSERT_EQ(unsplash.updates.size(), 1);
    const kelvast::unsplash::UnsplashProfileUpdate& sent = unsplash.updates[0];
    // The form has no fields for first and last name, so they are left out of the update instead
    // of being sent empty.
    EXPECT_EQ(sent.firstName, std::nullopt);
    EXPECT_EQ(sent.lastName, std::nullopt);
    EXPECT_EQ(sent.bio, QStringLiteral("Berge "));
    // A cleared field is sent as an empty text. std::nullopt would not compare equal to QString(),
    // so this also proves that the location is not simply left out.
    EXPECT_EQ(sent.location, QString());
    EXPECT_EQ(sent.portfolioURL, QStringLiteral("alex.example"));
    EXPECT_EQ(sent.instagramUsername, QStringLiteral("@alex"));

    // The buttons stay free: confirming again sends a second update.
    confirmSave();
    // The loaded profile has not changed after the first update, so the fields still differ from
    // it and the save button is still on. The counter runs over the whole test, hence 2.
    KELVAST_WAIT_EQ(unsplash.finished, 2);
    EXPECT_EQ(unsplash.updates.size(), 2);
}

TEST_F(UnsplashProfileViewTest, WithoutTheWriteRightOnlyTheResetButtonComesOn)
{
    using kelvast::unsplash::UnsplashScope;
    buildModel(false);
    UnsplashPagesService& unsplash = makeService();
    // Enough for the form to show, but without the right to write.
    unsplash.setToken(unsplashPagesToken({UnsplashScope::publicData, UnsplashScope::readUser}));
    unsplash.setProfile(profileOf("Alex Berg", QStringLiteral("Berge")));
    makePage();

    QTest::keyClicks(page->locationField(), QStringLiteral("Bern"));
    // The reset needs only a change; saving needs a change and the right.
    EXPECT_TRUE(resetOn());
    EXPECT_FALSE(saveOn());
    // Called directly, because click() on a disabled button does nothing and would not show that
    // askSave() checks the right itself.
    page->askSave();
    EXPECT_FALSE(page->confirmation());
    EXPECT_TRUE(unsplash.updates.isEmpty());

    // A new sign-in with the right frees it.
    unsplash.setToken(unsplashPagesFullToken());
    // Holds only if "Bern" is still in its field: a new token updates the button without
    // refilling, unlike a new profile.
    EXPECT_TRUE(saveOn());
}

TEST_F(UnsplashProfileViewTest, AChangedProfileRefillsTheFieldsAndTheResetGoesBackToTheLoadedOne)
{
    buildModel(false);
    UnsplashPagesService& unsplash = makeService();
    unsplash.setToken(unsplashPagesFullToken());
    kelvast::unsplash::UnsplashProfile loaded = profileOf("Alex Berg", QStringLiteral("Berge"));
    unsplash.setProfile(loaded);
    makePage();

    // A refresh of the counters while typing drops the typing.
    QTest::keyClicks(page->locationField(), QStringLiteral("Bern"));
    page->bioField()->moveCursor(QTextCursor::End);
    QTest::keyClicks(page->bioField(), QStringLiteral(" im Herbst"));
    // The page does not show this number, yet a profile that differs only here still refills all
    // fields.
    loaded.totalLikes += 1;
    unsplash.setProfile(loaded);
    EXPECT_EQ(page->locationField()->text(), QString());
    EXPECT_EQ(page->bioField()->toPlainText(), QStringLiteral("Berge"));
    EXPECT_FALSE(page->hasChanges());
    EXPECT_FALSE(saveOn());

    // A failed save leaves the typing; the reset restores the loaded
    // profile, not what was sent.
    unsplash.failure = QStringLiteral("Unsplash war nicht erreichbar.");
    page->bioField()->moveCursor(QTextCursor::End);
    QTest::keyClicks(page->bioField(), QStringLiteral("!"));
    confirmSave();
    KELVAST_WAIT_EQ(unsplash.finished, 1);
    // A failed update brings no new profile, so nothing refills the field.
    EXPECT_EQ(page->bioField()->toPlainText(), QStringLiteral("Berge!"));
    EXPECT_TRUE(resetOn());
    page->resetButton()->click();
    EXPECT_EQ(page->bioField()->toPlainText(), QStringLiteral("Berge"));
    EXPECT_EQ(page->bio(), QStringLiteral("Berge"));
    EXPECT_FALSE(resetOn());

    // A successful save: the service's new profile refills, both buttons off.
    QTest::keyClicks(page->instagramField(), QStringLiteral("alexberg"));
    EXPECT_TRUE(saveOn());
    // No save runs here; the test hands in the profile a successful one would bring. Typed and
    // loaded name are then both "alexberg", which leaves no difference.
    loaded.instagramUsername = QStringLiteral("alexberg");
    unsplash.setProfile(loaded);
    EXPECT_EQ(page->instagramField()->text(), QStringLiteral("alexberg"));
    EXPECT_FALSE(saveOn());
    EXPECT_FALSE(resetOn());
}

TEST_F(UnsplashProfileViewTest, AnEmptyNameLeavesTheUserNameInTheTitleAndTheBioGrowsFromTwoToFourLines)
{
    buildModel(false);
    UnsplashPagesService& unsplash = makeService();
    unsplash.setToken(unsplashPagesFullToken());
    unsplash.setProfile(profileOf(""));
    makePage();
    // An empty name gets no replacement: the separator stays at the front.
    EXPECT_EQ(page->header()->titleLabel()->text(), QStringLiteral(" · @alex"));
    EXPECT_EQ(UnsplashProfileView::title(profileOf("")), QStringLiteral(" · @alex"));

    // The height for an empty bio, which is the lower limit of two lines.
    const int two = page->bioField()->height();
    page->bioField()->setPlainText(QStringLiteral("a\nb\nc"));
    const int three = page->bioField()->height();
    page->bioField()->setPlainText(QStringLiteral("a\nb\nc\nd\ne\nf\ng"));
    const int capped = page->bioField()->height();
    EXPECT_GT(three, two);
    EXPECT_GT(capped, three);
    page->bioField()->setPlainText(QStringLiteral("a\nb\nc\nd"));
    // Four lines are as high as the seven before them, so the growth ends at four.
    EXPECT_EQ(page->bioField()->height(), capped);
    // Lines typed into the bio are sent as line breaks.
    EXPECT_EQ(page->bio(), QStringLiteral("a\nb\nc\nd"));
    saveGrab(host.get(), QStringLiteral("UnsplashProfileLongBio"), QSize(912, 380));
}

TEST_F(UnsplashProfileViewTest, APageThatGoesWhileTheQuestionIsOpenTakesTheQuestionAlong)
{
    buildModel(false);
    UnsplashPagesService& unsplash = makeService();
    unsplash.setToken(unsplashPagesFullToken());
    unsplash.setProfile(profileOf("Alex Berg"));
    makePage();
    QTest::keyClicks(page->bioField(), QStringLiteral("Neu"));
    page->saveButton()->click();
    // A QPointer turns null when the box is destroyed, which is what the wait below looks for; a
    // plain pointer would dangle.
    QPointer<QMessageBox> box = page->confirmation();
    ASSERT_TRUE(box);
    delete page;
    page = nullptr;
    KELVAST_WAIT_TRUE(!box);
    EXPECT_TRUE(unsplash.updates.isEmpty());
}

} // namespace quorvel::testing
