// The post editor's "Text" and "Mehr" tabs over one editor session: the
// caption as body and chips with its counters, and the place, person tags,
// collaborators, alt text and the time on the brand's clock. Also the
// zone-aware date-time field the time row is built on.

#include "Quorvel/PostEditor/PostEditorTabs.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/Design/ZonedDateTimeEdit.h"
#include "Quorvel/PostEditor/PostEditorInspector.h"
#include "Quorvel/PostEditor/PostEditorSession.h"
#include "Quorvel/PostEditor/PostEditorStage.h"
#include "Quorvel/PostViews/PostEditorImages.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include "publish/CaptionParts.h"
#include "tasks/PostRelease.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimeZone>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvel::testing {
namespace {

using kelvast::publish::CaptionParts;
using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentFormat;
using kelvast::tasks::BrandProfile;
using kelvast::tasks::ExportRef;
using kelvast::tasks::PostAspect;
using kelvast::tasks::PostItem;
using kelvast::tasks::PostLayoutKind;
using kelvast::tasks::PostOptions;
using kelvast::tasks::PostPage;
using kelvast::tasks::PostUserTag;

// Expected instants are spelled out in UTC, so a comparison does not depend on the time zone of
// the machine that runs the test.
QDateTime tabsUtc(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
}

// Each page made here holds the same single picture, so two pages differ only in their tags. Tests
// that need a page to be recognisable tell pages apart by index instead.
PostPage tabsPage(const QList<PostUserTag>& tags = {})
{
    const ExportRef ref{QStringLiteral("library"), *kelvast::RelativePath::make(QStringLiteral("Exporte/a.jpg")),
                        QStringLiteral("hash-a")};
    return PostPage({PostItem{ref, {}}}, PostLayoutKind::fill, kelvast::tasks::PostBackground::white, 0, 2,
                    std::nullopt, tags);
}

// The post starts without caption, options or posting time. Tests lean on these gaps: one expects
// the first typed place to create the options, another expects an untouched time to stay unset.
Assignment tabsPost(const QList<PostPage>& pages = {tabsPage()})
{
    Assignment post(QUuid::createUuid(), QStringLiteral("Abendlicht"), AssignmentFormat::photo,
                    tabsUtc(2031, 5, 6, 8, 0));
    post.platform = kelvast::tasks::Platform::instagram;
    post.status = kelvast::tasks::AssignmentStatus::planned;
    post.postPages = pages;
    return post;
}

// Passing no zone is a case of its own: the more tab then falls back to Europe/Berlin, as it also
// does for a zone name it cannot resolve.
BrandProfile tabsBrand(const std::optional<QString>& zone)
{
    BrandProfile brand(QUuid::createUuid(), QStringLiteral("Atelier"), tabsUtc(2030, 1, 1, 0, 0));
    brand.timeZoneID = zone;
    return brand;
}

/// Plays the editor: the stored post, one session and a tab in a window.
struct TabsHarness {
    // The session gets a callback that reads `stored` anew at each call, so a test can change the
    // stored post after loading. The callback holds `this`, so a harness must stay where it was
    // built and not be copied or moved.
    explicit TabsHarness(const Assignment& post) : stored(post), session([this] { return stored; }) { session.load(); }
    // Declared before the session because members are initialised in order of declaration, and the
    // load in the constructor already reads this value.
    std::optional<Assignment> stored;
    PostEditorSession session;
    // Needs a loaded draft, since the optional is dereferenced unchecked. It returns a copy, so a
    // value taken earlier stays as it was while the session moves on, which lets tests compare
    // before and after.
    Assignment draft() const { return *session.draft(); }
};

/// The window a tab is shown in, so focus and layout behave as in the app.
std::unique_ptr<QWidget> tabsWindow(QWidget* tab, QSize size = QSize(316, 900))
{
    auto window = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(16, 0, 16, 16);
    // From here on the window owns the tab. That is why tests create the tab with a plain `new`
    // and never delete it, and why they declare the window after the harness: the window and its
    // tab then go before the session the tab points to.
    tab->setParent(window.get());
    column->addWidget(tab);
    // The stretch takes up the spare height, so the tab sits at the top instead of being pulled to
    // the full height of the window.
    column->addStretch();
    window->resize(size);
    window->show();
    return window;
}

QStringList tabsHashtags(const QString& caption)
{
    // Reads the hashtags back through the caption's own parser, so the checks are about meaning
    // and order, not about how the block of hashtags is laid out in the text.
    return CaptionParts(caption).hashtags();
}

// ---------------------------------------------------------------------------
// The text tab

TEST(PostEditorTextTab, TheHashtagFieldAddsEachPieceOnReturnAndEmptiesItself)
{
    struct Case {
        const char* name;
        QString caption;
        QString typed;
        QStringList hashtags;
    };
    // The second case shows that empty pieces are dropped, the third that duplicates are found
    // regardless of case: typing "Berg" beside the chip "berg" adds nothing and keeps the spelling
    // already there. In all three the field still has to empty itself.
    const QList<Case> cases{
        {"comma and two spaces",
         QStringLiteral("Gipfel"),
         QStringLiteral("#alpen, berge  wandern"),
         {QStringLiteral("alpen"), QStringLiteral("berge"), QStringLiteral("wandern")}},
        {"only separators", QStringLiteral("Gipfel\n\n#berg"), QStringLiteral("  , ,, "), {QStringLiteral("berg")}},
        {"another case of a chip", QStringLiteral("Gipfel\n\n#berg"), QStringLiteral("Berg"), {QStringLiteral("berg")}},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh post and session, so chips from one case cannot count as
        // duplicates in the next.
        Assignment post = tabsPost();
        post.caption = c.caption;
        TabsHarness harness(post);
        auto* tab = new PostEditorTextTab(&harness.session);
        const auto window = tabsWindow(tab);
        QTest::keyClicks(tab->hashtagField(), c.typed);
        QTest::keyClick(tab->hashtagField(), Qt::Key_Return);
        EXPECT_EQ(tabsHashtags(harness.draft().caption), c.hashtags) << c.name;
        // Adding a hashtag rewrites the whole caption string, so the body is compared with that of
        // the starting caption to show that only the hashtag part changed.
        EXPECT_EQ(CaptionParts(harness.draft().caption).body, CaptionParts(c.caption).body) << c.name;
        EXPECT_EQ(tab->hashtagField()->text(), QString()) << c.name;
        // An assertion and not an expectation, because the loop below indexes the chip buttons by
        // the expected count and would run past the end if chips were missing.
        ASSERT_EQ(tab->chips().size(), c.hashtags.size()) << c.name;
        for (qsizetype i = 0; i < c.hashtags.size(); ++i)
            EXPECT_EQ(tab->chipButtons()[i]->accessibleName(),
                      QStringLiteral("#") + c.hashtags[i] + QStringLiteral(" entfernen"));
    }
    // Every kind of white space separates, and so does a comma.
    EXPECT_EQ(PostEditorTextTab::hashtagPieces(QStringLiteral("see\tufer\nwald\u00A0berg,,fluss")),
              (QStringList{QStringLiteral("see"), QStringLiteral("ufer"), QStringLiteral("wald"),
                           QStringLiteral("berg"), QStringLiteral("fluss")}));
}

TEST(PostEditorTextTab, TheCountersCountGraphemesAllHashtagsAndMentions)
{
    // `row` is the index into the tab's counter labels and values: 0 counts characters, 1 hashtags
    // and 2 mentions.
    struct Case {
        const char* name;
        QString caption;
        int row;
        QString text;
        bool over;
    };
    // A thumbs-up with a skin tone is two code points and four UTF-16 units.
    const QString emoji = QStringLiteral("👍🏽");
    // 2199 letters and one emoji make 2200 graphemes, exactly the limit. Counting code points
    // would give 2201 and UTF-16 units 2203, so either of those would wrongly show the caption as
    // too long.
    const QString limit = QString(2199, QLatin1Char('a')) + emoji;
    // Two hashtags stand in the middle of the body and 29 more follow in the loop, 31 together.
    // Only a count that includes the ones inside the body goes over 30; the closing block alone
    // would stay at 29.
    QString hashtags = QStringLiteral("Heute #eins und #zwei sonst nichts\n\n");
    for (int i = 0; i < 29; ++i)
        hashtags += QStringLiteral("#t") + QString::number(i) + QLatin1Char(' ');
    // The limit itself is still allowed and only the next character turns the counter red. The
    // texts also pin the German grouping, with a dot in "2.200".
    const QList<Case> cases{
        {"exactly 2200", limit, 0, QStringLiteral("2.200 / 2.200"), false},
        {"one more", limit + QLatin1Char('b'), 0, QStringLiteral("2.201 / 2.200"), true},
        {"31 hashtags with the body's", hashtags.trimmed(), 1, QStringLiteral("31 / 30"), true},
        {"mentions", QStringLiteral("Mit @anna und @ben.berg"), 2, QStringLiteral("2 / 20"), false},
    };
    for (const Case& c : cases) {
        Assignment post = tabsPost();
        post.caption = c.caption;
        TabsHarness harness(post);
        // No window is needed here, because the counters are read straight after construction: the
        // tab has to fill them from the loaded session without waiting for an edit or for being
        // shown.
        PostEditorTextTab tab(&harness.session);
        EXPECT_EQ(tab.counterValues()[c.row]->text(), c.text) << c.name;
        // The number and its label change colour together, so both are checked against the same
        // flag.
        EXPECT_EQ(labelColour(tab.counterValues()[c.row]), c.over ? Palette::alert() : Palette::inkMuted()) << c.name;
        EXPECT_EQ(labelColour(tab.counterLabels()[c.row]), c.over ? Palette::alert() : Palette::inkMuted()) << c.name;
    }
}

TEST(PostEditorTextTab, RemovingAChipKeepsTheBody)
{
    Assignment post = tabsPost();
    // The body has a line break of its own, and a blank line sets it apart from the hashtags.
    // Removing a chip must keep the first and not confuse it with the second.
    post.caption = QStringLiteral("Hallo Welt.\nZweite Zeile\n\n#a #b");
    TabsHarness harness(post);
    auto* tab = new PostEditorTextTab(&harness.session);
    const auto window = tabsWindow(tab);
    ASSERT_EQ(tab->chips().size(), 2);
    // Removes "a", the first of the two chips. The other one has to stay in the caption behind the
    // same blank line.
    tab->chipButtons()[0]->click();
    EXPECT_EQ(harness.draft().caption, QStringLiteral("Hallo Welt.\nZweite Zeile\n\n#b"));
    // The editor shows the body only, so neither the blank line nor the remaining hashtag may
    // appear in it.
    EXPECT_EQ(tab->bodyEditor()->toPlainText(), QStringLiteral("Hallo Welt.\nZweite Zeile"));
    ASSERT_EQ(tab->chips().size(), 1);
    saveGrab(window.get(), QStringLiteral("post-editor-text-tab"));
}

TEST(PostEditorTextTab, TypingKeepsTheCursorAndTurnsAFinalHashtagIntoAChip)
{
    TabsHarness harness(tabsPost());
    auto* tab = new PostEditorTextTab(&harness.session);
    const auto window = tabsWindow(tab);
    QPlainTextEdit* editor = tab->bodyEditor();
    editor->setFocus();
    QTest::keyClicks(editor, QStringLiteral("Hallo Welt"));
    // A space typed at the end stays in the editor while the caption keeps
    // the trimmed body.
    EXPECT_EQ(harness.draft().caption, QStringLiteral("Hallo Welt"));
    // Checked before the hashtag is typed, to show that writing each key into the caption and
    // reading it back leaves the editor's text as it was typed.
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Hallo Welt"));
    // Once "#x" ends the text it belongs to the closing hashtags, so it leaves the editor and
    // becomes a chip. The space typed in front of it goes too, which leaves "Hallo Welt".
    QTest::keyClicks(editor, QStringLiteral(" #x"));
    EXPECT_EQ(tabsHashtags(harness.draft().caption), QStringList{QStringLiteral("x")});
    EXPECT_EQ(CaptionParts(harness.draft().caption).body, QStringLiteral("Hallo Welt"));
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Hallo Welt"));
    // Ten is the length of "Hallo Welt". The editor's text was shortened under the cursor, and the
    // cursor has to land at the new end and not jump to the start.
    EXPECT_EQ(editor->textCursor().position(), 10);
    ASSERT_EQ(tab->chips().size(), 1);

    // Typing in the middle keeps the chips and the cursor.
    QTextCursor cursor = editor->textCursor();
    // Position 5 lies between "Hallo" and the space. The comma goes in there and the cursor ends
    // at 6, right behind it.
    cursor.setPosition(5);
    // `textCursor()` hands out a copy, so moving it has no effect on the editor until it is set
    // back.
    editor->setTextCursor(cursor);
    QTest::keyClicks(editor, QStringLiteral(","));
    EXPECT_EQ(harness.draft().caption, QStringLiteral("Hallo, Welt\n\n#x"));
    EXPECT_EQ(editor->textCursor().position(), 6);
}

TEST(PostEditorTextTab, ALockedPostTakesNoEdits)
{
    Assignment post = tabsPost();
    post.caption = QStringLiteral("Fertig\n\n#a");
    TabsHarness harness(post);
    kelvast::tasks::PostRelease release;
    release.jobID = QUuid::createUuid();
    release.at = tabsUtc(2031, 5, 1, 8, 0);
    release.state = kelvast::tasks::PostJobState::ready;
    // The release is put on the stored post after the session has loaded, so the draft was read
    // without it. The lock therefore has to come from the stored post that the callback returns.
    harness.stored->release = release;
    PostEditorTextTab tab(&harness.session);
    // The methods are called directly, past any disabled widget. The refusal has to sit in the
    // edit path itself and not only in the state of the controls.
    tab.setBody(QStringLiteral("Anders"));
    tab.removeHashtag(QStringLiteral("a"));
    EXPECT_EQ(harness.draft().caption, QStringLiteral("Fertig\n\n#a"));
    EXPECT_EQ(tab.chips().size(), 1);
}

// ---------------------------------------------------------------------------
// The more tab

TEST(PostEditorMoreTab, ThePlaceIsStoredAsTypedAndBlanksStoreNone)
{
    struct Case {
        const char* name;
        QString typed;
        std::optional<QString> place;
    };
    // "Rom " keeps its space because the place is stored while the user is still typing: trimming
    // would swallow the space before the next word. Text made of blanks alone counts as no place.
    const QList<Case> cases{
        {"a place", QStringLiteral("Stilfser Joch"), QStringLiteral("Stilfser Joch")},
        {"a trailing space", QStringLiteral("Rom "), QStringLiteral("Rom ")},
        {"only spaces", QStringLiteral("   "), std::nullopt},
    };
    for (const Case& c : cases) {
        TabsHarness harness(tabsPost());
        auto* tab = new PostEditorMoreTab(&harness.session, tabsBrand(std::nullopt));
        const auto window = tabsWindow(tab);
        QTest::keyClicks(tab->placeField(), c.typed);
        // A post without options gets new ones: no collaborators, portrait.
        ASSERT_TRUE(harness.draft().postOptions.has_value()) << c.name;
        // Options exist even in the case of only spaces: typing creates them, and just the place
        // inside them stays empty.
        EXPECT_EQ(harness.draft().postOptions->place, c.place) << c.name;
        EXPECT_TRUE(harness.draft().postOptions->collaborators().isEmpty()) << c.name;
        EXPECT_EQ(harness.draft().postOptions->aspect, PostAspect::portrait) << c.name;
        // The field keeps what was typed even where nothing is stored for it, so the write to the
        // draft must not come back and clear the spaces.
        EXPECT_EQ(tab->placeField()->text(), c.typed) << c.name;
    }
    TabsHarness harness(tabsPost());
    PostEditorMoreTab tab(&harness.session, tabsBrand(std::nullopt));
    tab.setPlace(QStringLiteral("Meran"));
    // A place is already stored at this point, so blanks have to clear it and not merely be
    // ignored. The tab character shows that other white space counts as blank as well.
    tab.setPlace(QStringLiteral(" \t "));
    EXPECT_EQ(harness.draft().postOptions->place, std::nullopt);
}

TEST(PostEditorMoreTab, CollaboratorsAreNormalisedAndTheFieldGoesAtThree)
{
    Assignment post = tabsPost();
    // The post starts with a place and a square aspect that differ from what new options get. Had
    // an edit of the collaborators built fresh options, the checks after the loop would find
    // "Bozen" and square gone.
    post.postOptions = PostOptions(QStringLiteral("Bozen"), {QStringLiteral("ben")}, PostAspect::square);
    TabsHarness harness(post);
    auto* tab = new PostEditorMoreTab(&harness.session, tabsBrand(std::nullopt));
    const auto window = tabsWindow(tab);
    QLineEdit* field = tab->collaboratorField();
    struct Step {
        QString typed;
        QStringList expected;
    };
    // The steps build on one another in one session. " @Anna " loses its spaces, the @ and its
    // capital; "anna" is then a duplicate; an empty Return adds nothing; "Cleo" is the third name
    // and fills the list.
    const QList<Step> steps{
        {QStringLiteral(" @Anna "), {QStringLiteral("ben"), QStringLiteral("anna")}},
        {QStringLiteral("anna"), {QStringLiteral("ben"), QStringLiteral("anna")}},
        {QString(), {QStringLiteral("ben"), QStringLiteral("anna")}},
        {QStringLiteral("Cleo"), {QStringLiteral("ben"), QStringLiteral("anna"), QStringLiteral("cleo")}},
    };
    for (const Step& step : steps) {
        QTest::keyClicks(field, step.typed);
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(harness.draft().postOptions->collaborators(), step.expected) << step.typed.toStdString();
        EXPECT_EQ(field->text(), QString());
    }
    EXPECT_EQ(harness.draft().postOptions->place, QStringLiteral("Bozen"));
    EXPECT_EQ(harness.draft().postOptions->aspect, PostAspect::square);
    // With ben, anna and cleo the list is full, so the field is hidden instead of taking a fourth
    // name and refusing it.
    EXPECT_FALSE(field->isVisible());
    ASSERT_EQ(tab->collaboratorRemoveButtons().size(), 3);
    EXPECT_EQ(tab->collaboratorLabels()[1]->text(), QStringLiteral("@anna"));
    EXPECT_EQ(tab->collaboratorRemoveButtons()[1]->accessibleName(), QStringLiteral("@anna entfernen"));
    // Removes the middle entry, which shows that each button belongs to its own name and that the
    // order of the others is kept.
    tab->collaboratorRemoveButtons()[1]->click();
    EXPECT_EQ(harness.draft().postOptions->collaborators(),
              (QStringList{QStringLiteral("ben"), QStringLiteral("cleo")}));
    // Two names are left, so there is room again and the field has to come back.
    EXPECT_TRUE(tab->collaboratorField()->isVisible());
}

TEST(PostEditorMoreTab, TagNamesAreNormalisedWhileTypingAndRemovingClearsTheSelection)
{
    TabsHarness harness(
        tabsPost({tabsPage({PostUserTag(QString(), 0.2, 0.3), PostUserTag(QStringLiteral("ben"), 0.6, 0.6)})}));
    auto* tab = new PostEditorMoreTab(&harness.session, tabsBrand(std::nullopt));
    const auto window = tabsWindow(tab);
    // Qt gives keyboard focus only within the active window, and the focused tag asked for below
    // depends on it.
    window->activateWindow();
    ASSERT_EQ(tab->tagFields().size(), 2);
    EXPECT_EQ(tab->tagsSection()->title()->text(), QStringLiteral("Personen auf Seite 1"));
    // The first tag has no name yet, so its button cannot name anyone and falls back to a general
    // wording.
    EXPECT_EQ(tab->tagRemoveButtons()[0]->accessibleName(), QStringLiteral("Markierung entfernen"));
    QLineEdit* first = tab->tagFields()[0];
    // The name is normalised with each key: the @ disappears and "A" becomes "a". The field's text
    // is replaced while the user types, so the cursor is checked as well; 4 is the end of "anna".
    QTest::keyClicks(first, QStringLiteral("@Anna"));
    EXPECT_EQ(harness.draft().postPages[0].userTags[0].username, QStringLiteral("anna"));
    EXPECT_EQ(first->text(), QStringLiteral("anna"));
    EXPECT_EQ(first->cursorPosition(), 4);

    // Selecting a tag in the session moves the keyboard to its field. The selected tag is also the
    // one removed next, which is the case where a stale selection could remain.
    harness.session.setSelectedTag(1);
    EXPECT_EQ(tab->focusedTag(), 1);
    tab->tagRemoveButtons()[1]->click();
    // The other tag keeps its new name and its position. Index 1 no longer exists now, so both the
    // selection and the focus have to be empty.
    EXPECT_EQ(harness.draft().postPages[0].userTags,
              (QList<PostUserTag>{PostUserTag(QStringLiteral("anna"), 0.2, 0.3)}));
    EXPECT_EQ(harness.session.selectedTag(), std::nullopt);
    EXPECT_EQ(tab->focusedTag(), std::nullopt);
    saveGrab(window.get(), QStringLiteral("post-editor-more-tab"));
}

TEST(PostEditorMoreTab, TheKeyboardFollowsATagPlacedOnTheStage)
{
    TabsHarness harness(tabsPost());
    PostEditorImages images(1600);
    auto* tab = new PostEditorMoreTab(&harness.session, tabsBrand(std::nullopt));
    const auto window = tabsWindow(tab);
    window->activateWindow();
    PostEditorStage stage(&harness.session, &images);
    // The stage is not shown. The taps go straight to `handleTap`, so it only needs a size against
    // which the points can be placed.
    stage.resize(800, 700);
    harness.session.setTab(PostEditorTab::more);
    stage.handleTap(QPointF(40, 40));
    ASSERT_EQ(tab->tagFields().size(), 1);
    // The new tag is selected at once, and through that selection the more tab puts the keyboard
    // into its name field.
    EXPECT_EQ(harness.session.selectedTag(), 0);
    EXPECT_EQ(tab->focusedTag(), 0);
    // Clicking into a name field does not select its tag.
    stage.handleTap(QPointF(80, 80));
    ASSERT_EQ(tab->tagFields().size(), 2);
    EXPECT_EQ(tab->focusedTag(), 1);
    // Focus moves to the first field while the second tag stays selected. Selection leads focus
    // but not the other way round.
    QTest::mouseClick(tab->tagFields()[0], Qt::LeftButton);
    EXPECT_EQ(harness.session.selectedTag(), 1);
    // Clearing the selection also takes the focus out of the name fields, even though the user had
    // clicked into one that was not selected.
    harness.session.setSelectedTag(std::nullopt);
    EXPECT_EQ(tab->focusedTag(), std::nullopt);
}

TEST(PostEditorMoreTab, PageSectionsHideForAPageThatIsNotThere)
{
    TabsHarness harness(tabsPost({tabsPage(), tabsPage()}));
    auto* tab = new PostEditorMoreTab(&harness.session, tabsBrand(std::nullopt));
    const auto window = tabsWindow(tab);
    // The selection counts pages from zero, the title from one: selection 1 reads "Seite 2".
    harness.session.setSelection(1);
    EXPECT_TRUE(tab->tagsSection()->isVisible());
    EXPECT_EQ(tab->altSection()->title()->text(), QStringLiteral("Alt-Text von Seite 2"));
    // The post has two pages, so index 2 lies one past the last. The session accepts it, and the
    // tab has to cope.
    harness.session.setSelection(2);
    EXPECT_FALSE(tab->tagsSection()->isVisible());
    EXPECT_FALSE(tab->altSection()->isVisible());
    // Asking for a tag on a page that is not there gives an empty text and no read beyond the
    // list.
    EXPECT_EQ(tab->tagName(0), QString());
    // Hidden fields do not stop a direct call, so each page edit is tried and the whole draft
    // compared: none of them may create a page or fall back to another one.
    const Assignment before = harness.draft();
    tab->setAltText(QStringLiteral("nichts"));
    tab->setTagName(0, QStringLiteral("x"));
    tab->removeTag(0);
    EXPECT_EQ(harness.draft(), before);
}

TEST(PostEditorMoreTab, TheAltTextIsKeptUntrimmedAndCountedAgainstTheLimit)
{
    TabsHarness harness(tabsPost());
    auto* tab = new PostEditorMoreTab(&harness.session, tabsBrand(std::nullopt));
    const auto window = tabsWindow(tab);
    EXPECT_EQ(tab->altCounter()->text(), QStringLiteral("0 / 1.000"));
    QTest::keyClicks(tab->altEditor(), QStringLiteral(" Zwei Leute am See "));
    // The spaces at both ends are stored, for the same reason as with the place: the text is
    // written with each key.
    EXPECT_EQ(harness.draft().postPages[0].altText, QStringLiteral(" Zwei Leute am See "));
    // Text over the limit is neither refused nor cut. The counter goes on counting and turns red,
    // so the user sees by how much to shorten it.
    tab->altEditor()->setPlainText(QString(1001, QLatin1Char('x')));
    EXPECT_EQ(tab->altCounter()->text(), QStringLiteral("1.001 / 1.000"));
    EXPECT_EQ(labelColour(tab->altCounter()), Palette::alert());
    tab->altEditor()->setPlainText(QString(1000, QLatin1Char('x')));
    // Exactly 1000 is still within the limit. This counter's resting colour is the faint ink,
    // unlike the muted ink of the counters on the text tab.
    EXPECT_EQ(labelColour(tab->altCounter()), Palette::inkFaint());
    tab->altEditor()->clear();
    // An emptied text is stored as no alt text, not as an empty string.
    EXPECT_EQ(harness.draft().postPages[0].altText, std::nullopt);
}

TEST(PostEditorMoreTab, TheTimeReadsOnTheBrandsClock)
{
    // `wall` is a clock reading without a zone. It is marked as UTC only because the field works
    // that way, which keeps Qt from shifting it by the machine's own zone.
    struct Case {
        const char* name;
        std::optional<QString> zone;
        QDateTime postAt;
        QDateTime wall;
        QString note;
    };
    // The January case has Berlin on winter time, so 13:00 UTC reads 14:00, while in July it reads
    // 15:00. A fixed offset could not pass both. The note names the zone in use and not the
    // unknown one the brand asked for.
    const QList<Case> cases{
        // 15:00 in Berlin summer time is 13:00 UTC and 09:00 in New York.
        {"New York", QStringLiteral("America/New_York"), tabsUtc(2031, 7, 10, 13, 0),
         QDateTime(QDate(2031, 7, 10), QTime(9, 0), Qt::UTC),
         QStringLiteral("In der Zeitzone der Marke (America/New_York).")},
        {"no zone", std::nullopt, tabsUtc(2031, 7, 10, 13, 0), QDateTime(QDate(2031, 7, 10), QTime(15, 0), Qt::UTC),
         QStringLiteral("In der Zeitzone der Marke (Europe/Berlin).")},
        {"an unknown zone", QStringLiteral("Mars/Olympus"), tabsUtc(2031, 1, 10, 13, 0),
         QDateTime(QDate(2031, 1, 10), QTime(14, 0), Qt::UTC),
         QStringLiteral("In der Zeitzone der Marke (Europe/Berlin).")},
    };
    for (const Case& c : cases) {
        Assignment post = tabsPost();
        post.postAt = c.postAt;
        TabsHarness harness(post);
        auto* tab = new PostEditorMoreTab(&harness.session, tabsBrand(c.zone));
        const auto window = tabsWindow(tab);
        EXPECT_EQ(tab->timeEdit()->field()->dateTime(), c.wall) << c.name;
        EXPECT_EQ(tab->timeEdit()->field()->text(), c.wall.toString(QStringLiteral("dd.MM.yyyy HH:mm"))) << c.name;
        EXPECT_EQ(tab->timeNote()->text(), c.note) << c.name;
        EXPECT_EQ(tab->timeEdit()->field()->accessibleName(), QStringLiteral("Uhrzeit")) << c.name;
    }
}

TEST(PostEditorMoreTab, APickedWallTimeFollowsTheZonesGapAndRepeatRules)
{
    struct Case {
        const char* name;
        QDateTime wall;
        QDateTime stored;
    };
    // 18:30 in June is EDT, four hours behind, so 22:30 UTC. 02:30 in the gap becomes 03:00 EDT,
    // which is 07:00 UTC, and not 03:30. The first 01:30 in November is 05:30 UTC; the second, in
    // EST, would be 06:30.
    const QList<Case> cases{
        {"an ordinary time", QDateTime(QDate(2031, 6, 2), QTime(18, 30), Qt::UTC), tabsUtc(2031, 6, 2, 22, 30)},
        // Clocks in New York go from 02:00 to 03:00 EDT on 9 March 2031.
        {"inside the gap", QDateTime(QDate(2031, 3, 9), QTime(2, 30), Qt::UTC), tabsUtc(2031, 3, 9, 7, 0)},
        // 01:30 comes twice on 2 November 2031; the first is still EDT.
        {"the repeated hour", QDateTime(QDate(2031, 11, 2), QTime(1, 30), Qt::UTC), tabsUtc(2031, 11, 2, 5, 30)},
    };
    for (const Case& c : cases) {
        TabsHarness harness(tabsPost());
        auto* tab = new PostEditorMoreTab(&harness.session, tabsBrand(QStringLiteral("America/New_York")));
        const auto window = tabsWindow(tab);
        // Changing the inner field stands in for the user's edit: it sets off the conversion and
        // the write to the draft, which setting an instant from code does not.
        tab->timeEdit()->field()->setDateTime(c.wall);
        ASSERT_TRUE(harness.draft().postAt.has_value()) << c.name;
        EXPECT_EQ(*harness.draft().postAt, c.stored) << c.name;
    }
}

TEST(PostEditorMoreTab, APostWithoutTimeShowsNowAndStoresNothingUntilEdited)
{
    TabsHarness harness(tabsPost());
    auto* tab = new PostEditorMoreTab(&harness.session, tabsBrand(QStringLiteral("America/New_York")));
    // The fixed clock is set before the tab is shown, so the time offered is known: 16:45 UTC is
    // 12:45 in New York.
    tab->setClock([] { return tabsUtc(2031, 8, 1, 16, 45); });
    const auto window = tabsWindow(tab);
    EXPECT_EQ(tab->timeEdit()->field()->dateTime(), QDateTime(QDate(2031, 8, 1), QTime(12, 45), Qt::UTC));
    EXPECT_EQ(harness.draft().postAt, std::nullopt);
    // The whole draft is compared, because showing a suggested time must not count as a change to
    // the post.
    EXPECT_EQ(harness.draft(), *harness.stored);
    tab->timeEdit()->field()->setDateTime(QDateTime(QDate(2031, 8, 1), QTime(13, 0), Qt::UTC));
    EXPECT_EQ(harness.draft().postAt, tabsUtc(2031, 8, 1, 17, 0));
}

// ---------------------------------------------------------------------------
// The zone-aware field

TEST(ZonedDateTimeEdit, ShowsAndTakesWallTimesOfItsZoneOnly)
{
    const kelvast::Calendar newYork = *kelvast::Calendar::create(QStringLiteral("America/New_York"));
    const kelvast::Calendar tokyo = *kelvast::Calendar::create(QStringLiteral("Asia/Tokyo"));
    ZonedDateTimeEdit edit(newYork);
    QList<QDateTime> reported;
    QObject::connect(&edit, &ZonedDateTimeEdit::edited, [&reported](const QDateTime& at) { reported.append(at); });
    // 07:00 UTC is the very instant at which New York's clocks jump, so the field reads 03:00.
    // Setting it from code reports nothing; otherwise merely loading a post would look like an
    // edit.
    edit.setInstant(tabsUtc(2031, 3, 9, 7, 0));
    EXPECT_EQ(edit.field()->dateTime(), QDateTime(QDate(2031, 3, 9), QTime(3, 0), Qt::UTC));
    EXPECT_TRUE(reported.isEmpty());
    // Changing the calendar keeps the instant and only reads it anew: 07:00 UTC is 16:00 in Tokyo.
    // The field's content changes, yet still no edit is reported.
    edit.setCalendar(tokyo);
    EXPECT_EQ(edit.field()->dateTime(), QDateTime(QDate(2031, 3, 9), QTime(16, 0), Qt::UTC));
    EXPECT_TRUE(reported.isEmpty());
    // 17:15 in Tokyo is nine hours ahead, so 08:15 UTC. The list is compared whole, so the edit
    // has to be reported exactly once.
    edit.field()->setDateTime(QDateTime(QDate(2031, 3, 9), QTime(17, 15), Qt::UTC));
    EXPECT_EQ(reported, (QList<QDateTime>{tabsUtc(2031, 3, 9, 8, 15)}));
    EXPECT_EQ(edit.instant(), tabsUtc(2031, 3, 9, 8, 15));
    // The conversion can be used without a field. 02:30 does not exist in New York on that day and
    // gives the end of the gap, the same instant the test began with.
    EXPECT_EQ(ZonedDateTimeEdit::instantOf(QDateTime(QDate(2031, 3, 9), QTime(2, 30), Qt::UTC), newYork),
              tabsUtc(2031, 3, 9, 7, 0));
}

} // namespace
} // namespace quorvel::testing
