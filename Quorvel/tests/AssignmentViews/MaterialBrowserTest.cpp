// The material browser over a small library: the adventure rows and their
// search, an adventure's recordings as tiles under the filter chips, the
// bulk link, what clicks on rows, chips and tiles do, and that the grid asks
// only for the pictures it paints.

#include "Quorvel/AssignmentViews/Material/MaterialBrowser.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/QuickChip.h"
#include "Quorvel/Ratings/Ratings.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

namespace quorvel::testing {

namespace detail_materialbrowsertest {

using kelvast::tasks::MaterialFilter;

/// A capture time on 1 June 2026, at the hour given.
QDateTime capturedAt(int hour)
{
    // The time is set in UTC, so the dates and the order they give don't depend on the time zone
    // of the machine that runs the tests.
    return QDateTime(QDate(2026, 6, 1), QTime(hour, 0), QTimeZone::utc());
}

// Files the capture time under the folder and name joined by a slash, so the name must be spelled
// as in the adventure's own list, or the facts belong to no recording there. The result of make is
// dereferenced unchecked, so the joined text has to be a valid relative path. Call it before the
// trip goes to setTrips, because the braces there copy the trip as it is at that moment.
void setCaptured(kelvast::Trip& trip, const QString& name, int hour)
{
    kelvast::MediaFacts facts;
    facts.captured = capturedAt(hour);
    trip.facts.insert(*kelvast::RelativePath::make(trip.folder + QLatin1Char('/') + name), facts);
}

// Keeps the order of the candidates, so comparing with an expected list checks the sorting as well
// as the contents. The folder is dropped because the tests look at one adventure at a time.
QStringList namesOf(const QList<materialbrowser::Candidate>& candidates)
{
    QStringList names;
    for (const materialbrowser::Candidate& candidate : candidates)
        names.append(candidate.path.name());
    return names;
}

// Keeps the order of the trips, so an expected list also fixes the order of the rows.
QStringList foldersOf(const QList<kelvast::Trip>& trips)
{
    QStringList folders;
    for (const kelvast::Trip& trip : trips)
        folders.append(trip.folder);
    return folders;
}

// Marks a selected chip with " *" after its text, so that one comparison checks wording, counts,
// order and selection together: "Alle (5) *" is the selected chip, "Alle (5)" the same chip not
// selected.
QStringList chipTitles(const MaterialBrowser& browser)
{
    QStringList titles;
    for (const QuickChip* chip : browser.chips())
        titles.append(chip->text() + (chip->isSelected() ? QStringLiteral(" *") : QString()));
    return titles;
}

} // namespace detail_materialbrowsertest

using namespace detail_materialbrowsertest;

// Holds four prepared adventures that a test may still change before it passes them to setTrips.
// Browsers are locals of the test body, so they are destroyed before the fixture and the model
// they were built on.
class MaterialBrowserTest : public SidebarModelTest {
protected:
    // Builds the adventures without giving them to the model, so each test decides what the
    // library contains. The base set-up has to be called by hand, since overriding it replaces it.
    void SetUp() override
    {
        SidebarModelTest::SetUp();
        registerTestFonts();
        // Alpen: four photos and two videos, some dated, rated in every way.
        alpen = adventure(
            QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"),
            {QStringLiteral("A1.jpg"), QStringLiteral("A2.ARW"), QStringLiteral("A3.jpg"), QStringLiteral("A4.jpg")},
            {QStringLiteral("V1.mp4"), QStringLiteral("V2.mov")});
        // The year appears at the front of the row's subtitle. The adventure by the sea is left
        // without one to cover the subtitle that has just the count.
        alpen.year = 2026;
        // A3.jpg and V1.mp4 get no time on purpose: one undated photo and one undated video show
        // where recordings without a date are sorted.
        setCaptured(alpen, QStringLiteral("A1.jpg"), 10);
        setCaptured(alpen, QStringLiteral("A2.ARW"), 12);
        setCaptured(alpen, QStringLiteral("A4.jpg"), 8);
        // Eleven o'clock puts this video between A2.ARW at twelve and A1.jpg at ten, so a sort
        // that kept photos and videos apart would be noticed.
        setCaptured(alpen, QStringLiteral("V2.mov"), 11);
        // One unrated photo, without year.
        strasse = adventure(QStringLiteral("Reisen/Meer"), QStringLiteral("Straße am Meer"), {QStringLiteral("M.jpg")});
        // 1,234 unrated photos.
        QStringList many;
        // Padding to four digits gives IMG_0000.jpg to IMG_1233.jpg. The count is above a
        // thousand, so texts need the grouping point of "1.234", and it is far more than one
        // screenful of tiles.
        for (int i = 0; i < 1234; ++i)
            many.append(QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
        viele = adventure(QStringLiteral("2024/Viele"), QStringLiteral("Viele Bilder"), many);
        viele.year = 2024;
        // No recordings are passed, so this adventure is in the library but must not get a row.
        leer = adventure(QStringLiteral("2023/Leer"), QStringLiteral("Leer"));
        leer.year = 2023;
    }

    // The rows follow the order given here, with the empty adventure skipped: Alpen is row 0, the
    // sea row 1 and Viele row 2. Tests that use row numbers or expect Alpen to be chosen first
    // depend on this order.
    void showLibrary()
    {
        setTrips({alpen, leer, strasse, viele});
        // Covers five stars, three, four, rejected (-1) and an explicit 0, while V1.mp4 has no
        // entry at all. The 0 and the missing entry both count as unrated, which gives two unrated
        // recordings among the five that aren't rejected.
        rate({{QStringLiteral("2026/Alpen/A1.jpg"), 5},
              {QStringLiteral("2026/Alpen/A2.ARW"), 3},
              {QStringLiteral("2026/Alpen/A3.jpg"), -1},
              {QStringLiteral("2026/Alpen/A4.jpg"), 0},
              {QStringLiteral("2026/Alpen/V2.mov"), 4}});
    }
    // Handles pending events after setting the ratings, so that updates posted to the event loop
    // have run before a test reads the chips or the filter.
    void rate(const Ratings::Map& own)
    {
        model->ratings().setOwn(own);
        QCoreApplication::processEvents();
    }
    // Returns the browser not yet shown. That matters because its first display chooses an
    // adventure when none is set; a test that wants another one calls setAdventureID before show.
    // The paths in existing are the recordings that are already material and can't be chosen
    // again.
    std::unique_ptr<MaterialBrowser> makeBrowser(const QSet<QString>& existing = {}, int height = 440)
    {
        auto browser = std::make_unique<MaterialBrowser>(model->contentPlanFaces(), existing, height);
        browser->resize(804, height);
        return browser;
    }
    /// Shows the browser (its first display) and lets it lay out.
    void show(MaterialBrowser& browser)
    {
        browser.show();
        // Clicks and grabs use the rectangles of laid-out rows and tiles, so the events that
        // follow the display are handled first.
        QCoreApplication::processEvents();
    }
    /// Clicks the tile of the path in the grid, as a user would.
    void clickTile(MaterialBrowser& browser, const QString& path)
    {
        materialbrowser::TileGrid* grid = browser.tileGrid();
        for (int row = 0; row < grid->tiles().rowCount(); ++row)
            if (grid->tiles().tiles()[row].path.string() == path) {
                // The rectangle is in viewport coordinates, which is why the click below goes to
                // the viewport and not to the grid itself.
                const QRect rect = grid->visualRect(grid->tiles().index(row));
                // A failed assertion leaves just this helper, not the test that called it; the
                // test goes on and its later expectations may fail too.
                ASSERT_TRUE(rect.isValid());
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
                return;
            }
        // Reached when no tile has the path, for instance because the filter hides it. Without
        // this a mistyped path would look like a click that changed nothing.
        FAIL() << "no tile " << path.toStdString();
    }
    void clickRow(MaterialBrowser& browser, const QString& folder)
    {
        materialbrowser::AdventureList* list = browser.adventureList();
        // The row is looked up among the rows listed now, so a folder that the search hides or
        // that has no recordings gives a negative number and stops the helper.
        const int row = list->rows().rowOf(folder);
        ASSERT_GE(row, 0);
        const QRect rect = list->visualRect(list->rows().index(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }

    kelvast::Trip alpen;
    kelvast::Trip strasse;
    kelvast::Trip viele;
    kelvast::Trip leer;
};

TEST_F(MaterialBrowserTest, RowsListTheAdventuresWithRecordingsWithYearAndCount)
{
    showLibrary();
    auto browser = makeBrowser();
    EXPECT_EQ(foldersOf(browser->adventures()),
              (QStringList{QStringLiteral("2026/Alpen"), QStringLiteral("Reisen/Meer"), QStringLiteral("2024/Viele")}));
    QStringList subtitles;
    // The three subtitles cover the three forms: year with count (four photos and two videos make
    // 6), the singular in words without a year, and a count with a grouping point.
    for (const auto& row : browser->adventureList()->rows().rows())
        subtitles.append(row.subtitle);
    EXPECT_EQ(subtitles,
              (QStringList{QStringLiteral("2026 · 6 Dateien"), QStringLiteral("eine Datei"),
                           QStringLiteral("2024 · 1.234 Dateien")}));
    // The browser isn't shown in this test, so isVisible would be false for every child. Asking
    // for visibility relative to the browser tells whether the message itself is hidden.
    EXPECT_FALSE(browser->adventuresMessage()->isVisibleTo(browser.get()));
    EXPECT_EQ(browser->searchField()->placeholderText(), QStringLiteral("Abenteuer suchen"));
    EXPECT_EQ(browser->searchField()->accessibleName(), QStringLiteral("Abenteuer suchen"));
}

TEST_F(MaterialBrowserTest, SearchTrimsBlanksAndComparesWithCaseFolded)
{
    showLibrary();
    auto browser = makeBrowser();
    const struct {
        const char* search;
        QStringList folders;
        const char* message; // shown instead of rows, or empty
    } cases[]{
        {" \tSTRASSE\t ", {QStringLiteral("Reisen/Meer")}, ""},
        {"alpen", {QStringLiteral("2026/Alpen")}, ""},
        {"  reisen/", {QStringLiteral("Reisen/Meer")}, ""}, // the folder, when the title does not have it
        {"BILDER ", {QStringLiteral("2024/Viele")}, ""},
        {" \t ", {QStringLiteral("2026/Alpen"), QStringLiteral("Reisen/Meer"), QStringLiteral("2024/Viele")}, ""},
        {"Leer", {}, "Nichts gefunden."}, // without recordings it is never listed
        {"Wüste", {}, "Nichts gefunden."},
    };
    // One browser goes through all cases, so each also shows that the search before it has no
    // effect left. In the first case the blanks and tabs go and "STRASSE" remains; case folding
    // turns the ß of "Straße am Meer" into ss, so the title matches, which plain lower case would
    // not achieve.
    for (const auto& c : cases) {
        // The literals contain umlauts, so they are read as UTF-8.
        browser->setSearch(QString::fromUtf8(c.search));
        EXPECT_EQ(foldersOf(browser->adventures()), c.folders) << c.search;
        EXPECT_EQ(browser->adventuresMessage()->isVisibleTo(browser.get()), *c.message != 0) << c.search;
        // The text is compared just where the message is expected to show; what a hidden label
        // contains doesn't matter.
        if (*c.message) {
            EXPECT_EQ(browser->adventuresMessage()->text(), QString::fromUtf8(c.message)) << c.search;
        }
    }
}

TEST_F(MaterialBrowserTest, AnEmptyLibrarySaysSoInTheWordsOfTheUsageMode)
{
    // The library isn't empty in the literal sense: it has one adventure, but without recordings,
    // and that counts as nothing to list.
    setTrips({leer});
    auto browser = makeBrowser();
    show(*browser);
    EXPECT_EQ(browser->adventuresMessage()->text(), QStringLiteral("Noch kein Abenteuer mit Aufnahmen."));
    EXPECT_TRUE(browser->adventuresMessage()->isVisible());
    // The first display has no row to choose from, so the adventure stays unset and the empty
    // state takes the place of the recordings.
    EXPECT_FALSE(browser->adventureID());
    EXPECT_TRUE(browser->emptyState()->isVisible());
    EXPECT_FALSE(browser->recordingsColumn()->isVisible());
    EXPECT_EQ(browser->emptyState()->titleLabel()->text(), QStringLiteral("Welches Abenteuer?"));

    // Blanks trim to no search at all, yet the message changes to the one for a search without
    // hits. Which message appears therefore depends on the field's text as typed, not on the
    // trimmed text that selects the rows.
    browser->setSearch(QStringLiteral("   "));
    EXPECT_EQ(browser->adventuresMessage()->text(), QStringLiteral("Nichts gefunden."));
    // The field is emptied again so that the message about missing recordings is the one whose
    // wording the next step checks.
    browser->setSearch(QString());

    // The mode changes while the browser is open, so the same labels must take new words without
    // the browser being built again.
    model->setUsageMode(kelvast::UsageMode::soloClients);
    QCoreApplication::processEvents();
    EXPECT_EQ(browser->adventuresMessage()->text(), QStringLiteral("Noch kein Projekt mit Aufnahmen."));
    EXPECT_EQ(browser->emptyState()->titleLabel()->text(), QStringLiteral("Welches Projekt?"));
    EXPECT_EQ(browser->searchField()->placeholderText(), QStringLiteral("Projekt suchen"));
    // The accessible name is in the plural, unlike the placeholder. With "Abenteuer" the two texts
    // look alike because singular and plural are the same word.
    EXPECT_EQ(browser->searchField()->accessibleName(), QStringLiteral("Projekte suchen"));
}

TEST_F(MaterialBrowserTest, TheFirstDisplayChoosesTheFirstAdventureAndLaterChangesDoNot)
{
    showLibrary();
    auto browser = makeBrowser();
    // The spy starts before the first display, so it counts the change made by that display.
    QSignalSpy changes(browser.get(), &MaterialBrowser::adventureIDChanged);
    EXPECT_FALSE(browser->adventureID());
    show(*browser);
    EXPECT_EQ(browser->adventureID(), QStringLiteral("2026/Alpen"));
    EXPECT_EQ(changes.size(), 1);

    // The owner clears it: the browser leaves it so, also when the library changes.
    browser->setAdventureID(std::nullopt);
    // The other adventure now comes first. If the browser chose again, the result would be
    // Reisen/Meer and the check below would fail.
    setTrips({strasse, alpen});
    // Hiding and showing again makes a second display, which must not choose an adventure as the
    // first one did.
    browser->hide();
    show(*browser);
    EXPECT_FALSE(browser->adventureID());
    EXPECT_TRUE(browser->emptyState()->isVisible());

    // A folder the library does not have: the empty state, the selection kept.
    browser->setChosen({QStringLiteral("2026/Alpen/A1.jpg")});
    browser->setAdventureID(QStringLiteral("2020/Fort"));
    // The folder is looked up in the library, and an unknown one gives no adventure. Setting the
    // adventure from outside leaves the selection alone, in contrast to a click on a row, which
    // empties it.
    EXPECT_FALSE(browser->chosenAdventure());
    EXPECT_TRUE(browser->emptyState()->isVisible());
    EXPECT_EQ(browser->chosen(), QSet<QString>{QStringLiteral("2026/Alpen/A1.jpg")});
}

// The expected order follows from the times in the set-up: 12, 11, 10 and 8 o'clock give A2, V2,
// A1, A4, and the undated A3, Notiz and V1 come after them. The rejected A3 is among the
// candidates; it is the filter "all" that leaves it out later.
TEST_F(MaterialBrowserTest, CandidatesComeNewestFirstWithTheirKindsAndRatings)
{
    // Added before showLibrary, which copies the adventure. The file has an unusual ending but
    // sits in the photo list, so it is expected as a photo and, being undated, after A3 and before
    // the video V1.
    alpen.photos.append(sidebarFile(QStringLiteral("2026/Alpen/Notiz.abc")));
    showLibrary();
    auto browser = makeBrowser();
    browser->setAdventureID(QStringLiteral("2026/Alpen"));
    // Dated newest first, then the undated in their order: photos, then videos.
    EXPECT_EQ(namesOf(browser->candidates()),
              (QStringList{QStringLiteral("A2.ARW"), QStringLiteral("V2.mov"), QStringLiteral("A1.jpg"),
                           QStringLiteral("A4.jpg"), QStringLiteral("A3.jpg"), QStringLiteral("Notiz.abc"),
                           QStringLiteral("V1.mp4")}));
    QStringList kinds;
    QStringList ratings;
    for (const materialbrowser::Candidate& candidate : browser->candidates()) {
        kinds.append(kelvast::toString(candidate.kind));
        // The dash stands for a candidate without a rating, so that both lists keep one entry per
        // candidate and stay comparable by position.
        ratings.append(candidate.rating ? QString::number(*candidate.rating) : QStringLiteral("-"));
    }
    EXPECT_EQ(
        kinds,
        (QStringList{QStringLiteral("photo"), QStringLiteral("video"), QStringLiteral("photo"), QStringLiteral("photo"),
                     QStringLiteral("photo"), QStringLiteral("photo"), QStringLiteral("video")}));
    // An own 0 hides every other source: no rating.
    EXPECT_EQ(ratings,
              (QStringList{QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("-"),
                           QStringLiteral("-1"), QStringLiteral("-"), QStringLiteral("-")}));
}

TEST_F(MaterialBrowserTest, ChipsCountOverAllCandidatesAndAFilterWhoseChipGoesFallsBackToAll)
{
    showLibrary();
    auto browser = makeBrowser();
    show(*browser);
    ASSERT_EQ(browser->adventureID(), QStringLiteral("2026/Alpen"));
    // Of six recordings the rejected A3 counts just in its own chip, which leaves 5. Unrated are
    // A4 and V1, photos A1, A2 and A4, videos V1 and V2; four stars or more have A1 and V2, five
    // stars A1.
    EXPECT_EQ(chipTitles(*browser),
              (QStringList{QStringLiteral("Alle (5) *"), QStringLiteral("Unbewertet (2)"), QStringLiteral("Fotos (3)"),
                           QStringLiteral("Videos (2)"), QStringLiteral("Ab 4 ★ (2)"), QStringLiteral("5 ★ (1)"),
                           QStringLiteral("Ausschuss (1)")}));
    EXPECT_FALSE(browser->unratedHint()->isVisible());

    // Chips are addressed by position, here the sixth of the seven listed above. The position
    // holds as long as every chip before it is present.
    QTest::mouseClick(browser->chips()[5], Qt::LeftButton);
    EXPECT_EQ(browser->filter(), MaterialFilter::fiveStars);
    EXPECT_EQ(namesOf(browser->filtered()), QStringList{QStringLiteral("A1.jpg")});
    // The count stays 5 although one tile is shown, since chips count over the candidates and not
    // over what the filter lets through.
    EXPECT_EQ(chipTitles(*browser)[0], QStringLiteral("Alle (5)"));
    EXPECT_EQ(chipTitles(*browser)[5], QStringLiteral("5 ★ (1) *"));

    // The last five stars go elsewhere: the chip goes, the filter is all again.
    rate({{QStringLiteral("2026/Alpen/A1.jpg"), 4},
          {QStringLiteral("2026/Alpen/A2.ARW"), 3},
          {QStringLiteral("2026/Alpen/A3.jpg"), -1},
          {QStringLiteral("2026/Alpen/V2.mov"), 4}});
    // A1 went from five stars to four, so no recording has five. A filter left on fiveStars would
    // show nothing and have no chip to mark, so it returns to all. "Ab 4 ★" keeps its 2, as A1 and
    // V2 now both have four.
    EXPECT_EQ(browser->filter(), MaterialFilter::all);
    EXPECT_EQ(
        chipTitles(*browser),
        (QStringList{QStringLiteral("Alle (5) *"), QStringLiteral("Unbewertet (2)"), QStringLiteral("Fotos (3)"),
                     QStringLiteral("Videos (2)"), QStringLiteral("Ab 4 ★ (2)"), QStringLiteral("Ausschuss (1)")}));
    EXPECT_EQ(browser->filtered().size(), 5);
}

TEST_F(MaterialBrowserTest, AnUnratedAdventureShowsTheFourChipsAndTheHint)
{
    showLibrary();
    auto browser = makeBrowser();
    // Set before the first display, which keeps an adventure that is already set instead of
    // choosing the first row.
    browser->setAdventureID(QStringLiteral("Reisen/Meer"));
    show(*browser);
    // The chips for stars and for rejects are absent while nothing falls under them, whereas these
    // four stay even at zero, as "Videos (0)" shows.
    EXPECT_EQ(chipTitles(*browser),
              (QStringList{QStringLiteral("Alle (1) *"), QStringLiteral("Unbewertet (1)"), QStringLiteral("Fotos (1)"),
                           QStringLiteral("Videos (0)")}));
    EXPECT_TRUE(browser->unratedHint()->isVisible());
    EXPECT_EQ(browser->unratedHint()->text(), QStringLiteral("Hier ist noch nichts bewertet. Wähl direkt im Raster."));
    EXPECT_FALSE(browser->emptyFilterLabel()->isVisible());

    // The fourth chip is the one for videos. It can be clicked at zero, and the adventure's single
    // photo then gives way to the label for an empty filter.
    QTest::mouseClick(browser->chips()[3], Qt::LeftButton);
    EXPECT_EQ(browser->filter(), MaterialFilter::videos);
    EXPECT_TRUE(browser->emptyFilterLabel()->isVisible());
    EXPECT_EQ(browser->emptyFilterLabel()->text(), QStringLiteral("Nichts in diesem Filter."));
    EXPECT_EQ(browser->tileGrid()->tiles().rowCount(), 0);
    // Nothing is shown and nothing is chosen, so there is neither anything to choose in bulk nor a
    // selection to clear.
    EXPECT_FALSE(browser->bulkButton()->isVisible());
}

TEST_F(MaterialBrowserTest, TheBulkLinkCountsOnlyWhatIsNotMaterialThenClearsTheSelection)
{
    showLibrary();
    auto browser = makeBrowser({QStringLiteral("2026/Alpen/A2.ARW")});
    show(*browser);
    QSignalSpy changes(browser.get(), &MaterialBrowser::chosenChanged);
    ASSERT_TRUE(browser->bulkButton()->isVisible());
    // Five shown under "all" (the rejected one is not), one of them material.
    EXPECT_EQ(browser->bulkButton()->text(), QStringLiteral("Alle 4 wählen"));
    QTest::mouseClick(browser->bulkButton(), Qt::LeftButton);
    EXPECT_EQ(browser->chosen(),
              (QSet<QString>{QStringLiteral("2026/Alpen/V2.mov"), QStringLiteral("2026/Alpen/A1.jpg"),
                             QStringLiteral("2026/Alpen/A4.jpg"), QStringLiteral("2026/Alpen/V1.mp4")}));
    // With everything choosable chosen, the same button now offers to clear the selection, so the
    // second click undoes the first.
    EXPECT_EQ(browser->bulkButton()->text(), QStringLiteral("Auswahl aufheben"));
    QTest::mouseClick(browser->bulkButton(), Qt::LeftButton);
    EXPECT_TRUE(browser->chosen().isEmpty());
    EXPECT_EQ(browser->bulkButton()->text(), QStringLiteral("Alle 4 wählen"));
    // Two clicks make two signals: choosing four files at once is reported as one change, not
    // four.
    EXPECT_EQ(changes.size(), 2);

    // With only material shown and nothing chosen there is no link.
    auto onlyMaterial = makeBrowser({QStringLiteral("Reisen/Meer/M.jpg")});
    onlyMaterial->setAdventureID(QStringLiteral("Reisen/Meer"));
    show(*onlyMaterial);
    // The sole recording is already material, so the number to choose would be zero. Both the
    // derived value and the button are checked.
    EXPECT_EQ(onlyMaterial->bulk().kind, materialbrowser::Bulk::Kind::none);
    EXPECT_FALSE(onlyMaterial->bulkButton()->isVisible());
}

TEST_F(MaterialBrowserTest, ARowClickEmptiesTheSelectionAndResetsTheFilterAndAChipClickKeepsIt)
{
    showLibrary();
    auto browser = makeBrowser();
    show(*browser);
    clickTile(*browser, QStringLiteral("2026/Alpen/A1.jpg"));
    clickTile(*browser, QStringLiteral("2026/Alpen/V1.mp4"));
    EXPECT_EQ(browser->chosen().size(), 2);
    // A chip keeps the selection, also of the tiles it hides.
    QTest::mouseClick(browser->chips()[2], Qt::LeftButton);
    // The third chip shows photos. The video V1.mp4 loses its tile but stays chosen, so the
    // selection is still 2.
    EXPECT_EQ(browser->filter(), MaterialFilter::photos);
    EXPECT_EQ(browser->chosen().size(), 2);
    // A search that matches no row hides the adventure list's contents, but neither the chosen
    // adventure nor its selection depends on the rows listed.
    browser->setSearch(QStringLiteral("xyz"));
    EXPECT_EQ(browser->chosen().size(), 2);
    browser->setSearch(QString());

    // The row of the chosen adventure itself.
    QSignalSpy adventureChanges(browser.get(), &MaterialBrowser::adventureIDChanged);
    // The click is on the adventure already chosen: it starts over with an empty selection and all
    // recordings, but the adventure stays the same, so no change of it may be signalled.
    clickRow(*browser, QStringLiteral("2026/Alpen"));
    EXPECT_TRUE(browser->chosen().isEmpty());
    EXPECT_EQ(browser->filter(), MaterialFilter::all);
    EXPECT_EQ(adventureChanges.size(), 0);

    // Chooses a tile again, so that the click on another adventure has a selection to empty.
    clickTile(*browser, QStringLiteral("2026/Alpen/A1.jpg"));
    clickRow(*browser, QStringLiteral("2024/Viele"));
    EXPECT_EQ(browser->adventureID(), QStringLiteral("2024/Viele"));
    EXPECT_TRUE(browser->chosen().isEmpty());
    EXPECT_EQ(adventureChanges.size(), 1);
    // Viele is row 2 because the empty adventure has no row. The chosen state is told twice, by
    // the row's data role and by the list's selection model, and the two must agree.
    EXPECT_TRUE(browser->adventureList()
                    ->rows()
                    .data(browser->adventureList()->rows().index(2), materialbrowser::AdventureRows::chosenRole)
                    .toBool());
    EXPECT_TRUE(browser->adventureList()->selectionModel()->isRowSelected(2));
}

TEST_F(MaterialBrowserTest, TilesShowChosenExistingRatingAndKindAndExistingOnesCannotBeChosen)
{
    showLibrary();
    auto browser = makeBrowser({QStringLiteral("2026/Alpen/A2.ARW")});
    show(*browser);
    materialbrowser::TileModel& tiles = browser->tileGrid()->tiles();
    // Gives -1 for a name without a tile. The index made from it is invalid and has no data, so
    // the tooltip check fails instead of reading a wrong tile.
    const auto rowOf = [&tiles](const QString& name) {
        for (int row = 0; row < tiles.rowCount(); ++row)
            if (tiles.tiles()[row].path.name() == name)
                return row;
        return -1;
    };
    const QModelIndex existing = tiles.index(rowOf(QStringLiteral("A2.ARW")));
    // The tooltip gives the reason why the tile can't be chosen in place of the name, so the name
    // has to remain available as the accessible text.
    EXPECT_EQ(existing.data(Qt::ToolTipRole).toString(), QStringLiteral("Schon im Material"));
    EXPECT_EQ(existing.data(Qt::AccessibleTextRole).toString(), QStringLiteral("A2.ARW"));
    EXPECT_FALSE(existing.flags() & Qt::ItemIsEnabled);
    EXPECT_FALSE(existing.flags() & Qt::ItemIsSelectable);
    const QModelIndex photo = tiles.index(rowOf(QStringLiteral("A1.jpg")));
    EXPECT_EQ(photo.data(Qt::ToolTipRole).toString(), QStringLiteral("A1.jpg"));
    EXPECT_TRUE(photo.flags() & Qt::ItemIsEnabled);

    clickTile(*browser, QStringLiteral("2026/Alpen/A2.ARW"));
    EXPECT_TRUE(browser->chosen().isEmpty());
    // Calls the browser directly, past the grid and its disabled tile. The refusal must therefore
    // be in the browser as well, not just in the item flags.
    browser->toggle(QStringLiteral("2026/Alpen/A2.ARW"));
    EXPECT_TRUE(browser->chosen().isEmpty());
    clickTile(*browser, QStringLiteral("2026/Alpen/A1.jpg"));
    EXPECT_EQ(browser->chosen(), QSet<QString>{QStringLiteral("2026/Alpen/A1.jpg")});
    // The model's role and the grid's selection model both have to follow the click.
    EXPECT_TRUE(photo.data(materialbrowser::TileModel::chosenRole).toBool());
    EXPECT_TRUE(browser->tileGrid()->selectionModel()->isSelected(photo));
    // A second click on the same tile takes it out of the selection again.
    clickTile(*browser, QStringLiteral("2026/Alpen/A1.jpg"));
    EXPECT_TRUE(browser->chosen().isEmpty());

    // Stars for 1 and more only.
    using materialbrowser::TileDelegate;
    EXPECT_EQ(TileDelegate::badgeText(3), QStringLiteral("★★★"));
    EXPECT_EQ(TileDelegate::badgeText(5), QStringLiteral("★★★★★"));
    EXPECT_FALSE(TileDelegate::badgeText(0));
    EXPECT_FALSE(TileDelegate::badgeText(-1));
    EXPECT_FALSE(TileDelegate::badgeText(std::nullopt));
}

TEST_F(MaterialBrowserTest, TheGridPaintsTheBorderTheDimmingAndTheBadges)
{
    // Without a library folder every picture is the plain placeholder, so
    // the painted colours can be read back.
    setTrips({alpen});
    services->library->setFolder(std::nullopt);
    // A1 and A2 get stars for the badges; A4, used as existing material, and V1 stay unrated, so
    // they must show none.
    rate({{QStringLiteral("2026/Alpen/A1.jpg"), 5}, {QStringLiteral("2026/Alpen/A2.ARW"), 3}});
    auto browser = makeBrowser({QStringLiteral("2026/Alpen/A4.jpg")});
    show(*browser);
    browser->setChosen({QStringLiteral("2026/Alpen/A1.jpg")});
    const QImage image = saveGrab(browser.get(), QStringLiteral("material-browser-placeholders"), browser->size());
    materialbrowser::TileGrid* grid = browser->tileGrid();
    // The tile is smaller than its cell, so tileRect gives the part that is painted. That
    // rectangle is in viewport coordinates and is moved into the browser's, because the image
    // shows the whole browser. An unknown name gives an invalid rectangle, which the assertion
    // below catches.
    const auto tileAt = [&](const QString& name) {
        for (int row = 0; row < grid->tiles().rowCount(); ++row)
            if (grid->tiles().tiles()[row].path.name() == name) {
                const QRect cell = grid->visualRect(grid->tiles().index(row));
                QRect tile = materialbrowser::TileGrid::tileRect(cell);
                tile.moveTopLeft(grid->viewport()->mapTo(browser.get(), tile.topLeft()));
                return tile;
            }
        return QRect();
    };
    const QRect chosen = tileAt(QStringLiteral("A1.jpg"));
    const QRect existing = tileAt(QStringLiteral("A4.jpg"));
    const QRect plain = tileAt(QStringLiteral("V1.mp4"));
    ASSERT_TRUE(chosen.isValid() && existing.isValid() && plain.isValid());
    const auto at = [&image](QPoint point) { return image.pixelColor(point); };
    // The accent border inside the chosen tile's edge.
    EXPECT_TRUE(nearColour(at(QPoint(chosen.center().x(), chosen.bottom() - 1)), Palette::accent(), 12));
    EXPECT_TRUE(nearColour(at(plain.center()), Palette::rule()));
    // The existing one at 0.45 over the background (read in the gap beside it).
    const QColor background = at(QPoint(existing.left() - 3, existing.center().y()));
    // The expected colour is 0.45 of the placeholder colour and 0.55 of the background. With a
    // channel of 250 behind and 200 in the placeholder this would be 137.5 + 90 = 227.5.
    const QColor dimmed = Palette::blend(background, Palette::rule(), 0.45);
    EXPECT_TRUE(nearColour(at(existing.center()), dimmed, 8));
    // Its grey check in the top trailing corner, the chosen one's in accent.
    EXPECT_TRUE(nearColour(at(QPoint(existing.right() - 5 - 9, existing.top() + 5 + 4)),
                           Palette::blend(dimmed, Palette::inkMuted(), 0.45), 24));
    EXPECT_TRUE(nearColour(at(QPoint(chosen.right() - 5 - 9, chosen.top() + 5 + 4)), Palette::accent(), 24));
    // A star badge on five and three stars (dark capsule), none on the others.
    const auto badgeDark = [&](const QRect& tile) {
        // The point lies 5 in from the tile's corner and then 3 right and 8 down, near the leading
        // end of the capsule. Lightness runs from 0 to 255, and below 140 counts as dark.
        return at(QPoint(tile.left() + 5 + 3, tile.top() + 5 + 8)).lightness() < 140;
    };
    EXPECT_TRUE(badgeDark(chosen));
    EXPECT_TRUE(badgeDark(tileAt(QStringLiteral("A2.ARW"))));
    EXPECT_FALSE(badgeDark(plain));
    EXPECT_FALSE(badgeDark(existing));
}

TEST_F(MaterialBrowserTest, OnlyTheTilesOnScreenArePaintedAndAskForPictures)
{
    showLibrary();
    auto browser = makeBrowser();
    // Chosen before the display, so that Alpen isn't shown first and its pictures don't enter the
    // counts.
    browser->setAdventureID(QStringLiteral("2024/Viele"));
    show(*browser);
    saveGrab(browser.get(), QStringLiteral("material-browser-many"), browser->size());
    QCoreApplication::processEvents();
    materialbrowser::TileGrid* grid = browser->tileGrid();
    // The model holds all the tiles, so the small numbers below come from the painting and not
    // from a shortened list.
    EXPECT_EQ(grid->tiles().rowCount(), 1234);
    // The lower bounds matter as much as the upper ones: a grid that painted nothing would meet
    // every upper bound.
    EXPECT_GT(grid->paintedTiles(), 0);
    // One screenful: at most 5 columns of 6 rows fit in the grid's part.
    EXPECT_LE(grid->pictures().asked().size(), 60);
    EXPECT_GT(grid->pictures().asked().size(), 0);
    // Tiles are counted at each painting, and both the display and the grab can paint, so the
    // bound allows several screenfuls: 4 * 60 = 240, still far below 1234.
    EXPECT_LE(grid->paintedTiles(), 4 * 60);
    EXPECT_EQ(browser->bulkButton()->text(), QStringLiteral("Alle 1.234 wählen"));
}

TEST_F(MaterialBrowserTest, DerivationsAsTables)
{
    using materialbrowser::trimmedSearch;
    EXPECT_EQ(trimmedSearch(QStringLiteral(" \t Alpen \t")), QStringLiteral("Alpen"));
    // Spaces and tabs are cut from the ends, line breaks are not, so a general whitespace trim
    // would be wrong here.
    EXPECT_EQ(trimmedSearch(QStringLiteral("\nAlpen\n")), QStringLiteral("\nAlpen\n"));
    EXPECT_EQ(trimmedSearch(QStringLiteral(" \t ")), QString());
    const struct {
        qsizetype chosen;
        const char* title;
    } titles[]{{0, "Hinzufügen"},
               {1, "Eine Datei hinzufügen"},
               {2, "2 Dateien hinzufügen"},
               {1234, "1.234 Dateien hinzufügen"}};
    // Covers each form of the title: no number for nothing chosen, the singular in words, the
    // plain plural, and the plural with a grouping point.
    for (const auto& t : titles)
        EXPECT_EQ(materialbrowser::confirmTitle(t.chosen), QString::fromUtf8(t.title)) << t.chosen;
}

TEST_F(MaterialBrowserTest, GrabShowsTheBrowserWithCoversAndTiles)
{
    showLibrary();
    auto browser = makeBrowser({QStringLiteral("2026/Alpen/A2.ARW")});
    show(*browser);
    browser->setChosen({QStringLiteral("2026/Alpen/A1.jpg"), QStringLiteral("2026/Alpen/V1.mp4")});
    const QImage image = saveGrab(browser.get(), QStringLiteral("material-browser"), browser->size());
    // The image is measured in device pixels, so the 440 of the browser are multiplied by the
    // screen's ratio.
    EXPECT_EQ(image.height(), 440 * image.devicePixelRatio());
    // The chosen row lies on the accent tint.
    const QRect row = browser->adventureList()->visualRect(browser->adventureList()->rows().index(0));
    const QPoint inRow =
        browser->adventureList()->viewport()->mapTo(browser.get(), QPoint(row.right() - 20, row.top() + 21));
    EXPECT_TRUE(nearColour(image.pixelColor(inRow), Palette::accentTint()));
    // As many columns of at least 112 as fit: four in the picker's width.
    materialbrowser::TileGrid* grid = browser->tileGrid();
    const int width = grid->viewport()->width();
    // A column needs 118: the tile's 112 and a gap of 6. Four columns therefore need a viewport of
    // at least 472.
    ASSERT_GE(width, 4 * 118);
    // Tile 3 is the last of the first line and tile 4 the first of the second. Alpen shows exactly
    // five tiles under "all", just enough for this check.
    EXPECT_EQ(grid->visualRect(grid->tiles().index(3)).top(), grid->visualRect(grid->tiles().index(0)).top());
    EXPECT_GT(grid->visualRect(grid->tiles().index(4)).top(), grid->visualRect(grid->tiles().index(0)).top());
    const struct {
        int viewport;
        int cell;
    } cells[]{{564, 140}, {1000, 124}, {200, 199}, {100, 118}};
    // Width 564 holds 564 / 118 = 4 columns of 141 each, and the cell is one less, 140. In the
    // same way 1000 gives 8 columns and 124, and 200 gives one column and 199. A viewport of 100
    // is too narrow for a column, and the cell stays at the minimum of 118.
    for (const auto& c : cells) {
        const QSize cell = materialbrowser::TileGrid::cellSize(c.viewport);
        EXPECT_EQ(cell.width(), c.cell) << c.viewport;
        // The picture is three to two without the gap: a cell of 140 has a tile of 134, and 134 /
        // 1.5 = 89.3 rounds to 89, so the cell is 95 high.
        EXPECT_EQ(cell.height() - 6, int(std::lround((c.cell - 6) / 1.5))) << c.viewport;
    }
}

} // namespace quorvel::testing
