// The brands sheet over the brand service of a library in a temporary
// folder: opening, creating, putting away and switching brands; the header's
// self-saving name (with the waiting name saved to the brand it was typed
// for when another brand is chosen), the swatches and the mark's rules; the
// platforms editor's rows and saves; the Instagram line's states; and
// pictures of the sheet's states.

#include "Quorvel/tests/SidebarTestSupport.h"

#include "Quorvel/BrandViews/BrandHeader.h"
#include "Quorvel/BrandViews/BrandMark.h"
#include "Quorvel/BrandViews/BrandPlatformsView.h"
#include "Quorvel/BrandViews/BrandsSheet.h"
#include "Quorvel/BrandViews/FeedPreviewView.h"
#include "Quorvel/BrandViews/InstagramConnectionView.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Components/MarkdownPageView.h"
#include "Quorvel/Components/Navigation.h"
#include "Quorvel/Design/AutoSave.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/PostViews/RhythmViews.h"
#include "core/PlatformWords.h"
#include "testsupport/TestPaths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include <algorithm>
#include <memory>

namespace quorvel::testing {

namespace detail_brandviewstest {

using kelvast::tasks::BrandProfile;
using kelvast::tasks::Platform;
using kelvast::tasks::PlatformFamily;

// Saves what the widget looks like now under the given file name in the tests' output folder. Both
// checks are EXPECTs, so a failed picture marks the test as failed but lets the rest of it run.
void savePicture(QWidget& widget, const QString& name)
{
    // New parts of a shown window show themselves once the event loop runs.
    if (auto* sheet = qobject_cast<BrandsSheet*>(&widget)) {
        // The wait ends once every row and the tab's view are visible. A sheet without brands
        // passes at once, since all_of is true for an empty list and a null tabView() counts as
        // ready; that is how the empty state gets its picture.
        EXPECT_TRUE(kelvast::testing::waitFor([sheet] {
            const QList<BrandRow*>& rows = sheet->rows();
            return std::all_of(rows.cbegin(), rows.cend(), [](BrandRow* row) { return row->isVisible(); })
                && (!sheet->tabView() || sheet->tabView()->isVisible());
        }));
    }
    // QPixmap::save creates no folders, so the folder has to be there first. mkpath also succeeds
    // when it already exists, so repeated calls do no harm.
    QDir().mkpath(kelvast::testing::buildPath(QUORVEL_TEST_OUTPUT));
    EXPECT_TRUE(widget.grab().save(kelvast::testing::buildPath(QUORVEL_TEST_OUTPUT "/") + name));
}

// Gives a null string when no toast is showing, so a test comparing the text fails with a readable
// message instead of following a null toast.
QString toastText(const AppModel& model)
{
    return model.windowState().toast() ? model.windowState().toast()->text : QString();
}

} // namespace detail_brandviewstest

using namespace detail_brandviewstest;

// ---- the mark's rules -------------------------------------------------------------

TEST(BrandMarkRules, TheColourTextGivesTheBrandColourOrInk)
{
    // The fallback for a missing or unreadable colour text, as the last six cases show.
    const QColor ink = QColor::fromRgb(0x11, 0x12, 0x13);
    // The hash is optional, blanks at the ends are dropped and case is ignored, so 2E, 6B and 47
    // give 46, 107 and 71 in the first three cases. Exactly six hex digits are needed: five, seven
    // or a G fall back to ink. A palette name such as "Forest" is not looked up either.
    const struct {
        std::optional<QString> hex;
        QColor colour;
    } cases[]{
        {QStringLiteral("#2E6B47"), QColor::fromRgb(46, 107, 71)},
        {QStringLiteral("2E6B47"), QColor::fromRgb(46, 107, 71)},
        {QStringLiteral(" #2e6b47 "), QColor::fromRgb(46, 107, 71)},
        {QStringLiteral("#2E6B4"), ink},
        {QStringLiteral("#2E6B477"), ink},
        {QStringLiteral("#2G6B47"), ink},
        {QStringLiteral("Forest"), ink},
        {QString(), ink},
        {std::nullopt, ink},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex.value_or(QStringLiteral("(none)")).toStdString());
        // Comparing rgb() looks at the 8-bit channels alone. Comparing the QColor objects would
        // also take in how the colour is specified internally.
        EXPECT_EQ(BrandMark::colour(c.hex).rgb(), c.colour.rgb());
    }
}

TEST(BrandMarkRules, TheInitialIsTheFirstCharacterUpperCasedInFull)
{
    // What counts is the character a reader sees, not one QChar. "ß" grows to "SS", the e keeps
    // its combining accent, and the emoji made of several joined code points stays whole. Taking
    // the first QChar would cut the last two apart. An empty name gives an empty initial.
    const struct {
        const char* name;
        const char* initial;
    } cases[]{
        {"ärger", "Ä"},  {"ßtudio", "SS"},           {"", ""},
        {"studio", "S"}, {"e\u0301cole", "E\u0301"}, {"👩‍🎨 Atelier", "👩‍🎨"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BrandMark::initial(QString::fromUtf8(c.name)), QString::fromUtf8(c.initial)) << c.name;
}

TEST(BrandMarkRules, APictureOnlyInsideTheLibrary)
{
    // A new brand has no imagePath, so the first check gives no picture even with a valid library
    // folder.
    BrandProfile brand(QUuid::createUuid(), QStringLiteral("Atelier"), QDateTime::currentDateTimeUtc());
    EXPECT_EQ(BrandMark::picturePath(brand, QStringLiteral("/Bibliothek")), std::nullopt);
    brand.imagePath = kelvast::RelativePath::make(QStringLiteral("Marken/logo.jpg"));
    ASSERT_TRUE(brand.imagePath);
    // The stored path is relative to the library, so without a library there is nothing to resolve
    // it against, although the brand has an image.
    EXPECT_EQ(BrandMark::picturePath(brand, std::nullopt), std::nullopt);
    EXPECT_EQ(BrandMark::picturePath(brand, QStringLiteral("/Bibliothek")),
              QStringLiteral("/Bibliothek/Marken/logo.jpg"));
    // The library folder must be absolute. A relative one would be resolved against the process's
    // working directory, so it gives no path.
    EXPECT_EQ(BrandMark::picturePath(brand, QStringLiteral("Bibliothek")), std::nullopt);

    // Without a library the mark is the disc with the initial at half its size.
    BrandMark mark(nullptr, brand, 40);
    EXPECT_EQ(mark.picture(), nullptr);
    EXPECT_EQ(mark.initialSize(), 20);
    EXPECT_EQ(mark.accessibleName(), QStringLiteral("Marke Atelier"));
    EXPECT_EQ(BrandMark(nullptr, brand, 20).initialSize(), 10);
}

// ---- the sheet and its parts over a real brand service ------------------------------

class BrandViewsTest : public SidebarModelTest {
protected:
    // Puts a loaded, empty brand service behind the model before each test. The inherited set-up
    // runs first because the following lines use the model, and the reload is waited for so that
    // no test starts on a half-loaded library.
    void SetUp() override
    {
        SidebarModelTest::SetUp();
        // Routes the model's undoable changes to the fixture's own stack, where the tests read the
        // number of steps and the text of the last one.
        model->setUndoManager(&undo);
        // The platforms test reads the toast's text and its canUndo after waiting for a removal.
        // With a short interval the toast could be gone by then.
        model->setToastInterval(60'000);
        brands().useLibrary(tempPath(QStringLiteral("Bibliothek")));
        EXPECT_EQ(futureError(brands().reload()), std::nullopt);
    }
    void TearDown() override
    {
        // The sheet holds pointers to services inside the model, so it has to be destroyed before
        // the inherited tear-down. Left to the unique_ptr, it would live on until the fixture
        // itself is destroyed.
        sheet.reset();
        SidebarModelTest::TearDown();
    }

    BrandService& brands() { return model->brands(); }
    // Creates a brand and waits for it; an optional change then follows as a second write, because
    // createBrand takes just the name. Both go straight to the service and the tests count on them
    // adding no undo step: the swatch test prepares a colour this way and still expects a count of
    // 1 after its first click.
    QUuid make(const QString& name, BrandService::BrandChange change = {})
    {
        QFuture<std::optional<BrandProfile>> made = brands().createBrand(name);
        EXPECT_EQ(futureError(made), std::nullopt);
        // A creation that yields no brand gives a null id. The EXPECT above does not stop the
        // test, so the empty optional must not be read.
        if (!made.result())
            return {};
        const QUuid id = made.result()->id;
        if (change)
            write(id, std::move(change));
        return id;
    }
    // Waits for the update to finish, so the next read through brand() already sees the change.
    void write(const QUuid& id, BrandService::BrandChange change)
    {
        EXPECT_EQ(futureError(brands().updateBrand(id, std::move(change))), std::nullopt);
    }
    // Asks the service anew on each call, which is what lets the waitFor conditions notice a
    // finished save. An unknown id gives a default brand, so a comparison fails instead of the
    // test crashing.
    BrandProfile brand(const QUuid& id) { return brands().brand(id).value_or(BrandProfile()); }
    // Builds and shows a new sheet over the model's services. A sheet opened earlier is destroyed
    // here, so references and widget pointers taken from it end with this call; the test that
    // opens one sheet per case fetches its reference anew each time.
    BrandsSheet& open()
    {
        sheet = std::make_unique<BrandsSheet>(model->contentPlanFaces(), &model->brands(), &model->postPublishing(),
                                              &model->postExports());
        sheet->show();
        return *sheet;
    }
    // Reads the names as the row labels show them, in list order. It needs a sheet from open(), as
    // the pointer is null before that.
    QStringList rowNames() const
    {
        QStringList names;
        for (BrandRow* row : sheet->rows())
            names.append(row->nameLabel()->text());
        return names;
    }

    // The model receives this stack's address in SetUp. Saves made through the sheet arrive here
    // as steps, while make() and write() go past it.
    QUndoStack undo;
    // Null until open() is called, and null again after TearDown.
    std::unique_ptr<BrandsSheet> sheet;
};

TEST_F(BrandViewsTest, FromTheEmptyStateAPromptedNameBecomesTheCurrentBrandOnItsPlatforms)
{
    BrandsSheet& shown = open();
    EXPECT_EQ(shown.size(), QSize(960, 680));
    EXPECT_TRUE(shown.emptyState()->isVisible());
    EXPECT_EQ(shown.emptyState()->titleLabel()->text(), QStringLiteral("Noch keine Marke."));
    EXPECT_TRUE(shown.rows().isEmpty());
    savePicture(shown, QStringLiteral("brands-sheet-empty.png"));

    // Leaves the first tab while there is no brand yet. Without this the later check for the
    // platforms tab would hold trivially; so it shows that creating a brand moves the sheet back
    // there.
    shown.setTab(BrandsSheet::BrandTab::rhythm);
    shown.createButton()->click();
    ASSERT_TRUE(shown.prompt());
    NamePromptDialog* prompt = shown.prompt();
    EXPECT_EQ(prompt->windowTitle(), QStringLiteral("Neue Marke"));
    EXPECT_EQ(prompt->messageLabel()->text(),
              QStringLiteral("Wofür du postest, zum Beispiel dein Name oder dein Studio."));
    EXPECT_FALSE(prompt->confirmButton()->isEnabled());
    // Blanks and a tab count as no name, so the confirm button stays disabled although the field
    // is not empty.
    QTest::keyClicks(prompt->field(), QStringLiteral(" \t "));
    EXPECT_FALSE(prompt->confirmButton()->isEnabled());
    // Return in a blank field creates nothing either.
    QTest::keyClick(prompt->field(), Qt::Key_Return);
    // The blanks typed before are still in the field and would otherwise stand in front of the new
    // text.
    prompt->field()->clear();
    // Blanks at the ends are dropped and those inside are kept: "  Studio  am See\t" is stored as
    // "Studio  am See", with its double space.
    QTest::keyClicks(prompt->field(), QStringLiteral("  Studio  am See\t"));
    EXPECT_TRUE(prompt->confirmButton()->isEnabled());
    prompt->confirmButton()->click();
    EXPECT_TRUE(waitFor([&] { return !shown.prompt(); }));
    // Creation is asynchronous, so the closed prompt does not yet mean a stored brand. The wait
    // covers both the service's list and the sheet's editor, since the checks below read both.
    ASSERT_TRUE(waitFor([&] { return brands().activeBrands().size() == 1 && shown.platformsEditor(); }));
    EXPECT_EQ(brands().activeBrands().first().name, QStringLiteral("Studio  am See"));
    EXPECT_EQ(shown.currentBrand()->id, brands().activeBrands().first().id);
    EXPECT_EQ(shown.tab(), BrandsSheet::BrandTab::platforms);
    // The tab bar works with positions and the sheet with its enum; platforms is position 0.
    EXPECT_EQ(shown.tabs()->selection(), 0);
    EXPECT_FALSE(shown.emptyState()->isVisible());
    EXPECT_EQ(rowNames(), QStringList{QStringLiteral("Studio  am See")});
    EXPECT_EQ(shown.header()->nameField()->text(), QStringLiteral("Studio  am See"));

    // The header's "Neue Marke" opens the prompt afresh, with an empty name.
    shown.newBrandButton()->click();
    ASSERT_TRUE(shown.prompt());
    EXPECT_TRUE(shown.prompt()->field()->text().isEmpty());
    shown.prompt()->cancelButton()->click();
    EXPECT_TRUE(waitFor([&] { return !shown.prompt(); }));
    EXPECT_EQ(brands().activeBrands().size(), 1);
}

TEST_F(BrandViewsTest, OpensOnTheNamedBrandElseTheFirstListedOne)
{
    const QUuid first = make(QStringLiteral("Atelier"));
    const QUuid second = make(QStringLiteral("Studio"));
    // An archived brand still exists in the service but is missing from the list, so naming it has
    // to fall back just as an unknown id does.
    const QUuid away = make(QStringLiteral("Alt"), [](BrandProfile& b) { b.archived = true; });
    const struct {
        const char* situation;
        std::optional<QUuid> named;
        QUuid shown;
    } cases[]{
        {"named", second, second},
        {"none named", std::nullopt, first},
        {"put away", away, first},
        {"unknown", QUuid::createUuid(), first},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        // The named brand is set before the sheet is built, so each case tests what a fresh sheet
        // opens on rather than how an open one reacts.
        brands().setSheet(c.named);
        BrandsSheet& shown = open();
        ASSERT_TRUE(shown.currentBrand());
        EXPECT_EQ(shown.currentBrand()->id, c.shown);
        EXPECT_EQ(shown.header()->brand().id, c.shown);
        EXPECT_EQ(rowNames(), (QStringList{QStringLiteral("Atelier"), QStringLiteral("Studio")}));
        // The sheet never writes the service's value.
        EXPECT_EQ(brands().sheet(), c.named);
    }
}

TEST_F(BrandViewsTest, PuttingTheCurrentBrandAwayShowsTheNextBrandThenTheEmptyState)
{
    const QUuid first = make(QStringLiteral("Atelier"));
    const QUuid second = make(QStringLiteral("Studio"));
    brands().setSheet(first);
    BrandsSheet& shown = open();
    ASSERT_EQ(shown.currentBrand()->id, first);
    // The action is found by its object name, so the lookup does not depend on the German menu
    // text, which is checked separately.
    QAction* putAway = shown.header()->moreMenu()->findChild<QAction*>(QStringLiteral("putAway"));
    ASSERT_TRUE(putAway);
    EXPECT_EQ(putAway->text(), QStringLiteral("Marke weglegen"));
    putAway->trigger();
    ASSERT_TRUE(waitFor([&] { return shown.rows().size() == 1; }));
    EXPECT_EQ(shown.currentBrand()->id, second);
    EXPECT_EQ(shown.header()->brand().id, second);
    // The choice itself is not rewritten when its brand leaves the list. selected() still names
    // the first brand while currentBrand() falls back to the next one listed, so the two may
    // differ and must not be used for each other.
    EXPECT_EQ(shown.selected(), first);
    EXPECT_EQ(undo.undoText(), QStringLiteral("Marke weglegen"));
    EXPECT_TRUE(brand(first).archived);

    // The action is looked up again because the header now stands for the second brand; the
    // pointer from before may belong to a menu that is no longer in use.
    shown.header()->moreMenu()->findChild<QAction*>(QStringLiteral("putAway"))->trigger();
    ASSERT_TRUE(waitFor([&] { return shown.rows().isEmpty(); }));
    EXPECT_FALSE(shown.currentBrand());
    EXPECT_TRUE(shown.emptyState()->isVisible());
    // Undo brings the brand back into the list.
    undo.undo();
    // One undo takes back the last step alone, so one row returns and the first brand stays put
    // away.
    EXPECT_TRUE(waitFor([&] { return shown.rows().size() == 1 && !shown.emptyState()->isVisible(); }));
}

TEST_F(BrandViewsTest, RowsCountPlatformsAndSwitchingBrandsKeepsTheTabWithTheBrandsOwnViews)
{
    const QUuid first = make(QStringLiteral("Atelier"), [](BrandProfile& b) {
        b.setHandle(QStringLiteral("atelier"), Platform::instagram);
        b.setHandle(QStringLiteral("atelier.tt"), Platform::tiktok);
        b.setHandle(QStringLiteral("atelier.yt"), Platform::youtube);
        b.knowledge = QStringLiteral("## Ton\nFreundlich.");
    });
    const QUuid second = make(QStringLiteral("Studio"));
    BrandsSheet& shown = open();
    ASSERT_EQ(shown.rows().size(), 2);
    // The count is the number of platforms with an account: three handles were set for the first
    // brand and none for the second.
    EXPECT_EQ(shown.rows()[0]->countLabel()->text(), QStringLiteral("3"));
    EXPECT_EQ(shown.rows()[1]->countLabel()->text(), QStringLiteral("0"));
    EXPECT_EQ(shown.rows()[0]->countLabel()->toolTip(), QStringLiteral("Plattformen"));
    EXPECT_TRUE(shown.rows()[0]->isCurrent());
    EXPECT_FALSE(shown.rows()[1]->isCurrent());
    EXPECT_EQ(shown.tabs()->labels(),
              (QStringList{QStringLiteral("Plattformen"), QStringLiteral("Markenwissen"), QStringLiteral("Rhythmus"),
                           QStringLiteral("Feed")}));
    ASSERT_TRUE(shown.platformsEditor());
    EXPECT_EQ(shown.platformsEditor()->rows().size(), 3);
    savePicture(shown, QStringLiteral("brands-sheet-platforms.png"));

    const struct {
        BrandsSheet::BrandTab tab;
        const char* picture;
    } tabs[]{{BrandsSheet::BrandTab::knowledge, "brands-sheet-knowledge.png"},
             {BrandsSheet::BrandTab::rhythm, "brands-sheet-rhythm.png"},
             {BrandsSheet::BrandTab::feed, "brands-sheet-feed.png"}};
    // Each round starts on the first brand, opens one tab, then switches to the second brand by a
    // click on its row. The tab must stay while its contents change to the second brand's.
    for (const auto& t : tabs) {
        SCOPED_TRACE(BrandsSheet::rawValue(t.tab).toStdString());
        shown.select(first);
        // Sends the signal the tab bar gives for a user's choice, so the sheet's own connection is
        // tested too. The cast works because the enum's values match the positions in the labels:
        // knowledge is 1, rhythm 2 and feed 3.
        emit shown.tabs()->selectionRequested(int(t.tab));
        EXPECT_EQ(shown.tab(), t.tab);
        savePicture(shown, QString::fromLatin1(t.picture));
        // Kept just to compare addresses after the switch. It must not be followed then, as the
        // sheet may have deleted the old view.
        QWidget* before = shown.tabView();
        shown.rows()[1]->click();
        ASSERT_TRUE(waitFor([&] { return shown.currentBrand()->id == second; }));
        EXPECT_EQ(shown.tab(), t.tab);
        EXPECT_NE(shown.tabView(), before);
        // A new brand starts at the top, not at the scroll position left by the previous one.
        EXPECT_EQ(shown.scrollArea()->verticalScrollBar()->value(), 0);
        switch (t.tab) {
        case BrandsSheet::BrandTab::knowledge:
            ASSERT_TRUE(shown.knowledgePage());
            // The second brand has no knowledge text. An empty page shows that nothing of the
            // first brand's text was carried over.
            EXPECT_EQ(shown.knowledgePage()->text(), QString());
            break;
        case BrandsSheet::BrandTab::rhythm:
            ASSERT_TRUE(shown.rhythmEditor());
            EXPECT_EQ(shown.rhythmEditor()->brand().id, second);
            break;
        case BrandsSheet::BrandTab::feed:
            ASSERT_TRUE(shown.feedPreview());
            EXPECT_EQ(shown.feedPreview()->brand().id, second);
            break;
        default:
            break;
        }
    }
    // The knowledge tab shows the brand's page and saves as one undo step.
    shown.select(first);
    shown.setTab(BrandsSheet::BrandTab::knowledge);
    ASSERT_TRUE(shown.knowledgePage());
    EXPECT_EQ(shown.knowledgePage()->text(), QStringLiteral("## Ton\nFreundlich."));
    shown.knowledgePage()->beginEditing();
    ASSERT_TRUE(shown.knowledgePage()->editor());
    shown.knowledgePage()->editor()->setPlainText(QStringLiteral("## Ton\nFreundlich und klar."));
    // Saves without waiting for a pause. The write itself is still asynchronous, hence the wait on
    // the service below.
    shown.knowledgePage()->saveNow();
    EXPECT_TRUE(waitFor([&] { return brand(first).knowledge == QStringLiteral("## Ton\nFreundlich und klar."); }));
    EXPECT_EQ(undo.undoText(), QStringLiteral("Markenwissen ändern"));
}

// ---- the header ---------------------------------------------------------------------

TEST_F(BrandViewsTest, TheNameSavesOnceAfterThePauseAndAtOnceOnReturn)
{
    const QUuid id = make(QStringLiteral("Atelier"));
    BrandsSheet& shown = open();
    QLineEdit* field = shown.header()->nameField();
    EXPECT_EQ(field->accessibleName(), QStringLiteral("Name der Marke"));
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Name der Marke"));
    // With the old name selected, the first key replaces it; otherwise the typed text would be
    // added to "Atelier".
    field->selectAll();
    QElapsedTimer clock;
    // The clock starts before the typing, so the measured time covers the keys as well as the
    // pause. A slow machine can only lengthen it, which is why the check further down is a lower
    // bound.
    clock.start();
    QTest::keyClicks(field, QStringLiteral("Atelier Nord"));
    // Straight after the last key the service still has the old name, so typing alone does not
    // write.
    EXPECT_EQ(brand(id).name, QStringLiteral("Atelier"));
    ASSERT_TRUE(waitFor([&] { return brand(id).name == QStringLiteral("Atelier Nord"); }));
    EXPECT_GE(clock.elapsed(), 700);
    // Twelve keystrokes make one undo step, because the save waits until the typing rests.
    EXPECT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.undoText(), QStringLiteral("Marke umbenennen"));

    // Return saves at once; the pause that follows saves nothing more.
    QTest::keyClicks(field, QStringLiteral(" Sued"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return brand(id).name == QStringLiteral("Atelier Nord Sued"); }));
    // Nothing waits for the pause any more.
    EXPECT_FALSE(shown.header()->autoSave()->isPending());
    // One step from the pause and one from Return. A second save of the same name would make it
    // three.
    EXPECT_EQ(undo.count(), 2);
    // The name is shown as plain text, whatever it holds.
    EXPECT_EQ(shown.rows()[0]->nameLabel()->textFormat(), Qt::PlainText);
}

TEST_F(BrandViewsTest, BlankOrOnlyEndSpacesDifferentNamesAreNotSavedAndStoredEndSpacesAreTrimmed)
{
    const QUuid id = make(QStringLiteral("Atelier"));
    BrandsSheet& shown = open();
    QLineEdit* field = shown.header()->nameField();
    // Trimmed, these texts are either empty or "Atelier", the stored name. Neither is a change
    // worth saving.
    const struct {
        const char* typed;
    } cases[]{{""}, {"   "}, {"Atelier  "}, {"\tAtelier"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        field->setText(QString::fromUtf8(c.typed));
        QTest::keyClick(field, Qt::Key_Return);
        // Return and a direct call are both tried, so the rule has to hold in the saving itself
        // and not just in the key handling.
        shown.header()->saveName();
    }
    // Gives the event loop a turn, so a write started by mistake has a chance to show up before
    // the name and the undo count are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(brand(id).name, QStringLiteral("Atelier"));
    EXPECT_EQ(undo.count(), 0);
    // The field keeps the user's text with its spaces.
    EXPECT_EQ(field->text(), QStringLiteral("\tAtelier"));

    // A stored name with blanks at its ends is saved trimmed after the pause.
    const QUuid spaced = make(QStringLiteral("Studio"), [](BrandProfile& b) { b.name = QStringLiteral("  Studio "); });
    // Nothing is typed for this brand: showing it is enough to start the pause that leads to the
    // trimmed save. Its blanks were put in by a change after creation.
    shown.select(spaced);
    EXPECT_EQ(shown.header()->nameField()->text(), QStringLiteral("  Studio "));
    ASSERT_TRUE(waitFor([&] { return brand(spaced).name == QStringLiteral("Studio"); }));
    EXPECT_EQ(undo.undoText(), QStringLiteral("Marke umbenennen"));
    // Leaving the first brand with "\tAtelier" in the field saved nothing for it, since that text
    // trims to the stored name.
    EXPECT_EQ(brand(id).name, QStringLiteral("Atelier"));
}

TEST_F(BrandViewsTest, ChoosingAnotherBrandDuringThePauseSavesTheTypedNameToTheBrandItWasTypedFor)
{
    const QUuid first = make(QStringLiteral("Atelier"));
    const QUuid second = make(QStringLiteral("Studio"));
    BrandsSheet& shown = open();
    QLineEdit* field = shown.header()->nameField();
    // Puts the cursor at the end, so " Nord" is added and the name becomes "Atelier Nord".
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClicks(field, QStringLiteral(" Nord"));
    // The switch below has to fall within the pause. If the name were already saved, the test
    // would pass without trying the case it is about.
    ASSERT_TRUE(shown.header()->autoSave()->isPending());
    shown.rows()[1]->click();
    ASSERT_TRUE(waitFor([&] { return shown.currentBrand()->id == second; }));
    // The field shows the second brand's name at once, even if the first brand's save is still
    // under way. It is checked again at the end, when that save has arrived and must not have
    // touched the field.
    EXPECT_EQ(shown.header()->nameField()->text(), QStringLiteral("Studio"));
    ASSERT_TRUE(waitFor([&] { return brand(first).name == QStringLiteral("Atelier Nord"); }));
    // Nothing is left waiting that could rename the second brand.
    EXPECT_FALSE(shown.header()->autoSave()->isPending());
    EXPECT_EQ(brand(second).name, QStringLiteral("Studio"));
    EXPECT_EQ(undo.count(), 1);
    EXPECT_EQ(shown.header()->nameField()->text(), QStringLiteral("Studio"));
}

TEST_F(BrandViewsTest, ASwatchSetsTheColourAsOneStepAndOnlyAnExactPaletteTextHasTheRing)
{
    // The same colour as the first swatch, written in small letters. The ring compares the text
    // exactly, so no swatch is current, although the mark reads both spellings as one colour.
    const QUuid id = make(QStringLiteral("Atelier"), [](BrandProfile& b) { b.colorHex = QStringLiteral("#2e6b47"); });
    BrandsSheet& shown = open();
    const QList<BrandSwatch*>& swatches = shown.header()->swatches();
    ASSERT_EQ(swatches.size(), 7);
    EXPECT_EQ(BrandHeader::swatchColours(),
              (QStringList{QStringLiteral("#2E6B47"), QStringLiteral("#003E1F"), QStringLiteral("#D95D39"),
                           QStringLiteral("#625E58"), QStringLiteral("#2F5D8A"), QStringLiteral("#8A5A2F"),
                           QStringLiteral("#6B2E5B")}));
    for (BrandSwatch* swatch : swatches)
        EXPECT_FALSE(swatch->isCurrent()) << swatch->hex().toStdString();
    EXPECT_EQ(swatches[0]->toolTip(), QStringLiteral("Forest"));
    EXPECT_EQ(swatches[0]->accessibleName(), QStringLiteral("Forest"));

    // Position 4 in the palette is "#2F5D8A", the text expected in the brand afterwards.
    swatches[4]->click();
    ASSERT_TRUE(waitFor([&] { return brand(id).colorHex == QStringLiteral("#2F5D8A"); }));
    EXPECT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.undoText(), QStringLiteral("Farbe ändern"));
    EXPECT_TRUE(waitFor([&] { return shown.header()->swatches()[4]->isCurrent(); }));
    // The list is held by reference, so this counts over the header's present swatches and finds a
    // single ring.
    EXPECT_EQ(std::count_if(swatches.cbegin(), swatches.cend(), [](BrandSwatch* s) { return s->isCurrent(); }), 1);
    EXPECT_EQ(shown.header()->mark()->brand().colorHex, QStringLiteral("#2F5D8A"));
    // The current colour again is still its own step.
    swatches[4]->click();
    EXPECT_TRUE(waitFor([&] { return undo.count() == 2; }));
    // Two steps were made, so two undos are needed. The first leads back to the same colour, the
    // second to the old text with its small letters, not to the palette's spelling.
    undo.undo();
    undo.undo();
    EXPECT_TRUE(waitFor([&] { return brand(id).colorHex == QStringLiteral("#2e6b47"); }));
}

// ---- the platforms editor -----------------------------------------------------------

TEST(BrandPlatformsRules, TheMenuOffersEveryFamilysPlatformsButNeverClientOrCustom)
{
    // The offered platforms come to 8, 2, 2 and 3, which makes the 15 entries the menu test
    // counts. The last family offers nothing and so gets no section there.
    const struct {
        PlatformFamily family;
        QList<Platform> offered;
    } cases[]{
        {PlatformFamily::social,
         {Platform::instagram, Platform::tiktok, Platform::facebook, Platform::linkedin, Platform::pinterest,
          Platform::x, Platform::threads, Platform::snapchat}},
        {PlatformFamily::video, {Platform::youtube, Platform::vimeo}},
        {PlatformFamily::podcast, {Platform::spotify, Platform::applePodcasts}},
        {PlatformFamily::stock, {Platform::unsplash, Platform::adobeStock, Platform::shutterstock}},
        {PlatformFamily::other, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BrandPlatformsEditor::offered(c.family), c.offered) << kelvast::tasks::label(c.family).toStdString();
}

TEST_F(BrandViewsTest, ThePlatformsEditorAddsSavesAndRemovesThroughUndoableChanges)
{
    const QUuid id = make(QStringLiteral("Atelier"), [](BrandProfile& b) {
        b.setHandle(QStringLiteral("kunde"), Platform::client);
        // The account is written into the list directly instead of through setHandle, so the
        // handle arrives with its at sign and blank, just as the editor later has to tidy it.
        b.accounts.append(kelvast::tasks::BrandAccount());
        b.accounts.last().platform = Platform::youtube;
        b.accounts.last().handle = QStringLiteral("@alt Kanal");
    });
    brands().setSheet(id);
    BrandsSheet& shown = open();
    BrandPlatformsEditor* editor = shown.platformsEditor();
    ASSERT_TRUE(editor);
    // Rows in platform order; client accounts are listed though never offered.
    ASSERT_EQ(editor->rows().size(), 2);
    EXPECT_EQ(editor->rows()[0]->platform(), Platform::youtube);
    EXPECT_EQ(editor->rows()[1]->platform(), Platform::client);
    QStringList sections;
    QStringList entries;
    // Separators carry the section titles and the other actions are the platforms, so one pass
    // sorts the menu's texts into two lists.
    for (QAction* action : editor->addMenu()->actions())
        (action->isSeparator() ? sections : entries).append(action->text());
    EXPECT_EQ(sections,
              (QStringList{QStringLiteral("Social Media"), QStringLiteral("Video"), QStringLiteral("Podcast"),
                           QStringLiteral("Stock")}));
    EXPECT_EQ(entries.size(), 15);
    EXPECT_FALSE(entries.contains(QStringLiteral("Kunde")));
    EXPECT_FALSE(entries.contains(QStringLiteral("Eigene")));

    // A handle from an older file is rewritten in normalised form after the pause.
    ASSERT_TRUE(waitFor([&] { return brand(id).handle(Platform::youtube) == QStringLiteral("altKanal"); }));
    EXPECT_EQ(undo.undoText(), QStringLiteral("Handle ändern"));
    EXPECT_EQ(undo.count(), 1);

    // A pending TikTok row at the end, focused, with "Entfernen" showing.
    QAction* tiktok = editor->addMenu()->findChild<QAction*>(QStringLiteral("tiktok"));
    ASSERT_TRUE(tiktok);
    tiktok->trigger();
    // The chosen platform gets a row at once, before anything is stored. It stands last for now,
    // outside the platform order.
    ASSERT_EQ(editor->rows().size(), 3);
    BrandPlatformRow* row = editor->rows().last();
    EXPECT_EQ(row->platform(), Platform::tiktok);
    EXPECT_FALSE(row->isSaved());
    EXPECT_TRUE(row->showsRemove());
    // The entry is disabled while its platform has a row, so the same platform cannot be added
    // twice.
    EXPECT_FALSE(tiktok->isEnabled());
    EXPECT_TRUE(waitFor([&] { return row->handleField()->hasFocus(); }));
    EXPECT_EQ(row->accessibleName(), QStringLiteral("TikTok · ohne Handle"));
    EXPECT_EQ(row->handleField()->accessibleName(), QStringLiteral("Handle auf TikTok"));

    // At signs and blanks only: nothing; then a handle with capitals.
    QTest::keyClicks(row->handleField(), QStringLiteral(" @@ "));
    QTest::keyClick(row->handleField(), Qt::Key_Return);
    QCoreApplication::processEvents();
    // Without at signs and blanks nothing is left of " @@ ", and an empty handle creates no
    // account.
    EXPECT_EQ(brand(id).handle(Platform::tiktok), std::nullopt);
    row->handleField()->clear();
    QTest::keyClicks(row->handleField(), QStringLiteral("  @@Atelier Nord  "));
    // At signs and blanks go, capitals stay: "  @@Atelier Nord  " is stored as "AtelierNord".
    ASSERT_TRUE(waitFor([&] { return brand(id).handle(Platform::tiktok) == QStringLiteral("AtelierNord"); }));
    EXPECT_EQ(undo.count(), 2);
    EXPECT_EQ(editor->pending(), std::nullopt);
    EXPECT_EQ(editor->rows().size(), 3);
    // The pending row turns into the saved one instead of being replaced, so the field the user is
    // typing in survives the save.
    EXPECT_EQ(editor->row(Platform::tiktok), row); // the same row, now saved
    // Normalising applies to the stored handle; the typed text is left as it is in the field.
    EXPECT_EQ(row->handleField()->text(), QStringLiteral("  @@Atelier Nord  "));
    EXPECT_FALSE(row->showsRemove());

    // Emptying a saved field removes nothing.
    row->handleField()->clear();
    QTest::keyClick(row->handleField(), Qt::Key_Return);
    // Return and the waiting save are both forced, so neither way can empty the stored handle.
    // Removing an account takes the remove button.
    row->autoSave()->flush();
    QCoreApplication::processEvents();
    EXPECT_EQ(brand(id).handle(Platform::tiktok), QStringLiteral("AtelierNord"));
    EXPECT_EQ(undo.count(), 2);

    // An unsaved row goes without a trace.
    editor->addMenu()->findChild<QAction*>(QStringLiteral("pinterest"))->trigger();
    ASSERT_TRUE(editor->row(Platform::pinterest));
    editor->row(Platform::pinterest)->removeButton()->click();
    EXPECT_TRUE(waitFor([&] { return !editor->row(Platform::pinterest); }));
    EXPECT_EQ(editor->pending(), std::nullopt);
    // YouTube, the client account and TikTok. The Pinterest row never reached the service.
    EXPECT_EQ(brand(id).platforms().size(), 3);

    // The Instagram line only under a stored Instagram handle.
    editor->addMenu()->findChild<QAction*>(QStringLiteral("instagram"))->trigger();
    BrandPlatformRow* instagram = editor->row(Platform::instagram);
    ASSERT_TRUE(instagram);
    EXPECT_EQ(instagram->instagramLine(), nullptr);
    QTest::keyClicks(instagram->handleField(), QStringLiteral("atelier"));
    QTest::keyClick(instagram->handleField(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return brand(id).handle(Platform::instagram).has_value(); }));
    // The editor is asked for the row again, because the earlier pointer may not outlast the
    // change of the accounts.
    EXPECT_TRUE(waitFor([&] { return editor->row(Platform::instagram)->instagramLine() != nullptr; }));
    // Once stored, Instagram moves from the end to its place in platform order, ahead of the
    // others.
    EXPECT_EQ(editor->rows().first()->platform(), Platform::instagram);

    // Removing a saved account: its toast, and undo brings the row back.
    editor->row(Platform::instagram)->removeButton()->click();
    ASSERT_TRUE(waitFor([&] { return !editor->row(Platform::instagram); }));
    EXPECT_EQ(undo.undoText(), QStringLiteral("Plattform entfernen"));
    // The toast names the platform and the brand it was removed from, and offers to undo.
    EXPECT_EQ(toastText(*model), QStringLiteral("Instagram entfernt · Atelier"));
    EXPECT_TRUE(model->windowState().toast()->canUndo);
    undo.undo();
    ASSERT_TRUE(waitFor([&] { return editor->row(Platform::instagram) != nullptr; }));
    // Undo restores the account with its handle, not just an empty row.
    EXPECT_EQ(editor->row(Platform::instagram)->handleField()->text(), QStringLiteral("atelier"));
    savePicture(shown, QStringLiteral("brands-sheet-platforms-edited.png"));
}

TEST_F(BrandViewsTest, ABrandWithoutAccountsShowsOnlyTheMenuAndItsSentence)
{
    make(QStringLiteral("Atelier"));
    BrandsSheet& shown = open();
    ASSERT_TRUE(shown.platformsEditor());
    EXPECT_TRUE(shown.platformsEditor()->rows().isEmpty());
    EXPECT_TRUE(shown.platformsEditor()->emptyLabel()->isVisible());
    EXPECT_EQ(shown.platformsEditor()->emptyLabel()->text(), QStringLiteral("Noch keine Plattform."));
    EXPECT_EQ(shown.platformsEditor()->addButton()->text(), QStringLiteral("Plattform hinzufügen"));
}

// ---- the Instagram line -------------------------------------------------------------

TEST(InstagramConnectionRules, TheLineFollowsAccessConnectionAndBusyBrand)
{
    using Line = InstagramConnectionLine;
    using Status = Line::Status;
    using Access = PublishService::PublishAccess;
    // A fixed moment makes the dates in the expected texts independent of the day the test runs.
    const QDateTime now(QDate(2026, 10, 1), QTime(12, 0), QTimeZone::utc());
    BrandProfile brand(QUuid::createUuid(), QStringLiteral("Atelier"), now);
    // The capitals are deliberate for the cases below: the connected "atelier.nord" counts as the
    // same account and gives no note.
    brand.setHandle(QStringLiteral("Atelier.Nord"), Platform::instagram);
    const QUuid other = QUuid::createUuid();
    // Builds the access facts for one case. An empty user name means no connection, and the expiry
    // is then ignored.
    const auto access = [&](bool canConnect, std::optional<QDateTime> expires, const QString& user) {
        Access made;
        made.allowed = true;
        made.canConnect = canConnect;
        if (!user.isEmpty()) {
            Access::Connection connection;
            connection.brandID = brand.id;
            connection.username = user;
            connection.expiresAt = expires;
            made.connections.append(connection);
        }
        return made;
    };
    const QString nord = QStringLiteral("atelier.nord");
    // The busy brand is read together with the connection: the same brand without one is
    // connecting, with one it is disconnecting, and another brand just locks the buttons. A
    // connection expires at its exact moment, so an expiry equal to now already counts, while none
    // at all never does. Reconnecting needs canConnect; disconnecting needs just a connection.
    // "fremd" differs from the handle, so its note joins the message and makes two.
    const struct {
        const char* situation;
        std::optional<Access> access;
        std::optional<QUuid> busy;
        std::optional<QString> message;
        Status status;
        const char* text;
        bool locked, connect, reconnect, disconnect;
        int notes;
    } cases[]{
        {"no access", std::nullopt, std::nullopt, std::nullopt, Status::hidden, "", false, false, false, false, 0},
        {"cannot connect", access(false, std::nullopt, {}), std::nullopt, std::nullopt, Status::hidden, "", false,
         false, false, false, 0},
        {"can connect", access(true, std::nullopt, {}), std::nullopt, std::nullopt, Status::notConnected,
         "Nicht verbunden. Planen geht trotzdem.", false, true, false, false, 0},
        {"connecting", access(true, std::nullopt, {}), brand.id, std::nullopt, Status::connecting, "Verbindet …", true,
         true, false, false, 0},
        {"fresh", access(true, now.addDays(2), nord), std::nullopt, std::nullopt, Status::connected,
         "@atelier.nord · verbunden bis 3. Okt.", false, false, false, true, 0},
        {"without expiry", access(false, std::nullopt, nord), std::nullopt, std::nullopt, Status::connected,
         "@atelier.nord · verbunden", false, false, false, true, 0},
        {"expired exactly now", access(true, now, nord), std::nullopt, std::nullopt, Status::expired,
         "@atelier.nord · abgelaufen", false, false, true, true, 0},
        {"expired, cannot connect", access(false, now.addSecs(-1), nord), std::nullopt, std::nullopt, Status::expired,
         "@atelier.nord · abgelaufen", false, false, false, true, 0},
        {"disconnecting", access(true, now.addDays(2), nord), brand.id, std::nullopt, Status::disconnecting, "Trennt …",
         true, false, false, true, 0},
        {"another brand busy", access(true, now.addDays(2), nord), other, std::nullopt, Status::connected,
         "@atelier.nord · verbunden bis 3. Okt.", true, false, false, true, 0},
        {"mismatch", access(true, now.addDays(2), QStringLiteral("fremd")), std::nullopt,
         QStringLiteral("Abgebrochen."), Status::connected, "@fremd · verbunden bis 3. Okt.", false, false, false, true,
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        // look() works out everything from the facts passed in, including the time and the zone,
        // so no widget is needed. Two days after 1 October 12:00 UTC is 3 October 14:00 in Berlin,
        // shown as "3. Okt.".
        const Line::Look look =
            Line::look({c.access, c.busy, c.message, brand, now, QTimeZone(QByteArrayLiteral("Europe/Berlin"))});
        EXPECT_EQ(look.status, c.status);
        EXPECT_EQ(look.text, QString::fromUtf8(c.text));
        EXPECT_EQ(look.locked, c.locked);
        EXPECT_EQ(look.offersConnect, c.connect);
        EXPECT_EQ(look.offersReconnect, c.reconnect);
        EXPECT_EQ(look.offersDisconnect, c.disconnect);
        EXPECT_EQ(look.notes.size(), c.notes);
    }
    // Both notes: the mismatch sentence first.
    const Line::Look both = Line::look({access(true, std::nullopt, QStringLiteral("fremd")), std::nullopt,
                                        QStringLiteral("Abgebrochen."), brand, now, QTimeZone::utc()});
    // An ASSERT, because the next lines index into the list and must not run on a shorter one.
    ASSERT_EQ(both.notes.size(), 2);
    EXPECT_EQ(both.notes[1], QStringLiteral("Abgebrochen."));
    EXPECT_NE(both.notes[0], QStringLiteral("Abgebrochen."));
    // The device word is looked up through PlatformWords, so the expected sentence is put together
    // at run time in the same way instead of being spelled out.
    EXPECT_EQ(Line::connectTip(),
              QStringLiteral("Melde dich bei Instagram an. Danach postet Quorvel zur Uhrzeit, auch wenn der ")
                  + kelvast::PlatformWords::word(QStringLiteral("Mac")) + QStringLiteral(" zu ist."));
}

TEST_F(BrandViewsTest, TheInstagramLineDrawsItsStateAndTheDisconnectSheetCancelsOnEscape)
{
    const QUuid id = make(QStringLiteral("Atelier"),
                          [](BrandProfile& b) { b.setHandle(QStringLiteral("atelier"), Platform::instagram); });
    BrandsSheet& shown = open();
    BrandPlatformRow* row = shown.platformsEditor()->row(Platform::instagram);
    // The line exists as soon as an Instagram handle is stored, even when signed out. It is then
    // hidden rather than missing.
    ASSERT_TRUE(row && row->instagramLine());
    InstagramConnectionLine* line = row->instagramLine();
    // Signed out: nothing shown.
    EXPECT_FALSE(line->isVisible());

    // Starts from a copy of the line's own facts and changes just what the test needs, so the
    // brand and the time stay the real ones.
    InstagramConnectionLine::Facts facts = line->facts();
    PublishService::PublishAccess access;
    access.canConnect = true;
    PublishService::PublishAccess::Connection connection;
    connection.brandID = id;
    // Differs from the brand's handle "atelier", which brings up the mismatch note beside the
    // message set below.
    connection.username = QStringLiteral("andere");
    // Counted back from the facts' own time, so the connection is expired for the line whatever
    // the clock says.
    connection.expiresAt = facts.now.addDays(-1);
    access.connections = {connection};
    facts.access = access;
    facts.message = QStringLiteral("Instagram hat nicht geantwortet.");
    line->present(facts);
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->statusLabel()->text(), QStringLiteral("@andere · abgelaufen"));
    EXPECT_TRUE(line->reconnectButton()->isVisible());
    EXPECT_FALSE(line->connectButton()->isVisible());
    EXPECT_TRUE(line->disconnectButton()->isVisible());
    EXPECT_EQ(line->disconnectButton()->toolTip(), QStringLiteral("Quorvel postet dann nicht mehr für Atelier."));
    ASSERT_EQ(line->noteLabels().size(), 2);
    EXPECT_EQ(line->noteLabels()[1]->text(), QStringLiteral("Instagram hat nicht geantwortet."));
    savePicture(*row, QStringLiteral("brands-instagram-line.png"));

    // A random id stands for another brand at work: the state shown stays the same but the buttons
    // are locked.
    facts.busyBrand = QUuid::createUuid();
    line->present(facts);
    EXPECT_FALSE(line->disconnectButton()->isEnabled());
    EXPECT_FALSE(line->reconnectButton()->isEnabled());
    facts.busyBrand.reset();
    line->present(facts);
    // QAbstractButton::click() does nothing on a disabled button, so without this check a lock
    // left on would show up later as a missing confirmation.
    ASSERT_TRUE(line->disconnectButton()->isEnabled());

    line->disconnectButton()->click();
    // The confirmation can be read straight after the click, so it opens without blocking the
    // caller.
    ASSERT_TRUE(line->confirmation());
    InstagramDisconnectSheet* confirm = line->confirmation();
    EXPECT_EQ(confirm->width(), 420);
    EXPECT_EQ(confirm->windowTitle(), QStringLiteral("Instagram trennen?"));
    // Names the connected account, @andere, and not the brand's own handle, since that is the
    // account being disconnected.
    EXPECT_EQ(confirm->messageLabel()->text(),
              QStringLiteral("Quorvel postet dann nicht mehr als @andere für Atelier. Freigegebene Posts, die noch "
                             "nicht online sind, gehen nicht raus. Was schon auf Instagram ist, bleibt."));
    EXPECT_EQ(confirm->confirmButton()->text(), QStringLiteral("Trennen"));
    QTest::keyClick(confirm, Qt::Key_Escape);
    // The closed confirmation goes away through the event loop, so its pointer is waited for
    // instead of read at once.
    EXPECT_TRUE(waitFor([&] { return !line->confirmation(); }));
    // No brand is busy, which shows that Escape closed the question without starting to
    // disconnect.
    EXPECT_EQ(model->publish().instagramBusy(), std::nullopt);
}

} // namespace quorvel::testing
