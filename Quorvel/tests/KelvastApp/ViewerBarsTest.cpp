// The viewer's bars: the header's meta line, toggles and menus, the
// footer's stars, reject and stepping, the version family and its strip,
// and the placeholder viewer that carries them.

#include "Quorvel/Components/GermanDate.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/TextLines.h"
#include "Quorvel/KelvastApp/RootView.h"
#include "Quorvel/OrganizeStores/FolderStore.h"
#include "Quorvel/ViewerBars/VersionsBar.h"
#include "Quorvel/ViewerBars/ViewerFooter.h"
#include "Quorvel/ViewerBars/ViewerHeader.h"
#include "Quorvel/tests/EditedTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include <QLabel>
#include <QTest>
#include <QUndoStack>

namespace quorvel::testing {

namespace detail_viewerbarstest {

using kelvast::EditingTool;
using kelvast::MatchConfidence;
using kelvast::RelativePath;

// Builds an item whose id and library key are both the relative path, while the file path gets the
// prefix "/bibliothek/" and the name is what follows the last slash. "2026/Alpen/DSC01234.ARW"
// becomes "/bibliothek/2026/Alpen/DSC01234.ARW" with the name "DSC01234.ARW". Leaving the date out
// gives 3 July 2026, 14:05; an undated item needs an explicit std::nullopt.
MediaItem libraryItem(const QString& path, bool video = false,
                      std::optional<QDateTime> date = QDateTime(QDate(2026, 7, 3), QTime(14, 5)))
{
    return MediaItem(path, QStringLiteral("/bibliothek/") + path, path.section(QLatin1Char('/'), -1), video, date,
                     false, path);
}

// The counterpart to libraryItem: the last argument, the library key, is empty, and so is the
// date. The header and the version family treat an item without a key as lying outside the
// library.
MediaItem outsideItem(const QString& name)
{
    return MediaItem(name, QStringLiteral("/tmp/") + name, name, false, std::nullopt, false, std::nullopt);
}

/// The header's programs: the photo program, which ones are installed, and what was asked of them.
struct ProgramLog {
    EditorApp photo = EditorApp::lightroom;
    // A test narrows this list to see an entry disappear from the open menu.
    QList<EditorApp> installed{EditorApp::lightroom, EditorApp::lightroomClassic, EditorApp::davinci};
    QStringList revealed;
    // One pair for each call, holding the program asked for and the URLs handed to it, in call
    // order.
    QList<QPair<EditorApp, QList<QUrl>>> opened;

    // The callbacks capture this, so the log must stay where it is and outlive the header that
    // holds them. They read photo and installed when called, so changing those fields also reaches
    // programs handed out earlier.
    ViewerHeader::Programs programs()
    {
        ViewerHeader::Programs made;
        made.photoProgram = [this] { return photo; };
        made.installed = [this](EditorApp app) { return installed.contains(app); };
        made.open = [this](EditorApp app, const QList<QUrl>& urls) { opened.append({app, urls}); };
        made.reveal = [this](const QStringList& paths) { revealed << paths; };
        return made;
    }
};

// The menu's texts from top to bottom without separators, with " (aus)" after a disabled entry. A
// single list comparison thus checks order, wording and enabled state together.
QStringList enabledLines(const QMenu* menu)
{
    QStringList lines;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator())
            lines << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (aus)"));
    return lines;
}

// Finds an entry by its complete text, so a suffix such as " · Sammlung" has to be part of it. The
// first match wins, submenus are not searched, and null comes back when nothing fits.
QAction* action(const QMenu* menu, const QString& text)
{
    for (QAction* found : menu->actions())
        if (found->text() == text)
            return found;
    return nullptr;
}

} // namespace detail_viewerbarstest

using namespace detail_viewerbarstest;

// Fixture with a model over two adventures: Alpen with five photos and one video, Wald with a
// single photo. The edited index stays unset until a test calls showIndex, so tests of the plain
// bars run without version data.
class EditedModelTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        // The collections by hand lie in the run's support folder, where an
        // earlier test of this program may have left some.
        forgetCollections();
        // The model receives a raw pointer to the services, so they have to be there first.
        services = std::make_unique<EditedViewServices>(tempPath(QStringLiteral("support/arrangement.json")));
        model = std::make_unique<AppModel>(services.get());
        kelvast::Trip alpen =
            adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"),
                      {QStringLiteral("DSC01234.ARW"), QStringLiteral("DSC01234-1.jpg"),
                       QStringLiteral("DSC01234-2.jpg"), QStringLiteral("Fremd.jpg"), QStringLiteral("DSC09-neu.jpg")},
                      {QStringLiteral("DSC01234-Schnitt.mp4")});
        kelvast::Trip wald = adventure(QStringLiteral("2026/Wald"), QStringLiteral("Wald"), {QStringLiteral("W2.ARW")});
        // Gives every photo and video an empty facts entry. The loop goes over pointers so that it
        // changes the trips themselves, and it must run before setTrips, whose list is built from
        // copies of them.
        for (kelvast::Trip* trip : {&alpen, &wald})
            for (const QList<kelvast::LibraryFile>* files : {&trip->photos, &trip->videos})
                for (const kelvast::LibraryFile& file : *files)
                    trip->facts.insert(file.path, kelvast::MediaFacts{});
        services->library->setFolder(tempPath(QStringLiteral("Bibliothek")));
        services->library->setTrips({alpen, wald});
        // Lets anything queued by the store changes run before the test body looks at the model.
        QCoreApplication::processEvents();
    }
    // Takes things down in the reverse order of SetUp: the model still points into the services,
    // so it goes first. The collection files are removed after both are gone, so nothing written
    // up to that point is left for the next test.
    void TearDown() override
    {
        model.reset();
        services.reset();
        forgetCollections();
        AppCoreTest::TearDown();
    }
    // Clears the current and the legacy file, so neither can bring collections into a test.
    // QFile::remove merely returns false for a missing file, and that result is ignored because a
    // clean folder is the usual case.
    static void forgetCollections()
    {
        QFile::remove(FolderStore::file());
        QFile::remove(FolderStore::legacyFile());
    }
    /// Three versions of one original, a stray version, and a family whose
    /// version is not in the library.
    void showIndex()
    {
        const QString original = QStringLiteral("2026/Alpen/DSC01234.ARW");
        // The versions go in as -2, -1, Schnitt, while the family test expects -1 before -2. A
        // family that simply repeated the index order would fail there. The W2 version names a
        // file that the Wald adventure does not list.
        services->edited->setIndex(kelvast::EditedVersionIndex({
            originalRecord(original),
            editedVersion(QStringLiteral("2026/Alpen/DSC01234-2.jpg"), EditingTool::lightroomClassic, original,
                          MatchConfidence::certain),
            editedVersion(QStringLiteral("2026/Alpen/DSC01234-1.jpg"), EditingTool::captureOne, original,
                          MatchConfidence::likely),
            editedVersion(QStringLiteral("2026/Alpen/DSC01234-Schnitt.mp4"), EditingTool::davinciResolve, original,
                          MatchConfidence::certain),
            editedVersion(QStringLiteral("2026/Alpen/Fremd.jpg"), std::nullopt, std::nullopt, std::nullopt),
            originalRecord(QStringLiteral("2026/Wald/W2.ARW")),
            editedVersion(QStringLiteral("2026/Wald/W2-fehlt.jpg"), EditingTool::lightroom,
                          QStringLiteral("2026/Wald/W2.ARW"), MatchConfidence::certain),
        }));
        services->edited->setReady(true);
    }

    // Declared before the model so that, even without TearDown, members destroyed in reverse order
    // would end the model before the services it points to.
    std::unique_ptr<EditedViewServices> services;
    std::unique_ptr<AppModel> model;
};

// Adds what a header needs around it: two flags, a program log and the test fonts. The header
// keeps callbacks into this fixture, so a header made here must not outlive the test.
class ViewerBarsTest : public EditedModelTest {
protected:
    void SetUp() override
    {
        EditedModelTest::SetUp();
        registerTestFonts();
    }
    /// A header with two flags the test owns.
    std::unique_ptr<ViewerHeader> header(const ViewerHeader::Values& values)
    {
        // Each flag is a getter and setter pair on a fixture member, so the header holds no state
        // of its own for it. A test can set the member before building the header and read it
        // again after a click.
        auto made = std::make_unique<ViewerHeader>(
            model->mediaGridFaces(), ViewerFlag{[this] { return formats; }, [this](bool on) { formats = on; }},
            ViewerFlag{[this] { return versions; }, [this](bool on) { versions = on; }});
        // The programs go in before the values, so the first fill already finds the photo program
        // and the list of installed ones.
        made->setPrograms(programs.programs());
        made->setValues(values);
        return made;
    }
    // These stand in for the viewer's own flags. They keep their value from one header to the next
    // within a test, so a test that builds several headers sets them again first.
    bool formats = false;
    bool versions = false;
    ProgramLog programs;
};

TEST_F(ViewerBarsTest, TheMetaLineNamesDatePositionAndMemberships)
{
    const MediaItem dated = libraryItem(QStringLiteral("2026/Alpen/DSC01234.ARW"));
    const MediaItem undated = libraryItem(QStringLiteral("2026/Alpen/DSC09.ARW"), false, std::nullopt);
    // The expected day text comes from the same date helpers, so this test checks how the parts
    // are joined and leaves the date format to others.
    const QString day =
        GermanDate::weekdayDayMonth(*dated.date()) + QStringLiteral(", ") + GermanDate::time(*dated.date());
    // Parts appear in the order date, position, assignments, collections, and a missing part takes
    // its separator with it. One assignment and two collections give "in 1 Auftrag · in 2
    // Sammlungen"; zero assignments with twelve collections go straight from the position to "in
    // 12 Sammlungen".
    const struct {
        MediaItem item;
        qsizetype assignments;
        qsizetype collections;
        QString expected;
    } cases[] = {
        {dated, 0, 0, day + QStringLiteral(" · 3 von 12")},
        {undated, 0, 0, QStringLiteral("3 von 12")},
        {undated, 1, 2, QStringLiteral("3 von 12 · in 1 Auftrag · in 2 Sammlungen")},
        {undated, 3, 1, QStringLiteral("3 von 12 · in 3 Aufträgen · in 1 Sammlung")},
        {undated, 0, 12, QStringLiteral("3 von 12 · in 12 Sammlungen")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ViewerHeader::metaLine(c.item, QStringLiteral("3 von 12"), c.assignments, c.collections), c.expected)
            << c.expected.toStdString();
}

TEST_F(ViewerBarsTest, TheVersionsToggleShowsOnlyWithVersionsAndFlipsTheViewersFlag)
{
    // Counts of -1 and 0 both hide the toggle. The trailing "›" stands in the visible text while
    // the strip is closed and goes when it is open; the accessible name leaves it out in both
    // states.
    const struct {
        qint64 versions;
        bool shown;
        bool visible;
        const char* text;
        const char* accessible;
    } cases[] = {
        {-1, false, false, "", ""},
        {0, false, false, "", ""},
        {1, false, true, "1 Fassung ›", "1 Fassung"},
        {1, true, true, "1 Fassung", "1 Fassung"},
        {3, false, true, "3 Fassungen ›", "3 Fassungen"},
    };
    for (const auto& c : cases) {
        // Set before the header is built, because the header takes the state from the flag's
        // getter.
        versions = c.shown;
        auto bar = header(
            {libraryItem(QStringLiteral("2026/Alpen/DSC01234.ARW")), QStringLiteral("1 von 4"), c.versions, false});
        SCOPED_TRACE(c.versions);
        // The bar itself is never shown here, so isVisible would be false for every child.
        // isVisibleTo asks whether the toggle would appear once its bar does.
        EXPECT_EQ(bar->versionsToggle()->isVisibleTo(bar.get()), c.visible);
        if (!c.visible)
            continue;
        EXPECT_EQ(bar->versionsToggle()->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(bar->versionsToggle()->accessibleName(), QString::fromUtf8(c.accessible));
        EXPECT_EQ(bar->versionsToggle()->isChecked(), c.shown);
    }
    // Starts from a closed strip whatever the last table row left behind.
    versions = false;
    auto bar = header({libraryItem(QStringLiteral("2026/Alpen/DSC01234.ARW")), QStringLiteral("1 von 4"), 2, false});
    int flips = 0;
    // Counts the signal, since one click has to report exactly one change.
    QObject::connect(bar.get(), &ViewerHeader::flagsChanged, [&flips] { ++flips; });
    bar->versionsToggle()->click();
    EXPECT_TRUE(versions);
    EXPECT_EQ(flips, 1);
    // The count is still 2, but the "›" is gone because the flag is now on: the header redrew its
    // text from the flag after the click.
    EXPECT_EQ(bar->versionsToggle()->text(), QStringLiteral("2 Fassungen"));
    EXPECT_EQ(bar->versionsToggle()->accessibleDescription(),
              QStringLiteral("Schließt die Leiste mit Original und Fassungen"));
    bar->formatsToggle()->click();
    EXPECT_TRUE(formats);
    EXPECT_TRUE(bar->formatsToggle()->isSelected());
}

TEST_F(ViewerBarsTest, AnItemOutsideTheLibraryHasNeitherFormatsNorAddMenu)
{
    // A version count of -1 goes with an item that has no library key. Without a date and
    // memberships, the meta line shrinks to the position alone.
    auto bar = header({outsideItem(QStringLiteral("fremd.jpg")), QStringLiteral("1 von 1"), -1, false});
    EXPECT_FALSE(bar->formatsToggle()->isVisibleTo(bar.get()));
    EXPECT_FALSE(bar->addButton()->isVisibleTo(bar.get()));
    // Opening needs a file path and no library key, so this button stays while its neighbours go.
    EXPECT_TRUE(bar->openButton()->isVisibleTo(bar.get()));
    EXPECT_EQ(bar->metaText()->text(), QStringLiteral("1 von 1"));
    EXPECT_EQ(bar->nameText()->text(), QStringLiteral("fremd.jpg"));
    EXPECT_EQ(bar->closeButton()->toolTip(), QStringLiteral("Schließen (Esc)"));
    int closes = 0;
    bar->close = [&closes] { ++closes; };
    bar->closeButton()->click();
    EXPECT_EQ(closes, 1);
}

TEST_F(ViewerBarsTest, TheAddMenuListsWhereTheFileIsAndNavigatesAfterClosing)
{
    const QString path = QStringLiteral("2026/Alpen/DSC01234.ARW");
    AssignmentSummary used;
    used.title = QStringLiteral("Karussell Gipfel");
    used.status = kelvast::tasks::AssignmentStatus::inProgress;
    // Material is what ties an assignment to a file. The second assignment has none, so it may
    // appear as a target to add to but not among the places where the file already is.
    used.material = {*RelativePath::make(path)};
    AssignmentSummary other;
    other.title = QStringLiteral("Hütte");
    other.status = kelvast::tasks::AssignmentStatus::planned;
    services->assignments->setAssignments({used, other});
    const kelvast::LogicalFolder gipfel = model->folders().create(QStringLiteral("Gipfel"), std::nullopt);
    const kelvast::LogicalFolder wald = model->folders().create(QStringLiteral("Wald"), std::nullopt);
    model->folders().add({path}, gipfel.id);
    model->folders().add({path}, wald.id);

    auto bar = header({libraryItem(path, false, std::nullopt), QStringLiteral("2 von 5"), 0, false});
    EXPECT_EQ(bar->metaText()->text(), QStringLiteral("2 von 5 · in 1 Auftrag · in 2 Sammlungen"));
    ASSERT_FALSE(bar->addMenu()->actions().isEmpty());
    // The heading is a separator that carries text, which is why it shows up as "—" in the list of
    // lines below and its wording is checked separately.
    EXPECT_TRUE(bar->addMenu()->actions().first()->isSeparator());
    EXPECT_EQ(bar->addMenu()->actions().first()->text(), QStringLiteral("Steckt in"));
    EXPECT_EQ(menuLines(bar->addMenu()),
              (QStringList{QStringLiteral("—"), QStringLiteral("Karussell Gipfel · In Arbeit"),
                           QStringLiteral("Gipfel · Sammlung"), QStringLiteral("Wald · Sammlung"),
                           QStringLiteral("Zu Auftrag hinzufügen"), QStringLiteral("Zu Sammlung hinzufügen"),
                           QStringLiteral("Zu Projekt hinzufügen")}));
    // Hütte comes first although it was handed over second. Karussell Gipfel is listed without a
    // tick even though it already holds the file, unlike the collections in the next check.
    EXPECT_EQ(menuLines(submenu(bar->addMenu(), QStringLiteral("Zu Auftrag hinzufügen"))),
              (QStringList{QStringLiteral("Hütte"), QStringLiteral("Karussell Gipfel"), QStringLiteral("—"),
                           QStringLiteral("Neuer Auftrag damit …")}));
    EXPECT_EQ(menuLines(submenu(bar->addMenu(), QStringLiteral("Zu Sammlung hinzufügen"))),
              (QStringList{QStringLiteral("✓ Gipfel"), QStringLiteral("✓ Wald"), QStringLiteral("—"),
                           QStringLiteral("Neue Sammlung …")}))
        << "both hold the file already";

    // The viewer closes first, then the window shows the assignment.
    std::optional<std::optional<SidebarSelection>> atClose;
    bar->close = [this, &atClose] { atClose = model->windowState().requestedSelection(); };
    action(bar->addMenu(), QStringLiteral("Karussell Gipfel · In Arbeit"))->trigger();
    ASSERT_TRUE(atClose.has_value());
    // Empty at the time of closing proves the order: had the header navigated first, the requested
    // selection would already be there.
    EXPECT_FALSE(atClose->has_value());
    EXPECT_EQ(model->windowState().requestedSelection(),
              SidebarSelection::assignment(services->assignments->entries().first().id()));
    action(bar->addMenu(), QStringLiteral("Wald · Sammlung"))->trigger();
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::logicalFolder(wald.id));

    // A profile without assignments drops the submenu but still says where the file is.
    model->setUsageMode(kelvast::UsageMode::backupOnly);
    // The menu is asked for again through the accessor, which fills it for the changed profile.
    const QStringList lines = menuLines(bar->addMenu());
    EXPECT_TRUE(lines.contains(QStringLiteral("Karussell Gipfel · In Arbeit")));
    EXPECT_FALSE(lines.contains(QStringLiteral("Zu Auftrag hinzufügen")));

    // Taking it out of a collection redraws the header.
    model->folders().remove({path}, wald.id);
    // No setValues stands between the removal and this check, so the header has to notice the
    // change in the collections by itself. The count falls from two to one and the wording turns
    // singular.
    EXPECT_EQ(bar->metaText()->text(), QStringLiteral("2 von 5 · in 1 Auftrag · in 1 Sammlung"));
}

// A step to another photo leaves the add menu to be filled when it is
// shown: a menu kept from before shows the new photo's memberships once it
// is about to show.
TEST_F(ViewerBarsTest, AStepFillsTheAddMenuWhenItShows)
{
    const QString kept = QStringLiteral("2026/Wald/DSC07001.ARW");
    const kelvast::LogicalFolder lichtung = model->folders().create(QStringLiteral("Lichtung"), std::nullopt);
    model->folders().add({kept}, lichtung.id);

    auto bar = header({libraryItem(kept), QStringLiteral("1 von 2"), 0, false});
    // The pointer is kept on purpose. Calling addMenu again after the step would fill the menu
    // through the accessor and hide whether showing it does so too.
    QMenu* menu = bar->addMenu();
    EXPECT_TRUE(menuLines(menu).contains(QStringLiteral("Lichtung · Sammlung")));

    bar->setValues({libraryItem(QStringLiteral("2026/Wald/DSC07002.ARW")), QStringLiteral("2 von 2"), 0, false});
    // Qt sends this signal just before a menu opens. Emitting it by hand runs the same filling
    // without a popup on the screen.
    emit menu->aboutToShow();
    EXPECT_FALSE(menuLines(menu).contains(QStringLiteral("Lichtung · Sammlung")));
    EXPECT_TRUE(menuLines(menu).contains(QStringLiteral("Zu Sammlung hinzufügen")));

    // Back to the first photo: the accessor fills the menu as well.
    bar->setValues({libraryItem(kept), QStringLiteral("1 von 2"), 0, false});
    EXPECT_TRUE(menuLines(bar->addMenu()).contains(QStringLiteral("Lichtung · Sammlung")));
}

TEST_F(ViewerBarsTest, AddingToAnAssignmentOrACollectionKeepsOnlyAReference)
{
    const QString path = QStringLiteral("2026/Alpen/DSC01234.ARW");
    const kelvast::LogicalFolder gipfel = model->folders().create(QStringLiteral("Gipfel"), std::nullopt);
    auto bar = header({libraryItem(path), QStringLiteral("1 von 1"), 0, false});
    // Fetched from a freshly filled menu, as is the assignment submenu further down, so that no
    // pointer is carried across the change in between.
    QMenu* folders = submenu(bar->addMenu(), QStringLiteral("Zu Sammlung hinzufügen"));
    ASSERT_TRUE(folders);
    EXPECT_TRUE(folders->isEnabled());
    action(folders, QStringLiteral("Gipfel"))->trigger();
    EXPECT_EQ(model->folders().folders(path).size(), 1);

    // A new assignment starts with the file and its adventure.
    QMenu* assignments = submenu(bar->addMenu(), QStringLiteral("Zu Auftrag hinzufügen"));
    ASSERT_TRUE(assignments);
    // With no assignments in the store, the entry for a new one stands alone, without the
    // separator that otherwise precedes it.
    EXPECT_EQ(menuLines(assignments), QStringList{QStringLiteral("Neuer Auftrag damit …")});
    action(assignments, QStringLiteral("Neuer Auftrag damit …"))->trigger();
    // An assertion, because the following lines dereference the draft.
    ASSERT_TRUE(model->assignments().draft());
    EXPECT_EQ(model->assignments().draft()->material, QList<RelativePath>{*RelativePath::make(path)});
    // The adventure is found from the file: "2026/Alpen/DSC01234.ARW" belongs to the adventure set
    // up under "2026/Alpen".
    EXPECT_EQ(model->assignments().draft()->adventureID, QStringLiteral("2026/Alpen"));
}

TEST_F(ViewerBarsTest, TheOpenMenuOffersTheRightProgramAndGoesQuietWhileUnreachable)
{
    // The menu lines depend on what is installed, the tooltip does not: the video row names
    // DaVinci Resolve in its tooltip although the menu has no entry for it. While the file is
    // unreachable the entries stay in place and are switched off.
    const struct {
        MediaItem item;
        EditorApp photo;
        QList<EditorApp> installed;
        bool unreachable;
        QStringList lines;
        const char* tooltip;
    } cases[] = {
        {libraryItem(QStringLiteral("2026/Alpen/DSC01234.ARW")),
         EditorApp::lightroom,
         {EditorApp::lightroom},
         false,
         {QStringLiteral("Im Dateimanager zeigen"), QStringLiteral("In Lightroom öffnen"),
          QStringLiteral("Quick Look")},
         "Öffnen in: Dateimanager, Lightroom oder Quick Look (Leertaste)"},
        // A video goes to DaVinci Resolve whatever the photo program; not installed, its entry is left out.
        {libraryItem(QStringLiteral("2026/Alpen/Schnitt.mp4"), true),
         EditorApp::lightroom,
         {EditorApp::lightroom},
         false,
         {QStringLiteral("Im Dateimanager zeigen"), QStringLiteral("Quick Look")},
         "Öffnen in: Dateimanager, DaVinci Resolve oder Quick Look (Leertaste)"},
        {libraryItem(QStringLiteral("2026/Alpen/DSC01234.ARW")),
         EditorApp::lightroomClassic,
         {EditorApp::lightroomClassic},
         true,
         {QStringLiteral("Im Dateimanager zeigen (aus)"), QStringLiteral("In Lightroom Classic öffnen (aus)"),
          QStringLiteral("Quick Look (aus)")},
         "Öffnen in: Dateimanager, Lightroom Classic oder Quick Look (Leertaste)"},
    };
    for (const auto& c : cases) {
        // Both fields are set before the header is built, since its menu and tooltip are filled
        // from them.
        programs.photo = c.photo;
        programs.installed = c.installed;
        auto bar = header({c.item, QStringLiteral("1 von 1"), 0, c.unreachable});
        EXPECT_EQ(enabledLines(bar->openMenu()), c.lines);
        EXPECT_EQ(bar->openButton()->toolTip(), QString::fromUtf8(c.tooltip));
        // The button stays enabled in every row, even the unreachable one, so the menu can still
        // be opened to see its disabled entries.
        EXPECT_TRUE(bar->openButton()->isEnabled());
    }

    programs.photo = EditorApp::lightroom;
    programs.installed = {EditorApp::lightroom};
    auto bar = header({libraryItem(QStringLiteral("2026/Alpen/DSC01234.ARW")), QStringLiteral("1 von 1"), 0, false});
    int looks = 0;
    bar->quickLook = [&looks] { ++looks; };
    action(bar->openMenu(), QStringLiteral("Im Dateimanager zeigen"))->trigger();
    action(bar->openMenu(), QStringLiteral("In Lightroom öffnen"))->trigger();
    action(bar->openMenu(), QStringLiteral("Quick Look"))->trigger();
    // Revealing hands over plain absolute paths, opening hands over file URLs. Both come from the
    // item's file path, hence the "/bibliothek/" prefix, and not from its relative key.
    EXPECT_EQ(programs.revealed, QStringList{QStringLiteral("/bibliothek/2026/Alpen/DSC01234.ARW")});
    ASSERT_EQ(programs.opened.size(), 1);
    EXPECT_EQ(programs.opened.first().second,
              QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/bibliothek/2026/Alpen/DSC01234.ARW"))});
    EXPECT_EQ(looks, 1);
}

TEST_F(ViewerBarsTest, TheFooterShowsTheRatingAndCallsBack)
{
    // A rating of -1 means rejected and fills no star, as does no rating; the reject button tells
    // the two apart. A rating of 3 fills stars one to three but checks just the third.
    const struct {
        std::optional<qint64> rating;
        bool rejected;
        int filled;
        int selected;
    } cases[] = {
        {std::nullopt, false, 0, 0},
        {-1, true, 0, 0},
        {3, false, 3, 3},
        {5, false, 5, 5},
    };
    // One footer serves all rows, so each row also has to undo what the one before it set.
    ViewerFooter footer;
    for (const auto& c : cases) {
        footer.setValues({c.rating, true, true, true, QStringLiteral("Hinweis"), true});
        EXPECT_EQ(footer.rejectButton()->isSelected(), c.rejected);
        EXPECT_EQ(footer.rejectButton()->isChecked(), c.rejected);
        for (StarButton* star : footer.stars()) {
            EXPECT_EQ(star->isFilled(), star->stars() <= c.filled) << star->stars();
            EXPECT_EQ(star->isChecked(), star->stars() == c.selected);
            EXPECT_EQ(star->symbol(), star->isFilled() ? QStringLiteral("star.fill") : QStringLiteral("star"));
        }
    }
    // The hint is added after the key, and star four also shows the plural. The accessible name
    // carries neither the key nor the hint.
    EXPECT_EQ(footer.stars().first()->toolTip(), QStringLiteral("1 Stern (Taste 1) · Hinweis"));
    EXPECT_EQ(footer.stars().at(3)->toolTip(), QStringLiteral("4 Sterne (Taste 4) · Hinweis"));
    EXPECT_EQ(footer.stars().at(3)->accessibleName(), QStringLiteral("4 Sterne"));

    QList<int> rated;
    QList<int> stepped;
    footer.rate = [&rated](int value) { rated << value; };
    footer.step = [&stepped](int delta) { stepped << delta; };
    // The list counts from zero, so index 1 is the star for two. Rejecting goes through the same
    // callback with -1, and the two step buttons report -1 and 1.
    footer.stars().at(1)->click();
    footer.rejectButton()->click();
    footer.backButton()->click();
    footer.forwardButton()->click();
    EXPECT_EQ(rated, (QList<int>{2, -1}));
    EXPECT_EQ(stepped, (QList<int>{-1, 1}));
    // The shown value stays the viewer's until it hands a new one.
    EXPECT_FALSE(footer.stars().at(1)->isChecked());
    // Five is the rating of the last table row. The click on star two went out through the
    // callback, and the footer still shows five because nobody handed it new values.
    EXPECT_TRUE(footer.stars().at(4)->isChecked());
}

TEST_F(ViewerBarsTest, TheFooterLayoutFollowsRatingHintAndPosition)
{
    // The wide margin of 26 needs both rating and the hint switch, whereas the hint line needs a
    // text as well. That is why the second row, with an empty hint, has no line but still 26. The
    // third row has the switch off and the fourth no rating, so both get 14.
    const struct {
        ViewerFooter::Values values;
        bool rating;
        bool hintLine;
        int margin;
        bool back;
        bool forward;
    } cases[] = {
        {{3, true, true, true, QStringLiteral("1–5 bewerten"), true}, true, true, 26, true, true},
        {{3, true, false, true, QString(), true}, true, false, 26, false, true},
        {{std::nullopt, true, true, false, QStringLiteral("Hinweis"), false}, true, false, 14, true, false},
        {{std::nullopt, false, false, false, QStringLiteral("Hinweis"), true}, false, false, 14, false, false},
    };
    for (const auto& c : cases) {
        ViewerFooter footer;
        footer.setValues(c.values);
        // A size and a show are needed for the layout to place the children; the geometry checks
        // below would otherwise read unplaced rectangles.
        footer.resize(700, 80);
        footer.show();
        EXPECT_EQ(footer.rejectButton()->isVisibleTo(&footer), c.rating);
        EXPECT_EQ(footer.note()->isVisibleTo(&footer), !c.rating);
        EXPECT_EQ(footer.note()->text(), QStringLiteral("Erst gesichert lässt sich bewerten."));
        EXPECT_EQ(footer.hintShown(), c.hintLine);
        EXPECT_EQ(ViewerFooter::bottomMargin(c.values), c.margin);
        EXPECT_EQ(footer.layout()->contentsMargins().bottom(), c.margin);
        EXPECT_EQ(footer.backButton()->isEnabled(), c.back);
        EXPECT_EQ(footer.forwardButton()->isEnabled(), c.forward);
        if (c.hintLine) {
            // Over the bottom centre of the row, 16 below it.
            const QRect hint = footer.hintLabel()->geometry();
            EXPECT_NEAR(hint.center().x(), footer.width() / 2, 1);
            // QRect::bottom is one less than top plus height, hence the added 1. At a height of 80
            // and a margin of 26, the lower edge of the hint lies at 80 - 26 + 16 = 70.
            EXPECT_EQ(hint.bottom() + 1, footer.height() - c.margin + 16);
        }
    }
}

TEST_F(ViewerBarsTest, AChangedStarPulsesUnlessMotionIsReduced)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced);
        // The setting is static and outlives the footer, so it is set before the footer is made
        // and switched back after the loop for the tests that follow.
        ReduceMotion::setOn(reduced);
        ViewerFooter footer;
        EXPECT_FALSE(footer.stars().first()->isPulsing());
        // From no rating to 2, stars one and two change and pulse while star three stays as it
        // was. The next step from 2 to 4 changes stars three and four and leaves five alone.
        footer.setValues({2, true, true, true, QString(), false});
        EXPECT_EQ(footer.stars().at(0)->isPulsing(), !reduced);
        EXPECT_EQ(footer.stars().at(1)->isPulsing(), !reduced);
        EXPECT_FALSE(footer.stars().at(2)->isPulsing());
        footer.setValues({4, true, true, true, QString(), false});
        EXPECT_EQ(footer.stars().at(2)->isPulsing(), !reduced);
        EXPECT_EQ(footer.stars().at(3)->isPulsing(), !reduced);
        EXPECT_FALSE(footer.stars().at(4)->isPulsing());
    }
    ReduceMotion::setOn(false);
}

TEST_F(ViewerBarsTest, TheVersionFamilyListsTheOriginalAndItsVersionsInTheLibrary)
{
    showIndex();
    const auto ids = [](const QList<MediaItem>& items) {
        QStringList made;
        for (const MediaItem& item : items)
            made << item.id();
        return made;
    };
    // Asked from a version and not from the original: the family must be the same whole list with
    // the original in front.
    const MediaItem version = libraryItem(QStringLiteral("2026/Alpen/DSC01234-2.jpg"));
    EXPECT_EQ(
        ids(model->versionFamily(version)),
        (QStringList{QStringLiteral("2026/Alpen/DSC01234.ARW"), QStringLiteral("2026/Alpen/DSC01234-1.jpg"),
                     QStringLiteral("2026/Alpen/DSC01234-2.jpg"), QStringLiteral("2026/Alpen/DSC01234-Schnitt.mp4")}));
    // An edited file without original, a file without key, one in no adventure.
    EXPECT_TRUE(model->versionFamily(libraryItem(QStringLiteral("2026/Alpen/Fremd.jpg"))).isEmpty());
    EXPECT_TRUE(model->versionFamily(outsideItem(QStringLiteral("fremd.jpg"))).isEmpty());
    EXPECT_TRUE(model->versionFamily(libraryItem(QStringLiteral("2025/Nirgends/W1.ARW"))).isEmpty());
    // A member missing from the library leaves the original alone.
    EXPECT_EQ(ids(model->versionFamily(libraryItem(QStringLiteral("2026/Wald/W2.ARW")))),
              QStringList{QStringLiteral("2026/Wald/W2.ARW")});
}

TEST_F(ViewerBarsTest, TheStripLabelsEachMemberAndFramesTheCurrentOne)
{
    showIndex();
    const MediaItem current = libraryItem(QStringLiteral("2026/Alpen/DSC01234-1.jpg"));
    QList<MediaItem> family = model->versionFamily(current);
    // A member the index does not know.
    family.append(libraryItem(QStringLiteral("2026/Alpen/DSC09-neu.jpg")));
    ASSERT_EQ(family.size(), 5);
    VersionsBar bar(&model->edited());
    QList<QString> opened;
    bar.open = [&opened](const MediaItem& item) { opened << item.id(); };
    // The current item is the second of the family, DSC01234-1.jpg, so the frame is expected at
    // index 1.
    bar.setFamily(family, family.at(1));
    ASSERT_EQ(bar.entries().size(), 5);
    // The tooltip follows the match confidence: likely for Capture One, certain for the two after
    // it. The appended file has no index record, so it falls back to "bearbeitet" with "Fassung"
    // as its spoken name and no tooltip.
    const struct {
        const char* program;
        const char* accessible;
        const char* tooltip;
    } expected[] = {
        {"Original", "Original, DSC01234.ARW", "Das Original"},
        {"Capture One", "Capture One, DSC01234-1.jpg", "Zuordnung wahrscheinlich"},
        {"Lightroom Classic", "Lightroom Classic, DSC01234-2.jpg", "Zuordnung sicher"},
        {"DaVinci Resolve", "DaVinci Resolve, DSC01234-Schnitt.mp4", "Zuordnung sicher"},
        {"bearbeitet", "Fassung, DSC09-neu.jpg", ""},
    };
    for (qsizetype i = 0; i < bar.entries().size(); ++i) {
        const VersionEntryText& text = bar.entries().at(i)->entryText();
        EXPECT_EQ(text.program, QString::fromUtf8(expected[i].program)) << i;
        EXPECT_EQ(text.accessibleName, QString::fromUtf8(expected[i].accessible)) << i;
        EXPECT_EQ(text.tooltip, QString::fromUtf8(expected[i].tooltip)) << i;
        EXPECT_EQ(bar.entries().at(i)->isCurrent(), i == 1) << i;
    }
    EXPECT_EQ(bar.accessibleName(), QStringLiteral("Fassungen"));
    EXPECT_EQ(bar.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // A version edited without known program, and a current item not in the strip.
    VersionEntryText unknown =
        VersionsBar::entryText(1, family.at(1),
                               kelvast::EditedVersion{*RelativePath::make(QStringLiteral("2026/Alpen/x.jpg")),
                                                      kelvast::EditVerdict::edited(), std::nullopt, std::nullopt});
    EXPECT_EQ(unknown.program, QStringLiteral("bearbeitet"));
    // The file name comes from the item, not from the record, which names x.jpg. With a record at
    // hand the spoken name starts with "bearbeitet", where the member without one said "Fassung".
    EXPECT_EQ(unknown.accessibleName, QStringLiteral("bearbeitet, DSC01234-1.jpg"));
    EXPECT_EQ(unknown.tooltip, QString());
    bar.setFamily(family, libraryItem(QStringLiteral("2026/Wald/W2.ARW")));
    for (VersionEntry* entry : bar.entries())
        EXPECT_FALSE(entry->isCurrent());

    bar.entries().at(2)->click();
    // The strip hands over the clicked item itself and leaves opening it to the callback.
    EXPECT_EQ(opened, QList<QString>{QStringLiteral("2026/Alpen/DSC01234-2.jpg")});
    saveGrab(&bar, QStringLiteral("viewer-versions-strip"), QSize(600, bar.height()));
}

TEST_F(ViewerBarsTest, TheViewerCarriesTheBarsForRealItems)
{
    showIndex();
    // Declared before the root view, which keeps a pointer to it, so that it is destroyed after
    // the view.
    QUndoStack undo;
    RootView root(model.get(), &undo);
    root.resize(1200, 800);
    root.show();
    // Three of the family's four members; the video is left out on purpose, so the viewer's list
    // and the strip differ until the strip is used further down.
    const QList<MediaItem> items = model->mediaItems({*RelativePath::make(QStringLiteral("2026/Alpen/DSC01234.ARW")),
                                                      *RelativePath::make(QStringLiteral("2026/Alpen/DSC01234-1.jpg")),
                                                      *RelativePath::make(QStringLiteral("2026/Alpen/DSC01234-2.jpg"))},
                                                     services->library->trips().first());
    ASSERT_EQ(items.size(), 3);
    model->windowState().setViewer(ViewerState{items, 1});
    // The viewer is looked up after the pending events have run, so that the window can react to
    // the new state.
    QCoreApplication::processEvents();
    MediaViewer* viewer = root.viewer();
    ASSERT_TRUE(viewer);
    ViewerHeader* top = viewer->header();
    ViewerFooter* bottom = viewer->footer();
    EXPECT_EQ(top->nameText()->text(), QStringLiteral("DSC01234-1.jpg"));
    // The index 1 counts from zero and reads as "2 von 3". The check looks at the end of the text
    // alone, because a date may stand in front of the position.
    EXPECT_TRUE(top->metaText()->text().endsWith(QStringLiteral("2 von 3")));
    EXPECT_EQ(top->versionsToggle()->text(), QStringLiteral("3 Fassungen ›"));
    EXPECT_FALSE(viewer->versionsBar()->isVisibleTo(viewer));

    // The toggle shows the strip with the whole family, the current one framed.
    top->versionsToggle()->click();
    EXPECT_TRUE(viewer->versionsBar()->isVisibleTo(viewer));
    // Four entries against the "3 Fassungen" on the toggle: the strip includes the original, the
    // toggle counts versions.
    ASSERT_EQ(viewer->versionsBar()->entries().size(), 4);
    EXPECT_TRUE(viewer->versionsBar()->entries().at(1)->isCurrent());
    saveGrab(&root, QStringLiteral("viewer-bars"), QSize(1200, 800));
    saveGrab(top, QStringLiteral("viewer-header"), QSize(1200, top->height()));
    saveGrab(bottom, QStringLiteral("viewer-footer"), QSize(1200, bottom->height()));

    // The same values again (a ratings change of another file) rebuild nothing.
    QAction* reveal = top->openMenu()->actions().first();
    top->setValues(top->values());
    EXPECT_EQ(top->openMenu()->actions().first(), reveal);

    // Stars rate and move on; forward and back step; the last item stays.
    bottom->stars().at(3)->click();
    EXPECT_EQ(model->ratings().effective(QStringLiteral("2026/Alpen/DSC01234-1.jpg"))->value, 4);
    EXPECT_EQ(viewer->state().index, 2);
    EXPECT_FALSE(bottom->forwardButton()->isEnabled());
    bottom->stars().at(1)->click();
    // There is nothing after index 2, so the viewer stays and the footer shows the new rating of
    // 2. Stepping back brings up the 4 given before.
    EXPECT_EQ(viewer->state().index, 2);
    EXPECT_EQ(bottom->values().rating, 2);
    bottom->backButton()->click();
    EXPECT_EQ(viewer->state().index, 1);
    EXPECT_EQ(bottom->values().rating, 4);

    // Choosing the version shown in the strip makes the family the list.
    viewer->versionsBar()->entries().at(3)->click();
    EXPECT_EQ(viewer->state().items.size(), 4);
    EXPECT_EQ(viewer->state().index, 3);
    EXPECT_EQ(top->nameText()->text(), QStringLiteral("DSC01234-Schnitt.mp4"));

    top->closeButton()->click();
    // Closing clears the viewer in the window state, where the test had set it.
    EXPECT_FALSE(model->windowState().viewer());
}

} // namespace quorvel::testing
