// The project page on a real project store and a small library in a
// temporary folder: the subprojects block, the media with and without the
// subprojects' references, missing files and copy marks, the assignments of
// the whole tree, the breadcrumb, what each control requests, and the page
// following a rename and a deletion in the main window.

#include "Quorvel/ProjectPage/ProjectPage.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Components/Navigation.h"
#include "Quorvel/Components/PageBar.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/KelvastApp/MainWindow.h"
#include "Quorvel/MediaGrid/MediaGrid.h"
#include "Quorvel/MediaGrid/MediaGridActions.h"
#include "Quorvel/Surfaces/DataTable.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "core/Json.h"
#include "testsupport/WaitAsserts.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace quorvel::testing {

namespace {

// Reads through the result of make without a check, so it is meant for texts that are valid
// relative paths.
kelvast::RelativePath projectPagePath(const QString& text)
{
    return *kelvast::RelativePath::make(text);
}

// Each entry gets a new id and the same fixed creation date, so tests can tell entries apart and
// the order cannot come from the date. The status is left at its default, which the page counts as
// open.
AssignmentEntry projectPageEntry(const QString& title, std::optional<QUuid> project,
                                 std::optional<QDateTime> due = std::nullopt)
{
    AssignmentEntry entry;
    entry.assignment = kelvast::tasks::Assignment(QUuid::createUuid(), title, kelvast::tasks::AssignmentFormat::reel,
                                                  QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC));
    entry.assignment.projectID = project;
    entry.assignment.due = due;
    return entry;
}

// Keeps the order of the list, so a comparison with the result checks the order of the media as
// well.
QStringList projectPageMediaIDs(const QList<MediaItem>& media)
{
    QStringList ids;
    for (const MediaItem& item : media)
        ids << item.id();
    return ids;
}

// Keeps the order too, which the test of the due dates relies on.
QStringList projectPageTitles(const QList<AssignmentEntry>& entries)
{
    QStringList titles;
    for (const AssignmentEntry& entry : entries)
        titles << entry.assignment.title;
    return titles;
}

} // namespace

// Gives each test an empty project store and one adventure with four photos, a.jpg to d.jpg. The
// pages are built on the model's faces, so what a test changes in the store reaches the page the
// way it does in the app.
class ProjectPageTest : public SidebarModelTest {
protected:
    void SetUp() override
    {
        SidebarModelTest::SetUp();
        // Clears the projects the base class may bring along, so a test sees just those it makes.
        for (const kelvast::CampaignProject& project : model->projects().list().projects())
            model->projects().delete_(project.id);
        kelvast::Trip lofotenTrip = adventure(
            QStringLiteral("2026/Lofoten"), QStringLiteral("Lofoten"),
            {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg"), QStringLiteral("d.jpg")});
        // The collection context makes candidates only of files with facts.
        for (const kelvast::LibraryFile& photo : lofotenTrip.photos) {
            kelvast::MediaFacts facts;
            // The same time for all four photos, so the capture date cannot decide their order.
            facts.captured = QDateTime(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc());
            lofotenTrip.facts.insert(photo.path, facts);
        }
        // The braces put a copy of the trip into the list, so the facts have to be filled in
        // before this line.
        setTrips({lofotenTrip});
    }
    // Returns the project as it was when created. Tests that add references afterwards read it
    // again from list() before they build a page.
    kelvast::CampaignProject make(const QString& name, std::optional<QUuid> parent = std::nullopt)
    {
        return *model->projects().create(name, parent);
    }
    // Takes bare file names and puts the adventure's folder in front. A path outside that folder
    // has to go to the store directly.
    void add(const QStringList& files, const QUuid& project)
    {
        QStringList paths;
        for (const QString& file : files)
            paths << QStringLiteral("2026/Lofoten/") + file;
        model->projects().add(paths, project);
    }
    // The library path of a photo, which is also the id its media item has on the page.
    static QString lofoten(const QString& file) { return QStringLiteral("2026/Lofoten/") + file; }
};

TEST_F(ProjectPageTest, TheMediaFollowTheSubprojectsAndTheSetting)
{
    const kelvast::CampaignProject top = make(QStringLiteral("Kunde"));
    add({QStringLiteral("a.jpg")}, top.id);
    const kelvast::CampaignProject lone = make(QStringLiteral("Allein"));
    add({QStringLiteral("b.jpg")}, lone.id);

    // One state of the page. withSub picks the project with subprojects or the one without, and
    // setting is what the checkbox starts with.
    struct Case {
        const char* name;
        bool withSub;
        bool setting;
        QStringList media;
        bool block;
        bool removal;
        QString identityEnd;
    };
    // The setting alone changes nothing for a project without subprojects: its identity ends in
    // "-false" even when the setting is on. Removal is offered as long as the grid shows just the
    // project's own references, because a photo from a subproject is not the project's to remove.
    const QList<Case> cases{
        {"no subprojects, setting on", false, true, {lofoten("b.jpg")}, false, true, QStringLiteral("-false")},
        {"no subprojects, setting off", false, false, {lofoten("b.jpg")}, false, true, QStringLiteral("-false")},
        {"subprojects, setting on",
         true,
         true,
         {lofoten("a.jpg"), lofoten("c.jpg"), lofoten("d.jpg")},
         true,
         false,
         QStringLiteral("-true")},
        {"subprojects, setting off", true, false, {lofoten("a.jpg")}, true, true, QStringLiteral("-false")},
    };
    // Two levels deep, so that d.jpg shows that the whole tree is collected and not just the
    // direct subprojects. The order is that of the tree: a from the top, c from the first level, d
    // from the second.
    const kelvast::CampaignProject sub = make(QStringLiteral("Sommer"), top.id);
    const kelvast::CampaignProject deep = make(QStringLiteral("Juli"), sub.id);
    // The subproject's path repeats one of the top's: listed once.
    add({QStringLiteral("c.jpg"), QStringLiteral("a.jpg")}, sub.id);
    add({QStringLiteral("d.jpg")}, deep.id);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read again from the store, because top and lone were returned before their references
        // were added.
        const kelvast::CampaignProject shown = *model->projects().list().project(c.withSub ? top.id : lone.id);
        ProjectPage page(model->contentPlanFaces(), model->mediaGridFaces(), shown, c.setting);
        // The page works its content out after the constructor has returned, so derived() is read
        // once that is done.
        KELVAST_WAIT_TRUE(!page.isComputing());
        page.resize(900, 900);
        EXPECT_EQ(projectPageMediaIDs(page.derived().media), c.media);
        // The page is not shown here, so isVisible() would be false for everything. isHidden()
        // tells whether the page itself has hidden the block.
        EXPECT_EQ(!page.subprojectsBlock()->isHidden(), c.block);
        EXPECT_EQ(!page.subprojectsCheckbox()->isHidden(), c.block);
        ASSERT_TRUE(page.grid());
        // The action is a function that is left empty when removal is not offered, so the
        // conversion to bool tells whether it is there.
        EXPECT_EQ(bool(page.grid()->actions().removeFromFolder), c.removal);
        EXPECT_EQ(page.grid()->actions().removeTitle, QStringLiteral("Aus Projekt entfernen"));
        EXPECT_TRUE(page.shownGridIdentity().endsWith(c.identityEnd));
        // The identity starts with the project's id and ends with whether subprojects are
        // included. A change of either makes it a different grid.
        EXPECT_TRUE(page.shownGridIdentity().startsWith(kelvast::json::uuidText(shown.id)));
    }

    // Toggling the checkbox makes a fresh grid and stores the setting.
    ProjectPage page(model->contentPlanFaces(), model->mediaGridFaces(), *model->projects().list().project(top.id),
                     true);
    KELVAST_WAIT_TRUE(!page.isComputing());
    // Kept to compare the pointer later; it is not read through once the checkbox has been
    // clicked.
    MediaGrid* before = page.grid();
    ASSERT_TRUE(before);
    page.subprojectsCheckbox()->click();
    EXPECT_FALSE(page.includesSubprojects());
    KELVAST_WAIT_TRUE(!page.isComputing());
    // The choice goes into the defaults and not into the project, so it holds for the project page
    // in general.
    EXPECT_EQ(defaults().boolean(QStringLiteral("projectIncludesSubprojects")), std::optional<bool>(false));
    ASSERT_TRUE(page.grid());
    EXPECT_NE(page.grid(), before);
    EXPECT_TRUE(page.shownGridIdentity().endsWith(QStringLiteral("-false")));
    EXPECT_EQ(projectPageMediaIDs(page.derived().media), QStringList{lofoten("a.jpg")});

    // Two changes in one turn: only the newer result is shown.
    QSignalSpy shown(&page, &ProjectPage::derivedChanged);
    // The setting is off at this point, so the two clicks turn it on and off again before the
    // first result can arrive.
    page.subprojectsCheckbox()->click();
    page.subprojectsCheckbox()->click();
    KELVAST_WAIT_TRUE(!page.isComputing());
    // Two computations were asked for and one signal came, so the result of the first was dropped.
    // If it were shown, c.jpg and d.jpg would appear with the checkbox off.
    EXPECT_EQ(shown.count(), 1);
    EXPECT_FALSE(page.includesSubprojects());
    EXPECT_EQ(projectPageMediaIDs(page.derived().media), QStringList{lofoten("a.jpg")});
    EXPECT_TRUE(page.shownGridIdentity().endsWith(QStringLiteral("-false")));
}

TEST_F(ProjectPageTest, SubprojectRowsCountOwnReferencesAndOpenAssignments)
{
    const kelvast::CampaignProject top = make(QStringLiteral("Kunde"));
    // Made before Alpha, so the order of creation and the order by name differ and the check below
    // can tell them apart.
    const kelvast::CampaignProject beta = make(QStringLiteral("Beta"), top.id);
    const kelvast::CampaignProject alpha = make(QStringLiteral("Alpha"), top.id);
    const kelvast::CampaignProject deep = make(QStringLiteral("Tief"), alpha.id);
    // Two references of its own and one in the subproject below it. The row must say 2 and not 3.
    add({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}, alpha.id);
    add({QStringLiteral("c.jpg")}, deep.id);

    // Belongs to the subproject of Alpha and not to Alpha. That Alpha's row counts it shows that
    // open assignments are counted over the tree below a row, unlike the media.
    AssignmentEntry trashed = projectPageEntry(QStringLiteral("Im Papierkorb"), deep.id);
    trashed.assignment.deletedAt = QDateTime::currentDateTimeUtc();
    AssignmentEntry archived = projectPageEntry(QStringLiteral("Archiviert"), alpha.id);
    archived.assignment.archived = true;
    AssignmentEntry posted = projectPageEntry(QStringLiteral("Gepostet"), alpha.id);
    posted.assignment.status = kelvast::tasks::AssignmentStatus::posted;
    AssignmentEntry open = projectPageEntry(QStringLiteral("Offen"), alpha.id);
    // None of the four has a due date, so the list further down shows what remains in the order
    // given here.
    model->assignments().setEntries({trashed, archived, posted, open});

    ProjectPage page(model->contentPlanFaces(), model->mediaGridFaces(), *model->projects().list().project(top.id),
                     true);
    KELVAST_WAIT_TRUE(!page.isComputing());
    // Rows exist for the direct subprojects. The one below Alpha gets none and appears only in
    // Alpha's count of subprojects.
    ASSERT_EQ(page.subprojectRows().size(), 2);
    EXPECT_EQ(page.subprojectsHeader()->count(), std::optional<qint64>(2));
    // By name: Alpha before Beta.
    DataTableRow* first = page.subprojectRows().at(0);
    EXPECT_EQ(first->findChild<QLabel*>(QStringLiteral("name"))->text(), QStringLiteral("Alpha"));
    EXPECT_EQ(first->findChild<QLabel*>(QStringLiteral("subcount"))->text(), QStringLiteral("1 Unterprojekt"));
    EXPECT_EQ(first->findChild<QLabel*>(QStringLiteral("Medien"))->text(), QStringLiteral("2"));
    // Open: the trashed one and the open one; not the archived, not the posted.
    EXPECT_EQ(first->findChild<QLabel*>(QStringLiteral("Offen"))->text(), QStringLiteral("2"));
    DataTableRow* second = page.subprojectRows().at(1);
    EXPECT_EQ(second->findChild<QLabel*>(QStringLiteral("name"))->text(), QStringLiteral("Beta"));
    // Without subprojects the label is left out altogether and does not say 0.
    EXPECT_FALSE(second->findChild<QLabel*>(QStringLiteral("subcount")));
    QLabel* zero = second->findChild<QLabel*>(QStringLiteral("Medien"));
    EXPECT_EQ(zero->text(), QStringLiteral("0"));
    // A count of 0 is drawn in the muted ink, so the rows with media stand out. The next check
    // compares it with the normal ink of the 2.
    EXPECT_EQ(zero->palette().color(QPalette::WindowText), Palette::inkMuted());
    EXPECT_EQ(first->findChild<QLabel*>(QStringLiteral("Medien"))->palette().color(QPalette::WindowText),
              Palette::ink());

    // The listed assignments: neither archived nor trashed.
    EXPECT_EQ(projectPageTitles(page.derived().assignments),
              (QStringList{QStringLiteral("Gepostet"), QStringLiteral("Offen")}));

    // A click on the row opens the subproject.
    first->activate();
    // The row does not open anything itself. It leaves a request in the window state, which can be
    // read here without a window.
    EXPECT_EQ(model->windowState().requestedSelection(), std::optional(SidebarSelection::project(alpha.id)));
    (void)beta;
}

TEST_F(ProjectPageTest, MissingFilesAndCopyMarks)
{
    const kelvast::CampaignProject project = make(QStringLiteral("Kunde"));
    // Full paths go to the store here, because the second one lies in a folder that no adventure
    // of the library has.
    model->projects().add({lofoten("a.jpg"), QStringLiteral("2026/Weg/x.jpg"), lofoten("b.jpg"), lofoten("c.jpg")},
                          project.id);
    // c.jpg is left out of the table on purpose: no entry means nothing is known about its copies,
    // which is different from having one.
    services->protection->setCopies(QHash<kelvast::RelativePath, qint64>{{projectPagePath(lofoten("a.jpg")), 1},
                                                                         {projectPagePath(lofoten("b.jpg")), 2}});
    ProjectPage page(model->contentPlanFaces(), model->mediaGridFaces(), *model->projects().list().project(project.id),
                     true);
    KELVAST_WAIT_TRUE(!page.isComputing());
    page.resize(900, 900);
    // The header counts references and the grid shows files. Four references with one missing make
    // three media.
    EXPECT_EQ(page.mediaHeader()->count(), std::optional<qint64>(4));
    ASSERT_EQ(page.derived().media.size(), 3);
    // Copies 1 / 2 / absent: the mark only for 1.
    EXPECT_TRUE(page.derived().media.at(0).alert());
    EXPECT_FALSE(page.derived().media.at(1).alert());
    EXPECT_FALSE(page.derived().media.at(2).alert());
    // The rating key is the path inside the library. Removal from a project finds its references
    // by this key.
    EXPECT_EQ(page.derived().media.at(0).ratingKey(), std::optional<QString>(lofoten("a.jpg")));
    EXPECT_FALSE(page.missingPill()->isHidden());
    EXPECT_EQ(page.missingPill()->text(), QStringLiteral("1 Verweis ohne Datei"));
    EXPECT_EQ(page.missingPill()->style(), StatusPill::Style::warn);
    EXPECT_EQ(page.missingPill()->symbol(), std::optional<QString>(QStringLiteral("link")));
    EXPECT_EQ(page.missingPill()->toolTip(), QStringLiteral("SSD nicht angesteckt oder Datei umbenannt"));
    saveGrab(&page, QStringLiteral("ProjectPage-missing"));

    // Without a library folder every reference counts as missing.
    services->library->setFolder(std::nullopt);
    // The page notices the missing folder by itself. Once the text has changed, the checks below
    // read the same new result.
    KELVAST_WAIT_EQ(page.missingPill()->text(), QStringLiteral("4 Verweise ohne Datei"));
    EXPECT_TRUE(page.derived().media.isEmpty());
    // The references belong to the project and not to the library, so their number stays at 4
    // without a folder.
    EXPECT_EQ(page.mediaHeader()->count(), std::optional<qint64>(4));
}

TEST_F(ProjectPageTest, TheTextsOfTheCounts)
{
    // There is no text for 0; the page hides the pill in that case.
    EXPECT_EQ(ProjectPage::missingText(0), QString());
    EXPECT_EQ(ProjectPage::missingText(1), QStringLiteral("1 Verweis ohne Datei"));
    // The number is written the German way, with a dot between the thousands.
    EXPECT_EQ(ProjectPage::missingText(1200), QStringLiteral("1.200 Verweise ohne Datei"));
    // One has a word form of its own here as well, so the text cannot be put together from a
    // number and a fixed word.
    EXPECT_EQ(ProjectPage::subprojectsText(1), QStringLiteral("1 Unterprojekt"));
    EXPECT_EQ(ProjectPage::subprojectsText(3), QStringLiteral("3 Unterprojekte"));
}

TEST_F(ProjectPageTest, AnEmptyProjectSaysSo)
{
    const kelvast::CampaignProject project = make(QStringLiteral("Leer"));
    // Nothing has been added to the project, so the copy that make() returned is still up to date.
    ProjectPage page(model->contentPlanFaces(), model->mediaGridFaces(), project, true);
    KELVAST_WAIT_TRUE(!page.isComputing());
    // An empty project has no grid at all, and the empty state takes its place. Code that uses
    // grid() has to check it first.
    EXPECT_FALSE(page.grid());
    EXPECT_FALSE(page.emptyState()->isHidden());
    EXPECT_TRUE(page.missingPill()->isHidden());
    // The headers carry no count instead of a 0, for the media and for the assignments alike.
    EXPECT_FALSE(page.mediaHeader()->count());
    EXPECT_FALSE(page.assignmentsHeader()->count());
    EXPECT_FALSE(page.noAssignmentsLabel()->isHidden());
    EXPECT_TRUE(page.subprojectsBlock()->isHidden());
    // A reference added while shown brings the grid.
    add({QStringLiteral("a.jpg")}, project.id);
    // The page follows the store while it is open, so no new page is needed for the first
    // reference.
    KELVAST_WAIT_TRUE(page.grid());
    EXPECT_TRUE(page.emptyState()->isHidden());
    EXPECT_EQ(page.mediaHeader()->count(), std::optional<qint64>(1));
}

TEST_F(ProjectPageTest, AssignmentsOfTheTreeInDueOrder)
{
    const kelvast::CampaignProject top = make(QStringLiteral("Kunde"));
    const kelvast::CampaignProject sub = make(QStringLiteral("Sommer"), top.id);
    const kelvast::CampaignProject gone = make(QStringLiteral("Weg"), top.id);
    const kelvast::CampaignProject other = make(QStringLiteral("Andere"));
    const QDateTime early(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    const QDateTime late(QDate(2026, 4, 1), QTime(9, 0), Qt::UTC);
    // No due date, although it comes first in the list: it has to end up last.
    AssignmentEntry undated = projectPageEntry(QStringLiteral("Ohne Termin"), top.id);
    AssignmentEntry lateSub = projectPageEntry(QStringLiteral("Spät"), sub.id, late);
    AssignmentEntry earlyTop = projectPageEntry(QStringLiteral("Früh"), top.id, early);
    // Has the same due date as the one before it. Entries with equal dates keep the order they are
    // given in, so "Spät" stays before "Gleich A".
    AssignmentEntry tieA = projectPageEntry(QStringLiteral("Gleich A"), top.id, late);
    AssignmentEntry foreign = projectPageEntry(QStringLiteral("Fremd"), other.id, early);
    AssignmentEntry ofGone = projectPageEntry(QStringLiteral("Gelöscht"), gone.id, early);
    // Without a project it belongs to no page, even though its date would put it near the top.
    AssignmentEntry unlinked = projectPageEntry(QStringLiteral("Ohne Projekt"), std::nullopt, early);
    model->assignments().setEntries({undated, lateSub, earlyTop, tieA, foreign, ofGone, unlinked});
    // Deleted after its assignment was stored, so that assignment now points to a project that no
    // longer exists. It must not show up under the former parent.
    model->projects().delete_(gone.id);

    // The setting is off, and the assignment of the subproject is listed all the same. The setting
    // decides about the media, not about the assignments.
    ProjectPage page(model->contentPlanFaces(), model->mediaGridFaces(), *model->projects().list().project(top.id),
                     false);
    KELVAST_WAIT_TRUE(!page.isComputing());
    // Of seven entries four remain: three fall out because their project is another one, deleted
    // or not set. The rest is sorted by due date, earliest first.
    KELVAST_WAIT_EQ(projectPageTitles(page.derived().assignments),
                    (QStringList{QStringLiteral("Früh"), QStringLiteral("Spät"), QStringLiteral("Gleich A"),
                                 QStringLiteral("Ohne Termin")}));
    EXPECT_EQ(page.assignmentsHeader()->count(), std::optional<qint64>(4));
    ASSERT_EQ(page.assignmentRows().size(), 4);
    EXPECT_TRUE(page.noAssignmentsLabel()->isHidden());
    // The detail names the project only when the assignment comes from a subproject. The first row
    // belongs to the shown project and has the summary alone.
    EXPECT_EQ(page.assignmentRows().at(1)->findChild<QLabel*>(QStringLiteral("detail"))->text(),
              kelvast::tasks::Assignment(lateSub.assignment).formatSummary() + QStringLiteral(" · in „Sommer“"));
    EXPECT_EQ(page.assignmentRows().at(0)->findChild<QLabel*>(QStringLiteral("detail"))->text(),
              earlyTop.assignment.formatSummary());
    EXPECT_EQ(page.assignmentRows().at(0)->findChild<StatusPill*>(QStringLiteral("Stand"))->style(),
              StatusPill::Style::neutral);

    // As with the subproject rows, the click leaves a request in the window state. It carries the
    // id of the assignment and not its place in the list.
    page.assignmentRows().at(1)->activate();
    EXPECT_EQ(model->windowState().requestedSelection(),
              std::optional(SidebarSelection::assignment(lateSub.assignment.id)));
    page.resize(900, 700);
    saveGrab(&page, QStringLiteral("ProjectPage-assignments"));
}

TEST_F(ProjectPageTest, TheBreadcrumbLinksTheAncestors)
{
    const kelvast::CampaignProject top = make(QStringLiteral("Kunde"));
    const kelvast::CampaignProject mid = make(QStringLiteral("Sommer"), top.id);
    const kelvast::CampaignProject leaf = make(QStringLiteral("Juli"), mid.id);

    ProjectPage topPage(model->contentPlanFaces(), model->mediaGridFaces(), top, true);
    KELVAST_WAIT_TRUE(!topPage.isComputing());
    // A project without a parent has itself as its only crumb.
    EXPECT_EQ(topPage.crumbTitles(), QStringList{QStringLiteral("Kunde")});

    ProjectPage page(model->contentPlanFaces(), model->mediaGridFaces(), leaf, true);
    KELVAST_WAIT_TRUE(!page.isComputing());
    // Runs from the top project down, with the shown project as the last crumb.
    EXPECT_EQ(page.crumbTitles(),
              (QStringList{QStringLiteral("Kunde"), QStringLiteral("Sommer"), QStringLiteral("Juli")}));
    auto* crumb = page.findChild<Breadcrumb*>(QStringLiteral("breadcrumb"));
    ASSERT_TRUE(crumb);
    // The index counts from the top project, so 0 is the outermost ancestor and 1 the one below
    // it.
    page.openCrumb(0);
    EXPECT_EQ(model->windowState().requestedSelection(), std::optional(SidebarSelection::project(top.id)));
    page.openCrumb(1);
    EXPECT_EQ(model->windowState().requestedSelection(), std::optional(SidebarSelection::project(mid.id)));
}

// The page only files requests and carries none of them out. After each click the test looks for
// the one request that belongs to it and for the absence of others, then clears it so the next
// control starts clean.
TEST_F(ProjectPageTest, EachControlSetsOneRequest)
{
    const kelvast::CampaignProject top = make(QStringLiteral("Kunde"));
    ProjectPage page(model->contentPlanFaces(), model->mediaGridFaces(), top, true);
    KELVAST_WAIT_TRUE(!page.isComputing());

    page.newSubprojectButton()->click();
    // The prompt carries the id of the shown project, which makes the new project its child.
    EXPECT_EQ(model->windowState().projectPrompt(), std::optional(ProjectPrompt::create(top.id)));
    EXPECT_FALSE(model->windowState().projectMediaPicker());
    EXPECT_FALSE(model->windowState().requestedSelection());
    EXPECT_FALSE(model->assignments().draft());
    // Nothing closes the prompt here, as there is no window. Left in place, it would make the
    // check after the next click fail.
    model->windowState().setProjectPrompt(std::nullopt);

    page.addMediaButton()->click();
    EXPECT_EQ(model->windowState().projectMediaPicker(), std::optional(ProjectPickerRequest{top.id}));
    EXPECT_FALSE(model->windowState().projectPrompt());
    model->windowState().setProjectMediaPicker(std::nullopt);

    page.allAssignmentsButton()->click();
    EXPECT_EQ(model->windowState().requestedSelection(), std::optional(SidebarSelection::assignments()));
    // The request is cleared, so the check at the end can show that a new assignment asks for no
    // change of page.
    model->setRequestedSelection(std::nullopt);

    EXPECT_EQ(page.newAssignmentButton()->toolTip(), QStringLiteral("Neuer Auftrag in diesem Projekt"));
    EXPECT_EQ(page.moreButton()->toolTip(), QStringLiteral("Unterprojekt, Umbenennen, Verschieben, Löschen"));
    page.newAssignmentButton()->click();
    // This is a reference into the service and not a copy. It is read before anything else could
    // change the draft.
    const std::optional<AssignmentDraft>& draft = model->assignments().draft();
    ASSERT_TRUE(draft);
    EXPECT_FALSE(draft->id.isNull());
    EXPECT_EQ(draft->projectID, std::optional(top.id));
    EXPECT_TRUE(draft->material.isEmpty());
    // The draft carries its own id and the project, nothing more. What the page does not know
    // stays unset and is not filled with defaults.
    EXPECT_FALSE(draft->adventureID || draft->templateID || draft->cover || draft->crop || draft->safeZoneProfile
                 || draft->platform || draft->format || draft->caption);
    EXPECT_FALSE(model->windowState().requestedSelection());
    EXPECT_FALSE(model->windowState().projectPrompt());
}

TEST_F(ProjectPageTest, RemovalPassesTheRatingKeys)
{
    const kelvast::CampaignProject project = make(QStringLiteral("Kunde"));
    add({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")}, project.id);
    ProjectPage page(model->contentPlanFaces(), model->mediaGridFaces(), *model->projects().list().project(project.id),
                     true);
    KELVAST_WAIT_TRUE(!page.isComputing());
    ASSERT_TRUE(page.grid());
    ASSERT_TRUE(page.grid()->actions().removeFromFolder);
    // A copy, because the removal makes the page compute its content again, and derived() would
    // then hold a different list.
    const QList<MediaItem> media = page.derived().media;
    // The item in the middle has no rating key. It is skipped and does not stop the removal: a.jpg
    // and c.jpg go, and b.jpg stays.
    page.grid()->actions().removeFromFolder(
        {media.at(0), MediaItem(QStringLiteral("ohne"), QStringLiteral("/x")), media.at(2)});
    KELVAST_WAIT_EQ(model->projects().list().project(project.id)->items(),
                    QList<kelvast::RelativePath>{projectPagePath(lofoten("b.jpg"))});
    // The page gets its new count after the store has changed, so it has a wait of its own.
    KELVAST_WAIT_EQ(page.mediaHeader()->count(), std::optional<qint64>(1));
}

TEST_F(ProjectPageTest, TheWindowFollowsARenameAndADeletion)
{
    defaults().setBool(QStringLiteral("onboardingDone"), true);
    model->setUsageMode(kelvast::UsageMode::soloClients);
    const kelvast::CampaignProject project = make(QStringLiteral("Kunde"));
    add({QStringLiteral("a.jpg")}, project.id);
    MainWindow window(model.get());
    window.resize(1200, 800);
    window.show();
    // The page is opened through the same kind of request that the rows and crumbs leave, this
    // time with a window there to carry it out.
    model->setRequestedSelection(SidebarSelection::project(project.id));
    KELVAST_WAIT_TRUE(window.findChild<ProjectPage*>());
    model->projects().rename(project.id, QStringLiteral("Kunde Neu"));
    // Looks the page up anew on each try, because the window may replace it during the rename. The
    // first half keeps the second from reading through a null pointer in between.
    KELVAST_WAIT_TRUE(window.findChild<ProjectPage*>()
                      && window.findChild<ProjectPage*>()->crumbTitles() == QStringList{QStringLiteral("Kunde Neu")});
    saveGrab(&window, QStringLiteral("ProjectPage-window"));
    model->projects().delete_(project.id);
    // Once its project is deleted, the page has to leave the window and not stay with an outdated
    // name and grid.
    KELVAST_WAIT_TRUE(!window.findChild<ProjectPage*>());
}

} // namespace quorvel::testing
