// The rule-based collections in the sidebar and their page: the sheet
// record's identity, the section's rows, counts, removal and facts reading,
// and what the page derives from the hits.

#include "Quorvel/CollectionViews/CollectionPage.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Components/PageBar.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/KelvastApp/DetailColumn.h"
#include "Quorvel/KelvastApp/RootView.h"
#include "Quorvel/MediaGrid/MediaGrid.h"
#include "Quorvel/OrganizeStores/CollectionStore.h"
#include "Quorvel/OrganizeStores/FolderStore.h"
#include "Quorvel/Sidebar/CollectionsSidebarSection.h"
#include "Quorvel/Sidebar/Sidebar.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "core/Unicode.h"
#include "testsupport/TestHelpers.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QThreadPool>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace quorvel::testing {

using kelvast::CollectionRule;
using kelvast::RuleGroup;
using kelvast::SmartCollection;
using kelvast::testing::waitFor;

namespace {

/// A collection of one group per rule list.
SmartCollection collectionOf(const QString& name, const QList<QList<CollectionRule>>& groups)
{
    // The id is random, so two calls with the same name and rules still give two different
    // collections. A test that changes a collection copies the value it already holds, which keeps
    // the id, and upserts the copy.
    SmartCollection collection{QUuid::createUuid(), name, {}};
    for (const QList<CollectionRule>& rules : groups)
        collection.groups.append(RuleGroup(rules));
    // An empty list of groups stays empty here, and the tests below expect such a collection to
    // match the whole library.
    return collection;
}

/// A hit of a photo or video under "2026/Alpen".
kelvast::CollectionHit hitOf(const QString& name, bool video)
{
    kelvast::CollectionHit hit;
    // The path and tripID have to name the same trip folder: "a.jpg" becomes "2026/Alpen/a.jpg" in
    // the trip "2026/Alpen". Apart from the kind, the facts keep their defaults.
    hit.file = sidebarFile(QStringLiteral("2026/Alpen/") + name);
    hit.tripID = QStringLiteral("2026/Alpen");
    hit.facts.kind = video ? kelvast::MediaKind::video : kelvast::MediaKind::photo;
    return hit;
}

// Keeps the order of the rows, so comparing the result checks their sequence as well as their
// names.
QStringList titlesOf(const QList<SidebarRow>& rows)
{
    QStringList titles;
    for (const SidebarRow& row : rows)
        titles << row.title;
    return titles;
}

} // namespace

// ---- the sheet record ---------------------------------------------------------------------

TEST(CollectionSheetTest, IdentityEqualityAndHashFollowTheCaseAndItsPayload)
{
    const QUuid id = QUuid::fromString(QStringLiteral("8c2f6a1e-3b4d-4e5f-9a6b-7c8d9e0f1a2b"));
    // The same UUID as above in capitals and without braces, which is the spelling the sheet's
    // identity is expected to have however the id was handed in.
    const QString upper = QStringLiteral("8C2F6A1E-3B4D-4E5F-9A6B-7C8D9E0F1A2B");
    struct Case {
        CollectionSheet sheet;
        QString id;
    };
    // The last entry, with braces and small letters, is read again below as cases[4], so a new
    // case belongs after it.
    const QList<Case> cases{
        {CollectionSheet::create(), QStringLiteral("new")},
        {CollectionSheet::newManual({}), QStringLiteral("manual-0")},
        {CollectionSheet::newManual({QStringLiteral("a/1.jpg"), QStringLiteral("a/2.jpg"), QStringLiteral("a/3.jpg")}),
         QStringLiteral("manual-3")},
        {CollectionSheet::edit(id), upper},
        {CollectionSheet{CollectionSheet::Case::edit, QStringLiteral("{") + upper.toLower() + QStringLiteral("}"), {}},
         upper},
    };
    for (const Case& each : cases)
        EXPECT_EQ(each.sheet.id(), each.id) << each.id.toStdString();

    // Two new manual collections of one size share the identity but are different values.
    const CollectionSheet first = CollectionSheet::newManual({QStringLiteral("a/1.jpg"), QStringLiteral("a/2.jpg")});
    // Same number of files as first but another second path: both identities read "manual-2", so
    // only the comparison of the paths can tell the two apart.
    const CollectionSheet second = CollectionSheet::newManual({QStringLiteral("a/1.jpg"), QStringLiteral("b/9.jpg")});
    // The same two paths in the other order, since the order of the files counts as part of the
    // value.
    const CollectionSheet reversed = CollectionSheet::newManual({QStringLiteral("a/2.jpg"), QStringLiteral("a/1.jpg")});
    EXPECT_EQ(first.id(), second.id());
    EXPECT_NE(first, second);
    EXPECT_NE(first, reversed);
    EXPECT_EQ(first, CollectionSheet::newManual({QStringLiteral("a/1.jpg"), QStringLiteral("a/2.jpg")}));
    // Equal values must hash alike, or the set at the end of this test would keep both.
    EXPECT_EQ(qHash(first), qHash(CollectionSheet::newManual({QStringLiteral("a/1.jpg"), QStringLiteral("a/2.jpg")})));

    // The edit case compares the collection, whatever the spelling of its text.
    EXPECT_EQ(CollectionSheet::edit(id), cases[4].sheet);
    EXPECT_EQ(qHash(CollectionSheet::edit(id)), qHash(cases[4].sheet));
    EXPECT_NE(CollectionSheet::edit(id), CollectionSheet::edit(QUuid::createUuid()));
    // A payload outside the case does not count; other cases differ.
    EXPECT_EQ(CollectionSheet::create(),
              (CollectionSheet{CollectionSheet::Case::create, upper, {QStringLiteral("x")}}));
    // Both sides have an empty payload here, so the case alone has to make them unequal.
    EXPECT_NE(CollectionSheet::create(), CollectionSheet::newManual({}));

    // As keys of a set: equal values collapse, different ones stay.
    const QSet<CollectionSheet> sheets{
        CollectionSheet::create(), CollectionSheet::create(), first, second, CollectionSheet::edit(id), cases[4].sheet};
    // Six entries go in. The two create sheets collapse into one and so do the two spellings of
    // the edit sheet, which leaves create, first, second and edit.
    EXPECT_EQ(sheets.size(), 4);
}

TEST(CollectionSheetTest, TheModelTellsOnlyAChange)
{
    AppModel model;
    QSignalSpy changed(&model.windowState(), &WindowState::collectionSheetChanged);
    const QUuid id = QUuid::createUuid();
    model.windowState().setCollectionSheet(CollectionSheet::edit(id));
    // toString() adds braces and toUpper() changes the letters, so the text differs from the line
    // before while the collection is the same. Setting it must not emit the signal a second time.
    model.windowState().setCollectionSheet(CollectionSheet{CollectionSheet::Case::edit, id.toString().toUpper(), {}});
    EXPECT_EQ(changed.size(), 1);
    // Going from a sheet to no sheet is a real change and brings the count to 2.
    model.windowState().setCollectionSheet(std::nullopt);
    EXPECT_EQ(changed.size(), 2);
}

// Compares both texts after folding rather than checking the folded form, so the test does not
// depend on what the fold writes out.
TEST(CollectionNameFoldTest, CaseAndAccentsFoldAway)
{
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    // "ß" against "SS" needs a fold in which one character can become two, which mapping letter by
    // letter cannot do. "Cafe" against "Cafes" makes sure that a shared beginning is not taken for
    // equality.
    const QList<Case> cases{
        {"ALLE AUFNAHMEN", "alle Aufnahmen", true},
        {"Café am Meer", "CAFE AM MEER", true},
        {"Straße", "STRASSE", true},
        {"Ärger", "arger", true},
        {"Cafe", "Cafes", false},
        {"alle Aufnahmen", "Alle Videos", false},
    };
    for (const Case& each : cases)
        EXPECT_EQ(kelvast::unicode::foldCaseAndMarks(QString::fromUtf8(each.a))
                      == kelvast::unicode::foldCaseAndMarks(QString::fromUtf8(each.b)),
                  each.equal)
            << each.a << " / " << each.b;
}

// ---- the sidebar section -------------------------------------------------------------------

class CollectionsSectionTest : public SidebarModelTest {
protected:
    void SetUp() override
    {
        // The base runs first here and last in TearDown, so clearCollections() works on the model
        // in between, while the base still has it set up.
        SidebarModelTest::SetUp();
        // Three photos and one video: the counts 3, 1 and 4 in the tests below all come from this
        // trip. Adding a file here changes those expectations.
        kelvast::Trip alps = adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"),
                                       {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")},
                                       {QStringLiteral("d.mov")});
        for (const QList<kelvast::LibraryFile>* files : {&alps.photos, &alps.videos})
            for (const kelvast::LibraryFile& file : *files) {
                kelvast::MediaFacts facts;
                // The kind is taken from the ending, because the kind rules are evaluated on these
                // facts.
                facts.kind = file.path.string().endsWith(QStringLiteral(".mov")) ? kelvast::MediaKind::video
                                                                                 : kelvast::MediaKind::photo;
                // The minute comes from the length of the path, and the remainder by 50 keeps it
                // in the valid range below 60. "2026/Alpen/a.jpg" has 16 characters and gives
                // 10:16; the other three paths are as long and get the same time.
                facts.captured = QDateTime(QDate(2026, 5, 1), QTime(10, int(file.path.string().size() % 50)));
                alps.facts.insert(file.path, facts);
            }
        // The stores are cleared at the start as well as in TearDown, so entries left by a run
        // that broke off cannot shift the rows of this test.
        setTrips({alps});
        clearCollections();
    }
    void TearDown() override
    {
        clearCollections();
        SidebarModelTest::TearDown();
    }
    /// The stores outlive a test in the process's support folder.
    void clearCollections()
    {
        // Holds the list as a local value before the loop, since remove() changes the store's own
        // list while the loop is still running.
        const QList<SmartCollection> collections = model->collections().list().collections;
        for (const SmartCollection& collection : collections)
            model->collections().remove(collection.id);
        // Folders are cleared too because they appear as manual rows in the same sidebar block,
        // and a leftover one would hide the create button and move the other rows down.
        const QList<kelvast::LogicalFolder> folders = model->folders().list().folders;
        for (const kelvast::LogicalFolder& folder : folders)
            model->folders().delete_(folder.id);
    }
    // Only the first provider is filled, so the sidebars in these tests take their rows from the
    // collections section.
    SidebarProviders providers() const { return {&CollectionsSidebarSection::rows, {}}; }
    // Searches the top level for the section's header and returns an invalid index when there is
    // none. The index belongs to the model passed in and must not be used with another one.
    static QModelIndex headerOf(const SidebarModel& rows)
    {
        for (int top = 0; top < rows.rowCount(); ++top)
            if (CollectionsSidebarSection::isHeader(*rows.row(rows.index(top, 0))))
                return rows.index(top, 0);
        return {};
    }
    /// The block's children as the provider makes them.
    QList<SidebarRow> block() const
    {
        const QList<SidebarRow> rows = CollectionsSidebarSection::rows(model->sidebarFaces());
        // The provider is expected to return one header with the rows beneath it. Any other shape
        // gives an empty list, which the callers' checks on size or titles then report.
        return rows.size() == 1 ? rows.first().children : QList<SidebarRow>();
    }
    // These members are built anew for each test, as googletest creates a fixture object per test,
    // so their ids differ from test to test. They are not in the store until a test upserts them.
    SmartCollection videos =
        collectionOf(QStringLiteral("Filme"), {{CollectionRule::kind(kelvast::MediaChoice::video)}});
    SmartCollection photos =
        collectionOf(QStringLiteral("Bilder"), {{CollectionRule::kind(kelvast::MediaChoice::photo)}});
};

TEST_F(CollectionsSectionTest, ManualRowsComeFirstThenTheRuleBasedOnesInStoredOrder)
{
    // Nothing of either kind: only the button.
    QList<SidebarRow> rows = block();
    // Has to stop the test on failure because the next lines read rows.first().
    ASSERT_EQ(rows.size(), 1) << titlesOf(rows).join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(CollectionsSidebarSection::isCreateButton(rows.first()));
    EXPECT_EQ(rows.first().title, QStringLiteral("Sammlung anlegen …"));

    // One manual collection hides it, though no rule-based one exists.
    model->folders().create(QStringLiteral("Auswahl"), std::nullopt);
    rows = block();
    EXPECT_EQ(titlesOf(rows), QStringList{QStringLiteral("Auswahl")});

    // Stored as "Filme", then "Bilder", which is the reverse of the alphabet, so the expected
    // order below can only come from the store and not from sorting.
    model->collections().upsert(videos);
    model->collections().upsert(photos);
    rows = block();
    EXPECT_EQ(titlesOf(rows),
              (QStringList{QStringLiteral("Auswahl"), QStringLiteral("Filme"), QStringLiteral("Bilder")}));
    EXPECT_EQ(CollectionsSidebarSection::collectionOf(rows[1]), videos.id);
    EXPECT_EQ(rows[1].symbol, QStringLiteral("sparkles.rectangle.stack"));
    // A manual row carries no id of a rule-based collection, and the empty result is how callers
    // tell the two kinds apart.
    EXPECT_FALSE(CollectionsSidebarSection::collectionOf(rows[0]));

    // In the row model: counts from the section, the rules as help.
    SidebarModel sidebar(model->sidebarFaces(), providers());
    const QModelIndex filme = sidebar.indexOf(SidebarSelection::collection(videos.id));
    const QModelIndex bilder = sidebar.indexOf(SidebarSelection::collection(photos.id));
    ASSERT_TRUE(filme.isValid() && bilder.isValid());
    // Waits because the counts may arrive after the model has been built. Three photos match
    // "Bilder" and one video matches "Filme".
    EXPECT_TRUE(waitFor([&] { return bilder.data(SidebarModel::CountRole).toInt() == 3; }));
    EXPECT_EQ(filme.data(SidebarModel::CountRole).toInt(), 1);
    EXPECT_EQ(filme.data(Qt::ToolTipRole).toString(), videos.summary());
    // Row numbers count within the section's header: the manual "Auswahl" takes row 0, so the
    // rule-based ones start at 1.
    EXPECT_EQ(filme.row(), 1);
    EXPECT_EQ(bilder.row(), 2);
}

TEST_F(CollectionsSectionTest, CountsFollowTheRulesAndRunOnTheThreadWhenAPassIsTooLong)
{
    model->collections().upsert(videos);
    SidebarModel sidebar(model->sidebarFaces(), providers());
    CollectionsSidebarSection* section = sidebar.collectionsSection();
    ASSERT_NE(section, nullptr);
    // Read without waiting, so this expects the first pass to be finished when the constructor
    // returns.
    EXPECT_EQ(section->count(videos.id), 1);

    // From now on every pass runs on the section's thread.
    section->setInlineBudget(0);
    QSignalSpy dataChanged(&sidebar, &QAbstractItemModel::dataChanged);
    // The copy keeps the id of videos, so the upsert replaces that entry instead of adding a
    // second one. Without groups it matches all four files.
    SmartCollection everything = videos;
    everything.groups.clear();
    model->collections().upsert(everything);
    // Two requests in a row: the newer one wins.
    section->requestCounts();
    section->requestCounts();
    // Checked without a wait in between: a request marks the section as counting at once, and the
    // old count of 1 stays on the row until the new pass delivers.
    EXPECT_TRUE(section->isCounting());
    EXPECT_EQ(section->count(videos.id), 1) << "the row keeps its count meanwhile";
    // Both conditions are needed: the section must have stopped counting, and it must hold the
    // result of the new rules, 3 photos and 1 video.
    EXPECT_TRUE(waitFor([&] { return !section->isCounting() && section->count(videos.id) == 4; }));
    // The row gets its number from the model's role and not from the section directly, so it is
    // waited for separately.
    EXPECT_TRUE(waitFor([&] {
        return sidebar.indexOf(SidebarSelection::collection(videos.id)).data(SidebarModel::CountRole).toInt() == 4;
    }));
    // A lower bound is enough, because what matters is that views are told about the new count,
    // not how many times.
    EXPECT_GE(dataChanged.size(), 1);
}

TEST_F(CollectionsSectionTest, APassOnTheThreadCountsTheLibraryAsItWasWhenAsked)
{
    model->collections().upsert(videos);
    model->collections().upsert(photos);
    SidebarModel sidebar(model->sidebarFaces(), providers());
    CollectionsSidebarSection* section = sidebar.collectionsSection();
    ASSERT_NE(section, nullptr);
    // Settles the first counts before the library changes, so the numbers checked later can only
    // come from the pass that change sets off.
    ASSERT_TRUE(waitFor([&] { return section->count(videos.id) == 1 && section->count(photos.id) == 3; }));

    // Every pass on the section's thread, which makes the candidates there.
    section->setInlineBudget(0);
    // This is a copy, so the library keeps its old state until setTrips() hands over the changed
    // trip.
    kelvast::Trip alps = model->library().trips().first();
    const kelvast::LibraryFile added{*kelvast::RelativePath::make(QStringLiteral("2026/Alpen/e.mov")), 1, std::nullopt};
    alps.videos.append(added);
    kelvast::MediaFacts facts;
    // The kind must be set explicitly: a later page test expects a file with default facts to
    // match the photo rule.
    facts.kind = kelvast::MediaKind::video;
    alps.facts.insert(added.path, facts);
    // Taken before the change. Waiting for isCounting() to be false would not be enough, as that
    // also holds before the new pass has begun; a higher number of passes shows that one has
    // really run.
    const int before = section->passes();
    services->library->setTrips({alps});
    ASSERT_TRUE(waitFor([&] { return section->passes() > before && !section->isCounting(); }));
    // The new "e.mov" joins "d.mov" and makes 2, while the photos stay at 3.
    EXPECT_EQ(section->count(videos.id), 2);
    EXPECT_EQ(section->count(photos.id), 3);
    EXPECT_TRUE(waitFor([&] {
        return sidebar.indexOf(SidebarSelection::collection(videos.id)).data(SidebarModel::CountRole).toInt() == 2;
    }));
}

TEST_F(CollectionsSectionTest, RemovalAsksFirstAndRemovesOnlyTheRule)
{
    model->collections().upsert(videos);
    model->collections().upsert(photos);
    Sidebar sidebar(model->sidebarFaces(), providers());
    sidebar.resize(280, 700);
    sidebar.show();
    // Selects the collection about to be removed, so the end of the test can check that removal
    // leaves the selection alone.
    sidebar.setSelection(SidebarSelection::collection(videos.id));
    CollectionsSidebarSection* section = sidebar.collectionsSection();
    ASSERT_NE(section, nullptr);

    // Asks for removal the way a user would, but without opening the menu. The index is looked up
    // on each call because the rows may have been rebuilt since the last one. The menu is deleted
    // when the lambda ends, so the question it starts has to live on without it.
    const auto askFromMenu = [&] {
        const QModelIndex row = sidebar.model()->indexOf(SidebarSelection::collection(videos.id));
        std::unique_ptr<QMenu> menu(sidebar.contextMenu(row));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menuLines(menu.get()),
                  (QStringList{QStringLiteral("Regeln bearbeiten …"), QStringLiteral("—"),
                               QStringLiteral("Sammlung entfernen …")}));
        // Picks the action by its text, so its position in the menu does not matter here; the
        // comparison above already fixes the order.
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("Sammlung entfernen …"))
                action->trigger();
    };

    // Cancelled: the collection stays and `deleting` is clear, so it can be asked again.
    askFromMenu();
    // The pointer is tested first because there may be no box yet while the request is still on
    // its way.
    ASSERT_TRUE(waitFor([&] { return sidebar.collectionRemoval() && sidebar.collectionRemoval()->isVisible(); }));
    QMessageBox* box = sidebar.collectionRemoval();
    EXPECT_EQ(box->text(), QStringLiteral("„Filme“ entfernen?"));
    EXPECT_EQ(box->informativeText(), QStringLiteral("Nur die Regel verschwindet. Keine Aufnahme wird angefasst."));
    // The name is free text, and Qt would otherwise guess the format and could render a name that
    // looks like markup.
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(section->deleting()->id, videos.id);
    // The wait that follows lets the section drop its pending removal before the menu is used a
    // second time.
    box->reject();
    EXPECT_TRUE(waitFor([&] { return !section->isConfirmingRemoval(); }));
    EXPECT_NE(model->collections().list().collection(videos.id), nullptr);

    // Confirmed: gone from the store and from "sammlungen.json", the selection as it was.
    askFromMenu();
    ASSERT_TRUE(waitFor([&] { return sidebar.collectionRemoval() && sidebar.collectionRemoval()->isVisible(); }));
    // Fetched again, as the pointer from the first round may refer to a box that has since been
    // deleted.
    box = sidebar.collectionRemoval();
    QPushButton* remove = nullptr;
    for (QAbstractButton* button : box->buttons())
        if (button->text() == QStringLiteral("Sammlung entfernen"))
            remove = qobject_cast<QPushButton*>(button);
    // Stays null if no button has this text or if it is not a QPushButton, and the click below
    // needs a valid pointer.
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(box->buttonRole(remove), QMessageBox::DestructiveRole);
    // Taken just before the click and compared at the end, to show that removing a rule leaves the
    // library's files in place.
    const qsizetype filesBefore = model->library().files().size();
    remove->click();
    EXPECT_TRUE(waitFor([&] { return !section->isConfirmingRemoval(); }));
    EXPECT_EQ(model->collections().list().collection(videos.id), nullptr);
    EXPECT_NE(model->collections().list().collection(photos.id), nullptr);
    QFile stored(CollectionStore::file());
    // Must stop the test on failure: an unreadable file would give an empty text, and the check
    // that the removed id is absent would pass without proving anything.
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QByteArray text = stored.readAll();
    // Both sides are put in capitals and the braces are left off, so the check holds whichever way
    // the file spells its ids.
    EXPECT_FALSE(text.toUpper().contains(videos.id.toString(QUuid::WithoutBraces).toUpper().toUtf8()))
        << text.toStdString();
    // Also proves that the search can find an id in this file, which gives the check above its
    // meaning.
    EXPECT_TRUE(text.toUpper().contains(photos.id.toString(QUuid::WithoutBraces).toUpper().toUtf8()));
    // The selection still names the removed collection. What the window shows in that state is
    // covered by the last test.
    EXPECT_EQ(sidebar.selection(), SidebarSelection::collection(videos.id));
    EXPECT_EQ(model->library().files().size(), filesBefore);
}

TEST_F(CollectionsSectionTest, TheSectionIsClosedUntilOpenedAndKeepsTheChoice)
{
    model->collections().upsert(videos);
    {
        Sidebar sidebar(model->sidebarFaces(), providers());
        sidebar.show();
        const QModelIndex header = headerOf(*sidebar.model());
        // headerOf() gives an invalid index when the section is missing, and isExpanded() would be
        // false for that as well.
        ASSERT_TRUE(header.isValid());
        EXPECT_FALSE(sidebar.list()->isExpanded(header));
        // Opening the row has to write the setting by itself. The inner block then destroys this
        // sidebar, so the second one can only learn the choice from what was stored.
        sidebar.list()->setExpanded(header, true);
        EXPECT_EQ(defaults().boolean(CollectionsSidebarSection::openKey), true);
    }
    Sidebar again(model->sidebarFaces(), providers());
    EXPECT_TRUE(again.list()->isExpanded(headerOf(*again.model())));
    // The setting closes it again from outside.
    CollectionsSidebarSection::setOpen(false);
    // setOpen() is static and gets no sidebar, so the list has to follow the stored setting on its
    // own.
    EXPECT_FALSE(again.list()->isExpanded(headerOf(*again.model())));
}

TEST_F(CollectionsSectionTest, ALibraryRefreshReadsOnlyTheFactsSomeRuleNeeds)
{
    struct Case {
        const char* name;
        QList<CollectionRule> rules;
        bool sizes;
        bool durations;
    };
    // Orientation depends on the pixel size and length on the duration, each of which is read
    // separately. The kind is already in the facts and needs neither.
    const QList<Case> cases{
        {"kind only", {CollectionRule::kind(kelvast::MediaChoice::video)}, false, false},
        {"orientation", {CollectionRule::orientation(kelvast::PixelSize::Orientation::portrait)}, true, false},
        {"length", {CollectionRule::duration(5.0, std::nullopt)}, false, true},
    };
    // Starts from the library's current value and counts on across the cases, so each case brings
    // a generation the library has not had before.
    qint64 generation = model->library().generation();
    for (const Case& each : cases) {
        // Without this, the orientation collection would still be stored in the length case and
        // would start a read of sizes there.
        clearCollections();
        model->collections().upsert(collectionOf(QString::fromUtf8(each.name), {each.rules}));
        SidebarModel sidebar(model->sidebarFaces(), providers());
        // The read the built sidebar starts goes first.
        ASSERT_TRUE(waitFor(
            [&] { return !model->collections().isReadingSizes() && !model->collections().isReadingDurations(); }));
        // The spies are created after the first read has ended, so its signals are not counted as
        // caused by the refresh.
        QSignalSpy sizes(&model->collections(), &CollectionStore::isReadingSizesChanged);
        QSignalSpy durations(&model->collections(), &CollectionStore::isReadingDurationsChanged);
        services->library->setGeneration(++generation);
        // A started read sets its flag at once and clears it when done.
        EXPECT_EQ(sizes.size() >= 1, each.sizes) << each.name;
        EXPECT_EQ(durations.size() >= 1, each.durations) << each.name;
        // Lets a started read finish, so it cannot run on into the next case. The two checks after
        // it repeat the expectation and would catch a read that began late.
        EXPECT_TRUE(waitFor([&] {
            return !model->collections().isReadingSizes() && !model->collections().isReadingDurations();
        })) << each.name;
        EXPECT_EQ(sizes.isEmpty(), !each.sizes) << each.name;
        EXPECT_EQ(durations.isEmpty(), !each.durations) << each.name;
    }
}

// ---- the page --------------------------------------------------------------------------------

TEST(CollectionPageFactsTest, ChipsCountTheHitsInTheirOrder)
{
    kelvast::CollectionContext context;
    const kelvast::CollectionHit photo = hitOf(QStringLiteral("a.jpg"), false);
    const kelvast::CollectionHit video = hitOf(QStringLiteral("b.mov"), true);
    const kelvast::CollectionHit video2 = hitOf(QStringLiteral("c.mov"), true);
    // Two uses of one file still count as one hit in the chip "1 in Aufträgen", which counts files
    // and not uses.
    context.usage.insert(photo.file.path, 2);
    // An entry of 0 and no entry at all, as for video, both mean the file is in no assignment.
    context.usage.insert(video2.file.path, 0);

    const SmartCollection films =
        collectionOf(QStringLiteral("Filme"), {{CollectionRule::kind(kelvast::MediaChoice::video)}});
    // Without groups the summary reads "alle Aufnahmen", so this name differs from it in case
    // alone and the chip with the rules is left out as a repetition.
    const SmartCollection bare{QUuid::createUuid(), QStringLiteral("ALLE AUFNAHMEN"), {}};
    const SmartCollection named{QUuid::createUuid(), QStringLiteral("Alles von der Reise"), {}};
    // Built without a name first, because the name is derived from the summary, which needs the
    // rules to exist.
    SmartCollection cafe = collectionOf(QString(), {{CollectionRule::camera(QStringLiteral("Café"))}});
    // If the summary did not contain this word, the replacement below would change nothing and the
    // case would no longer test accents.
    ASSERT_TRUE(cafe.summary().contains(QStringLiteral("Café"))) << cafe.summary().toStdString();
    // toUpper() turns "Café" into "CAFÉ" and the replacement drops the accent, so the name equals
    // the summary only after case and marks are folded.
    cafe.name = cafe.summary().toUpper().replace(QStringLiteral("CAFÉ"), QStringLiteral("CAFE"));

    struct Case {
        const char* name;
        SmartCollection collection;
        QList<kelvast::CollectionHit> hits;
        /// symbol: text: help, chip by chip
        QStringList chips;
    };
    // The chip with the rules shows the summary as its text and again, after "Regeln: ", as its
    // help.
    const QString filmsRule = QStringLiteral("line.3.horizontal.decrease: ") + films.summary()
        + QStringLiteral(": Regeln: ") + films.summary();
    // The hits are passed in by hand and facts() does not evaluate the rules again, which is why
    // the café collection can be given a video without a matching camera. A kind without hits gets
    // no chip, so "one video" expects none for photos.
    const QList<Case> cases{
        {"one video", films, {video}, {QStringLiteral("video: 1: 1 Video"), filmsRule}},
        {"videos only", films, {video, video2}, {QStringLiteral("video: 2: 2 Videos"), filmsRule}},
        {"no hits", films, {}, {filmsRule}},
        {"in assignments",
         films,
         {photo, video, video2},
         {QStringLiteral("photo: 1: 1 Foto"), QStringLiteral("video: 2: 2 Videos"),
          QStringLiteral("rectangle.3.group: 1 in Aufträgen: So viele stecken schon in Aufträgen"), filmsRule}},
        {"named after no rule", bare, {}, {}},
        {"named otherwise",
         named,
         {},
         {QStringLiteral("line.3.horizontal.decrease: alle Aufnahmen: Regeln: alle Aufnahmen")}},
        {"named after the rules but for accents", cafe, {video2}, {QStringLiteral("video: 1: 1 Video")}},
    };
    for (const Case& each : cases) {
        QStringList chips;
        for (const PageFact& fact : CollectionPage::facts(each.collection, each.hits, context)) {
            chips << fact.symbol + QStringLiteral(": ") + fact.text + QStringLiteral(": ") + fact.help;
            EXPECT_EQ(fact.tint, Palette::inkMuted()) << each.name;
            // Chips with a figure carry a value and the one with the rules does not. figureTexts()
            // further down relies on this to tell them apart.
            EXPECT_EQ(fact.value.has_value(), fact.symbol != QStringLiteral("line.3.horizontal.decrease")) << each.name;
        }
        EXPECT_EQ(chips, each.chips) << each.name << ": " << chips.join(QStringLiteral(" | ")).toStdString() << " / "
                                     << each.collection.name.toStdString();
    }
    // The point is the German thousands separator, so the text does not follow the number format
    // of the machine.
    EXPECT_EQ(CollectionPage::photosHelp(1234), QStringLiteral("1.234 Fotos"));
}

TEST(CollectionPageItemsTest, OnlyAFileWithExactlyOneCopyIsMarked)
{
    // One hit for each state a file can have: no copy, one, two, and no entry in the table.
    const QList<kelvast::CollectionHit> hits{
        hitOf(QStringLiteral("none.jpg"), false), hitOf(QStringLiteral("one.jpg"), false),
        hitOf(QStringLiteral("two.mov"), true), hitOf(QStringLiteral("absent.jpg"), false)};
    QHash<kelvast::RelativePath, qint64> copies;
    copies.insert(hits[0].file.path, 0);
    copies.insert(hits[1].file.path, 1);
    copies.insert(hits[2].file.path, 2);

    // The folder ends in a slash here and has none in the later call, and the expected path below
    // has a single slash at the joint.
    const QList<MediaItem> items = CollectionPage::mediaItems(hits, QStringLiteral("/media/Bibliothek/"), copies);
    ASSERT_EQ(items.size(), 4);
    QList<bool> alerts;
    for (const MediaItem& item : items)
        alerts << item.alert();
    // Only the count of exactly 1 raises the mark. A count of 0 and a missing entry are different
    // inputs with the same result.
    EXPECT_EQ(alerts, (QList<bool>{false, true, false, false}));
    EXPECT_EQ(items[1].id(), QStringLiteral("2026/Alpen/one.jpg"));
    EXPECT_EQ(items[1].url(), QStringLiteral("/media/Bibliothek/2026/Alpen/one.jpg"));
    EXPECT_EQ(items[1].name(), QStringLiteral("one.jpg"));
    // The id and the rating key are both the path relative to the library, so neither depends on
    // where the library folder lies.
    EXPECT_EQ(items[1].ratingKey(), QStringLiteral("2026/Alpen/one.jpg"));
    EXPECT_TRUE(items[2].isVideo());

    // Before the first comparison nothing is marked; without a library folder there is no item.
    for (const MediaItem& item : CollectionPage::mediaItems(hits, QStringLiteral("/media/Bibliothek"), std::nullopt))
        EXPECT_FALSE(item.alert());
    // A URL cannot be formed without the folder, so the list is empty even though there are hits.
    EXPECT_TRUE(CollectionPage::mediaItems(hits, std::nullopt, copies).isEmpty());
}

TEST(CollectionPageNotesTest, NotesStandForTheFieldsTheRulesUse)
{
    kelvast::CollectionContext compared;
    // An empty table is not the same as no table: it says that a comparison has been made and
    // found nothing, while the uncompared context has no value here.
    compared.copies = QHash<kelvast::RelativePath, qint64>{};
    const kelvast::CollectionContext uncompared;
    SmartCollection skipped =
        collectionOf(QStringLiteral("Neu"), {{CollectionRule::kind(kelvast::MediaChoice::photo)}});
    // Set by hand, since none of the rule constructors used here produces a skipped rule.
    skipped.groups.first().skippedRules = 1;
    // The fields are spread over two groups, so the notes have to look beyond the first group to
    // find all three.
    const SmartCollection all = collectionOf(
        QStringLiteral("Alles"),
        {{CollectionRule::singleCopy(true)},
         {CollectionRule::orientation(kelvast::PixelSize::Orientation::square), CollectionRule::usedInTask(true)}});
    struct Case {
        const char* name;
        SmartCollection collection;
        kelvast::CollectionContext context;
        bool readingSizes;
        QStringList notes;
    };
    // A note depends on whether a field is used and not on the value asked for, so
    // usedInTask(false) brings the assignments note as well. The notes on copies and sizes also
    // need the missing comparison or the running read.
    const QList<Case> cases{
        {"single copy before a comparison",
         collectionOf(QStringLiteral("Einmal"), {{CollectionRule::singleCopy(true)}}),
         uncompared,
         false,
         {CollectionPage::copiesNote}},
        {"single copy after one",
         collectionOf(QStringLiteral("Einmal"), {{CollectionRule::singleCopy(true)}}),
         compared,
         false,
         {}},
        {"assignments always",
         collectionOf(QStringLiteral("Auftrag"), {{CollectionRule::usedInTask(false)}}),
         compared,
         false,
         {CollectionPage::assignmentsNote}},
        {"orientation while reading",
         collectionOf(QStringLiteral("Hoch"),
                      {{CollectionRule::orientation(kelvast::PixelSize::Orientation::portrait)}}),
         compared,
         true,
         {CollectionPage::readingSizesNote}},
        {"orientation read",
         collectionOf(QStringLiteral("Hoch"),
                      {{CollectionRule::orientation(kelvast::PixelSize::Orientation::portrait)}}),
         compared,
         false,
         {}},
        {"skipped rules", skipped, compared, false, {CollectionPage::skippedNote}},
        {"everything, in order",
         all,
         uncompared,
         true,
         {CollectionPage::copiesNote, CollectionPage::readingSizesNote, CollectionPage::assignmentsNote}},
    };
    for (const Case& each : cases)
        EXPECT_EQ(CollectionPage::notes(each.collection, each.context, each.readingSizes), each.notes) << each.name;
}

// Takes over the four-file trip, the cleared stores and the two sample collections; the separate
// class gives the page tests a suite of their own.
class CollectionPageTest : public CollectionsSectionTest {};

TEST_F(CollectionPageTest, WithoutHitsThePageOffersTheRuleSheet)
{
    // The facts made in SetUp name no camera, so this rule matches none of the four files.
    const SmartCollection none =
        collectionOf(QStringLiteral("Hochformat"), {{CollectionRule::camera(QStringLiteral("Keine Kamera"))}});
    model->collections().upsert(none);
    CollectionPage page(model->libraryPagesFaces(), model->mediaGridFaces(), &model->collectionFacts(), none);
    page.resize(900, 600);
    page.show();
    // Read right after show() without a wait, so the evaluation is expected to be finished
    // already. The pool test below covers the case where it is not.
    EXPECT_EQ(page.grid(), nullptr);
    ASSERT_NE(page.emptyState(), nullptr);
    EXPECT_TRUE(page.emptyState()->isVisible());
    EXPECT_EQ(page.emptyState()->titleLabel()->text(), QStringLiteral("Noch passt keine Aufnahme."));
    // With no hits the chip with the rules is the only one, and it appears because "Hochformat" is
    // not what the rules' summary says.
    ASSERT_EQ(page.header()->facts().size(), 1);
    EXPECT_EQ(page.header()->facts().first().symbol, QStringLiteral("line.3.horizontal.decrease"));
    EXPECT_EQ(page.changeRulesButton()->text(), QStringLiteral("Regel ändern"));
    page.changeRulesButton()->click();
    // The click only sets the sheet in the window state, which makes the button testable without
    // opening a dialog.
    EXPECT_EQ(model->windowState().collectionSheet(), CollectionSheet::edit(none.id));

    // Cleared so the second button has something to change; otherwise the check after its click
    // would pass on the value the first one left.
    model->windowState().setCollectionSheet(std::nullopt);
    EXPECT_EQ(page.editRulesButton()->objectName(), QStringLiteral("regeln"));
    EXPECT_EQ(page.editRulesButton()->toolTip(), QStringLiteral("Welche Aufnahmen in diese Sammlung kommen"));
    page.editRulesButton()->click();
    EXPECT_EQ(model->windowState().collectionSheet(), CollectionSheet::edit(none.id));
    saveGrab(&page, QStringLiteral("collection-page-empty"));
}

TEST_F(CollectionPageTest, ARuleEditMakesTheGridAnewARenameKeepsIt)
{
    model->collections().upsert(photos);
    CollectionPage page(model->libraryPagesFaces(), model->mediaGridFaces(), &model->collectionFacts(), photos);
    page.resize(900, 700);
    page.show();
    ASSERT_NE(page.grid(), nullptr);
    EXPECT_FALSE(page.grid()->isZoomable());
    // The rules decide which files belong here, so the grid is given no action for removing a file
    // from a folder and none for setting a cover.
    EXPECT_FALSE(page.grid()->actions().setCover);
    EXPECT_FALSE(page.grid()->actions().removeFromFolder);
    EXPECT_EQ(page.grid()->actions().removeTitle, QStringLiteral("Aus Sammlung entfernen"));
    EXPECT_EQ(page.grid()->ordered().size(), 3);
    EXPECT_FALSE(page.emptyState()->isVisible());
    EXPECT_EQ(model->windowState().zoomableGrids(), 0);
    // The identity begins with the collection's id in capitals and a hyphen. The rest has to
    // follow the rules, as the edits below show.
    EXPECT_TRUE(page.shownGridIdentity().startsWith(photos.id.toString(QUuid::WithoutBraces).toUpper() + '-'));
    // A QPointer turns null when the grid is destroyed, so the end of the test can ask about the
    // old grid without touching freed memory.
    const QPointer<MediaGrid> first = page.grid();
    const QString identity = page.shownGridIdentity();

    // Same id and same groups, so the title is the only difference the page sees.
    SmartCollection renamed = photos;
    renamed.name = QStringLiteral("Fotos der Reise");
    model->collections().upsert(renamed);
    // The new title shows that the page has taken in the change, and only after that does an
    // unchanged grid prove anything.
    EXPECT_TRUE(waitFor([&] { return page.header()->title() == QStringLiteral("Fotos der Reise"); }));
    EXPECT_EQ(page.grid(), first.data());
    EXPECT_EQ(page.shownGridIdentity(), identity);

    SmartCollection everything = renamed;
    everything.groups.clear();
    model->collections().upsert(everything);
    // The grid may be null for a moment between the old one and the new, so it is checked before
    // its items are counted.
    EXPECT_TRUE(waitFor([&] { return page.grid() && page.grid()->ordered().size() == 4; }));
    EXPECT_NE(page.shownGridIdentity(), identity);
    // The old grid goes (it was handed to the event loop for deletion).
    EXPECT_NE(page.grid(), first.data());
    // Qt holds back deferred deletes until control returns to the event loop level they were
    // posted from, so the test has to deliver them itself before looking at the pointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    // The same rules give the same identity again.
    EXPECT_EQ(CollectionPage::gridIdentity(everything), page.shownGridIdentity());
    saveGrab(&page, QStringLiteral("collection-page-grid"));
}

/// The figure texts of the header's chips (the rules' chip has none).
QStringList figureTexts(const CollectionPage& page)
{
    // Goes by the value and not by the symbol, so a header that shows only the rules gives an
    // empty list.
    QStringList texts;
    for (const PageFact& fact : page.header()->facts())
        if (fact.value)
            texts.append(fact.text);
    return texts;
}

TEST_F(CollectionPageTest, OnThePoolThePageShowsItsFiguresOnceTheRulesAreEvaluated)
{
    // Every evaluation on the pool, as for a large library.
    model->collectionFacts().setInlineRecordings(0);
    model->collections().upsert(photos);
    CollectionPage page(model->libraryPagesFaces(), model->mediaGridFaces(), &model->collectionFacts(), photos);
    page.resize(900, 700);
    // Laid out, never painted: the pool is held below.
    page.setAttribute(Qt::WA_DontShowOnScreen);
    page.show();
    // At once: the name and the rules, no figure and no "no match" yet.
    EXPECT_TRUE(page.isEvaluating());
    // Name and rules come from the collection passed in, so they can be shown before any file has
    // been looked at.
    EXPECT_EQ(page.header()->title(), QStringLiteral("Bilder"));
    EXPECT_TRUE(figureTexts(page).isEmpty());
    ASSERT_FALSE(page.header()->facts().isEmpty());
    EXPECT_EQ(page.header()->facts().last().symbol, QStringLiteral("line.3.horizontal.decrease"));
    // While the page is evaluating it shows neither a grid nor the empty state, because "no match"
    // would be a claim it cannot make yet.
    EXPECT_EQ(page.grid(), nullptr);
    EXPECT_FALSE(page.emptyState()->isVisible());

    ASSERT_TRUE(waitFor([&] { return !page.isEvaluating() && page.grid(); }));
    EXPECT_EQ(figureTexts(page), QStringList{QStringLiteral("3")});
    EXPECT_EQ(page.grid()->ordered().size(), 3);
    EXPECT_FALSE(page.emptyState()->isVisible());

    // Other rules: no figure of the old ones while the new are evaluated.
    SmartCollection none = photos;
    // Keeps the id and name of photos and swaps the rules, so the open page treats the upsert as
    // an edit of its own collection.
    none.groups = {kelvast::RuleGroup({CollectionRule::camera(QStringLiteral("Keine Kamera"))})};
    {
        // The pass waits while the page is looked at.
        HeldPool held;
        // If the pool were not held, the pass could finish before the checks below and the
        // evaluating state would be missed.
        ASSERT_TRUE(held.isHolding());
        model->collections().upsert(none);
        ASSERT_TRUE(waitFor([&] { return page.isEvaluating(); }));
        EXPECT_TRUE(figureTexts(page).isEmpty());
        EXPECT_EQ(page.grid(), nullptr);
    }
    // The holder has gone out of scope by now, so the waiting pass can run to its end.
    ASSERT_TRUE(waitFor([&] { return !page.isEvaluating(); }));
    EXPECT_TRUE(figureTexts(page).isEmpty());
    EXPECT_TRUE(page.emptyState()->isVisible());
}

TEST_F(CollectionPageTest, AnEvaluationOfALibraryThatChangedMeanwhileIsDropped)
{
    model->collectionFacts().setInlineRecordings(0);
    model->collections().upsert(photos);
    CollectionPage page(model->libraryPagesFaces(), model->mediaGridFaces(), &model->collectionFacts(), photos);
    // Collects the figures at the moment of each evaluated signal, so a stale count would leave a
    // trace even if the right one replaced it at once.
    QStringList shown;
    QObject::connect(&page, &CollectionPage::evaluated, &page, [&] { shown.append(figureTexts(page).join(u',')); });
    page.show();
    // The pass over the library as it was is done; its result waits in the
    // event queue when the library changes.
    ASSERT_TRUE(kelvast::testing::waitForPools(kelvast::testing::defaultWaitMs));
    kelvast::Trip alps = model->library().trips().first();
    const kelvast::LibraryFile added = sidebarFile(QStringLiteral("2026/Alpen/e.jpg"));
    alps.photos.append(added);
    // Default facts are enough here: the file is expected to count as a photo and raise the figure
    // from 3 to 4.
    alps.facts.insert(added.path, kelvast::MediaFacts{});
    services->library->setTrips({alps});

    ASSERT_TRUE(waitFor([&] { return !page.isEvaluating() && figureTexts(page) == QStringList{QStringLiteral("4")}; }));
    // Exactly one entry is expected, so the outdated result must not even emit the signal; with it
    // the list would begin with "3".
    EXPECT_EQ(shown, QStringList{QStringLiteral("4")}) << "never the count of the library before the change";
    ASSERT_NE(page.grid(), nullptr);
    EXPECT_EQ(page.grid()->ordered().size(), 4);
}

TEST_F(CollectionPageTest, ShowingThePageReadsWhatItsRulesNeed)
{
    const SmartCollection upright = collectionOf(
        QStringLiteral("Hochformat"), {{CollectionRule::orientation(kelvast::PixelSize::Orientation::portrait)}});
    model->collections().upsert(upright);
    // Created before the page, so a read started by its constructor would be noticed too.
    QSignalSpy sizes(&model->collections(), &CollectionStore::isReadingSizesChanged);
    CollectionPage page(model->libraryPagesFaces(), model->mediaGridFaces(), &model->collectionFacts(), upright);
    EXPECT_TRUE(sizes.isEmpty()) << "nothing before the page shows";
    page.show();
    // Needs no wait, because starting a read sets the flag and emits the signal at once.
    EXPECT_FALSE(sizes.isEmpty());
    // The read may already be over at this point, and then the note might never appear, so it is
    // looked for only while the read still runs.
    if (model->collections().isReadingSizes()) {
        EXPECT_TRUE(waitFor([&] { return page.noteTexts().contains(CollectionPage::readingSizesNote); }));
    }
    EXPECT_TRUE(waitFor([&] { return !model->collections().isReadingSizes(); }));
    // A separate wait, since the page takes its note away in response to the store and may do so a
    // little later.
    EXPECT_TRUE(waitFor([&] { return !page.noteTexts().contains(CollectionPage::readingSizesNote); }));
    // Shown again for the same library state: nothing new starts.
    const qsizetype before = sizes.size();
    page.hide();
    page.show();
    EXPECT_EQ(sizes.size(), before);
}

TEST_F(CollectionPageTest, WithoutALibraryFolderTheChipsStillCount)
{
    model->collections().upsert(photos);
    // Taken away before the page is built. mediaItems() returns nothing without a folder, so there
    // is no grid, but the chips are counted from the hits and still show 3.
    services->library->setFolder(std::nullopt);
    CollectionPage page(model->libraryPagesFaces(), model->mediaGridFaces(), &model->collectionFacts(), photos);
    page.show();
    EXPECT_EQ(page.grid(), nullptr);
    EXPECT_TRUE(page.emptyState()->isVisible());
    ASSERT_FALSE(page.header()->facts().isEmpty());
    EXPECT_EQ(page.header()->facts().first().text, QStringLiteral("3"));
}

TEST_F(CollectionPageTest, ARemovedCollectionShowsTheNotFoundPage)
{
    model->collections().upsert(videos);
    // Declared before the window, which holds a pointer to it, so it is destroyed after the
    // window.
    QUndoStack undo;
    RootView root(model.get(), &undo);
    root.resize(1200, 800);
    root.show();
    root.setSelection(SidebarSelection::collection(videos.id));
    // The page is created in response to the selection, so the removal has to wait until it really
    // exists.
    ASSERT_TRUE(waitFor([&] { return !root.findChildren<CollectionPage*>().isEmpty(); }));
    saveGrab(&root, QStringLiteral("collection-page-window"));
    // Nothing resets the selection here, so the window itself has to notice that the selected
    // collection is gone and swap the page.
    model->collections().remove(videos.id);
    EXPECT_TRUE(waitFor([&] {
        // The search starts anew at each poll, so it never holds on to a page that was replaced
        // meanwhile. The title is compared because other things that cannot be found may use the
        // same type.
        for (const NotFound* page : root.findChildren<NotFound*>())
            if (page->title() == QStringLiteral("Diese Sammlung gibt es nicht mehr."))
                return true;
        return false;
    }));
}

} // namespace quorvel::testing
