/*
 * Runs the assignment service on files on disk and checks how exported pictures are recorded on
 * personal assignments, how shot wishes change, how material is listed and how old post plans
 * become assignments. Two fixtures extend AssignmentServiceTest and share its service, library and
 * folder: one adds an export folder, the other builds plans and reads back the migration's marker.
 * The tests that need stored records or plans put them in place first, then open the library and
 * start the operation. Results are mostly checked twice, in what the service holds and in what the
 * repository reads from disk.
 */
#include "Quorvel/tests/AssignmentServiceTestSupport.h"

#include "tasks/PostPlanMigration.h"

#include "core/Json.h"

#include <QFileInfo>

namespace quorvel::testing {

namespace detail_assignmentexportstest {

using kelvast::RelativePath;

// The result of make is dereferenced directly, so the text must be a relative path that make
// accepts.
RelativePath exportsTestPath(const QString& text)
{
    return *RelativePath::make(text);
}

// The order of the texts is kept, which matters because the tests compare whole lists of exports.
QList<RelativePath> exportsTestPaths(const QStringList& texts)
{
    QList<RelativePath> paths;
    for (const QString& text : texts)
        paths.append(exportsTestPath(text));
    return paths;
}

/// Writes a small file, made `age` seconds old.
void writeExport(const QString& path, qint64 age = 60)
{
    // Creates the parent folders too, so a name such as 2026/x.jpg needs no preparation by the
    // caller.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("export");
    // The bytes must reach the file before its time is set. Left in the buffer, they would be
    // written on close and move the modification time back to now.
    file.flush();
    // An age of 60 puts the time one minute into the past, which the matching takes as settled; an
    // age of 0 makes the file look as if it were still being written.
    file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-age), QFileDevice::FileModificationTime);
    file.close();
}

} // namespace detail_assignmentexportstest

using namespace detail_assignmentexportstest;

// Adds an export folder and the helpers around one matching run: store a record, match and wait,
// then read the record back from disk.
class AssignmentExportsTest : public AssignmentServiceTest {
protected:
    void SetUp() override
    {
        AssignmentServiceTest::SetUp();
        exportFolder = dir.path() + QStringLiteral("/Export");
        QDir().mkpath(exportFolder + QStringLiteral("/sub"));
        // The folder is handed over by a detour through sub, which therefore has to exist. The
        // files are written under the plain path, so the tests also show that recorded exports
        // come out relative to the same folder, as IMG_0815-2.jpg, without any trace of the
        // detour.
        service.exports = exportFolder + QStringLiteral("/sub/..");
    }
    /// Stores a personal assignment.
    Assignment stored(const QString& title, AssignmentStatus status, const std::optional<QString>& adventure,
                      const QStringList& material)
    {
        // The count of records stored so far serves as the number: 0 for the first, 1 for the
        // second.
        Assignment made = serviceTestAssignment(title, int(soloTitles.size()));
        made.status = status;
        made.adventureID = adventure;
        made.material = exportsTestPaths(material);
        // The record goes straight into the repository, past the service, so the tests store their
        // records before openLibrary loads them.
        soloRepository().create(made);
        soloTitles.append(title);
        return made;
    }
    /// Runs the matching and hands back its count.
    int match(const std::optional<QString>& adventure)
    {
        // The count arrives through a callback, so the helper waits for it. If no answer comes, it
        // returns -1, which cannot be confused with a run that found 0 exports.
        std::optional<int> count;
        service.matchExports(adventure, [&count](int found) { count = found; });
        EXPECT_TRUE(waitFor([&count] { return count.has_value(); }));
        return count.value_or(-1);
    }
    /// The stored record.
    Assignment read(const QUuid& id) const
    {
        // Reads through a store of its own instead of the service's entries, so the checks see
        // what was really written. A missing file fails the check and yields a default record, so
        // the test can go on.
        const std::optional<kelvast::team::VersionedData> data =
            LocalMetadataStore(AssignmentService::soloRootFor(library)).read(soloRepository().file(id));
        EXPECT_TRUE(data);
        return data ? Assignment::decode(data->data) : Assignment();
    }

    QString exportFolder;
    QStringList soloTitles;
};

TEST_F(AssignmentExportsTest, ExportsGoToTheOpenPersonalAssignmentsOfTheAdventureOnce)
{
    const QString alpen = QStringLiteral("2026/Alpen");
    const Assignment byMaterial = stored(QStringLiteral("Alpen Serie"), AssignmentStatus::inProgress, alpen,
                                         {QStringLiteral("2026/Alpen/IMG_0815.CR3")});
    // This record has no material, so an export can reach it by its title alone.
    const Assignment byTitle = stored(QStringLiteral("Sommer in den Alpen"), AssignmentStatus::idea, alpen, {});
    const Assignment ready = stored(QStringLiteral("Fertig"), AssignmentStatus::readyToPost, alpen,
                                    {QStringLiteral("2026/Alpen/DSC_1.ARW")});
    const Assignment posted =
        stored(QStringLiteral("Gepostet"), AssignmentStatus::posted, alpen, {QStringLiteral("2026/Alpen/P_1.ARW")});
    Assignment archived =
        stored(QStringLiteral("Archiviert"), AssignmentStatus::planned, alpen, {QStringLiteral("2026/Alpen/AR_1.ARW")});
    const Assignment elsewhere = stored(QStringLiteral("Meer"), AssignmentStatus::review, QStringLiteral("2026/Meer"),
                                        {QStringLiteral("2026/Meer/M_1.ARW")});
    const Assignment loose =
        stored(QStringLiteral("Lose"), AssignmentStatus::planned, std::nullopt, {QStringLiteral("X_1.ARW")});
    // The status stays planned, so only the archived flag can keep AR_1.jpg away from this record.
    soloRepository().update(archived.id, [](Assignment& record) { record.archived = true; });
    ServiceTestProject& project = team.add(QStringLiteral("Sommer"), dir.path() + QStringLiteral("/team"));
    Assignment teamWork = serviceTestAssignment(QStringLiteral("Team"), 9);
    teamWork.adventureID = alpen;
    teamWork.material = exportsTestPaths({QStringLiteral("2026/Alpen/T_1.ARW")});
    teamRepository(project).create(teamWork);
    openLibrary();
    // The team project is loaded as well, because the service must hold the entry of teamWork when
    // its exports are checked further down.
    ASSERT_EQ(futureError(service.reload(scopeOf(project))), std::nullopt);

    // IMG_0815-2.jpg belongs to IMG_0815.CR3, since a suffix after a hyphen is allowed.
    // IMG_08150.jpg does not, because a further digit makes it another picture's name. The text
    // file is no picture, and P_1, AR_1, T_1, M_1 and X_1 each name the material of an assignment
    // that this run must leave alone.
    for (const QString& name :
         {QStringLiteral("IMG_0815-2.jpg"), QStringLiteral("IMG_08150.jpg"),
          QStringLiteral("2026/Sommer in den Alpen 2.jpg"), QStringLiteral("DSC_1.jpg"), QStringLiteral("P_1.jpg"),
          QStringLiteral("AR_1.jpg"), QStringLiteral("T_1.jpg"), QStringLiteral("M_1.jpg"), QStringLiteral("X_1.jpg"),
          QStringLiteral("notiz-IMG_0815.txt")})
        writeExport(exportFolder + QLatin1Char('/') + name);
    // Still being written by the editing program: not yet an export.
    writeExport(exportFolder + QStringLiteral("/neu/IMG_0815-3.jpg"), 0);
    // A folder with a picture's name and a link to nowhere are no exports;
    // a link to a settled picture is one, with the time of its picture.
    QDir().mkpath(exportFolder + QStringLiteral("/neu/IMG_0815-5.jpg"));
    ASSERT_TRUE(
        QFile::link(dir.path() + QStringLiteral("/fort.jpg"), exportFolder + QStringLiteral("/IMG_0815-6.jpg")));
    writeExport(dir.path() + QStringLiteral("/draussen/IMG_0815-7.jpg"));
    ASSERT_TRUE(QFile::link(dir.path() + QStringLiteral("/draussen/IMG_0815-7.jpg"),
                            exportFolder + QStringLiteral("/IMG_0815-7.jpg")));

    // Exports are counted, not assignments: IMG_0815-2, IMG_0815-7, the Sommer picture and DSC_1
    // make 4, spread over three records.
    EXPECT_EQ(match(alpen), 4);
    // The status expected after the first run: a record in progress and one that was only an idea
    // both move to readyToPost with their first export, while records without a match keep the
    // status they had.
    struct Case {
        const char* name;
        QUuid id;
        QStringList exports;
        AssignmentStatus status;
    } afterFirst[]{
        {"by material",
         byMaterial.id,
         {QStringLiteral("IMG_0815-2.jpg"), QStringLiteral("IMG_0815-7.jpg")},
         AssignmentStatus::readyToPost},
        {"by title", byTitle.id, {QStringLiteral("2026/Sommer in den Alpen 2.jpg")}, AssignmentStatus::readyToPost},
        {"ready stays", ready.id, {QStringLiteral("DSC_1.jpg")}, AssignmentStatus::readyToPost},
        {"posted", posted.id, {}, AssignmentStatus::posted},
        {"archived", archived.id, {}, AssignmentStatus::planned},
        {"other adventure", elsewhere.id, {}, AssignmentStatus::review},
        {"no adventure", loose.id, {}, AssignmentStatus::planned},
    };
    for (const Case& c : afterFirst) {
        const Assignment record = read(c.id);
        EXPECT_EQ(record.exports, exportsTestPaths(c.exports)) << c.name;
        EXPECT_EQ(record.status, c.status) << c.name;
        // The service's copy is compared only where it holds an entry; the record on disk is
        // checked in every case.
        if (const std::optional<AssignmentEntry> entry = service.entry(c.id)) {
            EXPECT_EQ(entry->assignment, record) << c.name;
        }
    }
    EXPECT_TRUE(service.entry(teamWork.id)->assignment.exports.isEmpty());

    // Nothing new the second time; the settled file counts once it is quiet.
    EXPECT_EQ(match(alpen), 0);
    // Writes the same file again with the default age, so its time moves from now to a minute ago
    // and the next run accepts it.
    writeExport(exportFolder + QStringLiteral("/neu/IMG_0815-3.jpg"));
    EXPECT_EQ(match(alpen), 1);
    EXPECT_EQ(read(byMaterial.id).exports,
              exportsTestPaths({QStringLiteral("IMG_0815-2.jpg"), QStringLiteral("IMG_0815-7.jpg"),
                                QStringLiteral("neu/IMG_0815-3.jpg")}));

    // All adventures: the other adventure and the loose one now; never the
    // posted, archived or team assignments.
    EXPECT_EQ(match(std::nullopt), 2);
    EXPECT_EQ(read(elsewhere.id).exports, exportsTestPaths({QStringLiteral("M_1.jpg")}));
    EXPECT_EQ(read(loose.id).exports, exportsTestPaths({QStringLiteral("X_1.jpg")}));
    EXPECT_TRUE(read(posted.id).exports.isEmpty());
    EXPECT_TRUE(read(archived.id).exports.isEmpty());
    EXPECT_TRUE(teamRepository(project).loadAll().assignments.at(0).value.exports.isEmpty());
    EXPECT_FALSE(service.message());
}

TEST_F(AssignmentExportsTest, AFailedWriteIsToldAndTheOthersAreStillRecorded)
{
    const Assignment vanished =
        stored(QStringLiteral("Weg"), AssignmentStatus::planned, std::nullopt, {QStringLiteral("A_1.ARW")});
    const Assignment kept =
        stored(QStringLiteral("Da"), AssignmentStatus::planned, std::nullopt, {QStringLiteral("B_1.ARW")});
    openLibrary();
    writeExport(exportFolder + QStringLiteral("/A_1.jpg"));
    writeExport(exportFolder + QStringLiteral("/B_1.jpg"));
    // The file is removed after the library was opened, so the service still knows the assignment
    // and matches A_1.jpg to it. The failure then comes only when the record is to be written.
    ASSERT_TRUE(
        QFile::remove(AssignmentService::soloRootFor(library) + QLatin1Char('/') + soloRepository().file(vanished.id)));

    // Both exports match, but just the one that could be stored is counted.
    EXPECT_EQ(match(std::nullopt), 1);
    EXPECT_EQ(service.message(), kelvast::tasks::AssignmentError::notFound(vanished.id).message());
    EXPECT_EQ(read(kept.id).exports, exportsTestPaths({QStringLiteral("B_1.jpg")}));

    // Without an export folder nothing is read.
    service.exports = std::nullopt;
    // The callback still has to come, with 0; a run that stayed silent would give -1 here.
    EXPECT_EQ(match(std::nullopt), 0);
}

TEST_F(AssignmentExportsTest, AShotWishChangesThroughItsStore)
{
    ShotRequest wish = serviceTestShot(QStringLiteral("Gipfelkreuz"), 1);
    soloRepository().create(wish);
    openLibrary();

    // The service hands the change the user's name along with the wish. Here that is "ich", so the
    // text becomes "ich: Kreuz", both in the loaded list and on disk.
    EXPECT_EQ(
        futureError(service.updateShot(
            wish.id, [](ShotRequest& request, const QString& me) { request.text = me + QStringLiteral(": Kreuz"); })),
        std::nullopt);
    EXPECT_EQ(service.shots().at(0).request.text, QStringLiteral("ich: Kreuz"));
    EXPECT_EQ(soloRepository().loadAll().shotRequests.at(0).value.text, QStringLiteral("ich: Kreuz"));

    // An unknown wish: nothing at all; a refused change: the message, nothing stored.
    QFuture<void> unknown = service.updateShot(QUuid::createUuid(), [](ShotRequest&, const QString&) {});
    // Asked without waiting: for an unknown id the future is already finished when it is returned.
    EXPECT_TRUE(unknown.isFinished());
    EXPECT_FALSE(service.message());
    // Any AssignmentError would serve as the refusal; the wish itself does exist.
    const kelvast::tasks::AssignmentError refusal = kelvast::tasks::AssignmentError::notFound(wish.id);
    EXPECT_EQ(futureError(service.updateShot(wish.id,
                                             [refusal](ShotRequest& request, const QString&) {
                                                 // The text is changed before the error is thrown, so
                                                 // the later checks prove that a half-made change
                                                 // reaches neither the loaded wish nor the file.
                                                 request.text = QStringLiteral("nie");
                                                 throw refusal;
                                             })),
              std::nullopt);
    // The refusal ends up in the service's message, while the future itself finishes without an
    // error.
    EXPECT_EQ(service.message(), refusal.message());
    EXPECT_EQ(service.shots().at(0).request.text, QStringLiteral("ich: Kreuz"));
    EXPECT_EQ(soloRepository().loadAll().shotRequests.at(0).value.text, QStringLiteral("ich: Kreuz"));
}

TEST_F(AssignmentExportsTest, MaterialIsListedByRatingKindAndCaptureTime)
{
    kelvast::Trip trip;
    trip.folder = QStringLiteral("2026/Alpen");
    // Builds a library file and, when a day is given, enters its capture time into the trip's
    // facts. Without a day the file gets no facts at all, which is how d.jpg and clip come to be
    // undated.
    const auto file = [&trip](const QString& path, std::optional<int> day) {
        const kelvast::LibraryFile made{exportsTestPath(path), 1, std::nullopt};
        if (day) {
            kelvast::MediaFacts facts;
            facts.captured = serviceTestStart.addDays(*day);
            trip.facts.insert(made.path, facts);
        }
        return made;
    };
    // The days are out of order on purpose: c is day 0, b day 1, v day 2 and a day 3, so a list in
    // the order of the files would fail.
    trip.photos = {file(QStringLiteral("2026/Alpen/a.jpg"), 3), file(QStringLiteral("2026/Alpen/b.CR3"), 1),
                   file(QStringLiteral("2026/Alpen/c.jpg"), 0), file(QStringLiteral("2026/Alpen/d.jpg"), std::nullopt)};
    trip.videos = {file(QStringLiteral("2026/Alpen/v.mp4"), 2), file(QStringLiteral("2026/Alpen/clip"), std::nullopt)};
    service.trips = {trip};
    using kelvast::RatingMerge::Effective;
    // b.CR3 and clip have no rating and count as 0, while -1 marks c.jpg as rejected.
    service.ratings = {{QStringLiteral("2026/Alpen/a.jpg"), Effective{2}},
                       {QStringLiteral("2026/Alpen/c.jpg"), Effective{-1}},
                       {QStringLiteral("2026/Alpen/d.jpg"), Effective{1}},
                       {QStringLiteral("2026/Alpen/v.mp4"), Effective{3}}};

    // Undated files come first, then the others by capture time. At a minimum of 0 the rejected
    // c.jpg drops out, leaving d, clip, b, v, a; at -1 it returns between clip and b, as its day
    // is 0. At 1 the unrated b and clip go too. Without an extension, clip is neither photo nor
    // video, so it shows up only when no kind is asked for.
    struct Case {
        const char* name;
        QString adventure;
        int minRating;
        std::optional<kelvast::MediaKind> kind;
        QStringList names;
    } cases[]{
        {"unrated in at 0, oldest first",
         trip.folder,
         0,
         std::nullopt,
         {QStringLiteral("d.jpg"), QStringLiteral("clip"), QStringLiteral("b.CR3"), QStringLiteral("v.mp4"),
          QStringLiteral("a.jpg")}},
        {"rejected in below 0",
         trip.folder,
         -1,
         std::nullopt,
         {QStringLiteral("d.jpg"), QStringLiteral("clip"), QStringLiteral("c.jpg"), QStringLiteral("b.CR3"),
          QStringLiteral("v.mp4"), QStringLiteral("a.jpg")}},
        {"rated only at 1",
         trip.folder,
         1,
         std::nullopt,
         {QStringLiteral("d.jpg"), QStringLiteral("v.mp4"), QStringLiteral("a.jpg")}},
        {"three stars", trip.folder, 3, std::nullopt, {QStringLiteral("v.mp4")}},
        {"videos", trip.folder, 0, kelvast::MediaKind::video, {QStringLiteral("v.mp4")}},
        {"photos",
         trip.folder,
         0,
         kelvast::MediaKind::photo,
         {QStringLiteral("d.jpg"), QStringLiteral("b.CR3"), QStringLiteral("a.jpg")}},
        {"unknown adventure", QStringLiteral("2026/Meer"), 0, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        QStringList names;
        for (const RelativePath& path : service.material(c.adventure, c.minRating, c.kind))
            names.append(path.name());
        EXPECT_EQ(names, c.names) << c.name;
    }

    // Suggestions for a wish: none without an adventure or for one the library does not know.
    ShotRequest wish = serviceTestShot(QStringLiteral("Gipfel"), 0);
    // The wish is made one minute after b.CR3 was taken on day 1. The suggestions must therefore
    // leave b.CR3 out, while v.mp4 from day 2 and a.jpg from day 3 are offered.
    wish.created = serviceTestStart.addDays(1).addSecs(60);
    EXPECT_TRUE(service.shotSuggestions(wish).isEmpty());
    wish.adventureID = QStringLiteral("2026/Meer");
    EXPECT_TRUE(service.shotSuggestions(wish).isEmpty());
    wish.adventureID = trip.folder;
    const QList<RelativePath> suggested = service.shotSuggestions(wish);
    EXPECT_TRUE(suggested.contains(exportsTestPath(QStringLiteral("2026/Alpen/a.jpg"))));
    EXPECT_TRUE(suggested.contains(exportsTestPath(QStringLiteral("2026/Alpen/v.mp4"))));
    EXPECT_FALSE(suggested.contains(exportsTestPath(QStringLiteral("2026/Alpen/b.CR3"))));
}

// Builds old post plans and compares their ids with two places on disk: the marker, which lists
// the plans already dealt with, and the store of personal assignments.
class LegacyMigrationTest : public AssignmentServiceTest {
protected:
    // Each plan gets a new id, and the assignment made from it keeps that id, which lets the tests
    // compare plain sets of ids. Trip and item are the same for all plans.
    kelvast::PostPlan plan(const QString& title) const
    {
        kelvast::PostPlan made;
        made.id = QUuid::createUuid();
        made.tripID = QStringLiteral("2026/Alpen");
        made.title = title;
        made.items = {QStringLiteral("2026/Alpen/IMG_1.CR3")};
        return made;
    }
    QString root() const { return AssignmentService::soloRootFor(library); }
    QString marker() const { return AssignmentService::legacyMarkerFile(root()); }
    // A marker that cannot be opened reads as an empty set, so a test that needs to know whether
    // the file exists has to ask for that separately.
    QSet<QUuid> markedIDs() const
    {
        QFile file(marker());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return kelvast::tasks::PostPlanMigration::Marker::read(kelvast::json::parse(file.readAll())).migrated;
    }
    // The argument true brings in records from the trash as well, so a plan that was deleted
    // through the service still counts as stored.
    QSet<QUuid> storedIDs() const
    {
        QSet<QUuid> ids;
        for (const auto& versioned : soloRepository().loadAll(true).assignments)
            ids.insert(versioned.value.id);
        return ids;
    }
    /// Opens the library and waits for the migration that follows its first load.
    void openAndMigrate(qsizetype reloads)
    {
        openLibrary();
        // The caller names the reloads to expect: 2 when the migration writes something and loads
        // again, 1 when there is nothing to carry over. More reloads end the wait too, so the
        // tests check the exact number themselves.
        ASSERT_TRUE(waitFor([&] { return service.reloads.size() >= reloads; }));
        QCoreApplication::processEvents();
    }
    // Starts the migration directly and waits for it, without loading the library again, so the
    // count of reloads shows what the migration alone caused.
    void migrateAgain() { EXPECT_EQ(futureError(service.migrateLegacyPostPlans(root())), std::nullopt); }
};

TEST_F(LegacyMigrationTest, EachPlanBecomesOnePersonalAssignmentOnce)
{
    const QList<kelvast::PostPlan> plans{plan(QStringLiteral("Eins")), plan(QStringLiteral("Zwei")),
                                         plan(QStringLiteral("Drei"))};
    service.legacy = plans;
    openAndMigrate(2);
    const QSet<QUuid> ids{plans[0].id, plans[1].id, plans[2].id};
    ASSERT_TRUE(waitFor([&] { return markedIDs() == ids && service.entries().size() == 3; }));
    // The marker lies beside the store's folder, not inside it: for a root a/b it is
    // a/b-posts.json.
    EXPECT_EQ(marker(),
              QFileInfo(root()).absolutePath() + QLatin1Char('/') + QFileInfo(root()).fileName()
                  + QStringLiteral("-posts.json"));
    EXPECT_EQ(storedIDs(), ids);
    for (const kelvast::PostPlan& each : plans)
        EXPECT_TRUE(QFile::exists(root() + QLatin1Char('/') + each.id.toString(QUuid::WithoutBraces).toUpper()
                                  + QStringLiteral(".json")));
    // One reload for opening and one for the whole migration, not one for each plan.
    EXPECT_EQ(service.reloads.size(), 2);
    EXPECT_EQ(service.entries().size(), 3);

    // Opening again writes nothing and leaves the marker as it was.
    QFile markerFile(marker());
    ASSERT_TRUE(markerFile.open(QIODevice::ReadOnly));
    const QByteArray bytes = markerFile.readAll();
    markerFile.close();
    // The time is kept along with the bytes, since writing the same content again would leave the
    // bytes equal and show only in the time.
    const QDateTime modified = QFileInfo(marker()).lastModified();
    migrateAgain();
    EXPECT_EQ(QFileInfo(marker()).lastModified(), modified);
    ASSERT_TRUE(markerFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(markerFile.readAll(), bytes);
    EXPECT_EQ(service.reloads.size(), 2);

    // A migrated plan moved to the trash is refused, not made again, and is
    // marked; without the marker the loaded ones are not pending at all.
    ASSERT_EQ(futureError(service.delete_(plans[0].id)), std::nullopt);
    ASSERT_TRUE(QFile::remove(marker()));
    migrateAgain();
    // One id and not three: with the marker gone, the other two plans are recognised by their
    // loaded entries and need no new mark.
    EXPECT_EQ(markedIDs(), QSet<QUuid>{plans[0].id});
    EXPECT_EQ(storedIDs(), ids);
    // A set of ids would hide a second record with the same id, so the number of records is
    // checked too.
    EXPECT_TRUE(soloRepository().loadAll(true).assignments.size() == 3);
    EXPECT_FALSE(service.entry(plans[0].id));
    EXPECT_EQ(service.reloads.size(), 2);
}

TEST_F(LegacyMigrationTest, APlanThatCannotBeWrittenIsLeftForTheNextRun)
{
    const QList<kelvast::PostPlan> plans{plan(QStringLiteral("Eins")), plan(QStringLiteral("Zwei")),
                                         plan(QStringLiteral("Drei"))};
    service.legacy = plans;
    // The store that can fail has to be in place before the library is opened, because the
    // migration starts right after the first load.
    service.soloStore = std::make_shared<BreakableStore>(root());
    const QString failing = soloRepository().file(plans[1].id);
    // Only the write of the middle plan fails. As the third plan is stored all the same, one
    // failure does not end the run.
    service.soloStore->beforeWrite = [failing](const LocalMetadataStore&, const QString& path) {
        if (path == failing)
            throw kelvast::PosixError(EIO);
    };
    openAndMigrate(2);
    const QSet<QUuid> written{plans[0].id, plans[2].id};
    ASSERT_TRUE(waitFor([&] { return service.entries().size() == 2; }));
    // The failed plan must stay out of the marker, or the next run would take it as done and skip
    // it.
    EXPECT_EQ(markedIDs(), written);
    EXPECT_EQ(storedIDs(), written);

    // The next run carries it over.
    service.soloStore->beforeWrite = nullptr;
    migrateAgain();
    EXPECT_EQ(markedIDs(), (QSet<QUuid>{plans[0].id, plans[1].id, plans[2].id}));
    EXPECT_EQ(service.entries().size(), 3);
    // The second run wrote one plan, which adds one reload to the two from opening.
    EXPECT_EQ(service.reloads.size(), 3);
}

TEST_F(LegacyMigrationTest, NothingIsWrittenWithoutPlansOrForAnotherLibrary)
{
    service.legacy = QList<kelvast::PostPlan>();
    openAndMigrate(1);
    // Gives a migration that might still be queued the chance to run before the marker is looked
    // for.
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(marker()));

    // The library changed meanwhile: the run for the old store does nothing.
    service.legacy = QList<kelvast::PostPlan>{plan(QStringLiteral("Eins"))};
    const QString old = root();
    const QString other = dir.path() + QStringLiteral("/Andere");
    QDir().mkpath(other);
    // The service has moved to another library before the run is started with the old root.
    // Although a plan is waiting, the run has to end without an error and leave neither a marker
    // nor a record.
    service.setLibrary(other);
    EXPECT_EQ(futureError(service.migrateLegacyPostPlans(old)), std::nullopt);
    EXPECT_FALSE(QFile::exists(marker()));
    EXPECT_TRUE(storedIDs().isEmpty());
}

} // namespace quorvel::testing
