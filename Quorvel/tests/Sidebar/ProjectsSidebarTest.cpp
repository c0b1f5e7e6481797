// The projects block of the sidebar over the real project store (in the
// run's support folder) and a library store whose files the tests set: the
// visible rows of a folded tree, the stored fold setting, chevrons and
// counts, drops onto a row, the empty block, the block's open state, the
// context menu, and the block in the main window.

#include "Quorvel/Components/Headers.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/KelvastApp/MainWindow.h"
#include "Quorvel/KelvastApp/MainWindowSheets.h"
#include "Quorvel/ProjectPage/ProjectPage.h"
#include "Quorvel/ProjectViews/ProjectMenus.h"
#include "Quorvel/ProjectViews/ProjectPrompt.h"
#include "Quorvel/Sidebar/ProjectsSidebarSection.h"
#include "Quorvel/Sidebar/Sidebar.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <QUrl>
#include <QVariantAnimation>

namespace quorvel::testing {

namespace detail_projectssidebartest {

using kelvast::CampaignProject;
using kelvast::CampaignProjectList;
namespace Section = ::quorvel::ProjectsSidebarSection;

// The using-declarations make setFiles and setState callable from the tests, which is how a
// library gets its contents here without any folder being read.
class ProjectLibrary : public GroupLibrary {
public:
    using GroupLibrary::GroupLibrary;
    using LibraryStore::setFiles;
    using LibraryStore::setState;
    // Empty like recheckAccess below, so a request for either leaves the files and the state that
    // a test has set as they are.
    void refresh() override {}
    void recheckAccess() override {}
};

// Hands the app model a library store the tests can reach. The store belongs to whoever called
// makeLibraryStore; this class keeps only raw pointers to it.
class ProjectServices : public SidebarServices {
public:
    explicit ProjectServices(const QString& arrangementFile) : SidebarServices(arrangementFile), m_file(arrangementFile)
    {}
    // Not owned. Null until makeLibraryStore has run, and no longer valid once the owner destroys
    // the store, so it may be used only while the model lives.
    ProjectLibrary* projectLibrary = nullptr;
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        // Starts from the standard environment and replaces two parts: the arrangement goes to the
        // test's own file, and listing a folder gives an empty scan whatever the path is.
        LibraryStore::Environment environment = LibraryStore::Environment::standard();
        environment.arrangementFile = m_file;
        environment.list = [](const QString&, const std::optional<QString>&) {
            return kelvast::LibraryScanner::Scan{};
        };
        auto made = std::make_unique<ProjectLibrary>(environment);
        // Both pointers are taken before the return, which moves the unique_ptr out and leaves
        // nothing here to ask.
        library = made.get();
        projectLibrary = made.get();
        return made;
    }

private:
    // A copy of its own, because the path is needed again when the store is made, after the
    // constructor has passed it to the base.
    QString m_file;
};

// Paths relative to the library's root. The blank in "b c.jpg" matters: the file manager's drag
// further down writes it as "b%20c.jpg" and has to arrive at this text.
const QString sidePhotoA = QStringLiteral("2026/Alpen/a.jpg");
const QString sidePhotoB = QStringLiteral("2026/Alpen/b c.jpg");
const QString sideVideoC = QStringLiteral("2026/Alpen/c.mov");

/// A(0) with B(1), B with C(2), A with D(1), and E(0); the names order the siblings.
struct ProjectTree {
    CampaignProjectList list;
    // Name to id. Names have to be unique within the tree, and looking up an unknown name gives a
    // null id rather than an error.
    QHash<QString, QUuid> ids;
};

// Creates E before B, C and D, though the expected rows show it last: the order of the rows
// doesn't come from the order of creation.
ProjectTree abcde()
{
    ProjectTree tree;
    // One time for all five projects, so it can't tell siblings apart and their order has to come
    // from the names.
    const QDateTime at = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    // Creates one project and files its id under its name. The parent is looked up in tree.ids, so
    // it must have been made before its child; no parent means a project at the top. The result of
    // create is used unchecked, so creation has to succeed.
    const auto make = [&tree, &at](const QString& name, const std::optional<QString>& parent) {
        const std::optional<QUuid> parentID = parent ? std::optional<QUuid>(tree.ids.value(*parent)) : std::nullopt;
        tree.ids.insert(name, tree.list.create(name, parentID, at)->id);
    };
    make(QStringLiteral("A"), std::nullopt);
    make(QStringLiteral("E"), std::nullopt);
    make(QStringLiteral("B"), QStringLiteral("A"));
    make(QStringLiteral("D"), QStringLiteral("A"));
    make(QStringLiteral("C"), QStringLiteral("B"));
    return tree;
}

/// The rows as "name depth fold" ("+" shown, "-" folded, "." no subprojects).
QStringList rowLines(const QList<Section::VisibleRow>& rows)
{
    // The fold has three states, not two: no value is a project without subprojects, true is
    // unfolded, false is folded. B at depth 1, folded, reads "B 1 -"; the leaf C below it reads "C
    // 2 .".
    QStringList out;
    for (const Section::VisibleRow& row : rows)
        out << row.project.name + QLatin1Char(' ') + QString::number(row.depth) + QLatin1Char(' ')
                + (row.expansion ? (*row.expansion ? QStringLiteral("+") : QStringLiteral("-")) : QStringLiteral("."));
    return out;
}

// The form in which the fold setting is written. QUuid gives lower case, so without toUpper the
// comparisons with the stored text would fail.
QString upperID(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace detail_projectssidebartest

using namespace detail_projectssidebartest;

// Shared ground of the tests that need a model: services with a settable library, an app model on
// top of them, and helpers that read the store and the sidebar's model as short texts. The project
// store outlives a single test, so SetUp deletes what earlier ones left.
class ProjectsSidebarTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        registerTestFonts();
        // Services first, because the model is given a bare pointer to them and uses them for as
        // long as it lives.
        services = std::make_unique<ProjectServices>(tempPath(QStringLiteral("support/arrangement.json")));
        model = std::make_unique<AppModel>(services.get());
        // The store's file lies in the support folder of the whole run.
        for (const CampaignProject& left : model->projects().list().projects())
            model->projects().delete_(left.id);
        // Mode and workspace are the same for every test of this fixture and are set before any
        // sidebar is built.
        model->setUsageMode(kelvast::UsageMode::soloClients);
        model->setWorkspace(kelvast::Workspace::marketing);
        // Lets whatever the changes above have queued run now, so it doesn't fall into the middle
        // of a test.
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // Reduce motion is set for the whole process, not for one model. A test that turned it on,
        // or stopped early at a failed ASSERT, would otherwise hand it to the next one.
        ReduceMotion::setOn(false);
        // The model goes before the services it points to; the other way round it would be torn
        // down over a dead object.
        model.reset();
        services.reset();
        AppCoreTest::TearDown();
    }
    // The library's folder. The drop tests build their file URLs from it, so a URL below this
    // path, cut by root and slash, gives one of the relative paths above.
    QString root() const { return tempPath(QStringLiteral("Bibliothek")); }
    // Fills the library with the three recordings and the one adventure that holds them. Tests
    // that file recordings into projects call it before they build their sidebar.
    void readyLibrary()
    {
        // Dereferenced unchecked: the model must have asked for its library store by now.
        ProjectLibrary& library = *services->projectLibrary;
        library.setFolder(root());
        library.setFiles({sidebarFile(sidePhotoA), sidebarFile(sidePhotoB), sidebarFile(sideVideoC)});
        library.setTrips({adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"),
                                    {QStringLiteral("a.jpg"), QStringLiteral("b c.jpg")}, {QStringLiteral("c.mov")})});
        // Set last, so whoever reacts to the ready state finds folder, files and trips already in
        // place.
        library.setState(LibraryStore::State::ready);
        QCoreApplication::processEvents();
    }
    // Creates through the real store and returns a copy. A later rename doesn't reach the copy, so
    // tests use it for its id and read everything else from the store again.
    CampaignProject make(const QString& name, std::optional<QUuid> parent = std::nullopt)
    {
        return *model->projects().create(name, parent);
    }
    // Reads the store anew on each call, so it shows the state after the latest drop or undo. An
    // id that the list doesn't find gives an empty list, the same as a project without items.
    QStringList items(const QUuid& id) const
    {
        QStringList texts;
        if (const std::optional<CampaignProject> project = model->projects().list().project(id))
            for (const kelvast::RelativePath& path : project->items())
                texts << path.string();
        return texts;
    }
    /// The children of the projects block as "title depth fold".
    QStringList blockLines(const Sidebar& sidebar) const
    {
        // Reads the sidebar's model rather than its view, passing over every top row that isn't
        // the projects header. The format is that of rowLines.
        QStringList out;
        for (const SidebarRow& row : sidebar.model()->rows())
            if (Section::isHeader(row))
                for (const SidebarRow& child : row.children)
                    out << child.title + QLatin1Char(' ') + QString::number(child.depth) + QLatin1Char(' ')
                            + (child.expansion ? (*child.expansion ? QStringLiteral("+") : QStringLiteral("-"))
                                               : QStringLiteral("."));
        return out;
    }
    // Looks the row up each time. After a rebuild an index fetched earlier must not be used any
    // more, so tests call this again after every processEvents that may have rebuilt the rows. An
    // invalid index means that the project has no row.
    QModelIndex rowOf(const Sidebar& sidebar, const QUuid& id) const
    {
        return sidebar.model()->indexOf(SidebarSelection::project(id));
    }
    // Searches the top rows only and gives an invalid index if the sidebar has no projects block.
    QModelIndex headerIndex(const Sidebar& sidebar) const
    {
        for (int top = 0; top < sidebar.model()->rowCount(); ++top)
            if (Section::isHeader(*sidebar.model()->row(sidebar.model()->index(top, 0))))
                return sidebar.model()->index(top, 0);
        return {};
    }
    // The first provider is left empty, so only the projects block gets its rows from real code
    // here.
    static SidebarProviders providers() { return SidebarProviders{{}, &ProjectsSidebarSection::rows}; }

    // Declared before the model on purpose of lifetime: members are destroyed in reverse order, so
    // the model goes first here too.
    std::unique_ptr<ProjectServices> services;
    std::unique_ptr<AppModel> model;
};

// ---- the visible rows and the stored setting ------------------------------------

TEST(ProjectsSidebarSectionTest, VisibleRowsHideEverythingBelowAFoldedProject)
{
    const ProjectTree tree = abcde();
    // Turns names into a fold set. A name that isn't in the tree would put a null id into the set,
    // not fail.
    const auto ids = [&tree](const QStringList& names) {
        QSet<QUuid> set;
        for (const QString& name : names)
            set.insert(tree.ids.value(name));
        return set;
    };
    // The expected rows follow one rule: a folded project hides all rows after it until the next
    // one at its own depth or above. B folded at depth 1 hides C (2) and ends at D (1); A folded
    // at depth 0 hides B, C and D and ends at E (0). A fold inside a hidden subtree changes
    // nothing now but is still there when its parent unfolds.
    const struct {
        const char* what;
        QSet<QUuid> collapsed;
        QStringList shown;
    } cases[] = {
        {"nothing folded", {}, {"A 0 +", "B 1 +", "C 2 .", "D 1 .", "E 0 ."}},
        {"B folded: its subtree goes, up to D at its depth", ids({"B"}), {"A 0 +", "B 1 -", "D 1 .", "E 0 ."}},
        {"A folded: up to E", ids({"A"}), {"A 0 -", "E 0 ."}},
        {"A and B folded: B lies in A's subtree", ids({"A", "B"}), {"A 0 -", "E 0 ."}},
        {"A unfolded again, B still folded", ids({"B"}), {"A 0 +", "B 1 -", "D 1 .", "E 0 ."}},
        {"a folded leaf hides nothing and keeps no chevron",
         ids({"C", "E"}),
         {"A 0 +", "B 1 +", "C 2 .", "D 1 .", "E 0 ."}},
        {"an id of no project hides nothing", {QUuid::createUuid()}, {"A 0 +", "B 1 +", "C 2 .", "D 1 .", "E 0 ."}},
    };
    for (const auto& row : cases)
        EXPECT_EQ(rowLines(Section::visibleRows(tree.list, row.collapsed)), row.shown) << row.what;

    // A deleted subproject leaves its parent without a chevron.
    CampaignProjectList pruned = tree.list;
    // Deletes from a copy, so the tree keeps its five projects. C was the only child of B.
    pruned.delete_(tree.ids.value("C"), QDateTime::currentDateTimeUtc());
    // Nothing is folded here, so the change of B from "+" to "." can only come from the missing
    // subproject.
    EXPECT_EQ(rowLines(Section::visibleRows(pruned, {})), (QStringList{"A 0 +", "B 1 .", "D 1 .", "E 0 ."}));
    // A fold set may name projects the list doesn't have; with an empty list there is simply no
    // row.
    EXPECT_TRUE(Section::visibleRows(CampaignProjectList{}, ids({"A"})).isEmpty());
}

// Both directions of the stored text. Reading splits at commas and drops each piece that isn't a
// bare UUID text; writing gives one fixed form, so equal sets always give equal texts.
TEST(ProjectsSidebarSectionTest, TheCollapsedTextKeepsOnlyUUIDTextsAndIsWrittenSortedInUpperCase)
{
    // One id in lower and one in upper case, since reading has to accept both. Their first
    // characters, 0 and 9, also fix the sorted order.
    const QUuid one = QUuid::fromString(QStringLiteral("0b7a6c1e-2f3d-4e5a-8b9c-0d1e2f3a4b5c"));
    const QUuid two = QUuid::fromString(QStringLiteral("9F8E7D6C-5B4A-4392-8170-6F5E4D3C2B1A"));
    // The case with braces loses both ids: the first piece has braces, the second begins with a
    // blank, and neither is trimmed into shape. QUuid itself would accept the braces, so the check
    // of the form has to be stricter than its parser.
    const struct {
        const char* what;
        QString text;
        QSet<QUuid> ids;
    } cases[] = {
        {"empty", "", {}},
        {"only commas", ",,,", {}},
        {"junk", "Alpen,12345,not-a-uuid", {}},
        {"one id in lower case between empty pieces", ",0b7a6c1e-2f3d-4e5a-8b9c-0d1e2f3a4b5c,,", {one}},
        {"upper and lower case",
         "9F8E7D6C-5B4A-4392-8170-6F5E4D3C2B1A,0B7A6C1E-2F3D-4E5A-8B9C-0D1E2F3A4B5C",
         {one, two}},
        {"braces, blanks and a junk piece are skipped",
         "{0b7a6c1e-2f3d-4e5a-8b9c-0d1e2f3a4b5c}, 9F8E7D6C-5B4A-4392-8170-6F5E4D3C2B1A,x",
         {}},
        {"an id twice is one", "0b7a6c1e-2f3d-4e5a-8b9c-0d1e2f3a4b5c,0B7A6C1E-2F3D-4E5A-8B9C-0D1E2F3A4B5C", {one}},
    };
    for (const auto& row : cases)
        EXPECT_EQ(Section::parseCollapsed(row.text), row.ids) << row.what;

    // No folded project is stored as an empty text; the tests that unfold the last one rely on
    // this.
    EXPECT_EQ(Section::collapsedText({}), QString());
    // Given in the wrong order, though a set has none anyway. Without sorting, the text could
    // differ from run to run for the same folds.
    EXPECT_EQ(Section::collapsedText({two, one}),
              QStringLiteral("0B7A6C1E-2F3D-4E5A-8B9C-0D1E2F3A4B5C,9F8E7D6C-5B4A-4392-8170-6F5E4D3C2B1A"));
}

TEST_F(ProjectsSidebarTest, AMessySettingFoldsItsValidIdsAndTheNextToggleRewritesItClean)
{
    // The tree is A with B and D, B with C, and D with Dx. D needs its child, as a project without
    // subprojects would show no fold to test.
    const CampaignProject a = make(QStringLiteral("A"));
    const CampaignProject b = make(QStringLiteral("B"), a.id);
    make(QStringLiteral("C"), b.id);
    const CampaignProject d = make(QStringLiteral("D"), a.id);
    make(QStringLiteral("Dx"), d.id);
    // Made and deleted at once, to get an id that is well formed but no longer has a project.
    const CampaignProject gone = make(QStringLiteral("Weg"));
    model->projects().delete_(gone.id);
    // Mixes empty pieces, two junk words, B's id in lower case and the deleted project's id in
    // upper case. It is written before the sidebar is built, so the first rows already have to
    // follow it.
    defaults().setString(Section::collapsedKey,
                         QStringLiteral(",Alpen,,") + b.id.toString(QUuid::WithoutBraces) + QStringLiteral(",")
                             + upperID(gone.id) + QStringLiteral(",x,"));
    Sidebar sidebar(model->sidebarFaces(), providers());
    EXPECT_EQ(blockLines(sidebar), (QStringList{"A 0 +", "B 1 -", "D 1 +", "Dx 2 ."}))
        << "only B folds; the deleted project's id hides nothing";

    // Folding D through its row keeps the deleted id and writes the clean form.
    sidebar.toggleProject(d.id);
    // The ids are random, so their order differs in each run and the expected text must be sorted
    // the same way as the stored one. The deleted project's id is still expected; the two junk
    // words are not.
    QStringList expected{upperID(b.id), upperID(d.id), upperID(gone.id)};
    std::sort(expected.begin(), expected.end());
    // Checked before any event is processed: the toggle writes the setting at once, while the rows
    // follow only in the event loop.
    EXPECT_EQ(defaults().string(Section::collapsedKey), expected.join(QLatin1Char(',')));
    QCoreApplication::processEvents();
    EXPECT_EQ(blockLines(sidebar), (QStringList{"A 0 +", "B 1 -", "D 1 -"}));
    // And back.
    sidebar.toggleProject(b.id);
    // Unfolding B brings C back and leaves D folded, so a toggle touches one id and not the whole
    // set.
    QCoreApplication::processEvents();
    EXPECT_EQ(blockLines(sidebar), (QStringList{"A 0 +", "B 1 +", "C 2 .", "D 1 -"}));
}

// ---- rows, counts and chevrons -------------------------------------------------------

TEST_F(ProjectsSidebarTest, RowsCountTheirOwnItemsAndChevronsFollowLiveSubprojects)
{
    readyLibrary();
    const CampaignProject parent = make(QStringLiteral("Kunde"));
    const CampaignProject child = make(QStringLiteral("Kampagne"), parent.id);
    // One item in the parent and two in the child, so a count that included subprojects would show
    // 3 instead of the expected 1.
    model->projects().add({sidePhotoA}, parent.id);
    model->projects().add({sidePhotoB, sideVideoC}, child.id);
    Sidebar sidebar(model->sidebarFaces(), providers());
    const QModelIndex header = headerIndex(sidebar);
    ASSERT_TRUE(header.isValid());
    EXPECT_EQ(header.data(Qt::DisplayRole).toString(), QStringLiteral("Projekte"));
    const QModelIndex top = rowOf(sidebar, parent.id);
    ASSERT_TRUE(top.isValid());
    EXPECT_EQ(top.data(SidebarModel::CountRole).toInt(), 1) << "the parent's own items only";
    EXPECT_EQ(top.data(SidebarModel::SymbolRole).toString(), QStringLiteral("folder"));
    EXPECT_EQ(top.data(SidebarModel::DepthRole).toInt(), 0);
    // True means unfolded. The accessible description names what a press would do, so an unfolded
    // row says "zuklappen".
    EXPECT_EQ(top.data(SidebarModel::ExpansionRole), QVariant(true));
    EXPECT_EQ(top.data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("Unterprojekte zuklappen"));
    EXPECT_TRUE(sidebar.model()->flags(top).testFlag(Qt::ItemIsSelectable));
    const QModelIndex below = rowOf(sidebar, child.id);
    EXPECT_EQ(below.data(SidebarModel::CountRole).toInt(), 2);
    EXPECT_EQ(below.data(SidebarModel::DepthRole).toInt(), 1);
    // No value at all, as opposed to false, which would mean a folded project with a chevron.
    EXPECT_FALSE(below.data(SidebarModel::ExpansionRole).isValid());

    // The chevron sits left of the icon: 15 points before the label at
    // depth 0, and 16 points further in per level.
    const QRectF row(0, 100, 260, 28);
    // The chevron's box is centred on the row's height: the row runs from 100 to 128 with its
    // middle at 114, so a box 20 high runs from 104 to 124.
    const QRectF chevron = SidebarDelegate::chevronRect(row, top);
    EXPECT_EQ(chevron.size(), QSizeF(14, 20));
    EXPECT_DOUBLE_EQ(chevron.left(), SidebarDelegate::labelLeft(row, top) - 15);
    EXPECT_DOUBLE_EQ(chevron.center().y(), row.center().y());
    // A project without subprojects gets an empty box, so there is nothing on its row to draw or
    // to press.
    EXPECT_TRUE(SidebarDelegate::chevronRect(row, below).isEmpty());
    // The same sum for a label edge of 26 at depth 2: two levels add 2 × 16 = 32, the chevron
    // takes off 15, which gives 43.
    EXPECT_DOUBLE_EQ(Section::chevronRect(26, 0, 28, 2).left(), 26 + 32 - 15);

    // Renaming, adding and deleting show at once; a parent whose only
    // subproject is deleted has no chevron.
    model->projects().rename(parent.id, QStringLiteral("Kunde Nord"));
    // This recording already lies in the child as well; the same one may be in several projects,
    // and the parent's count goes from 1 to 2.
    model->projects().add({sidePhotoB}, parent.id);
    // The store changes at once, but the sidebar takes it up in the event loop. Without this the
    // rows would still show the old name and count.
    QCoreApplication::processEvents();
    EXPECT_EQ(rowOf(sidebar, parent.id).data(Qt::DisplayRole).toString(), QStringLiteral("Kunde Nord"));
    EXPECT_EQ(rowOf(sidebar, parent.id).data(SidebarModel::CountRole).toInt(), 2);
    model->projects().delete_(child.id);
    QCoreApplication::processEvents();
    EXPECT_EQ(blockLines(sidebar), QStringList{"Kunde Nord 0 ."});
    EXPECT_FALSE(rowOf(sidebar, parent.id).data(SidebarModel::ExpansionRole).isValid());
}

TEST_F(ProjectsSidebarTest, TheChevronFoldsWithoutChoosingTheRowAndTurnsWithTheDesktopsMotion)
{
    // A has a child and so a chevron. E is the row chosen beforehand, to show that pressing A's
    // chevron leaves the choice alone.
    const CampaignProject a = make(QStringLiteral("A"));
    const CampaignProject b = make(QStringLiteral("B"), a.id);
    const CampaignProject e = make(QStringLiteral("E"));
    Sidebar sidebar(model->sidebarFaces(), providers());
    QList<SidebarSelection> chosen;
    // Records the choices the sidebar reports. Setting the selection from code below must not be
    // reported, or the check for an empty list after the press would fail.
    sidebar.onSelect = [&chosen](const SidebarSelection& selection) { chosen << selection; };
    // Size and show come first, because the rows' rectangles are needed as places for real mouse
    // clicks.
    sidebar.resize(260, 600);
    sidebar.show();
    QCoreApplication::processEvents();
    sidebar.setSelection(SidebarSelection::project(e.id));

    const QModelIndex row = rowOf(sidebar, a.id);
    const QRect rect = sidebar.list()->visualRect(row);
    // visualRect is in the viewport's coordinates, so the click goes to the viewport and not to
    // the list itself.
    const QPoint chevron = SidebarDelegate::chevronRect(rect, row).center().toPoint();
    QTest::mouseClick(sidebar.list()->viewport(), Qt::LeftButton, Qt::NoModifier, chevron);
    // Stored by the press itself, before the event loop runs.
    EXPECT_EQ(defaults().string(Section::collapsedKey), upperID(a.id));
    EXPECT_EQ(sidebar.chevronTurn()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(sidebar.chevronTurn()->duration(), Motion::pick(Motion::quick).durationMs);
    // The angle is 90 for an unfolded project and 0 for a folded one, so folding turns from 90 to
    // 0 and the second press ends at 90.
    EXPECT_EQ(sidebar.chevronTurn()->startValue(), QVariant(90.0));
    EXPECT_EQ(sidebar.chevronTurn()->endValue(), QVariant(0.0));
    QCoreApplication::processEvents();
    EXPECT_EQ(blockLines(sidebar), (QStringList{"A 0 -", "E 0 ."}));
    EXPECT_TRUE(chosen.isEmpty()) << "the chevron chooses no row";
    EXPECT_EQ(sidebar.selection(), SidebarSelection::project(e.id));
    // The rows were rebuilt, so the index is fetched again; the sidebar has to carry the selection
    // over to the new row.
    EXPECT_TRUE(sidebar.list()->selectionModel()->isSelected(rowOf(sidebar, e.id))) << "kept over the rebuild";
    EXPECT_EQ(rowOf(sidebar, a.id).data(Qt::AccessibleDescriptionRole).toString(),
              QStringLiteral("Unterprojekte aufklappen"));

    // With reduce motion on at the press: the 0.2 s ease-in-out.
    ReduceMotion::setOn(true);
    // A new index, since the first press rebuilt the rows. The kind of motion is picked at each
    // press, so the switch just made applies to this one.
    const QModelIndex folded = rowOf(sidebar, a.id);
    QTest::mouseClick(sidebar.list()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      SidebarDelegate::chevronRect(sidebar.list()->visualRect(folded), folded).center().toPoint());
    EXPECT_EQ(sidebar.chevronTurn()->duration(), Motion::reducedMs);
    EXPECT_EQ(sidebar.chevronTurn()->easingCurve(), Motion::reduced().curve);
    EXPECT_EQ(sidebar.chevronTurn()->endValue(), QVariant(90.0));
    QCoreApplication::processEvents();
    // A was the only folded project, so unfolding it leaves the setting empty.
    EXPECT_EQ(defaults().string(Section::collapsedKey), QString());
    EXPECT_EQ(blockLines(sidebar), (QStringList{"A 0 +", "B 1 .", "E 0 ."}));

    // Left folds the current row, Right unfolds it; a click on the name chooses it.
    sidebar.list()->setFocus();
    // The keys act on the current row, so the list needs the focus and A must be the selection
    // first.
    sidebar.setSelection(SidebarSelection::project(a.id));
    QTest::keyClick(sidebar.list(), Qt::Key_Left);
    QCoreApplication::processEvents();
    EXPECT_EQ(defaults().string(Section::collapsedKey), upperID(a.id));
    QTest::keyClick(sidebar.list(), Qt::Key_Right);
    QCoreApplication::processEvents();
    EXPECT_EQ(defaults().string(Section::collapsedKey), QString());
    const QModelIndex child = rowOf(sidebar, b.id);
    // The middle of the row, where the name is, as opposed to the chevron at its left edge.
    QTest::mouseClick(sidebar.list()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      sidebar.list()->visualRect(child).center());
    // Has to stop the test here, because last() needs a list that isn't empty. Only the last
    // choice is compared, so earlier reports don't matter.
    ASSERT_FALSE(chosen.isEmpty());
    EXPECT_EQ(chosen.last(), SidebarSelection::project(b.id));
}

TEST_F(ProjectsSidebarTest, ARebuildKeepsWhereTheListStood)
{
    // Numbers are padded to two digits, so "Projekt 02" stands before "Projekt 10". "Zuletzt"
    // sorts after them all and becomes the bottom row of 41, far more than a height of 300 can
    // show.
    for (int i = 0; i < 40; ++i)
        make(QStringLiteral("Projekt %1").arg(i, 2, 10, QLatin1Char('0')));
    const CampaignProject last = make(QStringLiteral("Zuletzt"));
    Sidebar sidebar(model->sidebarFaces(), providers());
    sidebar.resize(260, 300);
    sidebar.show();
    QCoreApplication::processEvents();
    QScrollBar* bar = sidebar.list()->verticalScrollBar();
    // The list scrolls by rows.
    ASSERT_GT(bar->maximum(), 20);
    // Chosen before scrolling, as choosing a row may scroll to it. The selected row then lies near
    // the end while the list stands at 15, so a rebuild that jumped to the selection would be
    // noticed.
    sidebar.setSelection(SidebarSelection::project(last.id));
    bar->setValue(15);
    // The rename makes the sidebar rebuild its rows; position and selection both have to outlast
    // that.
    model->projects().rename(last.id, QStringLiteral("Zuletzt neu"));
    QCoreApplication::processEvents();
    EXPECT_EQ(rowOf(sidebar, last.id).data(Qt::DisplayRole).toString(), QStringLiteral("Zuletzt neu"));
    EXPECT_EQ(bar->value(), 15);
    EXPECT_TRUE(sidebar.list()->selectionModel()->isSelected(rowOf(sidebar, last.id)));
}

// ---- drops ---------------------------------------------------------------------------------

TEST_F(ProjectsSidebarTest, DropsOnARowAddWhatTheLibraryHoldsAndRefuseTheRest)
{
    readyLibrary();
    QUndoStack undo;
    // With this stack in the model, the number of its steps shows whether a drop has left
    // something to undo.
    model->setUndoManager(&undo);
    const CampaignProject project = make(QStringLiteral("Kunde"));
    Sidebar sidebar(model->sidebarFaces(), providers());
    sidebar.resize(260, 600);
    sidebar.show();
    QCoreApplication::processEvents();
    QWidget* viewport = sidebar.list()->viewport();
    // Taken once and used for every drag of this test. That holds because the project's row is the
    // only one in its block and drops change just its icon and count.
    const QPoint centre = sidebar.list()->visualRect(rowOf(sidebar, project.id)).center();

    // Three recordings from a grid: their paths as text and as file URLs.
    QMimeData grid;
    // The same three recordings come twice in one drag, as text and as URLs. The project must end
    // up with three items, not six.
    grid.setText(sidePhotoA + QStringLiteral("\n") + sidePhotoB + QStringLiteral("\n") + sideVideoC);
    grid.setUrls({QUrl::fromLocalFile(root() + QStringLiteral("/") + sidePhotoA),
                  QUrl::fromLocalFile(root() + QStringLiteral("/") + sidePhotoB),
                  QUrl::fromLocalFile(root() + QStringLiteral("/") + sideVideoC)});
    // The drag is played by hand, as events sent to the viewport in the order enter, move, drop.
    // The enter alone already marks the row as the target.
    QDragEnterEvent enter(centre, Qt::CopyAction, &grid, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(sidebar.model()->projectDropTarget(), project.id);
    QDragMoveEvent move(centre, Qt::CopyAction, &grid, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    EXPECT_TRUE(move.isAccepted());
    // While it is the target, the row shows a folder with a plus instead of its plain folder; the
    // drop below has to bring the plain one back.
    EXPECT_EQ(rowOf(sidebar, project.id).data(SidebarModel::SymbolRole).toString(),
              QStringLiteral("folder.fill.badge.plus"));
    saveGrab(&sidebar, QStringLiteral("projects-sidebar-drop"), QSize(260, 600));
    QDropEvent drop(centre, Qt::CopyAction, &grid, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_FALSE(sidebar.model()->projectDropTarget());
    EXPECT_EQ(items(project.id), (QStringList{sidePhotoA, sidePhotoB, sideVideoC}));
    EXPECT_EQ(toastLine(*model), QStringLiteral("folder.badge.plus | 3 Medien in „Kunde“ | undo"));
    // One step for the whole drop, not one per recording, so a single undo further down empties
    // the project.
    EXPECT_EQ(undo.count(), 1);
    // Items, toast and undo step are there as soon as the drop returns; the row's count and icon
    // need the event loop.
    QCoreApplication::processEvents();
    EXPECT_EQ(rowOf(sidebar, project.id).data(SidebarModel::CountRole).toInt(), 3);
    EXPECT_EQ(rowOf(sidebar, project.id).data(SidebarModel::SymbolRole).toString(), QStringLiteral("folder"));

    // Everything already in it: taken, with the toast that says so, no undo
    // step. (Each drag begins with its enter: only the widget that took it
    // hears its moves and its drop.)
    model->windowState().setToast(std::nullopt);
    QDragEnterEvent enterAgain(centre, Qt::CopyAction, &grid, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enterAgain);
    QDropEvent again(centre, Qt::CopyAction, &grid, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &again);
    EXPECT_TRUE(again.isAccepted());
    EXPECT_EQ(toastLine(*model), QStringLiteral("checkmark | Schon in „Kunde“"));
    // Still the one step of the first drop: a drop that adds nothing must not leave an undo that
    // would do nothing.
    EXPECT_EQ(undo.count(), 1);
    undo.undo();
    EXPECT_TRUE(items(project.id).isEmpty());

    // Files from outside the library (and an adventure folder) are refused; nothing changes.
    model->windowState().setToast(std::nullopt);
    // The URL lies outside the library's folder, and the text names an adventure's folder instead
    // of a recording, so neither form leads to a file of the library.
    QMimeData outside;
    outside.setUrls({QUrl::fromLocalFile(QStringLiteral("/home/ich/Bilder/a.jpg"))});
    outside.setText(QStringLiteral("2026/Alpen"));
    QDragEnterEvent outsideEnter(centre, Qt::CopyAction, &outside, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &outsideEnter);
    // Only the target is checked for the enter. Whether the event itself is accepted stays open
    // here; the move and the drop are the ones that must be refused.
    EXPECT_FALSE(sidebar.model()->projectDropTarget());
    QDragMoveEvent refusedMove(centre, Qt::CopyAction, &outside, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &refusedMove);
    EXPECT_FALSE(refusedMove.isAccepted());
    EXPECT_FALSE(sidebar.model()->projectDropTarget());
    QDropEvent refused(centre, Qt::CopyAction, &outside, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &refused);
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_TRUE(items(project.id).isEmpty());
    EXPECT_FALSE(model->windowState().toast());

    // A file manager's drag: a text/uri-list with percent-encoded names.
    QMimeData files;
    // Raw data as a file manager sends it, with no plain text beside it. The line has to lose its
    // line end, be decoded from "b%20c.jpg" to "b c.jpg" and be cut by the library's folder, which
    // gives "2026/Alpen/b c.jpg", the path of sidePhotoB.
    files.setData(QStringLiteral("text/uri-list"),
                  (QStringLiteral("file://") + root() + QStringLiteral("/2026/Alpen/b%20c.jpg\r\n")).toUtf8());
    QDragEnterEvent fileEnter(centre, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &fileEnter);
    QDragMoveEvent fileMove(centre, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &fileMove);
    EXPECT_TRUE(fileMove.isAccepted());
    EXPECT_EQ(sidebar.model()->projectDropTarget(), project.id);
    // A drag may end without a drop, so leaving has to clear the target too, or the row would keep
    // its plus icon. The drag then starts over with a new enter.
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(viewport, &leave);
    EXPECT_FALSE(sidebar.model()->projectDropTarget()) << "the drag left the row";
    QDragEnterEvent fileBack(centre, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &fileBack);
    QDropEvent fileDrop(centre, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &fileDrop);
    EXPECT_TRUE(fileDrop.isAccepted());
    // The undo had emptied the project, so this one recording is all it holds.
    EXPECT_EQ(items(project.id), QStringList{sidePhotoB});
    // One recording takes the singular "Medium", while the first drop said "Medien".
    EXPECT_EQ(toastLine(*model), QStringLiteral("folder.badge.plus | 1 Medium in „Kunde“ | undo"));

    // The same through the row's drop action with plain texts.
    EXPECT_FALSE(
        Section::acceptDrop(model->sidebarFaces(), QStringList{QStringLiteral("/home/ich/a.jpg")}, project.id));
    // Relative library paths are taken directly, with no drag around them, while the absolute path
    // before was refused. The new item goes behind the one already there.
    EXPECT_TRUE(Section::acceptDrop(model->sidebarFaces(), QStringList{sideVideoC}, project.id));
    EXPECT_EQ(items(project.id), (QStringList{sidePhotoB, sideVideoC}));
}

// ---- the block ----------------------------------------------------------------------------

TEST_F(ProjectsSidebarTest, TheBlockFollowsItsOpenSettingAndOffersTheProjectActions)
{
    const CampaignProject project = make(QStringLiteral("Kunde"));
    {
        // In a scope of its own, so this sidebar is gone before the next one is built and the
        // second can know the closed state only from the setting.
        Sidebar sidebar(model->sidebarFaces(), providers());
        sidebar.resize(260, 600);
        sidebar.show();
        QCoreApplication::processEvents();
        const QModelIndex header = headerIndex(sidebar);
        EXPECT_TRUE(sidebar.list()->isExpanded(header)) << "open by default";
        ASSERT_TRUE(sidebar.projectsHeader());
        QToolButton* plus = sidebar.projectsHeader()->plusButton();
        EXPECT_EQ(plus->toolTip(), QStringLiteral("Neues Projekt"));
        EXPECT_EQ(plus->accessibleName(), QStringLiteral("Neues Projekt"));

        // The context menu is the project's actions.
        std::unique_ptr<QMenu> menu(sidebar.contextMenu(rowOf(sidebar, project.id)));
        ASSERT_TRUE(menu);
        // Filled by the function that makes the project's actions and then compared line by line,
        // so a new action needs no change here.
        QMenu expected;
        ProjectActions::fill(expected, model->contentPlanFaces(), project.id);
        EXPECT_EQ(menuLines(menu.get()), menuLines(&expected));
        // Two empty menus would also be equal; this makes sure there was something to compare.
        EXPECT_FALSE(menuLines(menu.get()).isEmpty());

        // A press on the header closes the block and stores it.
        QTest::mouseClick(sidebar.projectsHeader(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 10));
        EXPECT_FALSE(sidebar.list()->isExpanded(header));
        // The press stores the new state at once, as a real false and not as a missing value,
        // which would mean open.
        EXPECT_EQ(defaults().boolean(Section::openKey), false);
    }
    // A new sidebar (the next start) shows it closed, and a change of the
    // setting opens it.
    Sidebar again(model->sidebarFaces(), providers());
    again.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(again.list()->isExpanded(headerIndex(again)));
    // No events are processed before the next check: an existing sidebar has to follow the setting
    // within the call that changes it.
    defaults().setBool(Section::openKey, true);
    EXPECT_TRUE(again.list()->isExpanded(headerIndex(again)));
}

TEST_F(ProjectsSidebarTest, GrabsOfTheTreeAtTwoDepthsWithOneFoldedProject)
{
    readyLibrary();
    const CampaignProject kunde = make(QStringLiteral("Kunde Nord"));
    // The long name has to share a width of 260 with the indent, the chevron and the count, which
    // the saved picture shows.
    const CampaignProject kampagne = make(QStringLiteral("Kampagne Frühling mit einem sehr langen Namen"), kunde.id);
    const CampaignProject shooting = make(QStringLiteral("Shooting"), kampagne.id);
    const CampaignProject sommer = make(QStringLiteral("Sommer"));
    make(QStringLiteral("Strand"), sommer.id);
    model->projects().add({sidePhotoA, sidePhotoB}, kunde.id);
    model->projects().add({sideVideoC}, kampagne.id);
    // Written before the sidebar is built, so Sommer is folded from the start and Strand never
    // gets a row.
    defaults().setString(Section::collapsedKey, upperID(sommer.id));
    Sidebar sidebar(model->sidebarFaces(), providers());
    sidebar.setSelection(SidebarSelection::project(kampagne.id));
    const QImage picture = saveGrab(&sidebar, QStringLiteral("projects-sidebar-tree"), QSize(260, 420));
    EXPECT_EQ(blockLines(sidebar),
              (QStringList{"Kunde Nord 0 +", "Kampagne Frühling mit einem sehr langen Namen 1 +", "Shooting 2 .",
                           "Sommer 0 -"}));
    // The chevron of a row at depth 1 is drawn inside its box; a leaf at
    // depth 2 has none there.
    const QPoint offset = sidebar.list()->viewport()->mapTo(&sidebar, QPoint(0, 0));
    // Counts the pixels in a box that clearly differ from its top left pixel, which is taken as
    // the background. The box comes in the viewport's coordinates and is moved by the offset,
    // because the picture shows the whole sidebar. QRect's right and bottom are the last pixels
    // inside, hence the <= in both loops: a box of 14 by 20 is 280 pixels.
    const auto inked = [&picture, &offset](const QRectF& inView) {
        const QRect box = inView.toRect().translated(offset);
        const QColor corner = picture.pixelColor(box.topLeft());
        int count = 0;
        for (int x = box.left(); x <= box.right(); ++x)
            for (int y = box.top(); y <= box.bottom(); ++y)
                if (!nearColour(picture.pixelColor(x, y), corner, 24))
                    ++count;
        return count;
    };
    const QModelIndex row = rowOf(sidebar, kampagne.id);
    EXPECT_GT(inked(SidebarDelegate::chevronRect(sidebar.list()->visualRect(row), row)), 0);
    const QModelIndex leaf = rowOf(sidebar, shooting.id);
    // The delegate gives a leaf an empty box, so the check below works out from the row's geometry
    // where a chevron at depth 2 would stand and expects plain background there.
    const QRect leafRect = sidebar.list()->visualRect(leaf);
    EXPECT_EQ(
        inked(Section::chevronRect(SidebarDelegate::labelLeft(leafRect, leaf), leafRect.top(), leafRect.height(), 2)),
        0);
}

// ---- in the main window ------------------------------------------------------------------

class ProjectsSidebarWindowTest : public ProjectsSidebarTest {
protected:
    // Adds the main window on top of the model. The sidebar under test is the window's own, so its
    // header, buttons and rows are wired to real sheets and pages.
    void SetUp() override
    {
        ProjectsSidebarTest::SetUp();
        // Stored before the window is made, so the window finds the flag already set when it
        // starts.
        defaults().setBool(QStringLiteral("onboardingDone"), true);
        window = std::make_unique<MainWindow>(model.get());
        window->show();
        QCoreApplication::processEvents();
        // Owned by the window, and null if it has none, which is why the test asserts it before
        // use.
        sidebar = window->findChild<Sidebar*>();
    }
    void TearDown() override
    {
        // The window goes before the base takes down the model it was built on; the sidebar
        // pointer is not to be used after this.
        window.reset();
        ProjectsSidebarTest::TearDown();
    }
    // The title of the open project prompt. It is empty when no sheet is open and also when the
    // open one is some other dialog, because the cast gives null for both.
    QString promptTitle() const
    {
        QDialog* shown = window->sheets()->current();
        return qobject_cast<ProjectPromptDialog*>(shown) ? shown->windowTitle() : QString();
    }

    std::unique_ptr<MainWindow> window;
    Sidebar* sidebar = nullptr;
};

TEST_F(ProjectsSidebarWindowTest, AnEmptyBlockOffersOnlyTheButtonAndBothButtonsOpenThePrompt)
{
    ASSERT_TRUE(sidebar);
    EXPECT_EQ(blockLines(*sidebar), QStringList{"Projekt anlegen … 0 ."});
    const QModelIndex header = headerIndex(*sidebar);
    ASSERT_EQ(sidebar->model()->rowCount(header), 1);
    const QModelIndex create = sidebar->model()->index(0, 0, header);
    // The row can't be chosen, since there is no page behind it. Its button does the work instead.
    EXPECT_FALSE(sidebar->model()->flags(create).testFlag(Qt::ItemIsSelectable));
    // The button is a widget laid over the row. The cast gives null if there is none or if it
    // isn't a button.
    auto* button = qobject_cast<QAbstractButton*>(sidebar->list()->indexWidget(create));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), QStringLiteral("Projekt anlegen …"));
    saveGrab(sidebar, QStringLiteral("projects-sidebar-empty"), QSize(260, 420));

    button->click();
    QCoreApplication::processEvents();
    // The button only sets the prompt in the window's state, with no parent and so for a project
    // at the top; the window then shows the dialog that belongs to it.
    EXPECT_EQ(model->windowState().projectPrompt(), ProjectPrompt::create(std::nullopt));
    EXPECT_EQ(promptTitle(), QStringLiteral("Neues Projekt"));
    // The way back is the same: clearing the state closes the sheet, with no call to the dialog.
    model->windowState().setProjectPrompt(std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_EQ(promptTitle(), QString());

    sidebar->projectsHeader()->plusButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(promptTitle(), QStringLiteral("Neues Projekt"));
    // Checked before field() is used, because the current sheet could be none or another kind of
    // dialog.
    auto* prompt = qobject_cast<ProjectPromptDialog*>(window->sheets()->current());
    ASSERT_TRUE(prompt);
    QTest::keyClicks(prompt->field(), QStringLiteral("Kunde"));
    QTest::keyClick(prompt->field(), Qt::Key_Return);
    // Two passes, so that work queued while the first one ran is done as well before the rows are
    // read.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    // The new project shows as the block's one row, and choosing it opens its page.
    const QStringList shown = blockLines(*sidebar);
    EXPECT_EQ(shown, QStringList{"Kunde 0 ."});
    // Keeps a null id if no project matches, which the check after the loop catches. Deleted
    // projects are skipped, because the store is shared by the whole run and its list can still
    // hold them.
    CampaignProject made;
    for (const CampaignProject& project : model->projects().list().projects())
        if (!project.isDeleted() && project.name == QStringLiteral("Kunde"))
            made = project;
    ASSERT_FALSE(made.id.isNull());
    // Moves the window to another page first, so the click on the project's row has a change to
    // make and the page that opens comes from it.
    model->setRequestedSelection(SidebarSelection::assignments());
    QCoreApplication::processEvents();
    const QModelIndex row = rowOf(*sidebar, made.id);
    QTest::mouseClick(sidebar->list()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      sidebar->list()->visualRect(row).center());
    QCoreApplication::processEvents();
    auto* page = window->findChild<ProjectPage*>();
    ASSERT_TRUE(page);
    // Compares the id and not just the presence of a page, so a page left on some other project
    // would fail.
    EXPECT_EQ(page->project().id, made.id);
}

} // namespace quorvel::testing
