// The workflow store: change notices, the export folder setting, the home
// time zone, reading the library's workflow file, the media files of an
// export folder and the verified copies of edited exports.

#include "Quorvel/WorkflowStore/WorkflowStore.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/SupportFile/AppNotices.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "core/DistantDates.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <filesystem>

namespace quorvel::testing {

namespace detail_workflowstoretest {

using kelvast::WorkflowStage;

// Returns false when the folder, the open or the full write fails, so callers assert on it before
// relying on the file.
bool writeWorkflowFile(const QString& path, const QByteArray& bytes)
{
    // mkpath also succeeds when the folder is already there, so a second file can go into the same
    // folder.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    // WriteOnly truncates, so writing to an existing path replaces its content; a short write
    // counts as failure because the byte counts differ.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readWorkflowFile(const QString& path)
{
    QFile file(path);
    // A missing file reads as empty bytes, so comparing with non-empty content also proves that
    // the file exists.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Every file and folder below `folder`, relative to it, sorted.
QStringList treeOf(const QString& folder)
{
    QStringList found;
    // Hidden and system entries are included so that a left-over partial file or a broken link
    // would show up in a comparison; links to folders are not followed.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    // The settings file of the test is no part of what is compared.
    found.removeIf([](const QString& name) { return name.startsWith(QStringLiteral("defaults.json")); });
    // QDirIterator promises no order, so two listings can only be compared once sorted.
    found.sort();
    return found;
}

// Builds the JSON by hand: no titles give {"posts":[]}, two give two objects with a comma between.
// Titles are not escaped, so they must hold no quote or backslash.
QByteArray workflowFile(const QStringList& titles)
{
    QByteArray posts;
    for (const QString& title : titles) {
        if (!posts.isEmpty())
            posts += ',';
        // Each post gets a fresh id, so two calls with the same titles differ in their bytes;
        // tests compare titles and counts, not whole files.
        posts += R"({"id":")" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8()
            + R"(","tripID":"2026/Alpen","title":")" + title.toUtf8() + R"(","scheduled":800000000})";
    }
    return "{\"posts\":[" + posts + "]}";
}

} // namespace detail_workflowstoretest

using namespace detail_workflowstoretest;

class WorkflowStoreTest : public AppCoreTest {};

// Each setter compares with what it holds and tells only a difference. The spies are connected
// before the first call, so the counts cover every assignment.
TEST_F(WorkflowStoreTest, AnEqualValueIsStoredSilently)
{
    WorkflowStore store;
    QSignalSpy stages(&store, &WorkflowStore::shownStageChanged);
    QSignalSpy summit(&store, &WorkflowStore::summitShownChanged);
    QSignalSpy days(&store, &WorkflowStore::shownDayChanged);
    QSignalSpy devices(&store, &WorkflowStore::shownDeviceChanged);
    QSignalSpy scores(&store, &WorkflowStore::aestheticsChanged);

    const WorkflowStore::ShownStages shown{{QStringLiteral("2026/Alpen"), WorkflowStage::select}};
    store.setShownStage(shown);
    store.setShownStage(WorkflowStore::ShownStages(shown));
    // The setter for a single entry follows the same rule as the one for the whole map: select is
    // already stored for this adventure, so the count stays at 1.
    store.setShownStage(QStringLiteral("2026/Alpen"), WorkflowStage::select);
    EXPECT_EQ(stages.count(), 1);
    store.setShownStage(QStringLiteral("2026/Alpen"), WorkflowStage::publish);
    EXPECT_EQ(stages.count(), 2);

    store.setSummitShown({QStringLiteral("2026/Wald")});
    store.setSummitShown({QStringLiteral("2026/Wald")});
    EXPECT_EQ(summit.count(), 1);
    // The distant future is an ordinary date value here and must compare equal to itself, or the
    // second call would be told as a change.
    const WorkflowStore::ShownDays undated{{QStringLiteral("2026/Alpen"), kelvast::distantFuture()}};
    store.setShownDay(undated);
    store.setShownDay(undated);
    EXPECT_EQ(days.count(), 1);
    store.setShownDevice({{QStringLiteral("2026/Alpen"), kelvast::TripDevices::Pick::unnamed()}});
    store.setShownDevice({{QStringLiteral("2026/Alpen"), kelvast::TripDevices::Pick::unnamed()}});
    store.setShownDevice({{QStringLiteral("2026/Alpen"), kelvast::TripDevices::Pick::named(QStringLiteral("A7"))}});
    // The first unnamed pick and the change to A7 are told, the repeated unnamed pick is not,
    // which makes 2.
    EXPECT_EQ(devices.count(), 2);

    // Merging always tells, also when nothing changed; a new score replaces the old.
    store.setAesthetics({{QStringLiteral("a.jpg"), 0.5f}});
    store.setAesthetics({{QStringLiteral("a.jpg"), 0.5f}});
    store.mergeAesthetics({{QStringLiteral("a.jpg"), 0.5f}});
    store.mergeAesthetics({{QStringLiteral("a.jpg"), 0.75f}, {QStringLiteral("b.jpg"), 0.25f}});
    // One notice from the first set, none from the equal set and one from each merge make 3.
    EXPECT_EQ(scores.count(), 3);
    EXPECT_EQ(store.aesthetics(),
              (WorkflowStore::Aesthetics{{QStringLiteral("a.jpg"), 0.75f}, {QStringLiteral("b.jpg"), 0.25f}}));
}

TEST_F(WorkflowStoreTest, ThePagesSurfaceReadsAndSetsOneAdventuresEntriesAndTellsTheirChanges)
{
    WorkflowStore store;
    // The calls below go through the base reference, so they test the interface that pages see,
    // while the store itself is used to set up and cross-check.
    WorkflowReadingsModel& readings = store;
    EXPECT_EQ(readings.workflowReadingsObject(), &store);
    const QString alpen = QStringLiteral("2026/Alpen");
    const QString wald = QStringLiteral("2026/Wald");
    // The listener is held by pointer so that it can be destroyed in the middle of the test, which
    // has to end all four connections made with it.
    auto context = std::make_unique<QObject>();
    int stagesTold = 0;
    int narrowingsTold = 0;
    int scoresTold = 0;
    int foldersTold = 0;
    readings.connectShownStageChanges(context.get(), [&stagesTold] { ++stagesTold; });
    readings.connectNarrowingChanges(context.get(), [&narrowingsTold] { ++narrowingsTold; });
    readings.connectAestheticsChanges(context.get(), [&scoresTold] { ++scoresTold; });
    readings.connectExportFolderChanges(context.get(), [&foldersTold] { ++foldersTold; });

    EXPECT_EQ(readings.shownStageOf(alpen), std::nullopt);
    readings.setShownStage(alpen, WorkflowStage::handoff);
    EXPECT_EQ(readings.shownStageOf(alpen), WorkflowStage::handoff);
    // An adventure without an entry reads as nullopt; setting one adventure must not give another
    // a stage.
    EXPECT_EQ(readings.shownStageOf(wald), std::nullopt);
    store.setSummitShown({wald});
    EXPECT_EQ(stagesTold, 2) << "the summit is told with the stages";

    // One adventure's day and device; the other adventure's stay.
    const QDateTime day = kelvast::distantFuture();
    // This goes through the setter for the whole map and would replace other entries; it is the
    // first of the five narrowing notices counted below.
    store.setShownDay({{wald, day}});
    readings.setShownDayOf(alpen, day);
    EXPECT_EQ(readings.shownDayOf(alpen), day);
    readings.setShownDayOf(alpen, day);
    // Passing nullopt removes the adventure's entry instead of storing an empty one, which is why
    // the map compared below holds the other adventure alone.
    readings.setShownDayOf(alpen, std::nullopt);
    EXPECT_EQ(readings.shownDayOf(alpen), std::nullopt);
    EXPECT_EQ(store.shownDay(), (WorkflowStore::ShownDays{{wald, day}}));
    const kelvast::TripDevices::Pick camera = kelvast::TripDevices::Pick::named(QStringLiteral("A7"));
    readings.setShownDeviceOf(alpen, camera);
    EXPECT_EQ(readings.shownDeviceOf(alpen), camera);
    readings.setShownDeviceOf(alpen, kelvast::TripDevices::Pick::unnamed());
    EXPECT_EQ(readings.shownDeviceOf(alpen), kelvast::TripDevices::Pick::unnamed())
        << "the recordings without a device are a choice of their own";
    readings.setShownDeviceOf(wald, std::nullopt);
    EXPECT_EQ(readings.shownDeviceOf(wald), std::nullopt);
    // Told are the other adventure's day, this one's day, its removal, the A7 and the unnamed
    // pick: 5. Day and device share this one notice.
    EXPECT_EQ(narrowingsTold, 5) << "the equal day and the absent device are stored silently";
    EXPECT_EQ(stagesTold, 2);

    readings.mergeAesthetics({{QStringLiteral("a.jpg"), 0.5f}});
    EXPECT_EQ(readings.aesthetics(), (WorkflowStore::Aesthetics{{QStringLiteral("a.jpg"), 0.5f}}));
    EXPECT_EQ(scoresTold, 1);
    readings.setExportFolder(QStringLiteral("/media/u/Exporte"));
    EXPECT_EQ(readings.exportFolder(), QStringLiteral("/media/u/Exporte"));
    EXPECT_EQ(defaults().string(QStringLiteral("exportFolder")), QStringLiteral("/media/u/Exporte"));
    EXPECT_EQ(foldersTold, 1);

    // Once the listener is gone, nothing more is told.
    context.reset();
    // The stage moves from handoff to publish, the day from none to a date and the folder from a
    // path to none, so a connection that was still alive would raise these counters.
    readings.setShownStage(alpen, WorkflowStage::publish);
    readings.setShownDayOf(alpen, day);
    readings.mergeAesthetics({});
    readings.setExportFolder(std::nullopt);
    EXPECT_EQ(stagesTold, 2);
    EXPECT_EQ(narrowingsTold, 5);
    EXPECT_EQ(scoresTold, 1);
    EXPECT_EQ(foldersTold, 1);
}

TEST_F(WorkflowStoreTest, ExportFolderMirrorsTheDefaults)
{
    const QString key = QStringLiteral("exportFolder");
    {
        // Each store lives in its own scope, so that the next one can only know the folder from
        // the defaults and not from an earlier object.
        WorkflowStore store;
        EXPECT_EQ(store.exportFolder(), std::nullopt);
        QSignalSpy changed(&store, &WorkflowStore::exportFolderChanged);
        store.setExportFolder(QStringLiteral("/media/u/Exporte"));
        EXPECT_EQ(defaults().string(key), QStringLiteral("/media/u/Exporte"));
        // The key is written on every assignment, the notice only on a change.
        defaults().remove(key);
        // The store still holds this path although its key was just removed. The value is equal,
        // so no notice follows, but the key has to come back.
        store.setExportFolder(QStringLiteral("/media/u/Exporte"));
        EXPECT_EQ(defaults().string(key), QStringLiteral("/media/u/Exporte"));
        EXPECT_EQ(changed.count(), 1);
    }
    {
        WorkflowStore store;
        EXPECT_EQ(store.exportFolder(), QStringLiteral("/media/u/Exporte"));
        store.setExportFolder(std::nullopt);
        // No folder means no key; an empty text is not stored in its place.
        EXPECT_FALSE(defaults().contains(key));
    }
    WorkflowStore later;
    EXPECT_EQ(later.exportFolder(), std::nullopt);
}

TEST_F(WorkflowStoreTest, HomeTimeZoneFallsBackToBerlin)
{
    const QByteArray berlin("Europe/Berlin");
    struct Case {
        std::optional<QString> stored;
        QByteArray expected;
    };
    // An id the system knows is used as it stands; an unknown id, an empty text and no value at
    // all end in the fallback. This overload takes the stored value as argument, so the defaults
    // play no part.
    for (const Case& c : {Case{QStringLiteral("America/New_York"), "America/New_York"},
                          Case{QStringLiteral("Asia/Tokyo"), "Asia/Tokyo"}, Case{QStringLiteral("Mars/Olymp"), berlin},
                          Case{QStringLiteral(""), berlin}, Case{std::nullopt, berlin}}) {
        SCOPED_TRACE(c.stored.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(WorkflowStore::homeTimeZone(c.stored).id(), c.expected);
    }

    // Read from the defaults on the GUI thread and, after a change, on another thread.
    WorkflowStore store;
    defaults().setString(QStringLiteral("homeTimeZone"), QStringLiteral("Mars/Olymp"));
    EXPECT_EQ(WorkflowStore::homeTimeZone().id(), berlin);
    defaults().setString(QStringLiteral("homeTimeZone"), QStringLiteral("Asia/Tokyo"));
    // result() blocks this thread until the read is done, so homeTimeZone must not wait for this
    // thread's event loop. The new zone also shows that the earlier fallback was not kept.
    EXPECT_EQ(QtConcurrent::run([] { return WorkflowStore::homeTimeZone().id(); }).result(), "Asia/Tokyo");
}

TEST_F(WorkflowStoreTest, LoadReadsEachLibraryFileOnce)
{
    const QString library = tempPath(QStringLiteral("Bibliothek"));
    // The path comes from the same function that the store's file() is compared with below, so the
    // test does not fix the name or place of the file.
    const QString file = SupportFile::url(QStringLiteral("workflow"), library);
    ASSERT_TRUE(writeWorkflowFile(file, workflowFile({QStringLiteral("Gipfel")})));

    WorkflowStore store;
    QSignalSpy changed(&store, &WorkflowStore::legacyChanged);
    store.load(library);
    ASSERT_EQ(store.legacy().posts.size(), 1);
    EXPECT_EQ(store.legacy().posts.first().title, QStringLiteral("Gipfel"));
    // The number in the file counts seconds from 2001-01-01 00:00 UTC: 800,000,000 s are 9,259
    // days and 22,400 s, which gives 9 May 2026, 06:13:20.
    EXPECT_EQ(store.legacy().posts.first().scheduled, QDateTime(QDate(2026, 5, 9), QTime(6, 13, 20), QTimeZone::utc()));
    EXPECT_EQ(store.file(), file);
    EXPECT_EQ(changed.count(), 1);

    // The same library, however spelled, is not read again.
    ASSERT_TRUE(writeWorkflowFile(file, workflowFile({QStringLiteral("Tal"), QStringLiteral("See")})));
    // The file now holds two posts, so a size that stays at 1 proves that the trailing slash did
    // not make it another library.
    store.load(library + QStringLiteral("/"));
    EXPECT_EQ(store.legacy().posts.size(), 1);

    // Another library without a file empties the plans.
    store.load(tempPath(QStringLiteral("Andere")));
    EXPECT_TRUE(store.legacy().posts.isEmpty());
    // The first load and the emptying are told; the skipped load in between is not.
    EXPECT_EQ(changed.count(), 2);
    // Only the library loaded last is remembered. After the other one, this one is read afresh and
    // its two newer posts appear.
    store.load(library);
    EXPECT_EQ(store.legacy().posts.size(), 2);
}

TEST_F(WorkflowStoreTest, ADamagedFileLeavesNoPlansAndIsNeverWritten)
{
    const QString library = tempPath(QStringLiteral("Bibliothek"));
    const QString file = SupportFile::url(QStringLiteral("workflow"), library);
    // A good library is loaded first, so that the damaged one has to clear plans that are really
    // there; an empty result from a new store would prove nothing.
    ASSERT_TRUE(writeWorkflowFile(SupportFile::url(QStringLiteral("workflow"), tempPath(QStringLiteral("Gut"))),
                                  workflowFile({QStringLiteral("Gipfel")})));
    ASSERT_TRUE(writeWorkflowFile(file, "{\"posts\": [kaputt"));

    WorkflowStore store;
    store.load(tempPath(QStringLiteral("Gut")));
    ASSERT_EQ(store.legacy().posts.size(), 1);
    store.load(library);
    EXPECT_TRUE(store.legacy().posts.isEmpty());
    // The notice may arrive after load has returned, so it is awaited before the folder is
    // searched for the copy.
    ASSERT_TRUE(waitFor([] { return !AppNotices::shared().messages().isEmpty(); }));

    // A copy of the damaged bytes lies beside the file, which stays as it was.
    const QDir folder = QFileInfo(file).absoluteDir();
    // completeBaseName drops only the last suffix, and the wildcard stands for the part of the
    // copy's name that the test does not know.
    const QStringList beside =
        folder.entryList({QFileInfo(file).completeBaseName() + QStringLiteral(".defekt-*")}, QDir::Files);
    ASSERT_EQ(beside.size(), 1);
    EXPECT_EQ(readWorkflowFile(folder.filePath(beside.first())), "{\"posts\": [kaputt");
    EXPECT_EQ(readWorkflowFile(file), "{\"posts\": [kaputt");
    // Loading it again (after another library) does not write it either.
    store.load(tempPath(QStringLiteral("Gut")));
    // Loading the good library in between is needed, since a second load of the same library would
    // return without touching the file.
    store.load(library);
    EXPECT_TRUE(store.legacy().posts.isEmpty());
    EXPECT_EQ(readWorkflowFile(file), "{\"posts\": [kaputt");
}

TEST_F(WorkflowStoreTest, MediaFilesVisitTwoLevelsWithoutFollowingLinks)
{
    const QString folder = tempPath(QStringLiteral("Exporte"));
    // The names cover a photo, a hidden video, a sidecar, a photo and a text one level down, a
    // photo two levels down and one outside. The last goes beside the export folder, so only the
    // link leads to it.
    for (const char* name : {"Gipfel.jpg", ".versteckt.mov", "Gipfel.xmp", "Serie/Tal.ARW", "Serie/notiz.txt",
                             "Serie/Tiefer/See.jpg", "Woanders/Wald.jpg"})
        ASSERT_TRUE(writeWorkflowFile(tempPath(QString::fromLatin1(name).startsWith(QStringLiteral("Woanders"))
                                                   ? QString::fromLatin1(name)
                                                   : QStringLiteral("Exporte/") + QString::fromLatin1(name)),
                                      "x"));
    // A link to a folder elsewhere is an entry, never a folder to descend into.
    std::filesystem::create_directory_symlink(QFile::encodeName(tempPath(QStringLiteral("Woanders"))).toStdString(),
                                              QFile::encodeName(folder + QStringLiteral("/Verweis")).toStdString());

    // Expected in the folder's own listing order, the subfolder's photo at its place.
    QStringList expected;
    // The order of a directory iterator is unspecified, but it is the order wanted here, so
    // nothing is sorted. Hidden entries are listed too.
    for (const auto& entry : std::filesystem::directory_iterator(QFile::encodeName(folder).toStdString())) {
        const QString name = QString::fromStdString(entry.path().filename().string());
        // The subfolder is replaced by its one expected photo; its text file and the photo in the
        // folder below it must not appear.
        if (name == QStringLiteral("Serie"))
            expected << folder + QStringLiteral("/Serie/Tal.ARW");
        else if (name != QStringLiteral("Gipfel.xmp") && name != QStringLiteral("Verweis"))
            expected << folder + QLatin1Char('/') + name;
    }
    // The visible photo, the hidden video and the photo in the subfolder make 3. This guards the
    // loop above, which would otherwise build a wrong list unnoticed.
    EXPECT_EQ(expected.size(), 3);
    EXPECT_EQ(WorkflowStore::mediaFiles(folder), expected);
    // No folder and a folder that does not exist both give an empty list, so callers need no check
    // of their own.
    EXPECT_TRUE(WorkflowStore::mediaFiles(std::nullopt).isEmpty());
    EXPECT_TRUE(WorkflowStore::mediaFiles(tempPath(QStringLiteral("fehlt"))).isEmpty());
}

// Prepares a library with an adventure folder but without the subfolder for edited files, so that
// tests can tell whether a copy created it.
class EditedExportsTest : public AppCoreTest {
protected:
    QString library() const { return tempPath(QStringLiteral("Bibliothek")); }
    QString edited() const { return library() + QStringLiteral("/2026/Alpen/bearbeitet"); }
    // Pairs the library with the identity its volume has right now, the state in which a copy is
    // allowed. Without an identity the text is empty.
    kelvast::ChosenFolder chosen() const
    {
        return {library(), kelvast::VolumeCheck::identityOf(library()).value_or(QString())};
    }
    // Writes the file on every call, as well as naming it. EXPECT is used because ASSERT needs a
    // function that returns void.
    QString source(const QString& name, const QByteArray& bytes) const
    {
        const QString path = tempPath(QStringLiteral("Export/") + name);
        EXPECT_TRUE(writeWorkflowFile(path, bytes));
        return path;
    }
    void SetUp() override
    {
        AppCoreTest::SetUp();
        // This creates the library folder as well, which gives identityOf an existing path to look
        // at in chosen().
        ASSERT_TRUE(QDir().mkpath(library() + QStringLiteral("/2026/Alpen")));
    }
};

TEST_F(EditedExportsTest, IdenticalFileIsUsedAndOtherContentGetsAConflictName)
{
    ASSERT_TRUE(writeWorkflowFile(edited() + QStringLiteral("/Gipfel.jpg"), "gleich"));
    ASSERT_TRUE(writeWorkflowFile(edited() + QStringLiteral("/Tal.jpg"), "alt"));
    const QStringList before = treeOf(edited());

    const EditedCopyCounts same = WorkflowStore::copyEditedExportsNow({source(QStringLiteral("Gipfel.jpg"), "gleich")},
                                                                      QStringLiteral("2026/Alpen"), chosen());
    // The four counts are, in order, copied, failed, already there with the same bytes, and stored
    // under a conflict name.
    EXPECT_EQ(same, (EditedCopyCounts{0, 0, 1, 0}));
    EXPECT_EQ(treeOf(edited()), before);

    const EditedCopyCounts other = WorkflowStore::copyEditedExportsNow(
        {source(QStringLiteral("Tal.jpg"), "neu"), source(QStringLiteral("See.jpg"), "see")},
        QStringLiteral("2026/Alpen"), chosen());
    // Both files are copied, and one of them needed another name, so a conflict counts in the
    // first number as well as in the last.
    EXPECT_EQ(other, (EditedCopyCounts{2, 0, 0, 1}));
    EXPECT_EQ(readWorkflowFile(edited() + QStringLiteral("/Tal.jpg")), "alt");
    EXPECT_EQ(readWorkflowFile(edited() + QStringLiteral("/See.jpg")), "see");
    const QStringList after = treeOf(edited());
    // Gipfel.jpg, See.jpg, the old Tal.jpg and the renamed one make 4; a temporary file left
    // behind would make a fifth.
    ASSERT_EQ(after.size(), 4) << after.join(u' ').toStdString();
    // The conflict name puts eight lowercase hex digits in brackets between the stem and the
    // suffix, so the file keeps its type.
    const QStringList conflict = after.filter(QRegularExpression(QStringLiteral("^Tal \\([0-9a-f]{8}\\)\\.jpg$")));
    ASSERT_EQ(conflict.size(), 1) << after.join(u' ').toStdString();
    EXPECT_EQ(readWorkflowFile(edited() + QLatin1Char('/') + conflict.first()), "neu");
}

TEST_F(EditedExportsTest, NothingToCopyCreatesNoFolderAndUnreadableFilesFail)
{
    EXPECT_EQ(WorkflowStore::copyEditedExportsNow({}, QStringLiteral("2026/Alpen"), chosen()), EditedCopyCounts{});
    EXPECT_FALSE(QFileInfo::exists(edited()));
    // The only source is missing, so it counts as failed and the target folder is still not
    // created.
    EXPECT_EQ(WorkflowStore::copyEditedExportsNow({tempPath(QStringLiteral("Export/fehlt.jpg"))},
                                                  QStringLiteral("2026/Alpen"), chosen()),
              (EditedCopyCounts{0, 1, 0, 0}));
    EXPECT_FALSE(QFileInfo::exists(edited()));

    // The first source is a folder, which source() creates on writing the second before the copy
    // starts. It fails by itself, and the good file after it is still copied.
    const EditedCopyCounts mixed = WorkflowStore::copyEditedExportsNow(
        {tempPath(QStringLiteral("Export")), source(QStringLiteral("Gipfel.jpg"), "gipfel")},
        QStringLiteral("2026/Alpen"), chosen());
    EXPECT_EQ(mixed, (EditedCopyCounts{1, 1, 0, 0}));
    EXPECT_EQ(treeOf(edited()), QStringList{QStringLiteral("Gipfel.jpg")});
}

TEST_F(EditedExportsTest, AnIdOutsideTheLibraryOrAMissingDiskCopiesNothing)
{
    const QStringList files{source(QStringLiteral("Gipfel.jpg"), "gipfel"), source(QStringLiteral("Tal.jpg"), "tal")};
    // Taken after the sources are written and over the whole temporary folder, so that a file
    // landing beside the library would be noticed too.
    const QStringList before = treeOf(m_dir.path());
    struct Case {
        const char* name;
        QString adventure;
        kelvast::ChosenFolder library;
    };
    // Both steps up end beside the library: 2026/../../Fremd goes into 2026, back to the library
    // and out of it. The NUL case would turn into the valid 2026/Alpen if the path were cut there.
    // In the last case the folder exists, but the volume identity does not match.
    const QList<Case> cases{
        {"a step up", QStringLiteral("../Fremd"), chosen()},
        {"a step up inside", QStringLiteral("2026/../../Fremd"), chosen()},
        {"absolute", tempPath(QStringLiteral("Fremd")), chosen()},
        {"system folder", QStringLiteral("/etc"), chosen()},
        {"empty", QString(), chosen()},
        {"NUL", QStringLiteral("2026/Alpen") + QChar(0) + QStringLiteral("x"), chosen()},
        {"disk gone", QStringLiteral("2026/Alpen"), {library(), QStringLiteral("uuid:nicht-angesteckt")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A refusal is no error of its own: each of the two files counts as failed.
        EXPECT_EQ(WorkflowStore::copyEditedExportsNow(files, c.adventure, c.library), (EditedCopyCounts{0, 2, 0, 0}));
        EXPECT_EQ(treeOf(m_dir.path()), before);
    }
}

TEST_F(EditedExportsTest, ThePoolCopyChecksTheRecordedVolume)
{
    // This variant takes the library as a plain path, so the expected volume has to come from the
    // defaults, which are filled here in place of a chosen folder.
    defaults().setString(LibraryStore::folderKey(), library());
    const QStringList files{source(QStringLiteral("Gipfel.jpg"), "gipfel")};

    defaults().setString(LibraryStore::volumeKey(), QStringLiteral("uuid:nicht-angesteckt"));
    // result() waits for the pool, so the folder check below runs after the copy has ended.
    EXPECT_EQ(WorkflowStore::copyEditedExports(files, QStringLiteral("2026/Alpen"), library()).result(),
              (EditedCopyCounts{0, 1, 0, 0}));
    EXPECT_FALSE(QFileInfo::exists(edited()));

    // Only the recorded volume changes between the two calls, so it alone decides between failed
    // and copied. It must also be read anew for each call.
    defaults().setString(LibraryStore::volumeKey(), chosen().volume);
    EXPECT_EQ(WorkflowStore::copyEditedExports(files, QStringLiteral("2026/Alpen"), library()).result(),
              (EditedCopyCounts{1, 0, 0, 0}));
    EXPECT_EQ(readWorkflowFile(edited() + QStringLiteral("/Gipfel.jpg")), "gipfel");
}

} // namespace quorvel::testing
