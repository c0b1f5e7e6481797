// The organize results page over generated surveys: the derived values and
// tab titles, the strategy built with the survey's library inventory and
// catalogs, the four tabs with their edge cases, the magnifier buttons and
// a picture of every tab.

#include "Quorvel/OrganizePage/OrganizeResults.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Components/Navigation.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/OrganizePage/FoldersTab.h"
#include "Quorvel/OrganizePage/GuideSection.h"
#include "Quorvel/OrganizePage/JunkTab.h"
#include "Quorvel/OrganizePage/OrganizeCloudSection.h"
#include "Quorvel/OrganizePage/OrganizeFlow.h"
#include "Quorvel/OrganizePage/OrganizeMonitor.h"
#include "Quorvel/OrganizePage/OrganizePage.h"
#include "Quorvel/OrganizePage/OrganizeStandView.h"
#include "Quorvel/OrganizePage/OrganizeStepCard.h"
#include "Quorvel/OrganizePage/SpreadTab.h"
#include "Quorvel/OrganizeStores/OrganizeHistoryStore.h"
#include "Quorvel/OrganizeViews/OrganizeParts.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "core/GermanFormat.h"
#include "library/OrganizeHistory.h"
#include "platform/Clipboard.h"
#include "platform/VolumeIdentity.h"
#include "testsupport/TestHelpers.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QUuid>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

namespace quorvel::testing {

namespace detail_OrganizeResultsTest {

using kelvast::OrganizeFolder;
using kelvast::OrganizeKind;
using kelvast::OrganizePlace;
using kelvast::OrganizeProposal;
using kelvast::OrganizeStrategy;
using kelvast::OrganizeTemplate;
using Survey = kelvast::OrganizeScanner::Survey;
using TemplateID = OrganizeTemplate::ID;

// Used as the root of the drive places and again inside proposals, junk entries and a catalog, so
// the same value ties them to one place. Expected paths are formed by appending a slash and a
// folder, which is why it has no trailing slash.
const QString resultsDrive = QStringLiteral("/media/jana/Archiv");

// The zone is given explicitly so that the date does not depend on the time zone of the machine
// running the tests. Noon keeps it far from midnight, so 3 November stays in the intended year.
QDateTime resultsNoon(int year)
{
    return QDateTime(QDate(year, 11, 3), QTime(12, 0), QTimeZone("Europe/Berlin"));
}

// Adds n files of each kind at 1000 bytes apiece, so a folder's size is 1000 times its file count.
// The tests for row details rely on this: three videos are expected to read as 3000 bytes. The
// year dates the files only, whatever year the path names.
OrganizeFolder resultsFolder(const QString& path, QList<std::pair<OrganizeKind, int>> files, int year = 2026)
{
    OrganizeFolder folder(path);
    for (const auto& [kind, n] : files)
        for (int i = 0; i < n; ++i)
            folder.add(kind, 1000, resultsNoon(year));
    return folder;
}

// Each drive built here has the same root and title, so a survey should hold at most one of them;
// further places need a root of their own.
OrganizePlace resultsDrivePlace(QList<OrganizeFolder> folders)
{
    OrganizePlace place(resultsDrive, QStringLiteral("Archiv"), OrganizePlace::Kind::drive);
    place.folders = std::move(folders);
    return place;
}

// Only the places are filled in; duplicates, strays, library inventory and catalogs keep their
// defaults. A test that needs those builds its Survey by hand.
std::shared_ptr<const Survey> surveyOf(QList<OrganizePlace> places)
{
    auto survey = std::make_shared<Survey>();
    survey->places = std::move(places);
    return survey;
}

/// A drive whose only folder fits the Quorvel layout and moves under Lightroom's.
std::shared_ptr<const Survey> fittingSurvey()
{
    // Several tests depend on both sides of this folder: under the kelvast template it leaves no
    // open folder, under lightroom it leaves at least one. Changing the path, the kind or the year
    // can break either half.
    return surveyOf({resultsDrivePlace({resultsFolder(QStringLiteral("2026/Japan"), {{OrganizeKind::photo, 4}})})});
}

/// What the host sees of the page.
struct ResultsHost {
    // The second half is read from the page before the new template is set, so it shows whether
    // the page had already switched when it called the host.
    QList<std::pair<TemplateID, TemplateID>> chosen; // (chosen, binding at that moment)
    // One element per request to create folders. An element of nullopt means the page asked
    // without naming a drive, which differs from an empty list, where it never asked.
    QList<std::optional<QString>> created;
    QStringList copied;
    // Declared last and therefore destroyed first: the page's callbacks write into the lists above
    // through this host, so those lists must outlive it. The same capture means a host must not be
    // copied or moved once make() has run.
    std::unique_ptr<OrganizeResults> page;

    // May be called again on the same host: the page is replaced, while the recorded lists keep
    // their earlier entries, so later checks look at last(). With canCreate false the page gets an
    // empty function, which is different from a callback that does nothing.
    void make(std::shared_ptr<const Survey> survey, TemplateID id, OrganizeTab tab = OrganizeTab::spread,
              bool canCreate = true, std::optional<QString> library = std::nullopt)
    {
        page = std::make_unique<OrganizeResults>(
            std::move(survey), OrganizeTemplate::of(id), id, tab,
            [this](TemplateID chosenId) {
                // Recording comes before setTemplate(). In the other order both halves of the pair
                // would name the new template and the test could not tell who switched first.
                chosen.append({chosenId, page->templateID()});
                page->setTemplate(OrganizeTemplate::of(chosenId));
            },
            canCreate ? std::function<void(const std::optional<QString>&)>(
                [this](const std::optional<QString>& root) { created.append(root); })
                      : std::function<void(const std::optional<QString>&)>(),
            [this](const QString& text) { copied.append(text); }, QStringList(), library);
        page->resize(1100, 900);
        // Returns to the test only once the page reports itself current, so that derived() and the
        // tab titles can be read straight away.
        settle();
    }
    void settle() const
    {
        // A timeout here records a fatal failure but leaves only this helper, not the calling
        // test; ASSERT macros also need a function that returns void, which is why settle()
        // reports nothing back.
        ASSERT_TRUE(kelvast::testing::waitFor([this] { return page->isCurrent(); }));
    }
    QStringList titles() const { return page->tabBar()->labels(); }
};

// Searches the whole subtree for labels with exactly this object name. When there are none the
// list is empty, which is how a test proves that a label was left out and not merely left blank.
QStringList labelTexts(const QWidget* root, const QString& objectName)
{
    QStringList texts;
    for (const QLabel* label : root->findChildren<QLabel*>(objectName))
        texts << label->text();
    return texts;
}

// Takes the place of the function that shows paths in the file manager, so clicks on magnifiers
// are recorded and no window opens. The function is shared by everything in the process, so only
// one recorder may live at a time.
class RevealRecorder {
public:
    RevealRecorder()
    {
        OrganizeReveal::setFunction([this](const QStringList& paths) { shown.append(paths); });
    }
    // The installed function captures this object. Resetting it here keeps a later reveal from
    // writing into a recorder that no longer exists.
    ~RevealRecorder() { OrganizeReveal::setFunction({}); }
    // One inner list per reveal call, in call order, so a test can check both which paths were
    // shown and that no extra call happened.
    QList<QStringList> shown;
};

} // namespace detail_OrganizeResultsTest

using namespace detail_OrganizeResultsTest;

TEST(OrganizeResultsTest, TabsHaveTheirRawValuesAndTitles)
{
    // The order matters beyond this check: other tests address the tab bar by index, with 1 for
    // junk and 2 for folders.
    EXPECT_EQ(organizetab::all(),
              (QList<OrganizeTab>{OrganizeTab::spread, OrganizeTab::junk, OrganizeTab::folders, OrganizeTab::guide}));
    // Sends each tab through its string and back, so a tab added to all() without a matching
    // string fails here.
    for (const OrganizeTab tab : organizetab::all())
        EXPECT_EQ(organizetab::fromString(toString(tab)), tab);
    EXPECT_EQ(toString(OrganizeTab::folders), QStringLiteral("folders"));
    // The lookup is exact. A capitalised name and a null string both give nullopt and no default
    // tab.
    EXPECT_EQ(organizetab::fromString(QStringLiteral("Junk")), std::nullopt);
    EXPECT_EQ(organizetab::fromString(QString()), std::nullopt);

    // Both figures are passed for each tab, but a title uses only the one that belongs to it:
    // folders with 9 bytes of junk and 0 open stays "Ordner", and the guide stays plain with 9 and
    // 9.
    struct Case {
        OrganizeTab tab;
        qint64 junk;
        int open;
        QString title;
    };
    // The edges are 0, which adds nothing to a title, and 1, the smallest value that does. The
    // count 1234 also checks the German thousands point, giving "1.234".
    const QList<Case> cases{
        {OrganizeTab::spread, 5, 5, QStringLiteral("Wo liegt was")},
        {OrganizeTab::junk, 0, 3, QStringLiteral("Datenmüll")},
        {OrganizeTab::junk, 1, 0, QStringLiteral("Datenmüll · ") + kelvast::GermanFormat::bytes(1)},
        {OrganizeTab::junk, 2'500'000, 0, QStringLiteral("Datenmüll · ") + kelvast::GermanFormat::bytes(2'500'000)},
        {OrganizeTab::folders, 9, 0, QStringLiteral("Ordner")},
        {OrganizeTab::folders, 0, 1234, QStringLiteral("Ordner · 1.234")},
        {OrganizeTab::guide, 9, 9, QStringLiteral("Anleitung")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OrganizeResults::tabTitle(c.tab, c.junk, c.open), c.title) << qPrintable(c.title);
    EXPECT_EQ(OrganizeReveal::buttonText(), QStringLiteral("Im Dateimanager zeigen"));
}

TEST(OrganizeResultsTest, PlainTitlesWithoutJunkAndWithEveryFolderFitting)
{
    ResultsHost host;
    host.make(fittingSurvey(), TemplateID::kelvast);
    // These two zeros are the reason for the plain titles below. If the folder stopped fitting,
    // this line would fail first and point to the cause.
    EXPECT_EQ(host.page->derived()->openCount, 0);
    EXPECT_EQ(host.page->derived()->junkTotal, 0);
    EXPECT_EQ(host.titles(),
              (QStringList{QStringLiteral("Wo liegt was"), QStringLiteral("Datenmüll"), QStringLiteral("Ordner"),
                           QStringLiteral("Anleitung")}));
    ASSERT_NE(host.page->spreadTab(), nullptr);
}

TEST(OrganizeResultsTest, JunkOfNoBytesKeepsThePlainTitleButIsListed)
{
    OrganizePlace place = resultsDrivePlace({resultsFolder(QStringLiteral("2026/Japan"), {{OrganizeKind::photo, 2}})});
    // An empty folder is junk that weighs nothing. The title goes by bytes and stays plain, while
    // the tab goes by entries and still gets a card.
    place.emptyFolders = {QStringLiteral("Alt/Leer")};
    ResultsHost host;
    host.make(surveyOf({place}), TemplateID::kelvast, OrganizeTab::junk);
    EXPECT_EQ(host.titles().value(1), QStringLiteral("Datenmüll"));
    JunkTab* junk = host.page->junkTab();
    ASSERT_NE(junk, nullptr);
    ASSERT_EQ(junk->cards().size(), 1);
    JunkCard* card = junk->cards().first();
    // With a total of 0 bytes the card has no size label at all, so the pointer is null and must
    // be checked before use.
    EXPECT_EQ(card->bytesLabel(), nullptr);
    // The body and its entry rows exist only while the card is open, so the toggle has to come
    // before they are read.
    card->toggle();
    EXPECT_TRUE(card->isOpen());
    ASSERT_NE(card->body(), nullptr);
    ASSERT_EQ(card->entryRows().size(), 1);
    EXPECT_EQ(card->entryRows().first()->sizeLabel()->text(), QStringLiteral("leer"));
}

TEST(OrganizeResultsTest, WithoutAPrimaryDriveTheLayoutLiesOnTheRootAndCreatingGetsNoDrive)
{
    // A place of kind mac does not become the primary drive here, even though it holds recordings.
    // That leaves the strategy without a drive to lay folders out on.
    OrganizePlace home(QStringLiteral("/home/jana"), QStringLiteral("Dieser Rechner"), OrganizePlace::Kind::mac);
    home.folders = {resultsFolder(QStringLiteral("Pictures/Urlaub"), {{OrganizeKind::photo, 3}})};
    ResultsHost host;
    host.make(surveyOf({home}), TemplateID::ssd, OrganizeTab::folders);
    // This reference and the tab pointer below are for the first page only. The second make()
    // further down destroys that page, so neither may be used after it.
    const OrganizeResults::Derived& derived = *host.page->derived();
    EXPECT_EQ(derived.strategy.primaryID, std::nullopt);
    // Without a primary drive the layout is rooted at "/", while the create callback below
    // receives nullopt and not that root: "/" is never passed on as a place to create folders.
    EXPECT_EQ(derived.layout, kelvast::OrganizeLayout::onDrive(TemplateID::ssd, QStringLiteral("/"), std::nullopt));
    FoldersTab* folders = host.page->foldersTab();
    ASSERT_NE(folders, nullptr);
    ASSERT_NE(folders->createButton(), nullptr);
    folders->createButton()->click();
    // Comparing the whole list checks two things at once: that the click led to exactly one
    // request, and that the request carried no drive.
    EXPECT_EQ(host.created, (QList<std::optional<QString>>{std::nullopt}));
    // The home place's summary, whatever its proposals.
    ASSERT_EQ(folders->sections().size(), 1);
    EXPECT_EQ(folders->sections().first().summary->text(), QStringLiteral("Aufnahmen, die auf die SSD gehören"));

    // A drive with recordings is the primary one and reaches the host.
    host.make(fittingSurvey(), TemplateID::ssd, OrganizeTab::folders);
    // Calls the page directly instead of the button, so this half checks only which drive is
    // handed over. The list still holds the nullopt from the first page, hence last() below.
    host.page->createStructure();
    EXPECT_EQ(host.created.last(), std::optional<QString>(resultsDrive));
}

TEST(OrganizeResultsTest, ChoosingACardTellsTheHostFirstAndEverythingFollows)
{
    ResultsHost host;
    host.make(fittingSurvey(), TemplateID::kelvast, OrganizeTab::folders);
    EXPECT_EQ(host.titles().value(2), QStringLiteral("Ordner"));
    host.page->copyChecklist();
    ASSERT_EQ(host.copied.size(), 1);
    // Kept so that the checklist copied after the switch can be shown to differ, and not only to
    // match the expected text.
    const QString before = host.copied.last();
    EXPECT_TRUE(before.startsWith(QStringLiteral("# Aufräumen nach „") + OrganizeTemplate::kelvast().title));

    FoldersTab* folders = host.page->foldersTab();
    ASSERT_NE(folders, nullptr);
    // value() gives a null pointer when there are fewer cards, which the next assertion turns into
    // a readable failure; indexing would go out of bounds.
    TemplateCard* lightroom = folders->cards().value(2);
    ASSERT_NE(lightroom, nullptr);
    EXPECT_EQ(lightroom->layoutTemplate().id, TemplateID::lightroom);
    lightroom->click();
    // The host heard of the choice while the binding still held the old template.
    EXPECT_EQ(host.chosen, (QList<std::pair<TemplateID, TemplateID>>{{TemplateID::lightroom, TemplateID::kelvast}}));
    EXPECT_EQ(host.page->templateID(), TemplateID::lightroom);
    EXPECT_TRUE(lightroom->isSelected());
    EXPECT_FALSE(folders->cards().first()->isSelected());
    // Copying before the new values are there waits for them.
    host.page->copyChecklist();
    // The copy requested just above is delivered during this wait. Checking the copied list before
    // settling would still find only the first checklist.
    host.settle();
    // The same pointer as before the click: a change of template updates the existing tab and does
    // not rebuild it. The cards and sections read through it below depend on that.
    EXPECT_EQ(host.page->foldersTab(), folders);
    // Derives the values a second time from a fresh but equal survey, independent of the page. The
    // comparison is by value, so it covers all that the equality of Derived looks at.
    const OrganizeResults::Derived expected =
        OrganizeResults::derive(*fittingSurvey(), TemplateID::lightroom, {}, std::nullopt);
    EXPECT_EQ(*host.page->derived(), expected);
    // Guards the title check below: with 0 open folders the title would have no number, and the
    // expected text built there would be wrong. QString::number() is enough there because one
    // folder never needs a thousands point.
    ASSERT_GE(expected.openCount, 1);
    EXPECT_EQ(host.titles().value(2), QStringLiteral("Ordner · ") + QString::number(expected.openCount));
    // Exactly two: the copy that had to wait was carried out once, neither lost nor repeated when
    // the new values arrived.
    ASSERT_EQ(host.copied.size(), 2);
    EXPECT_EQ(host.copied.last(), OrganizeResults::checklist(expected, OrganizeTemplate::lightroom()));
    EXPECT_NE(host.copied.last(), before);
    ASSERT_NE(folders->sections().first().table, nullptr);
    // The filter is on by default, so a row that is shown at all must be an open one. For the
    // single folder of this survey that means it no longer fits.
    EXPECT_NE(folders->sections().first().table->rows().first().proposal.state, OrganizeProposal::State::fits);
}

TEST(OrganizeResultsTest, TheFilterIsOnEachTimeTheFoldersTabIsBuilt)
{
    ResultsHost host;
    host.make(fittingSurvey(), TemplateID::kelvast, OrganizeTab::folders);
    ASSERT_NE(host.page->foldersTab(), nullptr);
    // The filter belongs to the tab object and not to the page. It survives as long as the tab
    // does and starts switched on again with each new tab.
    EXPECT_TRUE(host.page->foldersTab()->onlyOpen());
    host.page->foldersTab()->filterToggle()->click();
    EXPECT_FALSE(host.page->foldersTab()->onlyOpen());
    // Choosing a template keeps the tab and its filter.
    host.page->foldersTab()->cards().value(3)->click();
    host.settle();
    EXPECT_FALSE(host.page->foldersTab()->onlyOpen());
    // Created after the page has settled, so the choice of the first tab is not counted.
    QSignalSpy tabs(host.page.get(), &OrganizeResults::tabChanged);
    // Emits the tab bar's own signal as a click on the second label would; index 1 is junk in the
    // order of organizetab::all().
    emit host.page->tabBar()->selectionRequested(1);
    EXPECT_EQ(host.page->tab(), OrganizeTab::junk);
    // Leaving a tab makes its accessor null, so pointers to the old tab must not be kept across a
    // switch.
    EXPECT_EQ(host.page->foldersTab(), nullptr);
    host.page->setTab(OrganizeTab::folders);
    ASSERT_NE(host.page->foldersTab(), nullptr);
    EXPECT_TRUE(host.page->foldersTab()->onlyOpen());
    EXPECT_TRUE(host.page->foldersTab()->filterToggle()->isChecked());
    // One change came from the tab bar and one from setTab(), so both ways announce themselves,
    // each once.
    EXPECT_EQ(tabs.size(), 2);
}

TEST(OrganizeResultsTest, TheStrategyCountsTheLibraryInventoryAndTheCatalogs)
{
    // A library whose one adventure lies in two spellings, and a Lightroom
    // catalog outside its area.
    auto survey = std::make_shared<Survey>();
    survey->places = {
        resultsDrivePlace({resultsFolder(QStringLiteral("2024/Japan"), {{OrganizeKind::photo, 3}}, 2024),
                           resultsFolder(QStringLiteral("Alt/Fotos"), {{OrganizeKind::lightroomCatalog, 1}})})};
    // The inventory is filled by hand. "2024/Alpen" and "2024/alpen" differ only in case, and each
    // holds one photo, so neither spelling is an empty leftover.
    kelvast::OrganizeLibrary::Inventory inventory;
    inventory.add(QStringLiteral("2024"));
    inventory.add(QStringLiteral("2024/Alpen"));
    inventory.add(QStringLiteral("2024/alpen"));
    inventory.add(QStringLiteral("2024/Alpen/a.jpg"), 10000, OrganizeKind::photo);
    inventory.add(QStringLiteral("2024/alpen/b.jpg"), 1000, OrganizeKind::photo);
    survey->library = inventory;
    // The catalog names the same drive and folder as the surveyed "Alt/Fotos" above. That folder
    // lies beside "/Bibliothek" and not below it, which puts the catalog outside the library.
    kelvast::OrganizeCatalog catalog;
    catalog.place = resultsDrive;
    catalog.folder = QStringLiteral("Alt/Fotos");
    catalog.entries = {{QStringLiteral("Reise Previews.lrdata"), true, 5000},
                       {QStringLiteral("Reise.lrcat"), false, 1000}};
    survey->catalogs = {catalog};
    const std::optional<QString> library = resultsDrive + QStringLiteral("/Bibliothek");

    ResultsHost host;
    host.make(survey, TemplateID::ssd, OrganizeTab::spread, true, library);
    // The expected strategy is made from the same parts of the survey that the page was given. The
    // second one differs only in the last two arguments, so any difference between them comes from
    // the inventory and the catalogs.
    const OrganizeStrategy withAll = OrganizeStrategy::make(survey->places, survey->duplicates, TemplateID::ssd, {},
                                                            library, survey->strays, survey->library, survey->catalogs);
    const OrganizeStrategy without = OrganizeStrategy::make(survey->places, survey->duplicates, TemplateID::ssd, {},
                                                            library, survey->strays, std::nullopt, {});
    const OrganizeStrategy& shown = host.page->derived()->strategy;
    EXPECT_EQ(shown, withAll);
    // Needed beside the equality above: if the inventory and catalogs changed nothing, both
    // strategies would be equal and the first check would pass even for a page that ignored them.
    EXPECT_NE(shown, without);
    EXPECT_EQ(shown.score, withAll.score);
    QStringList libraryTitles;
    for (const OrganizeStrategy::Step& step : shown.steps)
        if (step.kind == OrganizeStrategy::Step::Kind::library || step.kind == OrganizeStrategy::Step::Kind::catalogs)
            libraryTitles << step.title;
    // Two steps in total from these kinds. On failure the titles are printed, since the number
    // alone would not tell which step is missing or doubled.
    ASSERT_EQ(libraryTitles.size(), 2) << qPrintable(libraryTitles.join(QStringLiteral(" | ")));
    host.page->copyChecklist();
    ASSERT_EQ(host.copied.size(), 1);
    EXPECT_EQ(host.copied.first(),
              kelvast::OrganizeScanner::checklist(withAll, host.page->derived()->proposals,
                                                  host.page->derived()->categories, OrganizeTemplate::ssd()));
    // Looks for the titles in the copied text itself, so the steps must also survive the way
    // through the checklist and not only be part of the strategy.
    for (const QString& title : libraryTitles)
        EXPECT_TRUE(host.copied.first().contains(title)) << qPrintable(title);
    EXPECT_TRUE(host.copied.first().contains(QStringLiteral("Sauber-Wert: ") + QString::number(withAll.score)));
}

TEST(OrganizeResultsTest, SpreadCardsPillsBarsAndTargets)
{
    using Spread = OrganizeStrategy::Spread;
    using Location = OrganizeStrategy::Location;
    struct Case {
        const char* what;
        Spread spread;
        QString pill;
        bool empty;
    };
    // In each location the third value is the count and the fourth the bytes. The scattered case
    // gives its second location 2 files of 0 bytes, which still counts as a place of its own with
    // its own row.
    const QList<Case> cases{
        {"nothing found", Spread{OrganizeStrategy::Content::photos, {}, false, {}}, QString(), true},
        {"in one place", Spread{OrganizeStrategy::Content::videos, {{resultsDrive, "Archiv", 3, 3000, 1}}, false, {}},
         QStringLiteral("An einem Ort"), false},
        {"scattered",
         Spread{OrganizeStrategy::Content::photos,
                {{resultsDrive, "Archiv", 3, 3000, 1}, {"/home/jana", "Dieser Rechner", 2, 0, 1}},
                true,
                QStringLiteral("Liegt an zwei Orten.")},
         QStringLiteral("Verstreut"), false},
    };
    for (const Case& c : cases) {
        SpreadCard card(c.spread);
        // A missing pill is read as an empty string, so one comparison covers both the wrong text
        // and a pill that should not be there.
        EXPECT_EQ(card.pill() ? card.pill()->text() : QString(), c.pill) << c.what;
        EXPECT_EQ(card.emptyLine() != nullptr, c.empty) << c.what;
        if (c.empty) {
            EXPECT_EQ(card.emptyLine()->text(), QStringLiteral("Keine gefunden."));
        }
        EXPECT_EQ(card.locationRows().size(), c.spread.locations.size()) << c.what;
    }
    EXPECT_EQ(cases[1].spread.locations.first().count, 3);
    EXPECT_EQ(cases[0].spread.count(), 0);
    SpreadCard pillOnly(cases[1].spread);
    EXPECT_EQ(pillOnly.pill()->symbol(), std::optional<QString>(QStringLiteral("checkmark")));

    // Bars: the largest count is the full width; a largest count of 1 or 0 scales by 1.
    Spread bars{OrganizeStrategy::Content::photos,
                {Location{"a", "A", 10, 100, 1}, Location{"b", "B", 5, 0, 1}, Location{"c", "C", 0, 0, 0}},
                true,
                {}};
    // The scale is the largest count but never less than 1, which keeps barWidth() from dividing
    // by 0 when nothing was counted.
    EXPECT_EQ(SpreadCard::scale(bars), 10);
    EXPECT_EQ(SpreadCard::scale(Spread{OrganizeStrategy::Content::photos, {Location{"a", "A", 1, 1, 1}}, false, {}}),
              1);
    EXPECT_EQ(SpreadCard::scale(Spread{OrganizeStrategy::Content::photos, {Location{"a", "A", 0, 0, 0}}, false, {}}),
              1);
    EXPECT_DOUBLE_EQ(SpreadCard::barWidth(10, 10, 300), 300);
    // Width is the share of the largest count: 5 of 10 on a track of 300 fills 150.
    EXPECT_DOUBLE_EQ(SpreadCard::barWidth(5, 10, 300), 150);
    EXPECT_DOUBLE_EQ(SpreadCard::barWidth(0, 10, 300), 0);
    EXPECT_DOUBLE_EQ(SpreadCard::barWidth(1, 1, 300), 300);
    SpreadCard barCard(bars);
    barCard.resize(420, barCard.sizeHint().height());
    // Takes the larger of two heights because heightForWidth() gives -1 for a widget whose height
    // does not depend on its width. The filled widths below are read after the picture has been
    // taken at this size.
    saveGrab(&barCard, QStringLiteral("organize-spread-card"),
             QSize(420, std::max(barCard.heightForWidth(420), barCard.sizeHint().height())));
    const QList<SpreadBar*> drawn = barCard.findChildren<SpreadBar*>();
    ASSERT_EQ(drawn.size(), 3);
    // Counts of 10 and 5 should give a bar and half a bar; half a pixel of tolerance allows for
    // rounding.
    EXPECT_NEAR(drawn[1]->filledWidth(), drawn[0]->filledWidth() / 2, 0.5);
    EXPECT_EQ(drawn[0]->filledWidth(), drawn[0]->width());
    EXPECT_EQ(drawn[2]->filledWidth(), 0);
    // A location of 0 bytes shows its count but no size.
    const QList<QWidget*>& rows = barCard.locationRows();
    EXPECT_EQ(labelTexts(rows[0], QStringLiteral("spreadBytes")), QStringList{kelvast::GermanFormat::bytes(100)});
    // The second location has 5 files but 0 bytes. Its size label is left out entirely, while the
    // count still appears.
    EXPECT_TRUE(labelTexts(rows[1], QStringLiteral("spreadBytes")).isEmpty());
    EXPECT_EQ(labelTexts(rows[1], QStringLiteral("spreadCount")), QStringList{QStringLiteral("5")});

    // The target picture: no divider under the last row; no targets, only the top hairline.
    OrganizeStrategy strategy;
    // Three targets are the smallest table with a first, a middle and a last row, so the divider
    // rule is tried at each position.
    strategy.targets = {
        {std::nullopt, QStringLiteral("Fotos"), QStringLiteral("Bibliothek/<Jahr>"), QStringLiteral("a")},
        {std::nullopt, QStringLiteral("Videos"), QStringLiteral("Bibliothek/<Jahr>"), QStringLiteral("b")},
        {std::nullopt, QStringLiteral("Kataloge"), QStringLiteral("Lightroom"), QStringLiteral("c")}};
    SpreadTab tab(strategy);
    ASSERT_EQ(tab.targetRows().size(), 3);
    EXPECT_TRUE(tab.hasDividerBelow(0));
    EXPECT_TRUE(tab.hasDividerBelow(1));
    EXPECT_FALSE(tab.hasDividerBelow(2));
    // One hairline at the top and one between each pair of rows: 1 + 2 = 3. The table without
    // targets below keeps only the top one.
    EXPECT_EQ(tab.findChild<QWidget*>(QStringLiteral("targetTable"))->findChildren<HairlineRule*>().size(), 3);
    SpreadTab none{OrganizeStrategy{}};
    EXPECT_TRUE(none.targetRows().isEmpty());
    EXPECT_EQ(none.findChild<QWidget*>(QStringLiteral("targetTable"))->findChildren<HairlineRule*>().size(), 1);
}

TEST(OrganizeResultsTest, FolderSectionsFollowTheFilter)
{
    OrganizePlace empty(QStringLiteral("/media/jana/Leer"), QStringLiteral("Leer"), OrganizePlace::Kind::drive);
    OrganizePlace fitting =
        resultsDrivePlace({resultsFolder(QStringLiteral("2026/Japan"), {{OrganizeKind::photo, 4}})});
    // The proposals come from the real planner, and the two assertions below make sure the folder
    // fits. Without that, the filter checks would test something else.
    const QList<OrganizeProposal> fits =
        kelvast::OrganizePlanner::proposals(fitting, TemplateID::kelvast, std::nullopt, std::nullopt);
    ASSERT_EQ(fits.size(), 1);
    ASSERT_EQ(fits.first().state, OrganizeProposal::State::fits);
    FoldersTab::ProposalPairs pairs{{fitting, fits}, {empty, {}}};
    // The empty function before the last argument is the one for creating folders; it is what
    // leaves this tab without a create button.
    FoldersTab tab(pairs, {fitting, empty}, OrganizeTemplate::kelvast(), TemplateID::kelvast, TemplateID::ssd, {}, {},
                   {}, [] {});
    ASSERT_EQ(tab.sections().size(), 2);
    // The filter hides rows that fit, and here that is the only one. The section then has no table
    // object at all and shows a line of text in its place.
    EXPECT_EQ(tab.sections()[0].table, nullptr);
    EXPECT_EQ(tab.sections()[0].emptyLine->text(),
              QStringLiteral("Alles passt zur Vorlage „") + OrganizeTemplate::kelvast().title + QStringLiteral("“."));
    EXPECT_EQ(tab.sections()[0].summary->text(), QStringLiteral("1 von 1 Ordnern passen"));
    // A place without proposals has its own wording, which stays the same when the filter is
    // switched off below. The two kinds of empty section must not be merged.
    EXPECT_EQ(tab.sections()[1].emptyLine->text(), QStringLiteral("Keine Aufnahmen, Projekte oder Kataloge."));
    EXPECT_EQ(tab.sections()[1].summary->text(), QStringLiteral("0 von 0 Ordnern passen"));
    // No callback from the host: no button that does nothing.
    EXPECT_EQ(tab.createButton(), nullptr);

    // Sections are read again through tab.sections() after this call, because the change of filter
    // replaces a line of text with a table.
    tab.setOnlyOpen(false);
    ASSERT_NE(tab.sections()[0].table, nullptr);
    ASSERT_EQ(tab.sections()[0].table->rows().size(), 1);
    EXPECT_EQ(ProposalRow::pillText(tab.sections()[0].table->rows().first().proposal.state), QStringLiteral("passt"));
    EXPECT_FALSE(tab.sections()[0].table->rows().first().showsTarget());
    EXPECT_EQ(tab.sections()[1].emptyLine->text(), QStringLiteral("Keine Aufnahmen, Projekte oder Kataloge."));

    // Each row finds its surveyed folder, in the planner's order or out of it.
    OrganizePlace two = resultsDrivePlace({resultsFolder(QStringLiteral("A"), {{OrganizeKind::photo, 1}}),
                                           resultsFolder(QStringLiteral("B"), {{OrganizeKind::video, 2}})});
    const auto proposalAt = [](const QString& source) {
        return OrganizeProposal{resultsDrive, source, QStringLiteral("2026/") + source, OrganizeProposal::State::move,
                                QStringLiteral("Gehört unter sein Jahr")};
    };
    // The first order matches the surveyed folders, the second reverses it, and the third puts a
    // row without a folder in front. That last row shifts the others by one, so pairing rows and
    // folders by position would fail.
    for (const QStringList& order : {QStringList{"A", "B"}, QStringList{"B", "A"}, QStringList{"", "B", "A"}}) {
        QList<OrganizeProposal> ordered;
        for (const QString& source : order)
            ordered.append(proposalAt(source));
        FoldersTab orderTab({{two, ordered}}, {two}, OrganizeTemplate::kelvast(), TemplateID::kelvast, TemplateID::ssd,
                            {}, {}, {}, [] {});
        ASSERT_NE(orderTab.sections().first().table, nullptr);
        const QList<ProposalRow>& shown = orderTab.sections().first().table->rows();
        ASSERT_EQ(shown.size(), order.size());
        for (const ProposalRow& row : shown) {
            if (row.proposal.source.isEmpty()) {
                // An empty source stands for the top level of the place, which has no surveyed
                // folder of its own. Such a row is kept, with a null folder pointer.
                EXPECT_EQ(row.folder, nullptr);
            } else {
                // A missing folder is turned into an empty string, so it is reported as a mismatch
                // together with the order tried, and does not crash the test.
                EXPECT_EQ(row.folder ? row.folder->path : QString(), row.proposal.source)
                    << qPrintable(order.join(QLatin1Char(',')));
            }
        }
    }

    // Many rows: a table of 1,500 proposals paints only what is exposed.
    QList<OrganizeProposal> many;
    for (int i = 0; i < 1500; ++i)
        many.append({resultsDrive, QStringLiteral("Ordner %1").arg(i), QStringLiteral("2026/Ordner %1").arg(i),
                     OrganizeProposal::State::move, QStringLiteral("Gehört unter sein Jahr")});
    QList<ProposalRow> rows;
    // Each row holds a pointer to the place, not a copy, so the place must live as long as the
    // table does. The folder pointer may be null.
    for (const OrganizeProposal& p : many)
        rows.append({p, &fitting, nullptr});
    ProposalTable table(rows);
    // One unit for the top line, 1500 rows, and 1499 dividers, since the last row has none below
    // it.
    EXPECT_EQ(table.height(), 1 + 1500 * ProposalRow::height() + 1499);
    EXPECT_TRUE(table.hasDividerBelow(0));
    EXPECT_FALSE(table.hasDividerBelow(1499));
}

TEST(OrganizeResultsTest, FoldersTabCardsAndButtons)
{
    struct Case {
        const char* what;
        std::function<void()> create;
        QStringList folders;
        bool shown;
    };
    // The button needs both folders in the template and a callback from the host; the second and
    // third cases each take one of the two away.
    const QList<Case> cases{
        {"with folders and a host that creates", [] {}, {QStringLiteral("Bibliothek")}, true},
        {"a template without folders", [] {}, {}, false},
        {"no host callback", {}, {QStringLiteral("Bibliothek")}, false},
    };
    for (const Case& c : cases) {
        OrganizeTemplate layout = OrganizeTemplate::ssd();
        layout.folders = c.folders;
        FoldersTab tab({}, {}, layout, TemplateID::ssd, TemplateID::davinci, {}, {}, c.create, [] {});
        // The button may be missing or merely hidden; both count as not shown. isHidden() is used
        // because this tab is never put on screen, where isVisible() would be false in every case.
        EXPECT_EQ(tab.createButton() != nullptr && !tab.createButton()->isHidden(), c.shown) << c.what;
        if (tab.createButton()) {
            EXPECT_EQ(tab.createButton()->toolTip(),
                      QStringLiteral("Legt die Ordner der Vorlage in einem Ziel an, das "
                                     "du wählst. Dateien fasst Quorvel nicht an."));
        }
    }
    // The selected and the recommended template are different on purpose, so the pill and the
    // highlight must each follow their own value.
    FoldersTab tab({}, {}, OrganizeTemplate::ssd(), TemplateID::ssd, TemplateID::davinci, {}, {}, {}, [] {});
    ASSERT_EQ(tab.cards().size(), 4);
    for (TemplateCard* card : tab.cards()) {
        const bool recommended = card->layoutTemplate().id == TemplateID::davinci;
        const bool selected = card->layoutTemplate().id == TemplateID::ssd;
        EXPECT_EQ(!card->recommendedPill()->isHidden(), recommended);
        EXPECT_EQ(card->isSelected(), selected);
        EXPECT_EQ(card->fill(), selected ? Palette::accentTint() : Palette::paper());
        EXPECT_EQ(card->border(), selected ? Palette::accent() : Palette::hairline());
        EXPECT_DOUBLE_EQ(card->borderWidth(), selected ? 1.5 : 1.0);
    }
    EXPECT_EQ(TemplateCard::treeLine(QStringLiteral("    2026")), QStringLiteral("      2026"));
    // Each pair of spaces becomes three and a single space left over stays: the runs of 2, 2 and 3
    // become 3, 3 and 4. The four spaces in the line above become six.
    EXPECT_EQ(TemplateCard::treeLine(QStringLiteral("  a  b   c")), QStringLiteral("   a   b    c"));
    EXPECT_EQ(TemplateCard::treeLine(QStringLiteral("x")), QStringLiteral("x"));
}

TEST(OrganizeResultsTest, ProposalRowsTellSourceTargetDetailAndReveal)
{
    RevealRecorder reveal;
    OrganizePlace drive = resultsDrivePlace({resultsFolder(QStringLiteral("Clips"), {{OrganizeKind::video, 3}})});
    OrganizePlace home(QStringLiteral("/home/jana"), QStringLiteral("Dieser Rechner"), OrganizePlace::Kind::mac);
    // Refers to the folder inside the drive's list, and the rows below keep its address. The list
    // must not be changed while they are in use.
    const OrganizeFolder& clips = drive.folders.first();
    struct Case {
        const char* what;
        ProposalRow row;
        QString source;
        QString detail;
        QString revealed;
    };
    // Each row is a proposal, then its place, then its surveyed folder. Without a folder the
    // detail line is the reason alone; with one, the count and the size follow.
    const QList<Case> cases{
        {"the top level",
         {{resultsDrive, QString(), QStringLiteral("Eingang/Lose Dateien"), OrganizeProposal::State::review,
           QStringLiteral("Lose Dateien")},
          &drive,
          nullptr},
         QStringLiteral("Oberste Ebene"),
         QStringLiteral("Lose Dateien"),
         resultsDrive},
        {"a folder of videos",
         {{resultsDrive, QStringLiteral("Clips"), QStringLiteral("2026/Clips"), OrganizeProposal::State::move,
           QStringLiteral("Gehört unter sein Jahr")},
          &drive,
          &clips},
         QStringLiteral("Clips"),
         QStringLiteral("Gehört unter sein Jahr · 3 Videos · ") + kelvast::GermanFormat::bytes(3000),
         resultsDrive + QStringLiteral("/Clips")},
        {"a home folder by its German name",
         {{QStringLiteral("/home/jana"), QStringLiteral("Pictures/Urlaub"), QStringLiteral("Archiv/2026/Urlaub"),
           OrganizeProposal::State::move, QStringLiteral("Gehört auf die SSD")},
          &home,
          nullptr},
         QStringLiteral("Bilder/Urlaub"),
         QStringLiteral("Gehört auf die SSD"),
         QStringLiteral("/home/jana/Pictures/Urlaub")},
    };
    // The home case keeps two names apart: the text shown says "Bilder", while the path to reveal
    // keeps "Pictures", the name in the file system.
    for (const Case& c : cases) {
        EXPECT_EQ(c.row.sourceText(), c.source) << c.what;
        EXPECT_EQ(c.row.detailLine(), c.detail) << c.what;
        EXPECT_EQ(c.row.revealPath(), c.revealed) << c.what;
        EXPECT_TRUE(c.row.showsTarget()) << c.what;
    }
    // Photos and raw photos are counted together as "Fotos": 2 + 1 = 3 files of 1000 bytes each,
    // hence 3000.
    OrganizeFolder mixed =
        resultsFolder(QStringLiteral("Mix"), {{OrganizeKind::photo, 2}, {OrganizeKind::rawPhoto, 1}});
    const ProposalRow photos{{resultsDrive, QStringLiteral("Mix"), QStringLiteral("Mix"), OrganizeProposal::State::fits,
                              QStringLiteral("Passt")},
                             &drive,
                             &mixed};
    EXPECT_EQ(photos.detailLine(), QStringLiteral("Passt · 3 Fotos · ") + kelvast::GermanFormat::bytes(3000));
    // A folder that fits stays where it is, so its row shows no target.
    EXPECT_FALSE(photos.showsTarget());
    EXPECT_EQ(ProposalRow::pillText(OrganizeProposal::State::review), QStringLiteral("prüfen"));
    EXPECT_EQ(ProposalRow::pillStyle(OrganizeProposal::State::move), StatusPill::Style::neutral);
    EXPECT_EQ(ProposalRow::pillStyle(OrganizeProposal::State::review), StatusPill::Style::warn);

    // A click on a row's magnifier shows it; a click beside it does nothing.
    ProposalTable table({cases[0].row, cases[1].row});
    // The rectangles of rows and magnifiers are taken from the table's geometry, so the width has
    // to be set before they are asked for and clicked.
    table.resize(700, table.height());
    const QRectF second = table.rowRect(1);
    QTest::mouseClick(&table, Qt::LeftButton, {}, ProposalRow::magnifierRect(second).center().toPoint());
    // Same row and same height, but at x = 200, away from the magnifier. It must add no entry to
    // the recorder.
    QTest::mouseClick(&table, Qt::LeftButton, {}, QPoint(200, int(second.center().y())));
    table.reveal(0);
    // The order shows who caused what: the click on the second row first, then the direct
    // reveal(0), which leads to the drive's root.
    EXPECT_EQ(reveal.shown, (QList<QStringList>{{resultsDrive + QStringLiteral("/Clips")}, {resultsDrive}}));
    saveGrab(&table, QStringLiteral("organize-proposal-rows"), QSize(700, table.height()));
}

TEST(OrganizeResultsTest, JunkTabStatesCountsAndEntries)
{
    RevealRecorder reveal;
    JunkTab none({}, {});
    ASSERT_NE(none.emptyState(), nullptr);
    EXPECT_EQ(none.emptyState()->titleLabel()->text(), QStringLiteral("Kein Datenmüll gefunden."));
    EXPECT_EQ(none.summary(), nullptr);
    EXPECT_TRUE(none.cards().isEmpty());

    using Kind = kelvast::OrganizeJunk::Kind;
    using Category = kelvast::OrganizeJunk::Category;
    using Entry = kelvast::OrganizeJunk::Entry;
    // Makes n entries with distinct folders and the same size each, so a category's total is n
    // times the bytes. The last value is how often an entry occurs and is 1 unless given.
    const auto entries = [](int n, qint64 bytes, int count = 1) {
        QList<Entry> list;
        for (int i = 0; i < n; ++i)
            list.append({resultsDrive, QStringLiteral("Archiv"), QStringLiteral("Ordner %1").arg(i), bytes, count});
        return list;
    };
    const QString tail = QStringLiteral("Quorvel löscht nichts davon: Du siehst, wo es liegt, und entscheidest im "
                                        "Dateimanager.");
    const Category one{Kind::resolveCache, entries(1, 2000)};
    EXPECT_EQ(JunkTab::summaryText({one}),
              kelvast::GermanFormat::bytes(2000) + QStringLiteral(" in einer Kategorie. ") + tail);
    // Five entries of 100 bytes add 500 to the 2000 of the first category, so the summary of both
    // must say 2500.
    const Category five{Kind::installers, entries(5, 100)};
    // A single category is written out as "einer Kategorie", while more are given as a figure. The
    // closing sentence is the same for both.
    EXPECT_EQ(JunkTab::summaryText({one, five}),
              kelvast::GermanFormat::bytes(2500) + QStringLiteral(" in 2 Kategorien. ") + tail);

    struct AmountCase {
        Category category;
        QString amount;
    };
    // The noun depends on the kind, folders for some and files for others, and its form on the
    // number of entries. 1200 again checks the thousands point.
    const QList<AmountCase> amounts{
        {one, QStringLiteral("1 Ordner")},
        {five, QStringLiteral("5 Dateien")},
        {Category{Kind::duplicates, entries(1, 10)}, QStringLiteral("1 Datei")},
        {Category{Kind::emptyFolders, entries(1200, 0)}, QStringLiteral("1.200 Ordner")},
    };
    for (const AmountCase& c : amounts)
        EXPECT_EQ(JunkCard::amountText(c.category), c.amount);
    EXPECT_EQ(JunkCard::symbol(Kind::cameraProxies), QStringLiteral("video.badge.ellipsis"));
    EXPECT_TRUE(JunkCard::countsFolders(Kind::emptyFolders));
    EXPECT_FALSE(JunkCard::countsFolders(Kind::cameraProxies));

    struct ListCase {
        int entries;
        int rows;
        QString more;
    };
    // A card lists at most 12 entries. Exactly 12 need no further line; with 13 there are still 12
    // rows, and the line below them accounts for the 1 that is left.
    for (const ListCase& c :
         QList<ListCase>{{12, 12, QString()}, {13, 12, QStringLiteral("1 weitere in der Checkliste")}}) {
        JunkCard card(Category{Kind::emptyFolders, entries(c.entries, 0)}, nullptr);
        EXPECT_EQ(card.body(), nullptr);
        card.toggle();
        EXPECT_EQ(card.entryRows().size(), c.rows);
        EXPECT_EQ(card.moreLine() ? card.moreLine()->text() : QString(), c.more);
        EXPECT_EQ(card.entryRows().first()->sizeLabel()->text(), QStringLiteral("leer"));
        EXPECT_EQ(card.regeneratesPill(), nullptr);
        card.toggle();
        EXPECT_FALSE(card.isOpen());
        // Closing removes the body again, so entry rows must not be held across a toggle.
        EXPECT_EQ(card.body(), nullptr);
    }
    JunkCard cache(one, nullptr);
    // Only the kinds that a program creates again carry this pill: the cache has it, the empty
    // folders above do not.
    ASSERT_NE(cache.regeneratesPill(), nullptr);
    EXPECT_EQ(cache.regeneratesPill()->text(), QStringLiteral("legt das Programm neu an"));
    EXPECT_EQ(cache.bytesLabel()->text(), kelvast::GermanFormat::bytes(2000));
    QTest::mouseClick(cache.header(), Qt::LeftButton);
    EXPECT_TRUE(cache.isOpen());
    // The card counts as open at once, but the chevron turns over some time, so its final angle
    // has to be waited for.
    EXPECT_TRUE(kelvast::testing::waitFor([&] { return cache.chevronAngle() == 90; }));
    // The label holds rich text because of the bold lead, so the plain advice is escaped before it
    // is appended; characters such as "<" would otherwise be read as markup.
    EXPECT_EQ(cache.findChild<QLabel*>(QStringLiteral("junkHowTo"))->text(),
              QStringLiteral("<b>So geht’s:</b> ") + kelvast::OrganizeJunk::howTo(Kind::resolveCache).toHtmlEscaped());

    // Once is the normal case and gets no text, so the label is left out as well, as the entry
    // counted once shows further down.
    EXPECT_EQ(JunkEntryRow::countText(1), QString());
    EXPECT_EQ(JunkEntryRow::countText(2), QStringLiteral("2×"));
    EXPECT_EQ(JunkEntryRow::countText(1500), QStringLiteral("1.500×"));
    EXPECT_EQ(JunkEntryRow::sizeText(0), QStringLiteral("leer"));
    EXPECT_EQ(JunkEntryRow::sizeText(5000), kelvast::GermanFormat::bytes(5000));

    // An entry on the home place shows the German folder name; without its place the path as stored.
    OrganizePlace home(QStringLiteral("/home/jana"), QStringLiteral("Dieser Rechner"), OrganizePlace::Kind::mac);
    const Entry download{QStringLiteral("/home/jana"), QStringLiteral("Dieser Rechner"),
                         QStringLiteral("Downloads/Setup"), 300, 2};
    JunkEntryRow found(download, &home);
    const Entry pictures{QStringLiteral("/home/jana"), QStringLiteral("Dieser Rechner"), QStringLiteral("Pictures/x"),
                         1, 1};
    JunkEntryRow withPlace(pictures, &home);
    // The same entry without its place. The German name is looked up through the place, so the row
    // falls back to the path as stored.
    JunkEntryRow withoutPlace(pictures, nullptr);
    EXPECT_EQ(withPlace.pathText(), QStringLiteral("Bilder/x"));
    EXPECT_EQ(withoutPlace.pathText(), QStringLiteral("Pictures/x"));
    EXPECT_EQ(found.countLabel()->text(), QStringLiteral("2×"));
    EXPECT_EQ(withPlace.countLabel(), nullptr);
    EXPECT_EQ(found.magnifier()->toolTip(), QStringLiteral("Im Dateimanager zeigen"));
    EXPECT_EQ(found.magnifier()->accessibleName(), QStringLiteral("Im Dateimanager zeigen"));
    found.magnifier()->click();
    // The reveal path is the place's root plus the stored folder name, never the German one on
    // display. One click gives exactly one call.
    EXPECT_EQ(reveal.shown, (QList<QStringList>{{QStringLiteral("/home/jana/Downloads/Setup")}}));
}

TEST(OrganizeResultsTest, GuideSectionNumbersItsSteps)
{
    OrganizeTemplate layout = OrganizeTemplate::davinci();
    // Without any step both lists compared below would be empty and the test would pass without
    // checking a thing.
    ASSERT_FALSE(layout.guide.isEmpty());
    GuideSection guide(layout);
    EXPECT_EQ(guide.heading()->text(), QStringLiteral("Anleitung: ") + layout.title);
    QStringList numbers;
    for (const QLabel* label : guide.numbers())
        numbers << label->text();
    QStringList expected;
    // Counts from 1 up to and including the number of steps, since the labels number the steps for
    // a reader.
    for (int i = 1; i <= layout.guide.size(); ++i)
        expected << QString::number(i);
    EXPECT_EQ(numbers, expected);
    layout.guide.clear();
    GuideSection bare(layout);
    EXPECT_TRUE(bare.numbers().isEmpty());
    // With no steps only the heading label is left; no number or text label may remain.
    EXPECT_EQ(bare.findChildren<QLabel*>().size(), 1);
}

TEST(OrganizeResultsTest, PicturesOfEveryTab)
{
    OrganizePlace drive = resultsDrivePlace(
        {resultsFolder(QStringLiteral("2026/Japan"), {{OrganizeKind::photo, 40}, {OrganizeKind::video, 3}}),
         resultsFolder(QStringLiteral("Reise Island"), {{OrganizeKind::rawPhoto, 12}}, 2025),
         resultsFolder(QStringLiteral("Schnitt"), {{OrganizeKind::davinciProject, 1}, {OrganizeKind::video, 8}})});
    // The sizes are above 0, so that the junk tab's title carries a total; the check after the
    // loop relies on it. The empty folder below adds a category without any bytes.
    drive.junk = {
        {kelvast::OrganizeJunk::Kind::resolveCache, QStringLiteral("Schnitt/CacheClip"), 4'000'000'000, std::nullopt},
        {kelvast::OrganizeJunk::Kind::installers, QStringLiteral("Setup/Resolve.dmg"), 3'000'000, std::nullopt}};
    drive.emptyFolders = {QStringLiteral("Alt/Leer")};
    OrganizePlace home(QStringLiteral("/home/jana"), QStringLiteral("Dieser Rechner"), OrganizePlace::Kind::mac);
    home.folders = {resultsFolder(QStringLiteral("Pictures/Urlaub"), {{OrganizeKind::photo, 7}})};
    ResultsHost host;
    host.make(surveyOf({drive, home}), TemplateID::kelvast);
    for (const OrganizeTab tab : organizetab::all()) {
        host.page->setTab(tab);
        ASSERT_NE(host.page->shownTab(), nullptr);
        // junkTab() is null while another tab is shown, so this opens the first card only in the
        // junk picture, where its body should be seen.
        if (JunkTab* junk = host.page->junkTab())
            junk->cards().first()->toggle();
        // A tab built while the page is shown comes in with the next events.
        QCoreApplication::processEvents();
        // Makes the layout take in the new tab now; the heights asked for next would otherwise
        // still be those of the tab before.
        host.page->layout()->activate();
        // Uses the largest of the three heights so that nothing is cut off at the bottom.
        // heightForWidth() may be -1 and then simply loses.
        const int height = std::max(
            {host.page->heightForWidth(1100), host.page->minimumSizeHint().height(), host.page->sizeHint().height()});
        const QImage picture =
            saveGrab(host.page.get(), QStringLiteral("organize-tab-") + toString(tab), QSize(1100, height));
        EXPECT_FALSE(picture.isNull());
    }
    EXPECT_TRUE(host.titles().value(1).startsWith(QStringLiteral("Datenmüll · ")));
    EXPECT_TRUE(host.titles().value(2).startsWith(QStringLiteral("Ordner · ")));
}

TEST(OrganizeResultsTest, ThePageWritesTheProgressOfEachPhase)
{
    EXPECT_EQ(OrganizePage::progressText({1234, QStringLiteral("Archiv · 2026")}),
              QStringLiteral("Liest 1.234 Dateien … Archiv · 2026"));
    // The phase is recognised by the scanner's own text in the second field. In these two phases
    // the 5 files read do not appear in the line.
    EXPECT_EQ(OrganizePage::progressText({5, kelvast::OrganizeScanner::checkingDuplicates()}),
              QStringLiteral("Prüft Doppeltes …"));
    EXPECT_EQ(OrganizePage::progressText({5, kelvast::OrganizeScanner::checkingResidues()}),
              QStringLiteral("Sucht Reste früherer Durchläufe …"));
}

class OrganizeHostTest : public AppCoreTest {
protected:
    // The order is part of the cleanup: running surveys finish, their events are delivered,
    // pending writes reach the disk, and only then is the history file removed. Removing it
    // earlier would let a late write bring it back.
    void TearDown() override
    {
        // A survey records its check in the run's support folder: end
        // without it, so no later test finds this test's history.
        kelvast::testing::waitForPools();
        // Work finished on a pool thread may have queued events for this thread. They are handled
        // before the wait for writes, so that a write started by them is waited for too.
        QCoreApplication::processEvents();
        SupportFile::waitForWrites();
        QFile::remove(OrganizeHistoryStore::file());
        AppCoreTest::TearDown();
    }
};

TEST_F(OrganizeHostTest, TheButtonSurveysOnAPoolThreadAndShowsTheResults)
{
    SidebarServices services(tempPath(QStringLiteral("support/arrangement.json")));
    AppModel model(&services);
    // Leaves this computer out of the survey, so the test reads only the folder it creates and the
    // page starts with no place to check.
    defaults().setBool(QStringLiteral("organizeIncludesMac"), false);
    OrganizePage none(&model.organizePage());
    ASSERT_NE(none.scanButton(), nullptr);
    EXPECT_FALSE(none.scanButton()->isEnabled()) << "nothing chosen";

    const QString disk = tempPath(QStringLiteral("Platte"));
    ASSERT_TRUE(kelvast::testing::writeFile(disk + QStringLiteral("/Bibliothek/2026/Alpen/a.jpg"), "jpeg"));
    for (const char* name : {"b.jpg", "c.jpg"})
        ASSERT_TRUE(kelvast::testing::writeFile(disk + QStringLiteral("/Reise Island/") + QLatin1String(name), "j"));
    // The 5000 bytes give the junk total a value above 0, which the tab title checked further down
    // needs.
    ASSERT_TRUE(kelvast::testing::writeFile(disk + QStringLiteral("/Setup/Resolve.dmg"), QByteArray(5000, 'x')));
    services.library->setFolder(disk + QStringLiteral("/Bibliothek"));
    OrganizePage page(&model.organizePage());
    // The folder is taken in as an extra place and read by the real scanner.
    page.chooseFolders = [&disk](const QString&) { return QStringList{disk}; };
    page.addFolders();
    ASSERT_NE(page.scanButton(), nullptr);
    ASSERT_TRUE(page.scanButton()->isEnabled());
    EXPECT_EQ(page.scanButton()->text(), QStringLiteral("Prüfen"));
    page.scanButton()->click();
    // The click returns before the survey has run.
    EXPECT_TRUE(page.isScanning());
    EXPECT_EQ(page.flow(), nullptr);
    EXPECT_EQ(page.scanButton(), nullptr);
    // The flow comes first; the full results wait under "Alle Einzelheiten".
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return page.flow() && page.flow()->isCurrent(); }));
    EXPECT_EQ(page.flow()->results(), nullptr);
    EXPECT_FALSE(page.flow()->stepCards().isEmpty());
    page.flow()->detailsButton()->click();
    OrganizeResults* results = nullptr;
    // The results are created after the click and then need time for their values, so the pointer
    // is fetched anew in each round and kept only once it is current.
    ASSERT_TRUE(kelvast::testing::waitFor([&] {
        results = page.flow()->results();
        return results && results->isCurrent();
    }));
    EXPECT_FALSE(page.isScanning());
    ASSERT_NE(page.rescanButton(), nullptr);
    EXPECT_EQ(page.rescanButton()->text(), QStringLiteral("Neu prüfen"));
    // One place only: the library folder lies inside the chosen folder and does not add a place of
    // its own.
    ASSERT_EQ(results->survey().places.size(), 1);
    EXPECT_EQ(results->survey().places.first().root, QDir::cleanPath(disk));
    EXPECT_TRUE(results->tabBar()->labels().value(1).startsWith(QStringLiteral("Datenmüll · ")));
    EXPECT_EQ(results->library(), std::optional<QString>(disk + QStringLiteral("/Bibliothek")));

    // The template chosen on the page is the stored one.
    results->setTab(OrganizeTab::folders);
    ASSERT_NE(results->foldersTab(), nullptr);
    // Card 1 is davinci, as the stored template shows right after the click. The setting is
    // written at once, before the page has derived its new values.
    results->foldersTab()->cards().value(1)->click();
    EXPECT_EQ(OrganizeSettings::templateID(), TemplateID::davinci);
    EXPECT_EQ(defaults().string(QStringLiteral("organizeTemplate")), std::optional<QString>(QStringLiteral("davinci")));
    // The checklist compared below is made from derived(), so the values for the new template must
    // be there before the copy button is clicked.
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return results->isCurrent(); }));
    // The page creates folders, so the tab offers it.
    EXPECT_NE(results->foldersTab()->createButton(), nullptr);
    results->foldersTab()->copyButton()->click();
    EXPECT_EQ(kelvast::platform::Clipboard::text(),
              OrganizeResults::checklist(*results->derived(), OrganizeTemplate::davinci()));
    ASSERT_TRUE(model.windowState().toast().has_value());
    EXPECT_EQ(model.windowState().toast()->text, QStringLiteral("Checkliste kopiert"));
}

TEST_F(OrganizeHostTest, TheStandGivesWayToTheFlowOnceASurveyIsThere)
{
    SidebarServices services(tempPath(QStringLiteral("support/arrangement.json")));
    AppModel model(&services);
    const QString disk = tempPath(QStringLiteral("Platte"));
    ASSERT_TRUE(kelvast::testing::writeFile(disk + QStringLiteral("/Reise Island/b.jpg"), "j"));
    services.library->setFolder(disk + QStringLiteral("/Bibliothek"));
    // One check from the day before, with a score of 70. Together with the "organizeSetUp" value
    // below it puts the page in the state where the stand is shown before any new survey.
    kelvast::OrganizeHistory history;
    kelvast::OrganizeHistory::Entry check(QUuid::createUuid(), QDateTime::currentDateTimeUtc().addDays(-1),
                                          kelvast::OrganizeHistory::Entry::Kind::check, 70);
    history.entries = {check};
    model.organizeHistory().setHistory(history);
    defaults().setString(QStringLiteral("organizeSetUp"), disk);
    defaults().setBool(QStringLiteral("organizeIncludesMac"), false);

    QWidget host;
    auto* column = new QVBoxLayout(&host);
    // The page has the window as its parent and is deleted with it, so it must not be deleted
    // separately.
    auto* page = new OrganizePage(&model.organizePage(), &host);
    page->chooseFolders = [&disk](const QString&) { return QStringList{disk}; };
    page->addFolders();
    column->addWidget(page);
    host.resize(900, 1000);
    // The window is really shown because isVisible() is true only when all parents are visible
    // too; the checks on the stand and the cloud section depend on it.
    host.show();
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return page->standView() && page->standView()->isVisible(); }));
    EXPECT_EQ(page->placesCard(), nullptr) << "set up: the places card is hidden";
    ASSERT_NE(page->scanButton(), nullptr);
    // The label already speaks of checking again, although this page has not run a survey yet: the
    // check in the history is enough.
    EXPECT_EQ(page->scanButton()->text(), QStringLiteral("Neu prüfen"));
    page->scanButton()->click();
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return page->flow() && page->flow()->isCurrent(); }));
    // Set up: the flow's head is the monitor, and the stand no longer repeats it.
    EXPECT_NE(page->flow()->monitor(), nullptr);
    EXPECT_EQ(page->standView(), nullptr);
    // The monitor holds the OneDrive section; the page's own one gives way.
    EXPECT_FALSE(page->cloudSection()->isVisible());
    EXPECT_FALSE(page->flow()->monitor()->findChildren<OrganizeCloudSection*>().isEmpty());
    // A new history entry does not bring the stand back.
    model.organizeHistory().setHistory(history);
    QCoreApplication::processEvents();
    EXPECT_EQ(page->standView(), nullptr);
}

} // namespace quorvel::testing
