/*
 * Exercises the assignment service through its public calls against temporary folders and a fake
 * drive, and checks what it keeps in memory, what lands on disk and which sentence it leaves for
 * the user. Most tests follow one path: records are put into a store through a repository, a
 * reload brings them into the service, a call changes or queries them, and the entries, the usage
 * counts and the stored file are compared. Work runs asynchronously, so tests wait on the returned
 * future before they look at results. Many failures end in the service's message while the future
 * still finishes without an error, so both are checked. Store hooks stage races by writing,
 * throwing or blocking at a chosen moment, and they have to be installed after the setup writes
 * they must not disturb.
 */
#include "Quorvel/tests/AssignmentServiceTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace quorvel::testing {

// Scopes serve as set members and are compared throughout the service, so equality and hashing
// have to agree. The kind is compared before the identifier, which keeps a team scope with a null
// UUID apart from the personal scope.
TEST_F(AssignmentServiceTest, ScopesAreEqualAndHashedByKindThenIdentifier)
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    EXPECT_EQ(AssignmentScope::solo(), AssignmentScope::solo());
    EXPECT_EQ(AssignmentScope::team(a), AssignmentScope::team(a));
    EXPECT_NE(AssignmentScope::team(a), AssignmentScope::team(b));
    EXPECT_NE(AssignmentScope::solo(), AssignmentScope::team(QUuid()));
    // Pins the exact recipe: the personal scope hashes the tag 0 alone, a team scope hashes the
    // tag 1 followed by its UUID. With seed 7 the results must equal qHashMulti(7, 0) and
    // qHashMulti(7, 1, a), so changing a tag or the order of the parts fails here even if equality
    // still holds.
    EXPECT_EQ(qHash(AssignmentScope::solo(), 7), qHashMulti(7, 0));
    EXPECT_EQ(qHash(AssignmentScope::team(a), 7), qHashMulti(7, 1, a));
    // Three values go in and two stay, because the repeated team scope has the same hash and
    // compares equal to the first.
    EXPECT_EQ(
        (QSet<AssignmentScope>{AssignmentScope::solo(), AssignmentScope::team(a), AssignmentScope::team(a)}).size(), 2);

    AssignmentDraft draft;
    EXPECT_FALSE(draft.hasCoverOrCrop());
    // A cover without any crop is enough to turn the answer to true.
    draft.cover = kelvast::tasks::BriefingCover{*kelvast::RelativePath::make(QStringLiteral("a.jpg")), std::nullopt};
    EXPECT_TRUE(draft.hasCoverOrCrop());
}

// The cases share one service and build on each other, so the reload numbers are running totals.
// The first four rows are spellings of one folder and leave the total at 1, the other folder
// raises it to 2. Going back raises it to 3, since the new folder is compared with the current one
// and not with every folder seen before.
TEST_F(AssignmentServiceTest, SetLibraryReloadsOncePerStandardizedFolder)
{
    const QString other = dir.path() + QStringLiteral("/Andere");
    // The subfolder exists so that the dot-dot case walks through real folders: "Andere/sub/../.."
    // leads back to the test's folder, and "Bibliothek" below it is the library again.
    QDir().mkpath(other + QStringLiteral("/sub"));
    struct Case {
        const char* name;
        QString folder;
        qsizetype reloads;
        QString root;
    } cases[]{
        {"plain", library, 1, library},
        {"with dot", library + QStringLiteral("/./"), 1, library},
        {"with dot-dot", other + QStringLiteral("/sub/../../Bibliothek"), 1, library},
        {"trailing slash", library + QStringLiteral("/"), 1, library},
        {"another folder", other, 2, other},
        {"back again", library, 3, library},
    };
    for (const Case& c : cases) {
        service.setLibrary(c.folder);
        // Gives the event loop a turn, so that work queued by setLibrary has run before the root
        // and the number of reloads are read.
        QCoreApplication::processEvents();
        ASSERT_TRUE(service.soloRoot()) << c.name;
        // The store folder is named after the hash of the cleaned path's UTF-8 bytes. The hash has
        // 20 bytes and so 40 hex digits. Because c.root and not c.folder is hashed, a path that
        // was not cleaned first would give another folder and the personal assignments would seem
        // to be gone.
        const QString digest = kelvast::QuickXorHash::hash(c.root.toUtf8()).hex();
        EXPECT_EQ(digest.size(), 40) << c.name;
        EXPECT_EQ(*service.soloRoot(), SupportFile::supportFolder() + QStringLiteral("/auftraege/") + digest) << c.name;
        EXPECT_EQ(service.reloads.size(), c.reloads) << c.name;
    }
    // Choosing a library concerns the personal scope alone; team scopes must not be read again
    // because of it.
    for (const AssignmentScope& scope : service.reloads)
        EXPECT_TRUE(scope.isSolo());
}

TEST_F(AssignmentServiceTest, ReloadReadsTheStoreInOrderAndKeepsOldEntriesWhenItCannotBeRead)
{
    // Before any library the personal scope stays as it is.
    QSignalSpy entriesSpy(&service, &AssignmentService::entriesChanged);
    // Without a library there is no personal store to read. The reload counts as done: no error,
    // no message and no signal.
    EXPECT_EQ(futureError(service.reload(AssignmentScope::solo())), std::nullopt);
    EXPECT_TRUE(service.entries().isEmpty());
    EXPECT_FALSE(service.message());
    EXPECT_EQ(entriesSpy.count(), 0);

    const AssignmentRepository solo = soloRepository();
    // The record with the higher number is written first, so the expected order, Erster before
    // Zweiter, shows that the list does not follow the order of writing.
    solo.create(serviceTestAssignment(QStringLiteral("Zweiter"), 2));
    solo.create(serviceTestAssignment(QStringLiteral("Erster"), 1));
    solo.create(serviceTestShot(QStringLiteral("Gipfelkreuz"), 1));
    // QFile makes no missing folders, so the store's root has to exist before this open. The file
    // also has to be there before the library is opened, as that load is the one expected to
    // report it.
    QFile damaged(AssignmentService::soloRootFor(library) + QStringLiteral("/kaputt.json"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("{ nicht json");
    damaged.close();
    openLibrary();
    EXPECT_EQ(serviceTestTitles(service.entries()), (QStringList{QStringLiteral("Erster"), QStringLiteral("Zweiter")}));
    ASSERT_EQ(service.shots().size(), 1);
    EXPECT_EQ(service.shots()[0].request.text, QStringLiteral("Gipfelkreuz"));
    // One damaged file costs only its own record. The two good assignments and the shot still
    // load, and the problem names the file by its full path, without a project because it lies in
    // the personal store.
    EXPECT_EQ(service.problems(),
              QStringList{QStringLiteral("ein Auftrag in „") + damaged.fileName() + QStringLiteral("“")});

    // A team store that cannot be read as a whole keeps what the scope had.
    ServiceTestProject& project = team.add(QStringLiteral("Sommer"), dir.path() + QStringLiteral("/team"));
    teamRepository(project).create(serviceTestAssignment(QStringLiteral("Team alt"), 3));
    EXPECT_EQ(futureError(service.reload(scopeOf(project))), std::nullopt);
    EXPECT_EQ(serviceTestTitles(service.entries()),
              (QStringList{QStringLiteral("Erster"), QStringLiteral("Zweiter"), QStringLiteral("Team alt")}));
    // The flag makes reading the store as a whole fail, while writes still go through: "Team neu"
    // is stored during the outage and turns up after the first good load.
    project.store->broken = true;
    teamRepository(project).create(serviceTestAssignment(QStringLiteral("Team neu"), 4));
    // The failed read does not fail the future. It shows in the message, which names the project
    // and the system error, and the scope keeps "Team alt" instead of going empty.
    EXPECT_EQ(futureError(service.reload(scopeOf(project))), std::nullopt);
    EXPECT_EQ(service.message(),
              QStringLiteral("Aufträge in Sommer nicht lesbar: ") + kelvast::PosixError(EIO).message());
    EXPECT_EQ(serviceTestTitles(service.entries()),
              (QStringList{QStringLiteral("Erster"), QStringLiteral("Zweiter"), QStringLiteral("Team alt")}));

    // A later good load replaces the entries and the problems.
    project.store->broken = false;
    // Problems are replaced with each good load of their scope, so once the file is gone the next
    // personal reload has to leave both the list and the map by scope empty.
    QFile::remove(damaged.fileName());
    EXPECT_EQ(futureError(service.reload(AssignmentScope::solo())), std::nullopt);
    EXPECT_TRUE(service.problems().isEmpty());
    EXPECT_TRUE(service.problemsByScope().isEmpty());
    // The personal reload above put its entries behind the team's. This one puts the team behind
    // them again, which is why the list below reads as if nothing had moved apart from the new
    // record.
    EXPECT_EQ(futureError(service.reload(scopeOf(project))), std::nullopt);
    // The reloaded scope moved to the end each time.
    EXPECT_EQ(serviceTestTitles(service.entries()),
              (QStringList{QStringLiteral("Erster"), QStringLiteral("Zweiter"), QStringLiteral("Team alt"),
                           QStringLiteral("Team neu")}));
    EXPECT_EQ(futureError(service.reload(AssignmentScope::solo())), std::nullopt);
    EXPECT_EQ(serviceTestTitles(service.entries()),
              (QStringList{QStringLiteral("Team alt"), QStringLiteral("Team neu"), QStringLiteral("Erster"),
                           QStringLiteral("Zweiter")}));
}

// Two reads of one scope overlap and the one that started first finishes last. Its result must not
// replace the newer one, or "Neu" could vanish from the list although it is stored.
TEST_F(AssignmentServiceTest, AnOlderReadFinishingLastDoesNotHideWhatTheNewerOneFound)
{
    ServiceTestProject& project = team.add(QStringLiteral("Herbst"), dir.path() + QStringLiteral("/team"));
    teamRepository(project).create(serviceTestAssignment(QStringLiteral("Alt"), 1));
    // The first read lists the store, then waits until the second is done.
    QSemaphore held;
    // The ASSERT macros return from the test at once, so the cleanup sits in a destructor that
    // runs on that way out too. The object is declared after the semaphore and is therefore
    // destroyed before it. The release after a normal run comes on top of the one in the test and
    // merely leaves a spare permit.
    struct ReadHoldRelease {
        QSemaphore& held;
        BreakableStore& store;
        ~ReadHoldRelease() // never leaves the pool thread waiting, nor the hook behind
        {
            held.release();
            store.beforeListing = nullptr;
        }
    } release{held, *project.store};
    std::atomic<int> listings = 0;
    project.store->beforeListing = [&] {
        // The post-increment yields 0 for the first call alone, so the first read blocks here and
        // the second passes straight through.
        if (listings++ == 0)
            held.acquire();
    };
    QFuture<void> older = service.reload(scopeOf(project));
    // Wait until the older read has reached the hook. Otherwise the second reload could get there
    // first and be the one held, and the test would wait for it while the release comes only
    // afterwards.
    ASSERT_TRUE(waitFor([&] { return listings.load() == 1; }));
    teamRepository(project).create(serviceTestAssignment(QStringLiteral("Neu"), 2));
    EXPECT_EQ(futureError(service.reload(scopeOf(project))), std::nullopt);
    EXPECT_EQ(serviceTestTitles(service.entries()), (QStringList{QStringLiteral("Alt"), QStringLiteral("Neu")}));
    held.release();
    // The late read still finishes without an error; its caller does not learn that a newer one
    // had already settled the list.
    EXPECT_EQ(futureError(older), std::nullopt);
    EXPECT_EQ(serviceTestTitles(service.entries()), (QStringList{QStringLiteral("Alt"), QStringLiteral("Neu")}));
}

// Records handed to the service during a read have to survive that read's result, which may
// describe an older state of the store. The test covers a new, a changed and a trashed record at
// once.
TEST_F(AssignmentServiceTest, WhatIsWrittenWhileAReadIsUnderWayStaysInTheList)
{
    ServiceTestProject& project = team.add(QStringLiteral("Herbst"), dir.path() + QStringLiteral("/team"));
    const Assignment old = serviceTestAssignment(QStringLiteral("Alt"), 1);
    const Assignment trashed = serviceTestAssignment(QStringLiteral("Weg"), 2);
    teamRepository(project).create(old);
    teamRepository(project).create(trashed);
    EXPECT_EQ(futureError(service.reload(scopeOf(project))), std::nullopt);
    // The read has listed the store and waits; meanwhile the service writes.
    QSemaphore held;
    struct WrittenReadRelease {
        QSemaphore& held;
        BreakableStore& store;
        ~WrittenReadRelease()
        {
            held.release();
            store.beforeListing = nullptr;
        }
    } release{held, *project.store};
    std::atomic<int> listings = 0;
    project.store->beforeListing = [&] {
        if (listings++ == 0)
            held.acquire();
    };
    QFuture<void> read = service.reload(scopeOf(project));
    ASSERT_TRUE(waitFor([&] { return listings.load() == 1; }));
    // This one is stored as well as put, so it also appears after the final reload. The two that
    // follow are handed to the service without being stored, which is how the end of the test can
    // tell the service's word from the store's.
    const Assignment added = serviceTestAssignment(QStringLiteral("Neu"), 3);
    teamRepository(project).create(added);
    service.put(added, scopeOf(project));
    Assignment renamed = old;
    renamed.title = QStringLiteral("Umbenannt");
    service.put(renamed, scopeOf(project));
    // A put with a deletion date takes the entry out. The read under way must not bring it back
    // although the file in the store is unmarked.
    Assignment gone = trashed;
    gone.deletedAt = serviceTestStart;
    service.put(gone, scopeOf(project));
    held.release();
    EXPECT_EQ(futureError(read), std::nullopt);
    // The changed record keeps its place at the front, the trashed one is missing and the new one
    // follows.
    EXPECT_EQ(serviceTestTitles(service.entries()), (QStringList{QStringLiteral("Umbenannt"), QStringLiteral("Neu")}));

    // A read that starts afterwards takes the store's word again.
    EXPECT_EQ(futureError(service.reload(scopeOf(project))), std::nullopt);
    // The puts take precedence just over the read they overlapped. This read began later, so "Alt"
    // returns with its stored title and "Weg" reappears, because neither change was ever written
    // to the store.
    EXPECT_EQ(serviceTestTitles(service.entries()),
              (QStringList{QStringLiteral("Alt"), QStringLiteral("Weg"), QStringLiteral("Neu")}));
}

// A missing connection is handled differently from a store that cannot be read: there the old
// entries stay, here they go. Assignments, shots and problems of the vanished project are removed
// together while the personal scope and the other project stay untouched.
TEST_F(AssignmentServiceTest, ATeamScopeWhoseConnectionVanishedLosesExactlyItsOwnEntries)
{
    soloRepository().create(serviceTestAssignment(QStringLiteral("Privat"), 1));
    soloRepository().create(serviceTestShot(QStringLiteral("Privater Wunsch"), 1));
    openLibrary();
    ServiceTestProject& gone = team.add(QStringLiteral("Herbst"), dir.path() + QStringLiteral("/herbst"));
    ServiceTestProject& kept = team.add(QStringLiteral("Winter"), dir.path() + QStringLiteral("/winter"));
    // Both projects get the same content under their own names, so whatever is left over later can
    // be assigned to one of them by its text.
    for (const ServiceTestProject* project : {&gone, &kept}) {
        teamRepository(*project).create(serviceTestAssignment(project->connection.projectName, 2));
        teamRepository(*project).create(serviceTestShot(project->connection.projectName, 2));
    }
    // One damaged file in each project.
    for (const ServiceTestProject* project : {&gone, &kept})
        project->store->write("{",
                              project->connection.root + QStringLiteral("/.kelvast/auftraege/kaputt-")
                                  + project->connection.projectName + QStringLiteral(".json"),
                              std::nullopt, {});
    EXPECT_EQ(futureError(service.reloadAll()), std::nullopt);
    EXPECT_EQ(serviceTestTitles(service.entries()),
              (QStringList{QStringLiteral("Privat"), QStringLiteral("Herbst"), QStringLiteral("Winter")}));
    EXPECT_EQ(service.shots().size(), 3);
    // Builds the expected problem for a team file: the path through the repository's folder, then
    // the project. For the first project that is the file "kaputt-Herbst.json" followed by the
    // words for "in the project Herbst".
    const auto damagedIn = [this](const ServiceTestProject& project) {
        return QStringLiteral("ein Auftrag in „") + teamRepository(project).assignmentsFolder()
            + QStringLiteral("/kaputt-") + project.connection.projectName + QStringLiteral(".json“ im Projekt „")
            + project.connection.projectName + QStringLiteral("“");
    };
    EXPECT_EQ(service.problems(), (QStringList{damagedIn(gone), damagedIn(kept)}));

    // Dropping the connection alone changes no entries here; the reload of that scope then finds
    // no connection and clears what belonged to it. The project object stays usable, as its scope
    // is still taken from it afterwards.
    team.drop(gone.connection);
    EXPECT_EQ(futureError(service.reload(scopeOf(gone))), std::nullopt);
    EXPECT_EQ(serviceTestTitles(service.entries()), (QStringList{QStringLiteral("Privat"), QStringLiteral("Winter")}));
    QStringList shotTexts;
    for (const ShotEntry& shot : service.shots())
        shotTexts.append(shot.request.text);
    EXPECT_EQ(shotTexts, (QStringList{QStringLiteral("Privater Wunsch"), QStringLiteral("Winter")}));
    EXPECT_EQ(service.problems(), QStringList{damagedIn(kept)});
    EXPECT_FALSE(service.message());
}

// Three reactions to a new list are told apart: the entries signal and the usage signal fire when
// something changed, the callback runs on each set.
TEST_F(AssignmentServiceTest, EntriesSetterCountsUsageAndCallsBackEvenForAnEqualList)
{
    int callbacks = 0;
    service.onEntriesChange = [&callbacks] { ++callbacks; };
    QSignalSpy entriesSpy(&service, &AssignmentService::entriesChanged);
    QSignalSpy usageSpy(&service, &AssignmentService::usageCountsChanged);
    AssignmentEntry one{AssignmentScope::solo(), serviceTestAssignment(QStringLiteral("Reel"), 1)};
    const kelvast::RelativePath a = *kelvast::RelativePath::make(QStringLiteral("2026/a.jpg"));
    one.assignment.material = {a};
    // A copy with a fresh UUID, so two separate assignments refer to the same file and its usage
    // count has to reach 2.
    AssignmentEntry two = one;
    two.assignment.id = QUuid::createUuid();

    service.setEntries({one, two});
    EXPECT_EQ(entriesSpy.count(), 1);
    EXPECT_EQ(usageSpy.count(), 1);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(service.usageCounts().value(a), 2);

    // The same list again: both signals stay at 1 while the callback goes to 2. Code that hangs on
    // the callback must therefore cope with calls that bring nothing new.
    service.setEntries({one, two});
    EXPECT_EQ(entriesSpy.count(), 1);
    EXPECT_EQ(usageSpy.count(), 1);
    EXPECT_EQ(callbacks, 2);
    EXPECT_EQ(service.usageCounts().value(a), 2);

    service.setEntries({one});
    EXPECT_EQ(service.usageCounts().value(a), 1);
    EXPECT_EQ(callbacks, 3);

    // The draft setter does not compare. Setting a draft, setting the same one again and clearing
    // it gives three signals, so a listener hears a repeated request too.
    QSignalSpy draftSpy(&service, &AssignmentService::draftChanged);
    AssignmentDraft draft;
    draft.id = QUuid::createUuid();
    service.setDraft(draft);
    service.setDraft(draft);
    service.setDraft(std::nullopt);
    EXPECT_EQ(draftSpy.count(), 3);

    // Unlike the draft, this value is compared first, and the second identical call stays silent.
    QSignalSpy adventureSpy(&service, &AssignmentService::openWithAdventureChanged);
    service.setOpenWithAdventure(QStringLiteral("2026/Alpen"));
    service.setOpenWithAdventure(QStringLiteral("2026/Alpen"));
    EXPECT_EQ(adventureSpy.count(), 1);
}

TEST_F(AssignmentServiceTest, QueriesAnswerOverScopesAndConnections)
{
    const ServiceTestProject project = team.add(QStringLiteral("Sommer"), dir.path() + QStringLiteral("/team"));
    const AssignmentScope sommer = scopeOf(project);
    // A scope with a random UUID that no connection has, as is left behind when a project is
    // disconnected while its entries are still listed.
    const AssignmentScope removed = AssignmentScope::team(QUuid::createUuid());

    // teamActive: team entries without a connection, a connection without entries, neither.
    struct ActiveCase {
        const char* name;
        bool connected;
        QList<AssignmentEntry> entries;
        bool active;
    } activeCases[]{
        {"team entry, no connection", false, {{removed, serviceTestAssignment(QStringLiteral("x"), 1)}}, true},
        {"connection, no entries", true, {}, true},
        {"neither", false, {{AssignmentScope::solo(), serviceTestAssignment(QStringLiteral("x"), 1)}}, false},
    };
    for (const ActiveCase& c : activeCases) {
        // A null pointer plays the part of "no connections", although the team object itself still
        // holds the project added above.
        service.team = c.connected ? &team : nullptr;
        service.setEntries(c.entries);
        EXPECT_EQ(service.teamActive(), c.active) << c.name;
    }

    // title(of:).
    service.team = &team;
    // The project's name comes from its connection. Without a matching connection, or without the
    // team model at all, the title falls back to the general word for a project instead of staying
    // empty.
    struct TitleCase {
        const char* name;
        AssignmentScope scope;
        bool withTeam;
        QString title;
    } titleCases[]{
        {"solo", AssignmentScope::solo(), true, QStringLiteral("Nur ich")},
        {"connected", sommer, true, QStringLiteral("Sommer")},
        {"removed connection", removed, true, QStringLiteral("Projekt")},
        {"model gone", sommer, false, QStringLiteral("Projekt")},
    };
    for (const TitleCase& c : titleCases) {
        service.team = c.withTeam ? &team : nullptr;
        EXPECT_EQ(service.title(c.scope), c.title) << c.name;
    }
    // The last title case left the pointer null; the queries below need the connections again.
    service.team = &team;
    EXPECT_EQ(service.teamScopes(), QList<AssignmentScope>{sommer});

    // entries(forAdventure:): board order, archived left out, first of equal ids.
    Assignment late = serviceTestAssignment(QStringLiteral("Spät"), 1);
    late.adventureID = QStringLiteral("2026/Alpen");
    // "Spät" has the lower number but is due after nine days, "Früh" the higher number and is due
    // after two. The expected order therefore shows that the due date decides before the creation
    // time.
    late.due = serviceTestStart.addDays(9);
    Assignment early = serviceTestAssignment(QStringLiteral("Früh"), 2);
    early.adventureID = late.adventureID;
    early.due = serviceTestStart.addDays(2);
    Assignment archived = serviceTestAssignment(QStringLiteral("Archiv"), 3);
    archived.adventureID = late.adventureID;
    archived.archived = true;
    Assignment elsewhere = serviceTestAssignment(QStringLiteral("Anderswo"), 4);
    elsewhere.adventureID = QStringLiteral("2026/Meer");
    // The assignment "Früh" is listed twice under one UUID, first for the connected project and
    // last for the removed scope. That sets up the lookup of equal ids checked below.
    service.setEntries({{AssignmentScope::solo(), late},
                        {sommer, early},
                        {AssignmentScope::solo(), archived},
                        {AssignmentScope::solo(), elsewhere},
                        {removed, early}});
    // Each assignment of the board maps back to the first entry of its id.
    const QList<AssignmentEntry> alpen = service.entries(QStringLiteral("2026/Alpen"));
    EXPECT_EQ(serviceTestTitles(alpen),
              (QStringList{QStringLiteral("Früh"), QStringLiteral("Früh"), QStringLiteral("Spät")}));
    ASSERT_EQ(alpen.size(), 3);
    // Both rows of "Früh" report the connected scope. The lookup goes by id and stops at the first
    // entry, so the copy from the removed scope is shown as a second row of the first one. The
    // direct query for one entry follows the same rule.
    EXPECT_EQ(alpen[0].scope, sommer);
    EXPECT_EQ(alpen[1].scope, sommer);
    EXPECT_TRUE(service.entries(QStringLiteral("2026/Nirgends")).isEmpty());
    EXPECT_EQ(service.entry(early.id)->scope, sommer);
    EXPECT_FALSE(service.entry(QUuid::createUuid()));
    // A board takes in its own scope alone: "Früh" of the removed scope is not counted, so one
    // assignment remains.
    EXPECT_EQ(service.board(sommer).assignments().size(), 1);
    EXPECT_TRUE(service.board(sommer).team());
    EXPECT_FALSE(service.board(AssignmentScope::solo()).team());
    // Review is offered to team assignments. A personal assignment and an unknown id both go
    // without it, so an id that has just disappeared gives an answer rather than a failure.
    EXPECT_TRUE(service.availableStatuses(early.id).contains(AssignmentStatus::review));
    EXPECT_FALSE(service.availableStatuses(late.id).contains(AssignmentStatus::review));
    EXPECT_FALSE(service.availableStatuses(QUuid::createUuid()).contains(AssignmentStatus::review));
}

TEST_F(AssignmentServiceTest, ProblemsOfTwoScopesComeBackAsOneSortedList)
{
    soloRepository().create(serviceTestAssignment(QStringLiteral("Privat"), 1));
    const QString soloRoot = AssignmentService::soloRootFor(library);
    // Neither pair of file names is written in alphabetical order, so a list that merely kept the
    // order of discovery or of the scopes would be likely to differ from the sorted one.
    for (const char* name : {"m.json", "b.json"}) {
        QFile file(soloRoot + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[");
    }
    openLibrary();
    ServiceTestProject& project = team.add(QStringLiteral("Sommer"), dir.path() + QStringLiteral("/team"));
    for (const char* name : {"z.json", "a.json"})
        project.store->write("[",
                             project.connection.root + QStringLiteral("/.kelvast/auftraege/") + QLatin1String(name),
                             std::nullopt, {});
    EXPECT_EQ(futureError(service.reload(scopeOf(project))), std::nullopt);
    const auto solo = [&soloRoot](const char* name) {
        return QStringLiteral("ein Auftrag in „") + soloRoot + QLatin1Char('/') + QLatin1String(name)
            + QStringLiteral("“");
    };
    const auto inTeam = [this, &project](const char* name) {
        return QStringLiteral("ein Auftrag in „") + teamRepository(project).assignmentsFolder() + QLatin1Char('/')
            + QLatin1String(name) + QStringLiteral("“ im Projekt „Sommer“");
    };
    QStringList expected{solo("m.json"), solo("b.json"), inTeam("z.json"), inTeam("a.json")};
    // All four sentences begin alike, so their paths decide the order. Where the personal store
    // sorts against the team folder depends on those paths, which is why the expectation is sorted
    // here instead of being written down in order.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(service.problems(), expected);
}

TEST_F(AssignmentServiceTest, AnUnreadableRecordIsNamedByWhatItStillHolds)
{
    // Each record file damaged in its own way: the title where the bytes
    // still hold the record's own, else what it was and where its file lies.
    Assignment withSteps = serviceTestAssignment(QStringLiteral("Hochzeit am See"), 1);
    // The step brings a second title into the record's bytes. A search that took the first title
    // it met would name the record "Ringe vorher".
    withSteps.steps.append(kelvast::tasks::AssignmentStep{});
    withSteps.steps.last().title = QStringLiteral("Ringe vorher");
    const QByteArray whole = withSteps.encode();
    const qsizetype ownTitle = whole.indexOf("\"title\": \"Hochzeit");
    // Makes sure the step's title really comes before the record's own in the encoded bytes;
    // without that order the cases would prove nothing. It also fails if the own title was not
    // found, since indexOf then gives -1.
    ASSERT_GT(ownTitle, whole.indexOf("Ringe vorher"));
    // Cut off after the record's own title, in the middle of what follows.
    const QByteArray cut = whole.left(whole.indexOf("am See\"", ownTitle) + 7) + ",\"versions\":[{\"x";
    // The quotes inside the text are escaped in the encoded bytes, and the problem has to show
    // them unescaped again.
    const QByteArray shot = serviceTestShot(QStringLiteral("Gipfelkreuz \"bei Nebel\""), 2).encode();
    const QString soloRoot = AssignmentService::soloRootFor(library);
    // The rows run from a usable title to none. Cut before its own title, the record still holds
    // the step's title, which must not be used, so the path is named. The row with the wrong type
    // is valid JSON and shows its title with each run of blanks and line breaks reduced to one
    // space: "Alm Tag 2". A file in the shot folder without any text is called a shot wish, not an
    // assignment.
    const struct {
        const char* file;
        QByteArray bytes;
        QString line;
    } cases[] = {
        {"abgeschnitten.json", cut, QStringLiteral("„Hochzeit am See“")},
        {"vor-dem-titel.json", whole.left(ownTitle),
         QStringLiteral("ein Auftrag in „") + soloRoot + QStringLiteral("/vor-dem-titel.json“")},
        {"falscher-typ.json", QByteArray(R"({"created":"gestern","title":"  Alm\n  Tag 2 "})"),
         QStringLiteral("„Alm Tag 2“")},
        {"kein-json.json", QByteArray("\xff\xfe garbage"),
         QStringLiteral("ein Auftrag in „") + soloRoot + QStringLiteral("/kein-json.json“")},
        {"shotwuensche/wunsch.json", shot.left(shot.lastIndexOf('}')), QStringLiteral("„Gipfelkreuz \"bei Nebel\"“")},
        {"shotwuensche/leer.json", QByteArray("{"),
         QStringLiteral("ein Shot-Wunsch in „") + soloRoot + QStringLiteral("/shotwuensche/leer.json“")},
    };
    QStringList expected;
    for (const auto& c : cases) {
        const QString path = soloRoot + QLatin1Char('/') + QLatin1String(c.file);
        // The parent is taken from each path, as two of the cases lie one folder deeper, in the
        // shot folder.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        expected.append(c.line);
    }
    // One intact record among six damaged files has to load as if they were not there.
    soloRepository().create(serviceTestAssignment(QStringLiteral("Heil"), 3));
    openLibrary();
    EXPECT_EQ(serviceTestTitles(service.entries()), QStringList{QStringLiteral("Heil")});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(service.problems(), expected);
    // The files stay as they were.
    QFile kept(soloRoot + QStringLiteral("/abgeschnitten.json"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), cut);
}

// Names, labels and addresses are all derived from an optional address and a scope. An address is
// matched letter for letter with the members, and the user's own address is recognised even when
// it is not in the member list, as is the case here.
TEST_F(AssignmentServiceTest, PeopleFollowTheExactAddresses)
{
    ServiceTestProject& project = team.add(QStringLiteral("Sommer"), dir.path() + QStringLiteral("/team"));
    project.myEmail = QStringLiteral("ich@example.com");
    // The project inside the state is optional and has to be given a value before its members can
    // be set. The last check of the test empties it again.
    project.state->project = kelvast::team::TeamProject{};
    project.state->project->members = {TeamMember(QStringLiteral("anna@example.com"), QStringLiteral("Anna"),
                                                  kelvast::team::TeamRole::owner, kelvast::team::MemberStatus::joined),
                                       TeamMember(QStringLiteral("ben@example.com"), QString(),
                                                  kelvast::team::TeamRole::editor,
                                                  kelvast::team::MemberStatus::joined)};
    const AssignmentScope sommer = scopeOf(project);
    const AssignmentScope solo = AssignmentScope::solo();
    const auto address = [](const char* text) { return std::optional<QString>(QString::fromUtf8(text)); };

    // `object` is the person after "für" and "an", in the case they ask for.
    struct NameCase {
        const char* name;
        std::optional<QString> address;
        AssignmentScope scope;
        QString shown;
        // The label is missing in the personal scope, where there is nobody else to tell apart. In
        // a team it is present even if nobody is assigned.
        std::optional<QString> label;
        QString object;
    } nameCases[]{
        {"nobody, solo", std::nullopt, solo, QStringLiteral("Du"), std::nullopt, QStringLiteral("dich")},
        {"nobody, team", std::nullopt, sommer, QStringLiteral("Noch niemand"), QStringLiteral("noch für niemanden"),
         QStringLiteral("niemanden")},
        {"me in team", address("ich@example.com"), sommer, QStringLiteral("Du"), QStringLiteral("für dich"),
         QStringLiteral("dich")},
        {"ich in team", address("ich"), sommer, QStringLiteral("ich"), QStringLiteral("für dich"),
         QStringLiteral("dich")},
        {"ich in solo without account", address("ich"), solo, QStringLiteral("Du"), std::nullopt,
         QStringLiteral("dich")},
        {"member", address("anna@example.com"), sommer, QStringLiteral("Anna"), QStringLiteral("für Anna"),
         QStringLiteral("Anna")},
        {"member without name", address("ben@example.com"), sommer, QStringLiteral("ben@example.com"),
         QStringLiteral("für ben@example.com"), QStringLiteral("ben@example.com")},
        {"other letter case", address("Anna@Example.com"), sommer, QStringLiteral("Anna@Example.com"),
         QStringLiteral("für Anna@Example.com"), QStringLiteral("Anna@Example.com")},
        {"stranger", address("cara@example.com"), sommer, QStringLiteral("cara@example.com"),
         QStringLiteral("für cara@example.com"), QStringLiteral("cara@example.com")},
    };
    // Worth following is "ich" in the team: it is shown as written, since the address there is a
    // mail address, yet the label and the object still treat it as the user. The row with other
    // capitals is shown as the raw address, because it does not equal the member's address
    // exactly.
    for (const NameCase& c : nameCases) {
        EXPECT_EQ(service.personName(c.address, c.scope), c.shown) << c.name;
        EXPECT_EQ(service.assigneeLabel(c.address, c.scope), c.label) << c.name;
        EXPECT_EQ(service.personObject(c.address, c.scope), c.object) << c.name;
    }

    EXPECT_EQ(service.myAddress(solo), QStringLiteral("ich"));
    EXPECT_EQ(service.myAddress(sommer), QStringLiteral("ich@example.com"));
    // A team scope without a connection falls back to the same address as the personal scope
    // instead of an empty one.
    EXPECT_EQ(service.myAddress(AssignmentScope::team(QUuid::createUuid())), QStringLiteral("ich"));
    EXPECT_TRUE(service.members(solo).isEmpty());
    EXPECT_EQ(service.members(sommer).size(), 2);

    EXPECT_EQ(service.member(std::nullopt, sommer), std::nullopt);
    // The personal scope has no member list, so nobody assigned there means the user: the service
    // makes up an owner with the address "ich" and the name "Du". In a team the same call gives no
    // member.
    const std::optional<TeamMember> me = service.member(std::nullopt, solo);
    ASSERT_TRUE(me);
    EXPECT_EQ(me->email, QStringLiteral("ich"));
    EXPECT_EQ(me->displayName, QStringLiteral("Du"));
    EXPECT_EQ(me->role, kelvast::team::TeamRole::owner);
    EXPECT_EQ(service.member(address("anna@example.com"), sommer), project.state->project->members[0]);
    // The blanks and capitals keep this from matching Anna's entry. What comes back is a new
    // member with the trimmed, lower-case address, no name and the editor role, not Anna with her
    // name and owner role.
    const std::optional<TeamMember> upper = service.member(address(" Anna@Example.com "), sommer);
    ASSERT_TRUE(upper);
    EXPECT_EQ(upper->email, QStringLiteral("anna@example.com"));
    EXPECT_EQ(upper->displayName, QString());
    EXPECT_EQ(upper->role, kelvast::team::TeamRole::editor);
    EXPECT_EQ(service.member(address("ich@example.com"), sommer)->displayName, QStringLiteral("Du"));

    // Without a project read yet there are no members.
    project.state->project.reset();
    EXPECT_TRUE(service.members(sommer).isEmpty());
}

// Joins the service fixture with the fake drive. Creating a team assignment also makes a folder on
// the drive, so these tests need `graph` to look at that folder and `client()` to reach it.
class AssignmentCreateTest : public AssignmentServiceTest, protected kelvast::test::GraphClientFixture {};

// Personal assignments do not touch the drive and may share a folder name: both keep "Reel", where
// a team would number them.
TEST_F(AssignmentCreateTest, PersonalAssignmentsNeedALibraryAndKeepTheirFolder)
{
    // The refusal comes through the future here, not through the message, and leaves no entry
    // behind.
    EXPECT_EQ(futureError(service.create(serviceTestAssignment(QStringLiteral("Reel"), 1), AssignmentScope::solo())),
              QStringLiteral("Erst eine Bibliothek wählen, Aufträge gehören zu ihr."));
    EXPECT_TRUE(service.entries().isEmpty());

    openLibrary();
    int callbacks = 0;
    service.onEntriesChange = [&callbacks] { ++callbacks; };
    const Assignment first = serviceTestAssignment(QStringLiteral("Reel"), 1, QStringLiteral("Reel"));
    const Assignment second = serviceTestAssignment(QStringLiteral("Reel"), 2, QStringLiteral("Reel"));
    EXPECT_EQ(futureError(service.create(first, AssignmentScope::solo())), std::nullopt);
    EXPECT_EQ(futureError(service.create(second, AssignmentScope::solo())), std::nullopt);
    ASSERT_EQ(service.entries().size(), 2);
    EXPECT_EQ(service.entries()[1].assignment, second);
    EXPECT_EQ(service.entries()[1].assignment.folder, QStringLiteral("Reel"));
    // One callback for each successful create; opening the library happened before the counter was
    // connected.
    EXPECT_EQ(callbacks, 2);
    EXPECT_EQ(soloRepository().loadAll().assignments.size(), 2);

    // A file with that UUID already there: the store's conflict, no entry.
    EXPECT_EQ(futureError(service.create(first, AssignmentScope::solo())),
              kelvast::team::TeamStoreError::conflict(soloRepository().file(first.id)).message());
    EXPECT_EQ(service.entries().size(), 2);
}

// A team folder has to be unique among the team's posts and assignments. A failure to make it on
// the drive does not stop the assignment from being stored.
TEST_F(AssignmentCreateTest, TeamAssignmentsGetUniqueFoldersAndTheirEditedFolder)
{
    ServiceTestProject& project = team.add(QStringLiteral("Sommer"), dir.path() + QStringLiteral("/team"));
    kelvast::team::TeamPost post;
    post.id = QUuid::createUuid();
    post.title = QStringLiteral("Post");
    // Written in lower case on purpose: "Reel" has to count as taken by "reel", so the first
    // assignment becomes "Reel (2)" and the second, which also meets that one, "Reel (3)".
    post.folder = QStringLiteral("reel");
    project.state->posts = {post};
    team.client = std::make_shared<kelvast::OneDriveClient>(client());
    const AssignmentScope sommer = scopeOf(project);

    EXPECT_EQ(futureError(service.create(serviceTestAssignment(QStringLiteral("Reel"), 1), sommer)), std::nullopt);
    // The drive refuses the second folder; the assignment is stored all the same.
    graph.setIntercept(
        [](const kelvast::test::FakeGraph::Request& request) -> std::optional<kelvast::test::FakeGraph::Answer> {
            // Reading still works and every other method is refused with 403. Returning no answer
            // lets the fake drive handle the request itself.
            if (request.method != "GET")
                return kelvast::test::FakeGraph::Answer::error(403, "accessDenied");
            return std::nullopt;
        });
    EXPECT_EQ(futureError(service.create(serviceTestAssignment(QStringLiteral("Reel"), 2), sommer)), std::nullopt);

    QStringList folders;
    for (const AssignmentEntry& entry : service.entries())
        folders.append(entry.assignment.folder);
    EXPECT_EQ(folders, (QStringList{QStringLiteral("Reel (2)"), QStringLiteral("Reel (3)")}));
    EXPECT_EQ(service.entries().last().scope, sommer);
    EXPECT_TRUE(graph.item("Team/Sommer/02 Bearbeitet/Reel (2)"));
    // The record keeps the name "Reel (3)" although the folder does not exist, so a stored folder
    // name is no proof of a folder on the drive.
    EXPECT_FALSE(graph.item("Team/Sommer/02 Bearbeitet/Reel (3)"));
    EXPECT_EQ(teamRepository(project).loadAll().assignments.size(), 2);

    // Once the connection is gone the account counts as not signed in.
    team.drop(project.connection);
    EXPECT_EQ(futureError(service.create(serviceTestAssignment(QStringLiteral("Reel"), 3), sommer)),
              QStringLiteral("Das Konto ist nicht angemeldet."));
    EXPECT_EQ(service.entries().size(), 2);
}

// --- Changing assignments ------------------------------------------------------

namespace detail_assignmentservicetest {

const kelvast::RelativePath changeTestPath = *kelvast::RelativePath::make(QStringLiteral("2026/Alpen/DSC1.ARW"));

/// The usage counts as a recount over the service's entries.
QHash<kelvast::RelativePath, qint64> serviceTestRecount(const AssignmentService& service)
{
    QHash<kelvast::RelativePath, qint64> counts;
    // Counts each mention, so a path used by two entries gets 2. A path that is used nowhere has
    // no key at all, and comparing the whole hash with the service's counts therefore also finds
    // keys left behind with a count of 0.
    for (const AssignmentEntry& entry : service.entries())
        for (const kelvast::RelativePath& path : entry.assignment.material)
            ++counts[path];
    return counts;
}

/// Writes files of the given names into a folder (made when missing).
void serviceTestFiles(const QString& folder, const QStringList& names)
{
    QDir().mkpath(folder);
    for (const QString& name : names) {
        QFile file(folder + u'/' + name);
        // A failed ASSERT returns from this helper alone and the test that called it goes on; the
        // macro also needs the helper to return void.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("bild");
    }
}

QList<qint64> serviceTestVersionNumbers(const Assignment& assignment)
{
    // Keeps the order in which the versions are stored, so comparisons check that order along with
    // the numbers.
    QList<qint64> numbers;
    for (const kelvast::tasks::AssignmentVersion& version : assignment.versions)
        numbers.append(version.number);
    return numbers;
}

} // namespace detail_assignmentservicetest

/// The service over a team project whose store the test can interfere with.
class AssignmentChangeTest : public AssignmentServiceTest {
protected:
    // The base fixture has to be set up first, because its folder and team object are used right
    // after it. The callback counter is connected last.
    void SetUp() override
    {
        AssignmentServiceTest::SetUp();
        project = &team.add(QStringLiteral("Sommer"), dir.path() + QStringLiteral("/team"));
        project->myEmail = QStringLiteral("ida@example.com");
        sommer = scopeOf(*project);
        service.onEntriesChange = [this] { ++callbacks; };
    }
    /// Stores the assignment in the project and loads the scope.
    Assignment stored(Assignment assignment)
    {
        // Writes past the service and then loads, so the service meets the record as if someone
        // else had made it. The reload runs the callback too; setting the counter to 0 afterwards
        // lets a test count its own changes alone.
        teamRepository(*project).create(assignment);
        EXPECT_EQ(futureError(service.reload(sommer)), std::nullopt);
        callbacks = 0;
        return assignment;
    }
    QByteArray fileBytes(const QUuid& id) const
    {
        // The result of the read is used without a check, so the record's file has to exist.
        return project->store->read(teamRepository(*project).file(id), {})->data;
    }
    std::optional<QString> wait(QFuture<Assignment> future) { return futureError(future); }

    ServiceTestProject* project = nullptr;
    AssignmentScope sommer = AssignmentScope::solo();
    int callbacks = 0;
};

// An update reads the record, applies the change and writes it under the condition that nobody
// wrote in between. After a conflict it starts over with the newer record, so the change function
// may run several times and must not rely on running once.
TEST_F(AssignmentChangeTest, AChangeIsAppliedAgainToTheNewerRecordAndGivesUpAfterFiveConflicts)
{
    const Assignment reel = stored(serviceTestAssignment(QStringLiteral("Ursprung"), 1, QStringLiteral("reel")));
    // Shared, so that each copy of the change function adds to the same number, and atomic because
    // the change may run on another thread than the test.
    auto runs = std::make_shared<std::atomic<int>>(0);
    const auto addPath = [runs](Assignment& record, const QString& me) {
        ++*runs;
        EXPECT_EQ(me, QStringLiteral("ida@example.com"));
        record.addMaterial({changeTestPath});
    };

    // Another writer renames the assignment between the first read and write.
    auto tampered = std::make_shared<std::atomic<int>>(0);
    // Runs before each write through the project's store. It writes through the inner store it is
    // given, so its own write does not call the hook again. The counter lets it act on the first
    // write alone.
    project->store->beforeWrite = [tampered](const LocalMetadataStore& local, const QString& path) {
        if (tampered->fetch_add(1) > 0)
            return;
        const auto current = local.read(path, {});
        QByteArray data = current->data;
        data.replace("\"Ursprung\"", "\"Fremd\"");
        local.write(data, path, current->eTag, {});
    };
    QFuture<Assignment> changed = service.update(reel.id, addPath);
    ASSERT_EQ(wait(changed), std::nullopt);
    // First run: the change is applied to "Ursprung", but the file now says "Fremd" and the write
    // is refused. Second run: the change is applied to "Fremd" and goes through. The result
    // therefore holds both the other writer's title and the added path, and the callback has run
    // once.
    EXPECT_EQ(runs->load(), 2);
    const Assignment written = changed.result();
    EXPECT_EQ(written.title, QStringLiteral("Fremd"));
    EXPECT_EQ(written.material, QList<kelvast::RelativePath>{changeTestPath});
    EXPECT_EQ(teamRepository(*project).loadAll().assignments.value(0).value, written);
    ASSERT_EQ(service.entries().size(), 1);
    EXPECT_EQ(service.entries()[0].assignment, written);
    EXPECT_EQ(service.entries()[0].scope, sommer);
    EXPECT_EQ(service.usageCounts(), serviceTestRecount(service));
    EXPECT_EQ(service.usageCounts().value(changeTestPath), 1);
    EXPECT_EQ(callbacks, 1);

    // Another writer that always gets in between wins after five attempts.
    *runs = 0;
    callbacks = 0;
    project->store->beforeWrite = [](const LocalMetadataStore& local, const QString& path) {
        const auto current = local.read(path, {});
        // A trailing blank changes the file but not the record, so the next read still succeeds
        // and each write meets a newer file.
        local.write(current->data + ' ', path, current->eTag, {});
    };
    const QList<AssignmentEntry> before = service.entries();
    EXPECT_EQ(wait(service.update(reel.id, addPath)),
              QStringLiteral("Jemand anderes hat gerade geändert. Versuch es noch einmal."));
    // The fifth refusal ends the update with a sentence for the user, and neither the entries nor
    // the callback show any trace of the attempts.
    EXPECT_EQ(runs->load(), 5);
    EXPECT_EQ(service.entries(), before);
    EXPECT_EQ(callbacks, 0);
}

TEST_F(AssignmentChangeTest, AThrowingChangeOrAnUnknownAssignmentWritesNothing)
{
    const Assignment reel = stored(serviceTestAssignment(QStringLiteral("Reel"), 1, QStringLiteral("reel")));
    const QByteArray bytes = fileBytes(reel.id);
    const QList<AssignmentEntry> before = service.entries();
    const int writes = project->store->writes;
    EXPECT_EQ(wait(service.update(reel.id,
                                  [](Assignment& record, const QString&) {
                                      // The title is changed before the throw, which shows that
                                      // the function works on a copy: the half-made change reaches
                                      // neither the file nor the entries.
                                      record.title = QStringLiteral("Halb geändert");
                                      throw kelvast::TeamUIError(QStringLiteral("Geht so nicht."));
                                  })),
              QStringLiteral("Geht so nicht."));
    EXPECT_EQ(fileBytes(reel.id), bytes);
    EXPECT_EQ(project->store->writes.load(), writes);
    EXPECT_EQ(service.entries(), before);
    EXPECT_EQ(callbacks, 0);

    // An id no entry has, or a scope without a store: not found, no store call.
    const int reads = project->store->reads;
    const QUuid unknown = QUuid::createUuid();
    const QString notFound = kelvast::tasks::AssignmentError::notFound(unknown).message();
    EXPECT_EQ(notFound, QStringLiteral("Den Auftrag gibt es nicht (mehr)."));
    EXPECT_EQ(wait(service.update(unknown, [](Assignment&, const QString&) {})), notFound);
    EXPECT_EQ(futureError(service.setStatus(unknown, AssignmentStatus::planned)), notFound);
    EXPECT_EQ(futureError(QFuture<void>(service.delete_(unknown))), notFound);
    // The entry is still listed, but its scope no longer leads to a store. That has to end in the
    // same sentence as an unknown id, and without reading or writing anything.
    team.drop(project->connection);
    EXPECT_EQ(wait(service.update(reel.id, [](Assignment&, const QString&) {})), notFound);
    EXPECT_EQ(futureError(service.restore(reel.id, sommer)), notFound);
    EXPECT_EQ(project->store->reads.load(), reads);
    EXPECT_EQ(project->store->writes.load(), writes);
}

// Which status may follow depends on the scope and on the record. Each row makes its own record
// with a fresh id, sets the new status and compares the disk, the entry and the callback, so the
// rows do not affect one another.
TEST_F(AssignmentChangeTest, StatusChangesFollowTheFlowOfTheirScope)
{
    openLibrary();
    struct Case {
        const char* name;
        bool team;
        AssignmentStatus from;
        AssignmentStatus to;
        // Empty when the change is expected to succeed.
        std::optional<QString> error;
    } cases[]{
        {"personal review", false, AssignmentStatus::inProgress, AssignmentStatus::review,
         QStringLiteral("Abnahme gibt es nur im Team.")},
        {"team review without version", true, AssignmentStatus::inProgress, AssignmentStatus::review,
         QStringLiteral("Zur Abnahme braucht es eine Version im Bearbeitet-Ordner.")},
        {"posted back to planned", false, AssignmentStatus::posted, AssignmentStatus::planned,
         QStringLiteral("Von „Gepostet“ geht es nicht direkt zu „Geplant“.")},
        {"same status", true, AssignmentStatus::planned, AssignmentStatus::planned, std::nullopt},
        {"forward", false, AssignmentStatus::planned, AssignmentStatus::inProgress, std::nullopt},
    };
    for (const Case& c : cases) {
        Assignment made = serviceTestAssignment(QString::fromUtf8(c.name), 1, QStringLiteral("f"));
        made.status = c.from;
        const AssignmentRepository repository = c.team ? teamRepository(*project) : soloRepository();
        repository.create(made);
        EXPECT_EQ(futureError(service.reload(c.team ? sommer : AssignmentScope::solo())), std::nullopt);
        callbacks = 0;
        const int writes = project->store->writes;
        // Setting the status a record already has counts as a change like any other: the row "same
        // status" expects one write and one callback, not a shortcut.
        EXPECT_EQ(futureError(service.setStatus(made.id, c.to)), c.error) << c.name;
        Assignment onDisk;
        for (const auto& versioned : repository.loadAll().assignments)
            if (versioned.value.id == made.id)
                onDisk = versioned.value;
        EXPECT_EQ(onDisk.status, c.error ? c.from : c.to) << c.name;
        EXPECT_EQ(service.entry(made.id)->assignment, onDisk) << c.name;
        EXPECT_EQ(callbacks, c.error ? 0 : 1) << c.name;
        // The write counter belongs to the project's store, so it says nothing about the personal
        // rows.
        if (c.team) {
            EXPECT_EQ(project->store->writes.load(), writes + (c.error ? 0 : 1)) << c.name;
        }
    }
}

TEST_F(AssignmentChangeTest, TrashAndRestoreMoveTheEntryAndKeepTheCountsInStep)
{
    Assignment first = serviceTestAssignment(QStringLiteral("Erster"), 1, QStringLiteral("a"));
    first.material = {changeTestPath};
    stored(first);
    const Assignment second = stored(serviceTestAssignment(QStringLiteral("Zweiter"), 2, QStringLiteral("b")));
    EXPECT_EQ(service.usageCounts().value(changeTestPath), 1);

    // The result is the scope the assignment came from. A later restore needs it, since the entry
    // that held it is gone by then.
    QFuture<AssignmentScope> deleted = service.delete_(first.id);
    ASSERT_EQ(futureError(QFuture<void>(deleted)), std::nullopt);
    EXPECT_EQ(deleted.result(), sommer);
    EXPECT_EQ(serviceTestTitles(service.entries()), QStringList{QStringLiteral("Zweiter")});
    EXPECT_EQ(service.usageCounts(), serviceTestRecount(service));
    // The key itself has to go once the last use is gone; a count of 0 left behind would make the
    // counts differ from a recount.
    EXPECT_FALSE(service.usageCounts().contains(changeTestPath));
    EXPECT_EQ(callbacks, 1);
    // The file stays, marked.
    EXPECT_TRUE(teamRepository(*project).loadAll(true).assignments.value(0).value.deletedAt);
    // Loading leaves out marked records unless asked for them, so one of the two files is returned
    // here and the marked one appears in the call above.
    EXPECT_EQ(teamRepository(*project).loadAll().assignments.size(), 1);

    // Back out of the trash: at the end.
    callbacks = 0;
    ASSERT_EQ(futureError(service.restore(first.id, deleted.result())), std::nullopt);
    EXPECT_EQ(serviceTestTitles(service.entries()), (QStringList{QStringLiteral("Zweiter"), QStringLiteral("Erster")}));
    EXPECT_FALSE(service.entries()[1].assignment.deletedAt);
    EXPECT_EQ(service.entries()[1].scope, sommer);
    EXPECT_EQ(service.usageCounts(), serviceTestRecount(service));
    EXPECT_EQ(callbacks, 1);

    // Restoring one that is not in the trash replaces its entry in place.
    callbacks = 0;
    ASSERT_EQ(futureError(service.restore(second.id, sommer)), std::nullopt);
    EXPECT_EQ(serviceTestTitles(service.entries()), (QStringList{QStringLiteral("Zweiter"), QStringLiteral("Erster")}));
    EXPECT_EQ(callbacks, 1);
}

TEST_F(AssignmentChangeTest, AChangeWrittenAfterTheAssignmentWentToTheTrashDoesNotBringItBack)
{
    const Assignment reel = stored(serviceTestAssignment(QStringLiteral("Reel"), 1, QStringLiteral("reel")));
    stored(serviceTestAssignment(QStringLiteral("Bleibt"), 2, QStringLiteral("b")));
    // A team member moves it to the trash between the change's read and write.
    auto once = std::make_shared<std::atomic<bool>>(false);
    const AssignmentRepository other = teamRepository(*project);
    // The repository writes through the same store, so marking the record runs this hook a second
    // time. The flag is set before that nested write and lets it pass, otherwise the hook would go
    // on calling itself.
    project->store->beforeWrite = [once, other, id = reel.id](const LocalMetadataStore&, const QString&) {
        if (!once->exchange(true))
            other.markDeleted(id, serviceTestStart);
    };
    QFuture<Assignment> changed =
        service.update(reel.id, [](Assignment& record, const QString&) { record.material.append(changeTestPath); });
    ASSERT_EQ(wait(changed), std::nullopt);
    // The change is repeated on the record that now carries a deletion date, and the update
    // succeeds. Since the written record is in the trash, its entry is removed instead of
    // refreshed, and the path it gained does not count as used.
    EXPECT_TRUE(changed.result().deletedAt);
    EXPECT_EQ(serviceTestTitles(service.entries()), QStringList{QStringLiteral("Bleibt")});
    EXPECT_EQ(service.usageCounts(), serviceTestRecount(service));
    EXPECT_EQ(callbacks, 1);

    // The same for a record put back by another service.
    Assignment trashed = service.entries()[0].assignment;
    trashed.deletedAt = serviceTestStart;
    // A put of a trashed record follows the same rule, so services that hand over records need no
    // check of their own.
    service.put(trashed, sommer);
    EXPECT_TRUE(service.entries().isEmpty());
    EXPECT_EQ(callbacks, 2);
}

// --- Finished files and versions ---------------------------------------------------

TEST_F(AssignmentServiceTest, NewVersionsInTheEditedFolderAreRecordedAndReported)
{
    openLibrary();
    Assignment reel = serviceTestAssignment(QStringLiteral("Reel"), 1, QStringLiteral("Reel"));
    reel.status = AssignmentStatus::planned;
    soloRepository().create(reel);
    EXPECT_EQ(futureError(service.reload(AssignmentScope::solo())), std::nullopt);

    // No export folder, no entry, a folder that is not there: not readable.
    const QString unreadable = QStringLiteral("Der Bearbeitet-Ordner ist gerade nicht lesbar.");
    EXPECT_EQ(futureError(service.checkNewVersions(reel.id)), std::nullopt);
    EXPECT_EQ(service.message(), unreadable);
    service.exports = dir.path() + QStringLiteral("/Export");
    // The message is cleared before each further check, because the same sentence is expected each
    // time and an old one would otherwise pass for the new.
    service.setMessage(std::nullopt);
    EXPECT_EQ(futureError(service.checkNewVersions(reel.id)), std::nullopt);
    EXPECT_EQ(service.message(), unreadable);
    service.setMessage(std::nullopt);
    EXPECT_EQ(futureError(service.checkNewVersions(QUuid::createUuid())), std::nullopt);
    EXPECT_EQ(service.message(), unreadable);

    // The rows build on one record. The files v3 and v2 are reported in ascending order as 2, 3.
    // Without new files nothing is added. "Reel final.mp4" carries no number and gets the one
    // after the highest, so 4.
    struct Case {
        QStringList files;
        QString message;
        QList<qint64> versions;
    } cases[]{
        {{QStringLiteral("Reel_v3.mp4"), QStringLiteral("Reel_v2.mp4")}, QStringLiteral("Neu: v2, v3."), {2, 3}},
        {{}, QStringLiteral("Keine neue Version."), {2, 3}},
        {{QStringLiteral("Reel final.mp4")}, QStringLiteral("Neu: v4."), {2, 3, 4}},
    };
    for (const Case& c : cases) {
        serviceTestFiles(*service.exports + QStringLiteral("/Reel"), c.files);
        EXPECT_EQ(futureError(service.checkNewVersions(reel.id)), std::nullopt);
        EXPECT_EQ(service.message(), c.message);
        EXPECT_EQ(serviceTestVersionNumbers(service.entry(reel.id)->assignment), c.versions);
        EXPECT_EQ(serviceTestVersionNumbers(soloRepository().loadAll().assignments.value(0).value), c.versions);
    }
}

// Loading a library also looks for finished files, but just for assignments that are in progress
// or in review and not archived. The other rows have the same file waiting in their folder and
// must stay without a version.
TEST_F(AssignmentServiceTest, TheReloadPicksUpVersionsOfOpenAssignmentsOnly)
{
    service.exports = dir.path() + QStringLiteral("/Export");
    struct Case {
        const char* name;
        AssignmentStatus status;
        bool archived;
        bool picksUp;
    } cases[]{
        {"in progress", AssignmentStatus::inProgress, false, true},
        {"review", AssignmentStatus::review, false, true},
        {"planned", AssignmentStatus::planned, false, false},
        {"archived", AssignmentStatus::inProgress, true, false},
        {"ready", AssignmentStatus::readyToPost, false, false},
    };
    int minute = 0;
    for (const Case& c : cases) {
        // The rising minute puts the entries in the order of the cases, which the comparison by
        // index further down relies on. The case's name serves as title and folder, so each record
        // finds its own file.
        Assignment made = serviceTestAssignment(QString::fromUtf8(c.name), ++minute, QString::fromUtf8(c.name));
        made.status = c.status;
        made.archived = c.archived;
        soloRepository().create(made);
        serviceTestFiles(*service.exports + u'/' + made.folder, {QStringLiteral("Schnitt_v1.mp4")});
    }
    // The export folder, the records and the files all have to be in place by now, since this load
    // is the one that picks the versions up.
    openLibrary();
    ASSERT_EQ(service.entries().size(), qsizetype(std::size(cases)));
    const auto onDisk = soloRepository().loadAll().assignments;
    for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i) {
        const Case& c = cases[i];
        const Assignment& shown = service.entries()[i].assignment;
        EXPECT_EQ(shown.title, QString::fromUtf8(c.name));
        EXPECT_EQ(serviceTestVersionNumbers(shown), c.picksUp ? QList<qint64>{1} : QList<qint64>{}) << c.name;
        // What was picked up is also written back, so the file and the entry agree after the load
        // and the next one has nothing left to add.
        EXPECT_EQ(onDisk[i].value, shown) << c.name;
    }
}

TEST_F(AssignmentServiceTest, AFailedPickUpWriteKeepsTheLoadedRecordAndGoesOn)
{
    service.exports = dir.path() + QStringLiteral("/Export");
    QDir().mkpath(dir.path() + QStringLiteral("/store"));
    auto store = std::make_shared<BreakableStore>(dir.path() + QStringLiteral("/store"));
    const AssignmentRepository repository = AssignmentRepository::solo(store);
    QList<Assignment> loaded;
    for (const QString& title : {QStringLiteral("Kaputt"), QStringLiteral("Heil")}) {
        Assignment made = serviceTestAssignment(title, int(loaded.size()), title);
        made.status = AssignmentStatus::inProgress;
        repository.create(made);
        serviceTestFiles(*service.exports + u'/' + title, {QStringLiteral("Schnitt_v2.mp4")});
        loaded.append(made);
    }
    const QString refused = repository.file(loaded[0].id);
    // Installed after both records were created, as creating the first one would fail otherwise.
    // It refuses a single path, so the second record can show that the loop goes on.
    store->beforeWrite = [refused](const LocalMetadataStore&, const QString& path) {
        if (path == refused)
            throw kelvast::PosixError(EACCES);
    };
    QFuture<QList<Assignment>> picked = service.pickUpVersions(loaded, AssignmentScope::solo(), repository);
    ASSERT_EQ(futureError(QFuture<void>(picked)), std::nullopt);
    const QList<Assignment> result = picked.result();
    ASSERT_EQ(result.size(), 2);
    // The caller gets its list back complete and in the same order: the refused record as it was
    // loaded, without the version that could not be stored, the other with version 2. The failure
    // stays out of the message.
    EXPECT_EQ(result[0], loaded[0]);
    EXPECT_EQ(serviceTestVersionNumbers(result[1]), QList<qint64>{2});
    EXPECT_FALSE(service.message());
}

// --- Uploads ----------------------------------------------------------------------

class AssignmentUploadTest : public AssignmentChangeTest, protected kelvast::test::GraphClientFixture {
protected:
    // The base makes the project, then the drive client and a post are added. The post's title and
    // folder differ, so a path on the drive shows which of them was used.
    void SetUp() override
    {
        AssignmentChangeTest::SetUp();
        team.client = std::make_shared<kelvast::OneDriveClient>(client());
        post.id = QUuid::createUuid();
        post.title = QStringLiteral("Sommer-Post");
        post.folder = QStringLiteral("Post-Ordner");
        project->state->posts = {post};
    }
    /// A local file with the content, in the test's folder.
    QString localFile(const QString& name, const QByteArray& content = "schnitt") const
    {
        const QString path = dir.path() + QStringLiteral("/lokal/") + name;
        QDir().mkpath(dir.path() + QStringLiteral("/lokal"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is closed when it goes out of scope at the return, so its content is on disk
        // before the caller passes the path on. An existing file of that name is overwritten.
        file.write(content);
        return path;
    }
    std::optional<QString> upload(const QString& file, const QUuid& id)
    {
        // An upload that fails still ends its future without an error; the outcome is in the
        // message, which is what this returns.
        EXPECT_EQ(futureError(service.uploadVersion(file, id)), std::nullopt);
        return service.message();
    }

    kelvast::team::TeamPost post;
};

TEST_F(AssignmentUploadTest, AFinishedFileGoesIntoTheEditedFolderWithoutReplacingAnything)
{
    Assignment reel = serviceTestAssignment(QStringLiteral("Reel"), 1, QStringLiteral("Reel"));
    reel.status = AssignmentStatus::inProgress;
    stored(reel);

    // Another file of that name is already there: not replaced.
    graph.addFile("Team/Sommer/02 Bearbeitet/Reel/Reel_v1.mp4", "anders");
    EXPECT_TRUE(upload(localFile(QStringLiteral("Reel_v1.mp4")), reel.id)
                    ->startsWith(QStringLiteral("„Reel_v1.mp4“ nicht hochgeladen: ")));
    EXPECT_EQ(graph.item("Team/Sommer/02 Bearbeitet/Reel/Reel_v1.mp4")->content, "anders");
    // After the refused upload the folder is not searched for versions, so the other person's v1
    // is not recorded yet.
    EXPECT_TRUE(service.entry(reel.id)->assignment.versions.isEmpty());

    // The folder cannot be made; the upload still goes in and the check reports.
    graph.setIntercept(
        [](const kelvast::test::FakeGraph::Request& request) -> std::optional<kelvast::test::FakeGraph::Answer> {
            // Refuses the request that makes a folder and lets the upload itself through.
            if (request.method == "POST")
                return kelvast::test::FakeGraph::Answer::error(403, "accessDenied");
            return std::nullopt;
        });
    // The message names both versions, as the check after a successful upload lists the whole
    // folder: v1 is the file that already lay there, v2 the one just sent.
    EXPECT_EQ(upload(localFile(QStringLiteral("Reel_v2.mp4")), reel.id), QStringLiteral("Neu: v1, v2."));
    EXPECT_EQ(graph.item("Team/Sommer/02 Bearbeitet/Reel/Reel_v2.mp4")->content, "schnitt");
    EXPECT_EQ(serviceTestVersionNumbers(teamRepository(*project).loadAll().assignments.value(0).value),
              (QList<qint64>{1, 2}));
    // Proves that making the folder was really attempted and refused, so the upload above did go
    // on after that failure.
    EXPECT_FALSE(graph.requests("POST", "").empty());
}

TEST_F(AssignmentUploadTest, UploadsAreRefusedBeforeAnyRequestWhenTheyCannotGoThrough)
{
    openLibrary();
    Assignment personal = serviceTestAssignment(QStringLiteral("Privat"), 1, QStringLiteral("Privat"));
    soloRepository().create(personal);
    EXPECT_EQ(futureError(service.reload(AssignmentScope::solo())), std::nullopt);
    const Assignment reel = stored(serviceTestAssignment(QStringLiteral("Reel"), 2, QStringLiteral("Reel")));
    // Forgets the requests of the setup, so an empty log further down means that the uploads
    // themselves sent nothing.
    graph.clearLog();

    // A personal and an unknown assignment have no team connection and end in the sentence about
    // the account. The two file names are rejected by the naming rules of the drive, whose own
    // text becomes the message.
    struct Case {
        const char* name;
        QString file;
        QUuid id;
        QString message;
    } cases[]{
        {"personal", localFile(QStringLiteral("a.mp4")), personal.id,
         QStringLiteral("Das Konto ist nicht angemeldet.")},
        {"unknown", localFile(QStringLiteral("a.mp4")), QUuid::createUuid(),
         QStringLiteral("Das Konto ist nicht angemeldet.")},
        {"trailing dot", localFile(QStringLiteral("Schnitt.")), reel.id,
         *kelvast::OneDriveNames::problem(QStringLiteral("Schnitt."))},
        {"reserved name", localFile(QStringLiteral("CON")), reel.id,
         *kelvast::OneDriveNames::problem(QStringLiteral("CON"))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(upload(c.file, c.id), c.message) << c.name;
    EXPECT_TRUE(graph.requests().empty());

    // A file that cannot be read: its fingerprint fails, nothing is sent.
    EXPECT_TRUE(upload(dir.path() + QStringLiteral("/fehlt.mp4"), reel.id)
                    ->startsWith(QStringLiteral("„fehlt.mp4“ nicht hochgeladen: ")));
    EXPECT_TRUE(graph.requests().empty());

    // Without a drive client the account counts as not signed in.
    team.client = nullptr;
    // The assignment and its connection are fine here; the missing client alone leads to this
    // sentence.
    EXPECT_EQ(upload(localFile(QStringLiteral("b.mp4")), reel.id), QStringLiteral("Das Konto ist nicht angemeldet."));
}

TEST_F(AssignmentUploadTest, AnAssignmentOfAKnownTeamPostUsesThePostsFolder)
{
    Assignment ofPost = serviceTestAssignment(QStringLiteral("Zum Post"), 1, QStringLiteral("Eigen"));
    // The assignment has the folder "Eigen" of its own, but the known post takes precedence and
    // the file has to land in "Post-Ordner". The second assignment points to a post nobody has and
    // falls back to its own folder, "Weg".
    ofPost.teamPostID = post.id;
    Assignment ofGonePost = serviceTestAssignment(QStringLiteral("Post weg"), 2, QStringLiteral("Weg"));
    ofGonePost.teamPostID = QUuid::createUuid();
    stored(ofPost);
    stored(ofGonePost);

    EXPECT_EQ(upload(localFile(QStringLiteral("Zum_v1.mp4")), ofPost.id), QStringLiteral("Neu: v1."));
    EXPECT_TRUE(graph.item("Team/Sommer/02 Bearbeitet/Post-Ordner/Zum_v1.mp4"));
    EXPECT_EQ(upload(localFile(QStringLiteral("Weg_v1.mp4")), ofGonePost.id), QStringLiteral("Neu: v1."));
    EXPECT_TRUE(graph.item("Team/Sommer/02 Bearbeitet/Weg/Weg_v1.mp4"));

    // The team listing follows the same folders.
    QFuture<std::optional<QStringList>> listed = service.editedFileNames(ofPost, sommer);
    ASSERT_TRUE(waitFor([&listed] { return listed.isFinished(); }));
    EXPECT_EQ(listed.result(), QStringList{QStringLiteral("Zum_v1.mp4")});
    graph.setIntercept([](const kelvast::test::FakeGraph::Request&) -> std::optional<kelvast::test::FakeGraph::Answer> {
        return kelvast::test::FakeGraph::Answer::error(500, "generalException");
    });
    QFuture<std::optional<QStringList>> failed = service.editedFileNames(ofGonePost, sommer);
    ASSERT_TRUE(waitFor([&failed] { return failed.isFinished(); }));
    // A failed listing gives no list at all, which callers can tell from an empty folder, and
    // reading the result does not throw.
    EXPECT_EQ(failed.result(), std::nullopt);
}

TEST_F(AssignmentUploadTest, TheTeamPostUploadReportsToTheTeamServiceAndRefreshesItsConnection)
{
    // Clears the message before each upload, so that a sentence left from the one before cannot
    // satisfy the next check.
    const auto run = [&](const QString& file) {
        team.setMessage(std::nullopt);
        EXPECT_EQ(futureError(team.uploadEdited(file, post, project->connection)), std::nullopt);
        return team.message();
    };

    EXPECT_EQ(run(localFile(QStringLiteral("Post_v1.mp4"))),
              QStringLiteral("„Post_v1.mp4“ liegt jetzt bei Sommer-Post."));
    EXPECT_EQ(graph.item("Team/Sommer/02 Bearbeitet/Post-Ordner/Post_v1.mp4")->content, "schnitt");
    // One upload asks once for a drive client, naming the account and the drive of the connection.
    ASSERT_EQ(team.askedFor.size(), 1);
    EXPECT_EQ(team.askedFor[0].first, QStringLiteral("konto-1"));
    EXPECT_EQ(team.askedFor[0].second, kelvast::DriveLocation::drive(QStringLiteral("drive-1")));
    ASSERT_EQ(team.refreshed.size(), 1);
    EXPECT_EQ(team.refreshed[0], project->connection);

    // Failures end in a sentence and no refresh.
    EXPECT_TRUE(run(localFile(QStringLiteral("Post_v1.mp4"), "neuer Schnitt"))
                    ->startsWith(QStringLiteral("„Post_v1.mp4“ nicht hochgeladen: ")));
    // The local file now has other content under the same name, and the drive still has to hold
    // the first one.
    EXPECT_EQ(graph.item("Team/Sommer/02 Bearbeitet/Post-Ordner/Post_v1.mp4")->content, "schnitt");
    EXPECT_EQ(run(localFile(QStringLiteral("Post."))), *kelvast::OneDriveNames::problem(QStringLiteral("Post.")));
    team.client = nullptr;
    EXPECT_EQ(run(localFile(QStringLiteral("Post_v2.mp4"))), QStringLiteral("Das Konto ist nicht angemeldet."));
    // Still the one refresh of the successful upload, after an existing file, a refused name and a
    // missing client.
    EXPECT_EQ(team.refreshed.size(), 1);
}

// --- Adopting ------------------------------------------------------------------------

TEST_F(AssignmentChangeTest, AdoptingMaterialCoverAndCropReportsInOneSentence)
{
    // The record starts with one path and a profile, so the cases can show both what is added and
    // what is left alone.
    Assignment reel = serviceTestAssignment(QStringLiteral("Reel"), 1, QStringLiteral("reel"));
    reel.material = {changeTestPath};
    reel.briefing.safeZoneProfile = QStringLiteral("tiktok");
    stored(reel);
    const auto at = [](const QString& text) { return *kelvast::RelativePath::make(text); };
    QList<kelvast::RelativePath> many;
    for (int i = 0; i < 1500; ++i)
        many.append(at(QStringLiteral("2026/Alpen/IMG_%1.JPG").arg(i)));

    // A path given twice counts as one and takes the singular sentence. Larger numbers are written
    // with the German thousands separator. Paths that are all known still cause a write, whereas
    // an empty list ends before the store is touched and leaves no message.
    struct MaterialCase {
        const char* name;
        QList<kelvast::RelativePath> paths;
        std::optional<QString> message;
        int writes;
    } materialCases[]{
        {"one new path twice",
         {at(QStringLiteral("a.jpg")), at(QStringLiteral("a.jpg"))},
         QStringLiteral("Eine Datei in „Reel“ (nur Verweise)."),
         1},
        {"many", many, QStringLiteral("1.500 Dateien in „Reel“ (nur Verweise)."), 1},
        {"nothing new", {changeTestPath}, QStringLiteral("Schon alles in „Reel“."), 1},
        {"empty", {}, std::nullopt, 0},
    };
    for (const MaterialCase& c : materialCases) {
        service.setMessage(std::nullopt);
        const int writes = project->store->writes;
        EXPECT_EQ(futureError(service.addMaterial(c.paths, reel.id)), std::nullopt) << c.name;
        EXPECT_EQ(service.message(), c.message) << c.name;
        EXPECT_EQ(project->store->writes.load(), writes + c.writes) << c.name;
    }
    // The path from the start, one for the repeated "a.jpg" and the 1500 of the big list make
    // 1502; the path that was already known adds nothing.
    EXPECT_EQ(service.entry(reel.id)->assignment.material.size(), 1502);
    EXPECT_EQ(service.usageCounts(), serviceTestRecount(service));

    // Cover: an empty profile keeps the stored one, another replaces it.
    const kelvast::tasks::BriefingCover cover{at(QStringLiteral("clip.mp4")), 2.5};
    EXPECT_EQ(futureError(service.adoptCover(cover, QString(), reel.id)), std::nullopt);
    EXPECT_EQ(service.message(), QStringLiteral("Cover-Vorschlag in „Reel“ übernommen."));
    EXPECT_EQ(service.entry(reel.id)->assignment.briefing.cover, cover);
    EXPECT_EQ(service.entry(reel.id)->assignment.briefing.safeZoneProfile, QStringLiteral("tiktok"));
    EXPECT_EQ(futureError(service.adoptCover(cover, QStringLiteral("instagram-reels"), reel.id)), std::nullopt);
    EXPECT_EQ(service.entry(reel.id)->assignment.briefing.safeZoneProfile, QStringLiteral("instagram-reels"));

    // Crops: the same photo and aspect replaces, another aspect adds.
    const kelvast::RelativePath photo = at(QStringLiteral("foto.jpg"));
    // The second row has the same photo and aspect as the first and takes its place, so the number
    // stays at 1. The third has another aspect and raises it to 2.
    struct CropCase {
        kelvast::tasks::BriefingCrop crop;
        qsizetype crops;
    } cropCases[]{
        {{photo, QStringLiteral("4:5"), 0, 0, 0.5, 0.5}, 1},
        {{photo, QStringLiteral("4:5"), 0.1, 0.1, 0.5, 0.5}, 1},
        {{photo, QStringLiteral("9:16"), 0, 0, 0.4, 1}, 2},
    };
    for (const CropCase& c : cropCases) {
        EXPECT_EQ(futureError(service.adoptCrop(c.crop, std::nullopt, reel.id)), std::nullopt);
        EXPECT_EQ(service.message(),
                  QStringLiteral("Ausschnitt ") + c.crop.aspect() + QStringLiteral(" in „Reel“ übernommen."));
        const QList<kelvast::tasks::BriefingCrop> crops = service.entry(reel.id)->assignment.briefing.crops;
        EXPECT_EQ(crops.size(), c.crops);
        // Together with the unchanged number this shows that the newer crop replaced the older one
        // and was not dropped as a duplicate.
        EXPECT_TRUE(crops.contains(c.crop));
    }
    // No profile was passed with the crops, and like an empty one this leaves the stored profile
    // as it was.
    EXPECT_EQ(service.entry(reel.id)->assignment.briefing.safeZoneProfile, QStringLiteral("instagram-reels"));
    EXPECT_EQ(teamRepository(*project).loadAll().assignments.value(0).value, service.entry(reel.id)->assignment);

    // An unknown id: the change path's sentence for cover and crop, nothing for material.
    const QUuid unknown = QUuid::createUuid();
    const QString notFound = kelvast::tasks::AssignmentError::notFound(unknown).message();
    service.setMessage(std::nullopt);
    // Adding material to an unknown id ends silently, unlike the cover and the crop, which report
    // that the assignment does not exist.
    EXPECT_EQ(futureError(service.addMaterial({photo}, unknown)), std::nullopt);
    EXPECT_FALSE(service.message());
    EXPECT_EQ(futureError(service.adoptCover(cover, std::nullopt, unknown)), std::nullopt);
    EXPECT_EQ(service.message(), notFound);
    service.setMessage(std::nullopt);
    EXPECT_EQ(futureError(service.adoptCrop(cropCases[0].crop, std::nullopt, unknown)), std::nullopt);
    EXPECT_EQ(service.message(), notFound);

    // A store failure becomes the message too.
    project->store->beforeWrite = [](const LocalMetadataStore&, const QString&) { throw kelvast::PosixError(EACCES); };
    EXPECT_EQ(futureError(service.addMaterial({at(QStringLiteral("neu.jpg"))}, reel.id)), std::nullopt);
    EXPECT_EQ(service.message(), kelvast::PosixError(EACCES).message());
}

} // namespace quorvel::testing
