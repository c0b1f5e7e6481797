// The assignment views other pages embed, offscreen: the add-to-assignment
// menu (its title, offers, adventure rule and what choosing does, through a
// real store), the adventure's assignments section and its rows, the adopt
// menu beside a suggestion, and the message line's six seconds.

#include "Quorvel/AssignmentViews/AssignmentWiring.h"
#include "Quorvel/AssignmentViews/AddToAssignmentMenu.h"
#include "Quorvel/AssignmentViews/Board/AssignmentCard.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/WindowState/SidebarSelection.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include "tasks/AssignmentRepository.h"
#include "tasks/LocalMetadataStore.h"
#include "team/TeamProjectState.h"

#include <QMenu>
#include <QPromise>
#include <QTest>
#include <QVBoxLayout>

namespace quorvel::testing {

namespace detail_assignmentwiringtest {

using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentFormat;

// The dates lie in June 2026 in UTC, so `day` has to be 1 to 30; a higher one makes an invalid
// QDate. With the hour left at noon, two times differ by their day alone, which the due-date
// orders below rely on.
QDateTime wiringTime(int day, int hour = 12)
{
    return QDateTime(QDate(2026, 6, day), QTime(hour, 0), QTimeZone::utc());
}

// The folder doubles as the adventure's identifier in these tests: an assignment belongs to this
// trip when its adventureID is the same text, such as "2026/Alpen". The title is the last path
// segment, here "Alpen".
kelvast::Trip wiringTrip(const QString& folder)
{
    kelvast::Trip trip;
    trip.folder = folder;
    trip.title = folder.section(QLatin1Char('/'), -1);
    return trip;
}

MediaItem wiringItem(const QString& path)
{
    return MediaItem(path, QStringLiteral("/lib/") + path, path.section(QLatin1Char('/'), -1), false, std::nullopt,
                     false, path);
}

// Each text must be a strict relative path, because the result is dereferenced without a check.
// Paths that are meant to be refused go through wiringItem instead, as "../aussen.jpg" does.
QList<kelvast::RelativePath> wiringPaths(const QStringList& texts)
{
    QList<kelvast::RelativePath> paths;
    for (const QString& text : texts)
        paths.append(*kelvast::RelativePath::strict(text));
    return paths;
}

// Reads the menu from top to bottom with a dash in place of a divider, so one list covers the
// texts, their order and the divider's position.
QStringList wiringEntries(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions())
        texts.append(action->isSeparator() ? QStringLiteral("—") : action->text());
    return texts;
}

// Compares the full text and returns the first match, or null when there is none. Triggering the
// returned action runs what a click would run, without opening the menu.
QAction* wiringAction(const QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

/// The user is "ich@x.de" in the team project; one member more.
class WiringTeam : public SetTeam {
public:
    using SetTeam::SetTeam;
    std::shared_ptr<const kelvast::team::TeamProjectState> state(const kelvast::team::TeamConnection&) const override
    {
        auto made = std::make_shared<kelvast::team::TeamProjectState>();
        made->project = kelvast::team::TeamProject();
        made->project->members = {kelvast::team::TeamMember(QStringLiteral("kai@x.de"), QStringLiteral("Kai Brand"),
                                                            kelvast::team::TeamRole::editor,
                                                            kelvast::team::MemberStatus::joined)};
        return made;
    }
    std::optional<QString> myEmail(const kelvast::team::TeamConnection&) const override
    {
        return QStringLiteral("ich@x.de");
    }
};

class WiringServices : public SidebarServices {
public:
    using SidebarServices::SidebarServices;
    // The caller owns the service. `team` keeps a plain pointer to it, through which withTeam
    // later hands over the connections, so it may be used only while the caller keeps the service
    // alive.
    std::unique_ptr<TeamService> makeTeam(kelvast::OneDriveService& oneDrive) override
    {
        auto made = std::make_unique<WiringTeam>(oneDrive);
        team = made.get();
        return made;
    }
};

} // namespace detail_assignmentwiringtest

using namespace detail_assignmentwiringtest;

// Each test gets a fresh model over test services. Entries are either set directly on the
// assignment service, which needs no waiting, or read from disk through realStore. Tests with team
// entries that need member names call withTeam first.
class AssignmentWiringTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        // The order counts: reduced motion and the finished onboarding are set before the model is
        // built, and the services exist before the model, which is given a plain pointer to them.
        AppCoreTest::SetUp();
        registerTestFonts();
        ReduceMotion::setOn(true);
        defaults().setBool(QStringLiteral("onboardingDone"), true);
        services = std::make_unique<WiringServices>(tempPath(QStringLiteral("support/arrangement.json")));
        model = std::make_unique<AppModel>(services.get());
        QCoreApplication::processEvents();
        project.id = QUuid::createUuid();
        project.accountID = QStringLiteral("default");
        project.drive = kelvast::DriveLocation::drive(QStringLiteral("b!drive"));
        project.root = QStringLiteral("Team/Alpen");
        project.projectName = QStringLiteral("Alpen");
    }
    void TearDown() override
    {
        // Reduced motion is a static setting and would carry over into the next test. The model
        // goes before the services because it was built on a pointer to them.
        ReduceMotion::setOn(false);
        QCoreApplication::processEvents();
        model.reset();
        services.reset();
        AppCoreTest::TearDown();
    }
    AssignmentService& service() { return model->assignments(); }
    // Each call draws a new id, so equal titles still mean different assignments. Due date,
    // adventure, assignee and material are not set here; a test adds just those its rule depends
    // on.
    Assignment make(const QString& title, AssignmentStatus status = AssignmentStatus::planned,
                    AssignmentFormat format = AssignmentFormat::reel)
    {
        Assignment a(QUuid::createUuid(), title, format, wiringTime(1));
        a.status = status;
        return a;
    }
    AssignmentEntry solo(const Assignment& a) { return {AssignmentScope::solo(), a}; }
    AssignmentEntry inTeam(const Assignment& a) { return {AssignmentScope::team(project.id), a}; }
    // The connection carries the same project id that inTeam puts into its scope. It is set before
    // the mode changes, so team mode begins with the project already known.
    void withTeam()
    {
        services->team->setConnections({project});
        model->setUsageMode(kelvast::UsageMode::team);
    }
    /// The personal store in a temporary library, holding `assignments`.
    void realStore(const QList<Assignment>& assignments)
    {
        // The assignments are written by a repository of their own, at the root the service
        // derives from the same library folder. Only afterwards is the service pointed at that
        // library, so what it shows must have come from disk.
        const QString library = tempPath(QStringLiteral("Bibliothek"));
        QDir().mkpath(library);
        auto repository = kelvast::tasks::AssignmentRepository::solo(
            std::make_shared<kelvast::tasks::LocalMetadataStore>(AssignmentService::soloRootFor(library)));
        for (const Assignment& a : assignments)
            repository.create(a);
        services->library->setFolder(library);
        service().setLibrary(library);
        // The entries arrive some time after setLibrary, and their number is the sign that reading
        // is done; an empty list would pass at once. A failing ASSERT leaves this helper only, not
        // the test that called it.
        ASSERT_TRUE(waitFor([&] { return service().entries().size() == assignments.size(); }));
    }
    /// The submenu the menu adds for `paths`, in a menu the test owns.
    QMenu* addedMenu(QMenu& host, const QStringList& paths)
    {
        QList<MediaItem> items;
        for (const QString& path : paths)
            items.append(wiringItem(path));
        return AddToAssignmentMenu::add(host, model->contentPlanFaces(), items);
    }

    std::unique_ptr<WiringServices> services;
    std::unique_ptr<AppModel> model;
    kelvast::team::TeamConnection project;
};

// ---------------------------------------------------------------------------
// Add-to-assignment menu

TEST_F(AssignmentWiringTest, TheMenusTitleAndItsPaths)
{
    // One item leaves the number out, three put it in front. The number has no thousands
    // separator, 1234 and not 1.234, unlike the file count in a row's subtitle further down.
    EXPECT_EQ(AddToAssignmentMenu::title(1), QStringLiteral("Zu Auftrag hinzufügen"));
    EXPECT_EQ(AddToAssignmentMenu::title(3), QStringLiteral("3 zu Auftrag hinzufügen"));
    EXPECT_EQ(AddToAssignmentMenu::title(1234), QStringLiteral("1234 zu Auftrag hinzufügen"));

    // Items without a strict library path are skipped; none left, no menu.
    const QList<MediaItem> items{
        wiringItem(QStringLiteral("2026/Alpen/a.jpg")), MediaItem(QStringLiteral("x"), QStringLiteral("/tmp/x.jpg")),
        wiringItem(QStringLiteral("../aussen.jpg")), wiringItem(QStringLiteral("2026/Alpen/b.jpg"))};
    // Two of the four items drop out: the one made from just an id and an absolute path, and the
    // one that leaves the library through "..". The others keep their order.
    EXPECT_EQ(AddToAssignmentMenu::paths(items), wiringPaths({"2026/Alpen/a.jpg", "2026/Alpen/b.jpg"}));
    QMenu host;
    // With nothing but refused items, add returns null and leaves the host as it was, so no empty
    // submenu appears.
    EXPECT_EQ(AddToAssignmentMenu::add(host, model->contentPlanFaces(), {items.at(1), items.at(2)}), nullptr);
    EXPECT_TRUE(host.actions().isEmpty());
    QMenu* three = addedMenu(host, {"2026/Alpen/a.jpg", "2026/Alpen/b.jpg", "2026/Alpen/c.jpg"});
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->title(), QStringLiteral("3 zu Auftrag hinzufügen"));
}

TEST_F(AssignmentWiringTest, TheAdventureOfThePaths)
{
    // The order of this list is part of the test: the empty folder comes first, and "2026" comes
    // before the deeper "2026/Alpen".
    services->library->setTrips({wiringTrip(QString()), wiringTrip(QStringLiteral("2026")),
                                 wiringTrip(QStringLiteral("2026/Alpen")), wiringTrip(QStringLiteral("2025/See"))});
    // A trip qualifies when the paths all lie below its folder, with the slash counted in:
    // "2025/Seeufer/c.jpg" begins with "2025/See" but is not inside it, and the folder is not
    // below itself. For "2026/Alpen/a.jpg" both "2026" and "2026/Alpen" qualify, and the earlier
    // one in the list is taken, not the deeper one.
    const struct {
        const char* name;
        QStringList paths;
        std::optional<QString> adventure;
    } cases[] = {
        // Folders nest: the first qualifying one in the store's order wins.
        {"nested folders", {"2026/Alpen/a.jpg"}, QStringLiteral("2026")},
        {"two adventures", {"2026/Alpen/a.jpg", "2025/See/b.jpg"}, std::nullopt},
        {"one of the second", {"2025/See/Tag 1/b.jpg"}, QStringLiteral("2025/See")},
        {"the folder itself", {"2025/See"}, std::nullopt},
        {"a longer name", {"2025/Seeufer/c.jpg"}, std::nullopt},
        // The empty folder never qualifies, even for no path at all.
        {"no path", {}, QStringLiteral("2026")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AddToAssignmentMenu::adventure(wiringPaths(c.paths), *model->contentPlanFaces().display), c.adventure)
            << c.name;
        // The menu asks the model: one rule for the menu and the Unsplash drafts.
        EXPECT_EQ(model->adventureID(wiringPaths(c.paths)), c.adventure) << c.name;
    }
}

TEST_F(AssignmentWiringTest, OffersOwnAdventureFirstThenByDateAtMostFifteen)
{
    services->library->setTrips({wiringTrip(QStringLiteral("2026/Alpen")), wiringTrip(QStringLiteral("2025/See"))});
    QList<AssignmentEntry> entries;
    for (int i = 0; i < 20; ++i) {
        // The due dates run backwards: number 00 is due on 28 June, 17 on 11 June, 19 on 9 June.
        // Sorting by date turns the order of creation around, and number 17 can lead only through
        // its adventure.
        Assignment a = make(QStringLiteral("Auftrag %1").arg(i, 2, 10, QLatin1Char('0')));
        a.due = wiringTime(28 - i);
        if (i == 17)
            a.adventureID = QStringLiteral("2026/Alpen");
        entries.append(solo(a));
    }
    // It belongs to the matching adventure, so it would rank near the top if posted assignments
    // were offered. That leaves 20 open ones, five more than the menu takes.
    Assignment posted = make(QStringLiteral("Schon gepostet"), AssignmentStatus::posted);
    posted.adventureID = QStringLiteral("2026/Alpen");
    entries.append(solo(posted));
    service().setEntries(entries);

    QMenu host;
    QMenu* own = addedMenu(host, {"2026/Alpen/a.jpg"});
    ASSERT_NE(own, nullptr);
    QStringList shown = wiringEntries(*own);
    // Fifteen assignments, the divider and the entry for a new one make 17 lines. Behind number 17
    // the dates take over with 19, 18, 16 and so on, which puts the divider at index 15.
    ASSERT_EQ(shown.size(), 15 + 2);
    EXPECT_EQ(shown.first(), QStringLiteral("Auftrag 17"));
    EXPECT_EQ(shown.at(1), QStringLiteral("Auftrag 19")); // the earliest due date next
    EXPECT_EQ(shown.at(15), QStringLiteral("—"));
    EXPECT_EQ(shown.last(), QStringLiteral("Neuer Auftrag damit …"));
    EXPECT_FALSE(shown.contains(QStringLiteral("Schon gepostet")));

    // Recordings of two adventures: by date alone, and a draft without adventure.
    QMenu* mixed = addedMenu(host, {"2026/Alpen/a.jpg", "2025/See/b.jpg"});
    ASSERT_NE(mixed, nullptr);
    shown = wiringEntries(*mixed);
    EXPECT_EQ(shown.first(), QStringLiteral("Auftrag 19"));
    EXPECT_EQ(shown.at(1), QStringLiteral("Auftrag 18"));
    // The draft takes the paths in the order given. No trip holds both of them, so it names no
    // adventure, and its format is left open.
    wiringAction(*mixed, QStringLiteral("Neuer Auftrag damit …"))->trigger();
    ASSERT_TRUE(service().draft().has_value());
    EXPECT_EQ(service().draft()->adventureID, std::nullopt);
    EXPECT_EQ(service().draft()->material, wiringPaths({"2026/Alpen/a.jpg", "2025/See/b.jpg"}));
    EXPECT_FALSE(service().draft()->id.isNull());
    EXPECT_FALSE(service().draft()->hasCoverOrCrop());
    EXPECT_EQ(service().draft()->format, std::nullopt);

    // No open assignment: only the new one, without divider.
    service().setEntries({solo(posted)});
    // The posted assignment is no offer, and without offers the divider goes too. The draft made
    // from this menu replaces the one before and, having a single path, gets its adventure again.
    QMenu* bare = addedMenu(host, {"2026/Alpen/a.jpg"});
    EXPECT_EQ(wiringEntries(*bare), QStringList{QStringLiteral("Neuer Auftrag damit …")});
    wiringAction(*bare, QStringLiteral("Neuer Auftrag damit …"))->trigger();
    EXPECT_EQ(service().draft()->adventureID, QStringLiteral("2026/Alpen"));
}

TEST_F(AssignmentWiringTest, ChoosingAnAssignmentAddsReferencesAndReports)
{
    // One assignment is filled step by step, and each case starts from what the one before stored:
    // one file, then two, then four. The cases therefore depend on their order.
    Assignment a = make(QStringLiteral("Gipfelreel"));
    a.material = wiringPaths({"2026/Alpen/a.jpg"});
    realStore({a});
    services->library->setTrips({wiringTrip(QStringLiteral("2026/Alpen"))});
    const auto stored = [&] { return service().entry(a.id)->assignment.material; };
    // The message counts the files that were new, not those chosen. In the last case b is already
    // there from the second, so three chosen files add two and give "2 Dateien"; a single one is
    // written out as "Eine Datei".
    const struct {
        const char* name;
        QStringList paths;
        qsizetype material;
        QString message;
    } cases[] = {
        {"all there", {"2026/Alpen/a.jpg"}, 1, QStringLiteral("Schon alles in „Gipfelreel“.")},
        {"one new",
         {"2026/Alpen/a.jpg", "2026/Alpen/b.jpg"},
         2,
         QStringLiteral("Eine Datei in „Gipfelreel“ (nur Verweise).")},
        {"two new",
         {"2026/Alpen/c.jpg", "2026/Alpen/b.jpg", "2026/Alpen/d.jpg"},
         4,
         QStringLiteral("2 Dateien in „Gipfelreel“ (nur Verweise).")},
    };
    for (const auto& c : cases) {
        // Without this the wait below would end on the sentence of the previous case, before the
        // store has answered for this one.
        service().setMessage(std::nullopt);
        QMenu host;
        QMenu* menu = addedMenu(host, c.paths);
        ASSERT_NE(menu, nullptr) << c.name;
        wiringAction(*menu, QStringLiteral("Gipfelreel"))->trigger();
        ASSERT_TRUE(waitFor([&] { return service().message().has_value(); })) << c.name;
        EXPECT_EQ(service().message(), c.message) << c.name;
        EXPECT_EQ(stored().size(), c.material) << c.name;
    }
    // New references go to the end in the order they were chosen. The last choice was c, b, d; b
    // was already there, so c and d follow it.
    EXPECT_EQ(stored(), wiringPaths({"2026/Alpen/a.jpg", "2026/Alpen/b.jpg", "2026/Alpen/c.jpg", "2026/Alpen/d.jpg"}));
}

// ---------------------------------------------------------------------------
// The adventure's assignments

TEST_F(AssignmentWiringTest, TheSectionsShapeByTitleStatusesAndEntries)
{
    // The due dates run against the order of creation: Idee on the 3rd, Bereit on the 4th, Abnahme
    // on the 5th. The archived one and the one of "2025/See" have a status that passes every
    // filter used with rows here, so other rules must keep them out.
    Assignment review = make(QStringLiteral("Abnahme"), AssignmentStatus::review);
    review.adventureID = QStringLiteral("2026/Alpen");
    review.due = wiringTime(5);
    Assignment idea = make(QStringLiteral("Idee"), AssignmentStatus::idea);
    idea.adventureID = QStringLiteral("2026/Alpen");
    idea.due = wiringTime(3);
    Assignment ready = make(QStringLiteral("Bereit"), AssignmentStatus::readyToPost);
    ready.adventureID = QStringLiteral("2026/Alpen");
    ready.due = wiringTime(4);
    Assignment archived = make(QStringLiteral("Alt"), AssignmentStatus::review);
    archived.adventureID = QStringLiteral("2026/Alpen");
    archived.archived = true;
    Assignment elsewhere = make(QStringLiteral("Anderswo"), AssignmentStatus::review);
    elsewhere.adventureID = QStringLiteral("2025/See");
    service().setEntries({solo(review), solo(idea), solo(ready), solo(archived), solo(elsewhere)});

    using Statuses = std::optional<std::set<AssignmentStatus>>;
    // The empty set and the missing one mean opposite things: std::nullopt lets every status
    // through, the empty set none.
    const Statuses none = std::set<AssignmentStatus>{};
    const Statuses twoOf = std::set<AssignmentStatus>{AssignmentStatus::review, AssignmentStatus::readyToPost};
    const QString heading = QStringLiteral("Aufträge in diesem Abenteuer");
    // The title brings the header, and matching rows bring the link in it. Without rows the
    // section shows only if it has a title and showsEmpty is true; the header then stays without
    // its link, and the empty state stands in place of the rows.
    const struct {
        const char* name;
        std::optional<QString> title;
        Statuses statuses;
        bool showsEmpty;
        bool shows;
        bool header;
        bool link;
        bool empty;
        QStringList rows;
    } cases[] = {
        {"every status", heading, std::nullopt, true, true, true, true, false, {"Idee", "Bereit", "Abnahme"}},
        {"two statuses", heading, twoOf, false, true, true, true, false, {"Bereit", "Abnahme"}},
        {"untitled, two statuses", std::nullopt, twoOf, false, true, false, false, false, {"Bereit", "Abnahme"}},
        {"empty set, shows empty", heading, none, true, true, true, false, true, {}},
        {"empty set, hides empty", heading, none, false, false, false, false, false, {}},
        {"empty set, untitled", std::nullopt, none, true, false, false, false, false, {}},
    };
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    for (const auto& c : cases) {
        auto* section = new AdventureAssignmentsSection(model->contentPlanFaces(), QStringLiteral("2026/Alpen"),
                                                        c.title, c.statuses, c.showsEmpty, &page);
        column->addWidget(section);
        EXPECT_EQ(section->showsSomething(), c.shows) << c.name;
        // isHidden reads the section's own flag. isVisible would be false in each case, because
        // the page is never shown.
        EXPECT_EQ(section->isHidden(), !c.shows) << c.name;
        EXPECT_EQ(section->header() != nullptr, c.header) << c.name;
        EXPECT_EQ(section->headerLink() != nullptr, c.link) << c.name;
        EXPECT_EQ(section->emptyState() != nullptr, c.empty) << c.name;
        QStringList rows;
        for (const AdventureAssignmentRow* row : section->rows())
            rows.append(row->entry().assignment.title);
        EXPECT_EQ(rows, c.rows) << c.name;
    }

    // A new assignment of the adventure appears; "Auftrag anlegen" sets a fresh draft for it.
    auto* followed = new AdventureAssignmentsSection(model->contentPlanFaces(), QStringLiteral("2025/See"), heading,
                                                     std::set<AssignmentStatus>{AssignmentStatus::idea}, false, &page);
    // The only entry of "2025/See" is no idea, so the section starts out hidden. It stays in the
    // page and follows the service: the row is there as soon as setEntries returns, without a wait
    // or a new section.
    EXPECT_TRUE(followed->isHidden());
    Assignment seeIdea = make(QStringLiteral("Seeidee"), AssignmentStatus::idea);
    seeIdea.adventureID = QStringLiteral("2025/See");
    service().setEntries({solo(review), solo(elsewhere), solo(seeIdea)});
    ASSERT_EQ(followed->rows().size(), 1);
    EXPECT_FALSE(followed->isHidden());
    followed->headerLink()->click();
    ASSERT_TRUE(service().draft().has_value());
    EXPECT_EQ(service().draft()->adventureID, QStringLiteral("2025/See"));
    EXPECT_TRUE(service().draft()->material.isEmpty());
    EXPECT_FALSE(service().draft()->hasCoverOrCrop());
}

TEST_F(AssignmentWiringTest, ARowsSubtitlePillsAndClick)
{
    // The team must be in place before the rows are built, since a member's name is looked up
    // through it.
    withTeam();
    Assignment solo1 = make(QStringLiteral("Allein"), AssignmentStatus::idea, AssignmentFormat::photo);
    Assignment nobody = make(QStringLiteral("Offen"), AssignmentStatus::posted, AssignmentFormat::carousel);
    nobody.material = wiringPaths({"2026/Alpen/a.jpg"});
    Assignment mine = make(QStringLiteral("Meins"), AssignmentStatus::inProgress);
    // The user is written as the word "ich" here, not as the address that myEmail returns, and the
    // row turns it into "für dich".
    mine.assignee = QStringLiteral("ich");
    QStringList many;
    for (int i = 0; i < 1234; ++i)
        many.append(QStringLiteral("2026/Alpen/%1.jpg").arg(i));
    mine.material = wiringPaths(many);
    Assignment kai = make(QStringLiteral("Kais"), AssignmentStatus::review, AssignmentFormat::delivery);
    kai.assignee = QStringLiteral("kai@x.de");
    // The subtitle has up to three parts: for whom, the format and the number of files. A personal
    // entry without assignee drops the first, while a team entry says that nobody has it yet; no
    // material drops the last. 1234 files are written 1.234 in the German manner. The idea gets
    // the neutral pill, the other three the status style.
    const struct {
        const char* name;
        AssignmentEntry entry;
        QString subtitle;
        QString symbol;
        QString word;
        StatusPill::Style style;
    } cases[] = {
        {"solo without assignee", solo(solo1), solo1.formatSummary(), QStringLiteral("photo"), QStringLiteral("Idee"),
         StatusPill::Style::neutral},
        {"team, nobody, one file", inTeam(nobody),
         QStringLiteral("noch für niemanden · ") + nobody.formatSummary() + QStringLiteral(" · eine Datei als Verweis"),
         QStringLiteral("square.stack"), QStringLiteral("Gepostet"), StatusPill::Style::status},
        {"team, for me, many files", inTeam(mine),
         QStringLiteral("für dich · ") + mine.formatSummary() + QStringLiteral(" · 1.234 Dateien als Verweis"),
         QStringLiteral("film"), QStringLiteral("In Arbeit"), StatusPill::Style::status},
        {"team, a member", inTeam(kai), QStringLiteral("für Kai Brand · ") + kai.formatSummary(),
         QStringLiteral("shippingbox"), QStringLiteral("Zur Abnahme"), StatusPill::Style::status},
    };
    for (const auto& c : cases) {
        AdventureAssignmentRow row(model->contentPlanFaces(), c.entry);
        EXPECT_EQ(row.subtitle(), c.subtitle) << c.name;
        EXPECT_EQ(row.symbol(), c.symbol) << c.name;
        EXPECT_EQ(row.statusPill()->text(), c.word) << c.name;
        EXPECT_EQ(row.statusPill()->style(), c.style) << c.name;
        EXPECT_EQ(row.accessibleName(), c.entry.assignment.title) << c.name;
    }

    AdventureAssignmentRow row(model->contentPlanFaces(), inTeam(kai));
    row.resize(700, row.sizeHint().height());
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    // The click opens nothing by itself; it leaves a requested selection with the assignment's id
    // in the window state. The row is given a size and shown first, so that the point lies within
    // it.
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(200, row.height() / 2));
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::assignment(kai.id));
}

TEST_F(AssignmentWiringTest, TheSectionPictures)
{
    withTeam();
    Assignment a = make(QStringLiteral("Gipfelkreuz im Morgenlicht"), AssignmentStatus::inProgress);
    a.adventureID = QStringLiteral("2026/Alpen");
    a.due = QDateTime::currentDateTimeUtc().addDays(3);
    a.material = wiringPaths({"2026/Alpen/a.jpg", "2026/Alpen/b.jpg"});
    Assignment b = make(QStringLiteral("Hüttenabend"), AssignmentStatus::idea, AssignmentFormat::carousel);
    b.adventureID = QStringLiteral("2026/Alpen");
    b.assignee = QStringLiteral("kai@x.de");
    service().setEntries({solo(a), inTeam(b)});
    const QString heading = QStringLiteral("Aufträge in diesem Abenteuer");
    AdventureAssignmentsSection filled(model->contentPlanFaces(), QStringLiteral("2026/Alpen"), heading, std::nullopt,
                                       true);
    filled.resize(760, filled.sizeHint().height());
    saveGrab(&filled, QStringLiteral("adventure-assignments"), QSize(760, filled.sizeHint().height()));
    // No entry belongs to "2025/See" here, so with a title and showsEmpty the section draws its
    // empty state.
    AdventureAssignmentsSection empty(model->contentPlanFaces(), QStringLiteral("2025/See"), heading, std::nullopt,
                                      true);
    saveGrab(&empty, QStringLiteral("adventure-assignments-empty"), QSize(760, empty.sizeHint().height()));
    EXPECT_NE(empty.emptyState(), nullptr);
}

// ---------------------------------------------------------------------------
// Adopt menu

TEST_F(AssignmentWiringTest, TheAdoptMenusFaceCandidatesAndChoice)
{
    AssignmentDraft plain;
    AssignmentDraft cover;
    cover.cover = kelvast::tasks::BriefingCover{};
    // Being a copy of `cover`, it ends up with a cover and a crop, and the button's text then
    // speaks of the crop.
    AssignmentDraft both = cover;
    both.crop = kelvast::tasks::BriefingCrop{};
    EXPECT_EQ(AdoptIntoAssignmentMenu::face(plain), QStringLiteral("Zu Auftrag hinzufügen"));
    EXPECT_EQ(AdoptIntoAssignmentMenu::face(cover), QStringLiteral("Cover zu Auftrag hinzufügen"));
    EXPECT_EQ(AdoptIntoAssignmentMenu::face(both), QStringLiteral("Ausschnitt zu Auftrag hinzufügen"));

    services->library->setTrips({wiringTrip(QStringLiteral("2026/Alpen"))});
    QList<AssignmentEntry> entries;
    for (int i = 0; i < 20; ++i) {
        Assignment a = make(QStringLiteral("Auftrag %1").arg(i, 2, 10, QLatin1Char('0')));
        // Here the dates run forward, from 1 June for number 00 to 20 June for 19. By date alone
        // number 12 would be thirteenth; its adventure puts it first.
        a.due = wiringTime(1 + i);
        if (i == 12)
            a.adventureID = QStringLiteral("2026/Alpen");
        entries.append(solo(a));
    }
    service().setEntries(entries);

    QList<QUuid> adopted;
    // Plays a change that is still under way: its future stays open until finish is called, so the
    // button and the list can be destroyed in between.
    QPromise<void> pending;
    both.material = wiringPaths({"2026/Alpen/a.jpg"});
    auto menu = std::make_unique<AdoptIntoAssignmentMenu>(
        model->contentPlanFaces(), *kelvast::RelativePath::strict(QStringLiteral("2026/Alpen/a.jpg")),
        [&](QUuid id) {
            adopted.append(id);
            return pending.future();
        },
        both);
    EXPECT_EQ(menu->text(), QStringLiteral("Ausschnitt zu Auftrag hinzufügen"));
    EXPECT_EQ(menu->toolTip(),
              QStringLiteral("Schreibt den Vorschlag ins Briefing. Die Datei kommt als Verweis dazu, "
                             "falls sie noch fehlt."));
    auto list = std::make_unique<QMenu>();
    menu->fill(*list);
    const QStringList shown = wiringEntries(*list);
    ASSERT_EQ(shown.size(), 15 + 2);
    EXPECT_EQ(shown.first(), QStringLiteral("Auftrag 12"));
    EXPECT_EQ(shown.at(1), QStringLiteral("Auftrag 00"));
    EXPECT_EQ(shown.at(15), QStringLiteral("—"));

    // The choice outlives the menu and the button.
    QAction* choice = wiringAction(*list, QStringLiteral("Auftrag 12"));
    // The button is gone before its entry is triggered, so the action has to carry the callback
    // itself and not reach it through the button. The list is destroyed while the future is still
    // open, and whatever follows when it finishes must get by without both.
    menu.reset();
    choice->trigger();
    EXPECT_EQ(adopted, QList<QUuid>{entries.at(12).assignment.id});
    list.reset();
    pending.start();
    pending.finish();

    // A page's draft without adventure gets the recording's.
    auto fresh = std::make_unique<AdoptIntoAssignmentMenu>(
        model->contentPlanFaces(), *kelvast::RelativePath::strict(QStringLiteral("2026/Alpen/a.jpg")),
        [](QUuid) { return QtFuture::makeReadyFuture(); }, both);
    QMenu again;
    fresh->fill(again);
    // `both` names no adventure, so the draft takes the one of the recording's folder. The crop is
    // carried over, and the recording, already in the material, is not added twice.
    wiringAction(again, QStringLiteral("Neuer Auftrag damit …"))->trigger();
    ASSERT_TRUE(service().draft().has_value());
    EXPECT_EQ(service().draft()->adventureID, QStringLiteral("2026/Alpen"));
    EXPECT_TRUE(service().draft()->crop.has_value());
    EXPECT_EQ(service().draft()->material, both.material);

    // Outside every adventure: by date alone, and the draft keeps no adventure.
    service().setDraft(std::nullopt);
    // The draft was cleared just before, so the checks below cannot pass on the earlier one.
    // "Sonstiges/x.jpg" lies in no trip; number 12 loses its lead and 00, due first, takes the
    // top.
    AdoptIntoAssignmentMenu outside(
        model->contentPlanFaces(), *kelvast::RelativePath::strict(QStringLiteral("Sonstiges/x.jpg")),
        [](QUuid) { return QtFuture::makeReadyFuture(); }, plain);
    QMenu third;
    outside.fill(third);
    EXPECT_EQ(wiringEntries(third).first(), QStringLiteral("Auftrag 00"));
    wiringAction(third, QStringLiteral("Neuer Auftrag damit …"))->trigger();
    ASSERT_TRUE(service().draft().has_value());
    EXPECT_EQ(service().draft()->adventureID, std::nullopt);

    // Nothing open: only the new one.
    service().setEntries({});
    QMenu fourth;
    // The same button is filled a second time after the entries changed, so fill has to read the
    // service on each call and cannot keep an earlier list.
    outside.fill(fourth);
    EXPECT_EQ(wiringEntries(fourth), QStringList{QStringLiteral("Neuer Auftrag damit …")});
    saveGrab(&outside, QStringLiteral("adopt-into-assignment"), outside.sizeHint());
}

// ---------------------------------------------------------------------------
// Message line

TEST_F(AssignmentWiringTest, TheMessageLineWaitsSixSecondsByDefault)
{
    AssignmentMessageLine line(model->contentPlanFaces());
    EXPECT_EQ(line.showsFor(), 6000);
    EXPECT_TRUE(line.isHidden());
}

TEST_F(AssignmentWiringTest, TheMessageLineClearsOnlyItsOwnSentence)
{
    // Short enough to wait for, long enough that half of it stands clearly apart from the whole.
    // The checks allow 5 ms less, because the clock is read after setMessage, when the line's wait
    // is already running.
    constexpr int interval = 400;
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    auto* line = new AssignmentMessageLine(model->contentPlanFaces(), &page, interval);
    column->addWidget(line);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QElapsedTimer clock;
    clock.start();
    qint64 clearedAt = -1;
    // The time is taken in the signal itself. waitFor notices the change a little later, which
    // could make a sentence cleared too early look as if it had lasted long enough.
    QObject::connect(&service(), &AssignmentService::messageChanged, line, [&] {
        if (!service().message())
            clearedAt = clock.elapsed();
    });

    // Cleared once the interval has passed, not before.
    service().setMessage(QStringLiteral("Erste Nachricht"));
    qint64 shownAt = clock.elapsed();
    EXPECT_EQ(line->text(), QStringLiteral("Erste Nachricht"));
    EXPECT_TRUE(line->isVisible());
    ASSERT_TRUE(waitFor([&] { return !service().message().has_value(); }));
    EXPECT_GE(clearedAt - shownAt, interval - 5);
    EXPECT_TRUE(line->isHidden());
    EXPECT_EQ(line->waitingFor(), std::nullopt);

    // A newer sentence within the interval keeps its own full interval: the
    // older sentence's wait neither clears it nor cuts it short.
    service().setMessage(QStringLiteral("Eins"));
    shownAt = clock.elapsed();
    ASSERT_TRUE(waitFor([&] { return clock.elapsed() - shownAt >= interval / 2; }));
    service().setMessage(QStringLiteral("Zwei"));
    const qint64 secondAt = clock.elapsed();
    // The wait belongs to the new sentence now. If the first one's wait still counted, "Zwei"
    // would vanish after about 200 ms, while the check below asks for at least 395.
    EXPECT_EQ(line->waitingFor(), QStringLiteral("Zwei"));
    ASSERT_TRUE(waitFor([&] { return !service().message().has_value(); }));
    EXPECT_GE(clearedAt - secondAt, interval - 5);

    // Leaving the screen while a sentence shows clears it at once, the line's
    // own hiding and its page's alike; a line that is not on screen runs no wait.
    service().setMessage(QStringLiteral("Drei"));
    line->hide();
    EXPECT_EQ(service().message(), std::nullopt);
    line->show();
    service().setMessage(QStringLiteral("Vier"));
    EXPECT_EQ(line->waitingFor(), QStringLiteral("Vier"));
    QWidget elsewhere;
    // This line is never shown although "Vier" is set. If it started a wait, it would clear a
    // sentence that another line is still showing.
    AssignmentMessageLine offScreen(model->contentPlanFaces(), &elsewhere, interval);
    EXPECT_EQ(offScreen.waitingFor(), std::nullopt);
    // Only the page is hidden here and the line goes with it, so clearing cannot depend on a call
    // of hide on the line itself.
    page.hide();
    EXPECT_EQ(service().message(), std::nullopt);
    EXPECT_EQ(line->waitingFor(), std::nullopt);
}

} // namespace quorvel::testing
