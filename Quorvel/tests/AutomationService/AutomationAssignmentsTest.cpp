// The assistant's assignment tools over real stores in temporary folders:
// creating in the personal store at once and in a team project only after
// the user agreed, the store and assignee a person text chooses, material
// from the library, the confirmation's texts and the template list.

#include "Quorvel/AutomationService/AutomationAssignments.h"
#include "Quorvel/BrandService/BrandService.h"
#include "Quorvel/ExportWatch/ExportWatchStore.h"
#include "Quorvel/Protection/Protection.h"
#include "Quorvel/tests/AssignmentServiceTestSupport.h"

#include "KelvastCloud/TeamUIError.h"
#include "core/ErrorMessage.h"
#include "mcp/MCPForeignText.h"

#include <QDir>
#include <QDirIterator>

#include <gtest/gtest.h>

namespace quorvel::testing {
namespace detail_AutomationAssignmentsTest {

using kelvast::JSONValue;
using kelvast::RelativePath;
using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentFormat;
using kelvast::tasks::AssignmentStatus;
using kelvast::tasks::AssignmentTemplate;
using kelvast::team::TeamMember;
namespace AA = AutomationAssignments;

// The text is a literal in the test. Anything that does not parse to a JSON object becomes an
// empty object, so a mistyped literal shows up as missing arguments and not as a crash. The team
// post tests also use it to build the expected value.
JSONValue::Object aatArguments(const char* json)
{
    const JSONValue value = JSONValue::parse(QByteArray(json));
    return value.objectValue() ? *value.objectValue() : JSONValue::Object();
}

// The using declarations make the setters callable from the fixture, so a test can seed trips and
// files directly.
class AATLibrary : public LibraryStore {
public:
    using LibraryStore::setFiles;
    using LibraryStore::setTrips;
    // Does nothing, so the seeded trips and files stay as they are when code under test asks for a
    // refresh.
    void refresh() override {}
};

/// The model surface over the test's stores.
class AATModel : public QObject, public AutomationModel {
public:
    // Protection takes the library held by this object. That works because m_library is declared
    // before m_protection and members are built in declaration order, so keep that order.
    AATModel(AssignmentService& assignments, TeamService& team, kelvast::OneDriveService& oneDrive)
        : m_assignments(assignments), m_team(team), m_oneDrive(oneDrive), m_protection(m_library, oneDrive)
    {}
    LibraryStore& library() override { return m_library; }
    AssignmentService& assignments() override { return m_assignments; }
    BrandService& brands() override { return m_brands; }
    ExportWatchStore& exportWatch() override { return m_exports; }
    Protection& protection() override { return m_protection; }
    kelvast::OneDriveService& oneDrive() override { return m_oneDrive; }
    TeamService& team() override { return m_team; }
    QStringList cardNames() const override { return {}; }
    // Counts the calls, so that a test can tell that a proposal called for the user once.
    void askForAttention() override { ++attention; }
    void showTodayInFront() override {}

    AATLibrary& store() { return m_library; }
    int attention = 0;

private:
    // These three references point at objects of the fixture's base class. The fixture's own
    // members are destroyed before its base, so the model is gone before they are.
    AssignmentService& m_assignments;
    TeamService& m_team;
    kelvast::OneDriveService& m_oneDrive;
    AATLibrary m_library;
    BrandService m_brands;
    ExportWatchStore m_exports;
    Protection m_protection;
};

TeamMember aatMember(const QString& email, const QString& name)
{
    TeamMember member;
    member.email = email;
    member.displayName = name;
    return member;
}

// The result of make is dereferenced unchecked, so pass a valid relative path such as
// "2026/Alpen/a.jpg".
kelvast::LibraryFile aatFile(const QString& path)
{
    kelvast::LibraryFile file;
    file.path = *RelativePath::make(path);
    return file;
}

// Holds one trip with two photos and a video, of which a.jpg alone has a rating. The tests change
// the stores further as they need, for example by adding a team with kundeA.
class AutomationAssignmentsTest : public AssignmentServiceTest {
protected:
    void SetUp() override
    {
        AssignmentServiceTest::SetUp();
        // A BreakableStore has a beforeWrite hook through which a test can make writes fail. It is
        // put in place before openLibrary runs.
        service.soloStore = std::make_shared<BreakableStore>(dir.path() + QStringLiteral("/solo"));
        openLibrary();
        AutomationService::Environment environment;
        environment.supportFolder = dir.path() + QStringLiteral("/support");
        environment.holdsInstanceLock = [] { return false; };
        // The service's clock stands still at 09:00 UTC on 4 May 2026, so what it reads from this
        // clock does not depend on the day of the run.
        environment.now = [] { return QDateTime(QDate(2026, 5, 4), QTime(9, 0), QTimeZone::utc()); };
        environment.version = QStringLiteral("3.0");
        automation = std::make_unique<AutomationService>(environment);
        model = std::make_unique<AATModel>(service, team, oneDrive);
        kelvast::Trip alps;
        alps.folder = QStringLiteral("2026/Alpen");
        alps.photos = {aatFile(QStringLiteral("2026/Alpen/a.jpg")), aatFile(QStringLiteral("2026/Alpen/b.jpg"))};
        alps.videos = {aatFile(QStringLiteral("2026/Alpen/c.mp4"))};
        // The same trip goes into the model's library and into the service. Change both together,
        // or the two will disagree about which adventures and files exist.
        model->store().setTrips({alps});
        model->store().setFiles(alps.photos + alps.videos);
        service.trips = {alps};
        // Only a.jpg gets a rating, 3. The photo b.jpg stays unrated, which separates a minimum of
        // 1 (a.jpg alone) from a minimum of 0 (both photos).
        service.ratings.insert(QStringLiteral("2026/Alpen/a.jpg"), kelvast::RatingMerge::Effective{3});
    }

    // Calls the tool function directly, past the name dispatch of handleToolCall. The calendar's
    // zone is fixed at 3600 seconds ahead of UTC, so dates without a time give the same result on
    // every machine.
    QFuture<QString> create(const char* json)
    {
        return AA::createAssignment(AutomationArguments(aatArguments(json)), *automation, *model, QString(),
                                    *kelvast::Calendar::create(QTimeZone(3600)));
    }
    /// The answer, or the error's text prefixed with "Fehler: ".
    template <typename T> static QString outcome(QFuture<T> future)
    {
        EXPECT_TRUE(waitFor([&future] { return future.isFinished(); }));
        try {
            // Rethrows an exception stored in the future. This call is needed for the types whose
            // result is never read below, since otherwise their failure would come out as "ok".
            future.waitForFinished();
            if constexpr (std::is_same_v<T, QString>)
                return future.result();
            return QStringLiteral("ok");
        } catch (...) {
            return QStringLiteral("Fehler: ") + kelvast::errorMessage(std::current_exception());
        }
    }
    // The counterpart of outcome for functions that throw directly. It adds no prefix, so expected
    // texts here start with the message itself.
    template <typename F> static QString thrown(F work)
    {
        try {
            work();
            return QStringLiteral("ok");
        } catch (...) {
            return kelvast::errorMessage(std::current_exception());
        }
    }
    // Compares the exact title, including white space and line breaks, across the entries of every
    // store the service has loaded. It returns a copy, which stays usable after a later reload or
    // update.
    std::optional<Assignment> stored(const QString& title) const
    {
        for (const AssignmentEntry& entry : service.entries())
            if (entry.assignment.title == title)
                return entry.assignment;
        return std::nullopt;
    }
    // Connects a team project with two members and makes the second one the user. That address is
    // what "Ich" resolves to within this project.
    ServiceTestProject& kundeA()
    {
        ServiceTestProject& project = team.add(QStringLiteral("Kunde A"), dir.path() + QStringLiteral("/team-a"));
        kelvast::team::TeamProject made;
        made.name = QStringLiteral("Kunde A");
        made.members = {aatMember(QStringLiteral("lea@example.org"), QStringLiteral("Lea Berg")),
                        aatMember(QStringLiteral("me@example.org"), QStringLiteral("Ich Selbst"))};
        project.state->project = made;
        project.myEmail = QStringLiteral("me@example.org");
        return project;
    }

    std::unique_ptr<AutomationService> automation;
    std::unique_ptr<AATModel> model;
};

} // namespace detail_AutomationAssignmentsTest

using namespace detail_AutomationAssignmentsTest;

// Covers the defaults: without a format the result is a reel, and without a project it goes to the
// personal store. The spaces and the tab around the title are removed.
TEST_F(AutomationAssignmentsTest, APersonalAssignmentIsStoredAtOnceAsAPlannedReel)
{
    const QString answer = outcome(create(R"({"title": "  Gipfel\t", "adventure": "2026/Alpen"})"));
    const std::optional<Assignment> made = stored(QStringLiteral("Gipfel"));
    ASSERT_TRUE(made) << answer.toStdString();
    EXPECT_EQ(made->format, AssignmentFormat::reel);
    EXPECT_EQ(made->status, AssignmentStatus::planned);
    EXPECT_EQ(made->adventureID, QStringLiteral("2026/Alpen"));
    // Must hold before last() is called, because last() on an empty list is undefined.
    ASSERT_FALSE(made->activity.isEmpty());
    EXPECT_EQ(made->activity.last().what, QStringLiteral("Angelegt von Claude"));
    EXPECT_EQ(answer,
              QStringLiteral("Angelegt: „Gipfel“ („Nur ich“), Reel, noch ohne Material, für dich. ID ")
                  + made->id.toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('.'));
    // Nobody else sees the personal store's new assignment, so it is made without a question to
    // the user.
    EXPECT_FALSE(automation->confirmation());
    // The file is in the personal store.
    QFuture<void> reloaded = service.reloadAll();
    ASSERT_TRUE(waitFor([&reloaded] { return reloaded.isFinished(); }));
    EXPECT_TRUE(stored(QStringLiteral("Gipfel")));
}

// Several cases hold two mistakes at once, and the expected text shows which check runs first.
// With both an unknown adventure and an unknown template, the adventure is the one reported.
TEST_F(AutomationAssignmentsTest, TheArgumentsAreCheckedInTheirOrder)
{
    const struct {
        const char* arguments;
        QString expected;
    } cases[] = {
        {R"({"title": " \t "})", QStringLiteral("Fehler: Es fehlt der Titel.")},
        {R"({"title": 5})", QStringLiteral("Fehler: Es fehlt der Titel.")},
        {R"({"title": "A", "adventure": "2026/Nirgends", "template": "gibts-nicht"})",
         QStringLiteral("Fehler: Kein Abenteuer „2026/Nirgends“. list_adventures zeigt alle IDs.")},
        {R"({"title": "A", "project": "Fremd"})", QStringLiteral("Fehler: Kein Projekt „Fremd“. Verbunden: keins")},
        {R"({"title": "A", "assignee": "Lea"})",
         QStringLiteral("Fehler: „Lea“ gehört zu keinem verbundenen Team-Projekt. Mit project wählen oder E-Mail "
                        "angeben.")},
        {R"({"title": "A", "due": "morgen"})",
         QStringLiteral("Fehler: „morgen“ ist kein ISO-8601-Datum, z. B. 2026-11-14.")},
        {R"({"title": "A", "paths": ["2026/Alpen/a.jpg", "x/1.jpg"], "min_rating": 2})",
         QStringLiteral("Fehler: Nicht in der Bibliothek: x/1.jpg. browse zeigt die Pfade.")},
        {R"({"title": "A", "min_rating": 2})", QStringLiteral("Fehler: min_rating braucht adventure.")},
    };
    for (const auto& each : cases)
        EXPECT_EQ(outcome(create(each.arguments)), each.expected) << each.arguments;
    // Checked once after the whole table: none of the rejected calls stored an assignment or left
    // a question open.
    EXPECT_TRUE(service.entries().isEmpty());
    EXPECT_FALSE(automation->confirmation());

    const QString unknown = outcome(create(R"({"title": "A", "template": "gibts-nicht"})"));
    // The list of known IDs is built from the service, so the expected text follows when a
    // template is added or renamed.
    QStringList ids;
    for (const AssignmentTemplate& known : service.templates().all())
        ids << known.id();
    EXPECT_EQ(unknown, QStringLiteral("Fehler: Keine Vorlage „gibts-nicht“. Vorhanden: ") + ids.join(", "));
}

TEST_F(AutomationAssignmentsTest, FormatDatesTextsAndMaterialGoIntoTheNewAssignment)
{
    // Three lenient readings in one call. The line break at the end of the title stays, unlike
    // spaces and tabs. An adventure that is not a string counts as absent. The format "Reel",
    // which parseFormat rejects, raises no error here, and the assignment is a reel as it is by
    // default.
    outcome(create(R"({"title": "Zeile\n", "adventure": 7, "format": "Reel"})"));
    const std::optional<Assignment> kept = stored(QStringLiteral("Zeile\n"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->format, AssignmentFormat::reel);
    EXPECT_FALSE(kept->adventureID);

    // The paths "/x" and "a/../b" are dropped without an error, whereas a well-formed path that
    // the library lacks, such as "x/1.jpg", fails the whole call.
    const QString answer = outcome(create(
        R"({"title": "Foto", "adventure": "2026/Alpen", "format": "photo", "due": "2026-05-08",
            "post_at": "2026-05-09T10:00:00Z", "mood": "ruhig", "caption": "Hallo",
            "paths": ["2026/Alpen/c.mp4", "/x", "a/../b"], "min_rating": 0, "kind": "photo",
            "assignee": "Jo@Example.org"})"));
    const std::optional<Assignment> made = stored(QStringLiteral("Foto"));
    ASSERT_TRUE(made) << answer.toStdString();
    EXPECT_EQ(made->format, AssignmentFormat::photo);
    // A date without a time becomes 18:00 in the calendar's zone. That zone is one hour ahead, so
    // the stored value is 17:00 UTC. The post time carries its own zone and is kept as given.
    EXPECT_EQ(made->due, QDateTime(QDate(2026, 5, 8), QTime(17, 0), QTimeZone::utc()));
    EXPECT_EQ(made->postAt, QDateTime(QDate(2026, 5, 9), QTime(10, 0), QTimeZone::utc()));
    EXPECT_EQ(made->briefing.mood, QStringLiteral("ruhig"));
    EXPECT_EQ(made->caption, QStringLiteral("Hallo"));
    // No team is connected, yet a full address is accepted for the personal store. It is stored in
    // lower case.
    EXPECT_EQ(made->assignee, QStringLiteral("jo@example.org"));
    // The named path, then the photos of any rating (0 takes unrated ones).
    const QList<RelativePath> material{*RelativePath::make("2026/Alpen/c.mp4"), *RelativePath::make("2026/Alpen/a.jpg"),
                                       *RelativePath::make("2026/Alpen/b.jpg")};
    // Order matters in this comparison. The kind "photo" limits what the adventure adds, not the
    // named paths, so the video c.mp4 stays in.
    EXPECT_EQ(made->material, material);
    EXPECT_TRUE(answer.contains(QStringLiteral(", 3 Verweise, bis "))) << answer.toStdString();
}

TEST_F(AutomationAssignmentsTest, MaterialPathsNameTheFirstFiveMissingAndReadOnlyWholeRatings)
{
    // An adventure is passed by default because a whole-number min_rating without one is an error.
    // The calls that pass nullopt rely on their rating not being read as a number.
    const auto paths = [this](const char* json, std::optional<QString> adventure = QStringLiteral("2026/Alpen")) {
        return thrown([&] { AA::materialPaths(AutomationArguments(aatArguments(json)), adventure, *model); });
    };
    // Six paths are missing, m/1 to m/6, and the message stops after the fifth. The known a.jpg
    // between them is not named.
    EXPECT_EQ(paths(R"({"paths": ["m/1", "2026/Alpen/a.jpg", "m/2", "m/3", "m/4", "m/5", "m/6"]})"),
              QStringLiteral("Nicht in der Bibliothek: m/1, m/2, m/3, m/4, m/5. browse zeigt die Pfade."));
    // 2.5 and the string "3" are treated as if min_rating were not given. If either were read as a
    // rating, the missing adventure would raise an error.
    EXPECT_EQ(paths(R"({"min_rating": 2.5})", std::nullopt), QStringLiteral("ok"));
    EXPECT_EQ(paths(R"({"min_rating": "3"})", std::nullopt), QStringLiteral("ok"));
    const auto read = [this](const char* json) {
        return AA::materialPaths(AutomationArguments(aatArguments(json)), QStringLiteral("2026/Alpen"), *model);
    };
    // b.jpg and c.mp4 have no rating, so a minimum of 1 already leaves them out.
    EXPECT_EQ(read(R"({"min_rating": 1})"), QList<RelativePath>{*RelativePath::make("2026/Alpen/a.jpg")});
    EXPECT_EQ(read(R"({"min_rating": 0, "kind": "video"})"),
              QList<RelativePath>{*RelativePath::make("2026/Alpen/c.mp4")});
}

// Follows one proposal through waiting, declining, proposing again and confirming, and compares
// the team folder's files on the way.
TEST_F(AutomationAssignmentsTest, ATeamAssignmentIsWrittenOnlyAfterTheUserAgreed)
{
    ServiceTestProject& project = kundeA();
    const QString teamFolder = dir.path() + QStringLiteral("/team-a");
    // Walks all subfolders and includes hidden files, so a draft or helper file written too early
    // would also be noticed.
    const auto files = [&teamFolder] {
        QStringList names;
        QDirIterator it(teamFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            names << it.next();
        return names;
    };
    const QStringList before = files();

    // The project is found regardless of case, and "lea" is resolved to Lea Berg by first name
    // before the question is put.
    const QString proposed = outcome(create(R"({"title": "Teamreel", "project": "kunde a", "assignee": "lea"})"));
    EXPECT_EQ(proposed, AutomationService::waitingAnswer());
    ASSERT_TRUE(automation->confirmation());
    EXPECT_EQ(model->attention, 1);
    // A copy, because the confirmation in the service is read again after the second proposal, and
    // its ID must still be the same.
    const AutomationService::Confirmation waiting = *automation->confirmation();
    EXPECT_EQ(waiting.confirmTitle, QStringLiteral("Anlegen"));
    EXPECT_EQ(waiting.title.plain(), QStringLiteral("Claude möchte „Teamreel“ anlegen, für „Lea Berg“"));
    EXPECT_EQ(waiting.message.plain().split(QLatin1Char('\n')),
              (QStringList{QStringLiteral("Neuer Auftrag in „Kunde A“, Reel, für „Lea Berg“."),
                           QStringLiteral("Material: ohne Material."), QStringLiteral("Das sieht das ganze Team.")}));
    EXPECT_TRUE(waiting.details.isEmpty());
    EXPECT_TRUE(service.entries().isEmpty());
    EXPECT_EQ(files(), before);

    // A second proposal while one waits is dropped.
    EXPECT_EQ(outcome(create(R"({"title": "Zweites", "project": "Kunde A"})")),
              AutomationService::alreadyWaitingAnswer());
    EXPECT_EQ(automation->confirmation()->id, waiting.id);

    // Declining leaves the drive as it was.
    automation->setConfirmation(std::nullopt);
    EXPECT_EQ(files(), before);

    outcome(create(R"({"title": "Teamreel", "project": "kunde a", "assignee": "lea"})"));
    ASSERT_TRUE(automation->confirmation());
    automation->confirmPending();
    // The write finishes after confirmPending has returned, so the test waits until the entry
    // appears.
    ASSERT_TRUE(waitFor([this] { return stored(QStringLiteral("Teamreel")).has_value(); }));
    const std::optional<Assignment> made = stored(QStringLiteral("Teamreel"));
    EXPECT_EQ(made->assignee, QStringLiteral("lea@example.org"));
    EXPECT_EQ(service.entries().first().scope, AssignmentScope::team(project.connection.id));
    // Compares with "greater than", since the number of files the store writes for one assignment
    // is not the point here.
    EXPECT_GT(files().size(), before.size());
    EXPECT_FALSE(stored(QStringLiteral("Zweites")));
}

// The mood has 300 characters and gets a detail entry with its label. The notes have five and do
// not, so they appear in the text alone.
TEST_F(AutomationAssignmentsTest, ABriefingLongerThanTheLimitIsShortenedAndShownInFull)
{
    Assignment assignment(QUuid::createUuid(), QStringLiteral("A"), AssignmentFormat::reel, QDateTime());
    EXPECT_TRUE(AA::briefingText(assignment).parts.isEmpty());
    assignment.caption = QStringLiteral(" \n ");
    assignment.briefing.mood = QString(300, QLatin1Char('m'));
    assignment.briefing.notes = QStringLiteral("Licht");
    const QString text = AA::briefingText(assignment).plain();
    // Only the start and the end of the text are compared, which leaves the exact limit and the
    // way of shortening open. The blank caption does not come before the mood.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Stimmung: „"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral(". Notizen: „Licht“."))) << text.toStdString();
    const QList<kelvast::ConfirmationDetail> details = AA::briefingDetails(assignment);
    ASSERT_EQ(details.size(), 1);
    EXPECT_EQ(details.first().label, QStringLiteral("Stimmung"));
}

TEST_F(AutomationAssignmentsTest, PersonTextsFindMembersByAddressThenNameThenFirstName)
{
    // The data is chosen to make the passes collide. One member's address is just "jan", two
    // others have the first name Jan, and one name has extra spaces in front and inside.
    const QList<TeamMember> members{aatMember(QStringLiteral("lea@example.org"), QStringLiteral("Lea Berg")),
                                    aatMember(QStringLiteral("jan@example.org"), QStringLiteral("  Jan  Ost")),
                                    aatMember(QStringLiteral("jan2@example.org"), QStringLiteral("Jan Nord")),
                                    aatMember(QStringLiteral("jan"), QStringLiteral("Niemand"))};
    // The address pass ignores a line break at the end, but the name passes do not: "Lea Berg\n"
    // finds nobody. A last name alone, "nord", is no match either.
    const struct {
        QString text;
        std::optional<QString> email;
    } cases[] = {
        {QStringLiteral(" LEA@example.org\n"), QStringLiteral("lea@example.org")},
        {QStringLiteral("Lea Berg\n"), std::nullopt},
        {QStringLiteral("\tlea berg "), QStringLiteral("lea@example.org")},
        {QStringLiteral("jan"), QStringLiteral("jan")}, // the address pass comes first
        {QStringLiteral("lea"), QStringLiteral("lea@example.org")},
        {QStringLiteral("nord"), std::nullopt},
    };
    for (const auto& each : cases) {
        const std::optional<TeamMember> found = AA::matchMember(each.text, members);
        EXPECT_EQ(found ? std::optional(found->email) : std::nullopt, each.email) << each.text.toStdString();
    }
    // Takes the second and third member, which leaves out the one whose address is "jan". With no
    // address in the way, the first name decides, and the earlier of the two Jans wins.
    const QList<TeamMember> jans(members.begin() + 1, members.begin() + 3);
    EXPECT_EQ(AA::matchMember(QStringLiteral("JAN"), jans)->email, QStringLiteral("jan@example.org"));
}

// The same text can mean different things in each store. "Ich" is no assignee at all in the
// personal store, but the user's own address in a team.
TEST_F(AutomationAssignmentsTest, TheAssigneeIsResolvedPerStore)
{
    ServiceTestProject& project = kundeA();
    const AssignmentScope teamScope = AssignmentScope::team(project.connection.id);
    const AssignmentScope solo = AssignmentScope::solo();
    EXPECT_EQ(AA::resolveAssignee(QStringLiteral(" Ich\t"), solo, *model, {}), std::nullopt);
    EXPECT_EQ(AA::resolveAssignee(QStringLiteral(" Ich\t"), teamScope, *model, {}), QStringLiteral("me@example.org"));
    // The personal store has no member list to check against, so any address passes. The team
    // below rejects the same address and names its members.
    EXPECT_EQ(AA::resolveAssignee(QStringLiteral(" Neu@Example.org "), solo, *model, {}),
              QStringLiteral("neu@example.org"));
    EXPECT_EQ(thrown([&] { AA::resolveAssignee(QStringLiteral("neu@example.org"), teamScope, *model, {}); }),
              QStringLiteral("neu@example.org gehört nicht zu „Kunde A“. Mitglieder: „Lea Berg <lea@example.org>, "
                             "Ich Selbst <me@example.org>“"));
    // A bare name needs a member list to become an address, so the personal store rejects it.
    EXPECT_EQ(thrown([&] { AA::resolveAssignee(QStringLiteral("Lea"), solo, *model, {}); }),
              QStringLiteral("Lea gehört nicht zu „Nur ich“."));
    EXPECT_EQ(AA::resolveAssignee(QStringLiteral("  "), teamScope, *model, {}), std::nullopt);
}

TEST_F(AutomationAssignmentsTest, TheProjectComesFromProjectOrFromTheAssigneesTeam)
{
    const auto resolve = [this](const char* json, std::optional<QString> adventure = std::nullopt) {
        return AA::resolveProject(AutomationArguments(aatArguments(json)), adventure, *model, {});
    };
    // With no team connected, an address leads to the personal store. A name in the same place is
    // an error, as the argument checks above show.
    EXPECT_EQ(resolve(R"({"assignee": "lea@example.org"})"), std::nullopt);
    ServiceTestProject& first = kundeA();
    ServiceTestProject& second = team.add(QStringLiteral("Kunde B"), dir.path() + QStringLiteral("/team-b"));
    second.connection.adventureID = QStringLiteral("2026/Alpen");
    // connections() is copied, changed and set again, so that the team's list carries the
    // adventure too. Index 1 is Kunde B, the project added second.
    QList<kelvast::team::TeamConnection> listed = team.connections();
    listed[1].adventureID = QStringLiteral("2026/Alpen");
    team.setConnections(listed);
    // Both projects now have the same members, so Lea is in each and only the adventure can decide
    // between them.
    second.state->project = first.state->project;
    const QUuid a = first.connection.id;
    const QUuid b = second.connection.id;
    // A given project wins, and the assignee is not looked up here, so the unknown "niemand"
    // causes no error.
    EXPECT_EQ(resolve(R"({"project": "kunde a", "assignee": "niemand"})"), a);
    // The user belongs to both teams, but "Ich" in any case of letters does not choose one and
    // stays with the personal store.
    EXPECT_EQ(resolve(R"({"assignee": "ICH"})"), std::nullopt);
    EXPECT_EQ(resolve(R"({"assignee": "lea"})"), a);
    // Kunde B is tied to this adventure and is tried first. Without an adventure, Kunde A comes
    // first because it has none.
    EXPECT_EQ(resolve(R"({"assignee": "lea"})", QStringLiteral("2026/Alpen")), b);
    EXPECT_EQ(resolve(R"({"assignee": "fremd@example.org"})"), std::nullopt);
    EXPECT_EQ(thrown([&] { resolve(R"({"project": "C"})"); }),
              QStringLiteral("Kein Projekt „C“. Verbunden: „Kunde A, Kunde B“"));
    // Without adventure, the connections without one come first, stably.
    const QList<kelvast::team::TeamConnection> ordered = AA::adventureFirst({listed[1], listed[0]}, std::nullopt);
    EXPECT_EQ(ordered.first().id, a);
    EXPECT_EQ(AA::scopeOrigin(a, *model), QStringLiteral("Team-Projekt „Kunde A“, jedes Mitglied kann schreiben"));
    // An unknown ID still gives a usable sentence, with "Team" in place of the project's name.
    EXPECT_EQ(AA::scopeOrigin(QUuid::createUuid(), *model),
              QStringLiteral("Team-Projekt „Team“, jedes Mitglied kann schreiben"));
    EXPECT_EQ(AA::scopeOrigin(std::nullopt, *model), QStringLiteral("auf diesem Rechner geschrieben"));
}

// The assignment argument is copied to post unless a post is given, and it remains in the result.
// Statuses are translated by exact spelling: "inProgress" becomes "inEdit", while "Posted" passes
// through unchanged.
TEST_F(AutomationAssignmentsTest, TeamPostArgumentsKeepThePostAndTranslateExactStatuses)
{
    EXPECT_EQ(AA::teamPostArguments({}), JSONValue::Object());
    EXPECT_EQ(AA::teamPostArguments(aatArguments(R"({"assignment": "A", "status": "inProgress"})")),
              aatArguments(R"({"assignment": "A", "post": "A", "status": "inEdit"})"));
    EXPECT_EQ(AA::teamPostArguments(aatArguments(R"({"assignment": "A", "post": "P", "status": "Posted"})")),
              aatArguments(R"({"assignment": "A", "post": "P", "status": "Posted"})"));
    // The value is copied whatever its type, so the number 3 stays a number and is not rejected at
    // this point.
    EXPECT_EQ(AA::teamPostArguments(aatArguments(R"({"assignment": 3, "status": "readyToPost"})")),
              aatArguments(R"({"assignment": 3, "post": 3, "status": "edited"})"));
    // Without an assignment there is nothing to copy, and no empty post is added.
    EXPECT_EQ(AA::teamPostArguments(aatArguments(R"({"status": "posted"})")),
              aatArguments(R"({"status": "published"})"));
}

TEST_F(AutomationAssignmentsTest, TemplateLinesAndTheTemplateListing)
{
    // No length and no steps: the length part is left out, but the steps label stays, which
    // explains the two spaces after it in the expected line.
    AssignmentTemplate custom(QStringLiteral("meins"), QStringLiteral("Mein Ding"), AssignmentFormat::photo,
                              std::nullopt, {}, {}, {}, std::nullopt, 1, false, {});
    EXPECT_EQ(AA::templateLine(custom),
              QStringLiteral("meins: Mein Ding · Foto · Vorlauf 1 Tage · Schritte:  · eigene"));
    // Built-in templates lose the "eigene" ending. The length has just its first value, 30, and is
    // written as "30 s".
    custom.isBuiltIn = true;
    custom.format = AssignmentFormat::reel;
    custom.length = kelvast::tasks::AssignmentLength{30, std::nullopt};
    custom.leadDays = 3;
    custom.steps = {QStringLiteral("Drehen"), QStringLiteral("Schneiden")};
    EXPECT_EQ(AA::templateLine(custom),
              QStringLiteral("meins: Mein Ding · Reel · 30 s · Vorlauf 3 Tage · Schritte: Drehen, Schneiden"));

    const QStringList lines = AA::listAssignmentTemplates(*model).split(QLatin1Char('\n'));
    const QList<AssignmentTemplate> all = service.templates().all();
    // Stops the test on a different count, so the loop below cannot index past the end of the
    // lines.
    ASSERT_EQ(lines.size(), all.size());
    for (qsizetype i = 0; i < all.size(); ++i)
        EXPECT_EQ(lines[i], AA::templateLine(all[i]));
}

TEST_F(AutomationAssignmentsTest, TheGroupAnswersOnlyItsOwnExactNames)
{
    // The tool calls below go through handleToolCall, which is given no model of its own, so the
    // model is attached first.
    automation->attach(model.get());
    const auto call = [this](const QString& name, const char* json) {
        QFuture<kelvast::MCPToolResult> answer =
            automation->handleToolCall(kelvast::MCPToolCall{name, aatArguments(json), {}});
        EXPECT_TRUE(waitFor([&answer] { return answer.isFinished(); }));
        return answer.result();
    };
    // Tool names are matched with their exact case. The wrong spelling gives an error result, not
    // an exception, and stores nothing.
    const kelvast::MCPToolResult wrongCase = call(QStringLiteral("Create_Assignment"), R"({"title": "X"})");
    EXPECT_TRUE(wrongCase.isError);
    EXPECT_TRUE(service.entries().isEmpty());
    const kelvast::MCPToolResult made = call(QStringLiteral("create_assignment"), R"({"title": "X"})");
    EXPECT_FALSE(made.isError);
    EXPECT_TRUE(stored(QStringLiteral("X")));
    EXPECT_FALSE(call(QStringLiteral("list_assignment_templates"), "{}").isError);
}

TEST_F(AutomationAssignmentsTest, PerformersWriteOnlyTheirFieldsAndWordTheirAnswers)
{
    outcome(create(R"({"title": "Basis", "caption": "alt"})"));
    // This entry is read before the edit that follows and is then out of date on purpose. It is
    // passed to the performers, which must change their own field in the stored assignment and not
    // write this old copy back.
    const std::optional<AssignmentEntry> entry = service.entryMatching(QStringLiteral("Basis"));
    ASSERT_TRUE(entry);
    // An edit made meanwhile survives the post time change.
    QFuture<Assignment> edited = service.update(entry->assignment.id, [](Assignment& assignment, const QString&) {
        assignment.briefing.notes = QStringLiteral("neu");
    });
    ASSERT_TRUE(waitFor([&edited] { return edited.isFinished(); }));
    const QDateTime at(QDate(2026, 6, 1), QTime(8, 0), QTimeZone::utc());
    // The wording of the time is handed in by the caller and appears unchanged in the answer.
    EXPECT_EQ(
        outcome(AA::performPostTime(*model, *entry, at, std::nullopt, QStringLiteral("Mo., 08:00"), std::nullopt, {})),
        QStringLiteral("„Basis“: Posttermin Mo., 08:00."));
    std::optional<Assignment> now = stored(QStringLiteral("Basis"));
    EXPECT_EQ(now->postAt, at);
    EXPECT_EQ(now->caption, QStringLiteral("alt"));
    EXPECT_EQ(now->briefing.notes, QStringLiteral("neu"));

    EXPECT_EQ(outcome(AA::performAssign(*model, *entry, QStringLiteral("neu@example.org"), std::nullopt)),
              QStringLiteral("„Basis“ ist jetzt für neu@example.org."));
    EXPECT_EQ(outcome(AA::performStatus(*model, *entry, AssignmentStatus::inProgress)),
              QStringLiteral("„Basis“ steht jetzt auf „In Arbeit“."));

    // An empty place is stored as no place, which the check on the request below confirms.
    EXPECT_EQ(outcome(AA::performShotWish(*model, QStringLiteral("Sonnenaufgang"), QString(), std::nullopt,
                                          AssignmentScope::solo(), {})),
              QStringLiteral("Shot-Wunsch „Sonnenaufgang“ steht auf der Liste für den nächsten Drehtag."));
    ASSERT_EQ(service.shots().size(), 1);
    EXPECT_FALSE(service.shots().first().request.place);
    EXPECT_EQ(outcome(AA::performShotWish(*model, QStringLiteral("X"), std::nullopt, std::nullopt,
                                          AssignmentScope::team(QUuid::createUuid()), {})),
              QStringLiteral("Fehler: Der Ort ist gerade nicht erreichbar."));
    // From here on every write to the personal store fails, so steps that need to write must come
    // before this line.
    service.soloStore->beforeWrite = [](const LocalMetadataStore&, const QString&) { throw kelvast::PosixError(EIO); };
    // Compares the prefix alone, because the text for an I/O error can differ between systems.
    EXPECT_TRUE(outcome(AA::performShotWish(*model, QStringLiteral("Y"), std::nullopt, std::nullopt,
                                            AssignmentScope::solo(), {}))
                    .startsWith(QStringLiteral("Fehler: ")));
    // The failed wishes, for the unknown team and for the broken store, left nothing in the list.
    EXPECT_EQ(service.shots().size(), 1);
}

TEST_F(AutomationAssignmentsTest, FindEntryReloadsOnceAndFormatsAreExact)
{
    // A found entry comes out as "ok", since outcome shows text for string results only.
    const auto find = [this](const char* json) {
        return outcome(AA::findEntry(AutomationArguments(aatArguments(json)), *model));
    };
    EXPECT_EQ(find(R"({"assignment": 4})"), QStringLiteral("Fehler: Es fehlt assignment (Titel oder ID)."));
    EXPECT_EQ(find(R"({"assignment": ""})"), QStringLiteral("Fehler: Es fehlt assignment (Titel oder ID)."));
    EXPECT_EQ(find(R"({"assignment": "Fehlt"})"),
              QStringLiteral("Fehler: Kein Auftrag „Fehlt“. list_assignments zeigt Titel und IDs."));
    // Written by someone else: found after the one reload.
    Assignment other(QUuid::createUuid(), QStringLiteral("Von außen"), AssignmentFormat::reel,
                     QDateTime::currentDateTimeUtc());
    // Written through a separate repository on the same store, past the service, so the service's
    // loaded entries do not contain it yet.
    AssignmentRepository::solo(service.soloStore).create(other);
    EXPECT_EQ(find(R"({"assignment": "von außen"})"), QStringLiteral("ok"));

    EXPECT_EQ(AA::parseFormat(QStringLiteral("photo")), AssignmentFormat::photo);
    // Unlike create, which falls back to a reel, parseFormat rejects a wrong case and lists the
    // accepted names.
    EXPECT_EQ(thrown([] { AA::parseFormat(QStringLiteral("Reel")); }),
              QStringLiteral("format muss photo, carousel, reel, story, youtube, podcast, stock, delivery sein."));
}

} // namespace quorvel::testing
