// A folder as a backup target, on real temporary folders: listing through
// the fingerprint cache, verified uploads that never replace anything, the
// name rules, and a target whose disk is gone (missing root, or a root that
// now leads to an empty folder on another volume).

#include "KelvastCloud/FolderDestination.h"
#include "KelvastCloud/CancelledError.h"
#include "KelvastCloud/CloudServiceError.h"
#include "KelvastCloud/CloudTransferError.h"
#include "files/FingerprintCache.h"
#include "files/VolumeCheck.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <stop_token>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace kelvast {

namespace detail_FolderDestinationTest {

// Size and QuickXorHash of bytes in memory. The tests compare with this, so an expected value
// never depends on how the target itself reads a file.
Fingerprint contentFingerprint(const QByteArray& bytes)
{
    return Fingerprint(bytes.size(), QuickXorHash::hash(bytes));
}

// Creates the parent folders too and empties an existing file first. A failed ASSERT leaves only
// this helper: the calling test goes on, with the failure recorded. The file is closed on return,
// so dates set afterwards stay.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // The marker keeps a file that cannot be opened apart from an empty one, which would give an
    // empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<fehlt>");
}

/// Every entry below `folder`, hidden ones included.
QStringList everything(const QString& folder)
{
    QStringList found;
    // `System` is needed for entries such as a FIFO or a dangling link, `Hidden` for temporary
    // files an upload might leave behind. Links are listed but not followed into.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(QDir(folder).relativeFilePath(it.next()));
    // The iterator promises no order; sorted, the result can be compared with a fixed list.
    found.sort();
    return found;
}

// Passes only when `call` throws the "not configured" error of the folder provider. No exception,
// another CloudServiceError or any other exception is recorded as a failure under the name `what`,
// and the test carries on with its next call.
void expectNotConfigured(const std::function<void()>& call, const char* what)
{
    try {
        call();
        ADD_FAILURE() << what << ": no error";
    } catch (const CloudServiceError& e) {
        EXPECT_EQ(e, CloudServiceError::notConfigured(CloudProvider::folder)) << what;
    } catch (const std::exception& e) {
        ADD_FAILURE() << what << ": " << e.what();
    }
}

// The members build on one another in the order of their declaration: `root` and `cacheFile` need
// `work`, `target` needs both. The cache and the source files lie beside `root` and not in it, so
// `everything(root)` shows only what the target itself wrote there. The temporary folder goes away
// with the fixture.
struct FolderDestinationTest : ::testing::Test {
    QTemporaryDir work;
    QString root = work.filePath(QStringLiteral("Ziel"));
    QString cacheFile = work.filePath(QStringLiteral("Caches/ziele/") + FolderDestination::cacheFileName("cloud-1"));
    FolderDestination target{root, QStringLiteral("NAS"), cacheFile};

    // Only the root is created. The folder for the cache file is not, so saving the cache has to
    // cope with a missing parent folder.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(root)); }

    QString local(const char* name, const QByteArray& bytes)
    {
        const QString path = work.filePath(QStringLiteral("Bibliothek/") + QString::fromUtf8(name));
        writeFile(path, bytes);
        return path;
    }
    // An upload that is never cancelled. The progress callback is always passed on, and its
    // numbers are dropped when the caller gives no list.
    CloudUploadReceipt upload(const QString& file, const QString& remotePath, const Fingerprint& expected,
                              QList<qint64>* progress = nullptr)
    {
        return target.uploadFile(
            file, remotePath, expected,
            [&](qint64 bytes) {
                if (progress)
                    progress->append(bytes);
            },
            [] { return false; }, {});
    }
    // Lists without a stop token that could cancel. The numbers collected are a running count of
    // files, not of bytes.
    CloudListing list(const QString& folder = {}, QList<qint64>* progress = nullptr)
    {
        return target.listing(folder,
                              [&](qint64 n) {
                                  if (progress)
                                      progress->append(n);
                              },
                              {});
    }
};

} // namespace detail_FolderDestinationTest

using namespace detail_FolderDestinationTest;

TEST_F(FolderDestinationTest, ListingHashesOnceAndTrustsTheCacheOnlyWhileSizeAndDateMatch)
{
    const QByteArray a("Alpen"), b("Bodensee");
    writeFile(root + QStringLiteral("/Backup/2024/a.jpg"), a);
    writeFile(root + QStringLiteral("/Backup/2024/b.jpg"), b);
    writeFile(root + QStringLiteral("/Backup/.versteckt"), "x");

    QList<qint64> progress;
    const CloudListing first = list(QStringLiteral("Backup"), &progress);
    // Three files were written, but the hidden `.versteckt` is left out, of the progress count as
    // well, which ends at 2.
    EXPECT_EQ(first.files.size(), 2);
    // Keys are relative to the listed folder and not to the root: `2024/a.jpg`, without `Backup/`.
    // The entries in the cache file use the same form.
    const RelativePath pathA = *RelativePath::make(QStringLiteral("2024/a.jpg"));
    // "Alpen" has 5 bytes; the digest comes from the content and the last field is the relative
    // path.
    EXPECT_EQ(first.files.value(pathA), CloudRemoteFile(5, contentFingerprint(a).digest, QStringLiteral("2024/a.jpg")));
    EXPECT_TRUE(first.skippedFolders.isEmpty());
    EXPECT_EQ(progress, QList<qint64>({1, 2}));

    // The cache answers now: a poisoned entry with the right size and date is
    // believed ...
    FingerprintCache cache = FingerprintCache::load(cacheFile);
    ASSERT_EQ(cache.count(), 2);
    EXPECT_EQ(cache.volume, VolumeCheck::identityOf(root));
    // Only the digest changes, size and date stay as they were stored. When the next listing
    // returns this false value, it cannot have read the file.
    cache.entries[QStringLiteral("2024/a.jpg")].digest = QStringLiteral("00000000000000000000000000000000000000aa");
    cache.save(cacheFile);
    EXPECT_EQ(list(QStringLiteral("Backup")).files.value(pathA).hash,
              QStringLiteral("00000000000000000000000000000000000000aa"));

    // ... but not once the file's date differs: it is read again and the entry replaced.
    const QByteArray native = QFile::encodeName(root + QStringLiteral("/Backup/2024/a.jpg"));
    // Access time first, then modification time. The file was written a moment ago, so the fixed
    // date is sure to differ from the cached one while the content stays the same.
    const struct timeval times[2] = {{1700000000, 0}, {1700000000, 0}};
    ASSERT_EQ(::utimes(native.constData(), times), 0);
    // The true digest is back although size and content never changed: the date alone was enough
    // to drop the entry. The corrected one is written back to the cache file too.
    EXPECT_EQ(list(QStringLiteral("Backup")).files.value(pathA).hash, contentFingerprint(a).digest);
    EXPECT_EQ(FingerprintCache::load(cacheFile).entries.value(QStringLiteral("2024/a.jpg")).digest,
              contentFingerprint(a).digest);

    // Without a cache file every file is read.
    const FolderDestination uncached(root, QStringLiteral("NAS"), std::nullopt);
    // `std::nullopt` turns the cache off. Both listings have to be equal as a whole, skipped
    // folders included, so the cache may change the effort but never the result.
    EXPECT_EQ(uncached.listing(QStringLiteral("Backup"), {}, {}), list(QStringLiteral("Backup")));
}

TEST_F(FolderDestinationTest, AMissingFolderListsEmptyAndLeavesTheCache)
{
    // The root exists and only the subfolder is missing: a backup that has not begun yet, so an
    // empty listing and no error. A missing root is a different case and throws.
    EXPECT_EQ(list(QStringLiteral("Backup/neu")), CloudListing{});
    EXPECT_FALSE(QFile::exists(cacheFile));
    // One step down and two up would end above the root, so the path is refused before anything is
    // listed.
    EXPECT_THROW(list(QStringLiteral("Backup/../..")), CloudServiceError);
}

TEST_F(FolderDestinationTest, UnreadableNamesMarkTheFolderSkippedAndTheRestIsListed)
{
    writeFile(root + QStringLiteral("/Backup/gut.jpg"), "gut");
    // The byte 0xFF never occurs in UTF-8, so this name cannot be turned into a QString and back.
    // The file is therefore created with the raw bytes through `open()`, as QFile would only take
    // a QString.
    const QByteArray bad = QFile::encodeName(root + QStringLiteral("/Backup/")) + QByteArray("kaputt\xff.jpg");
    const int fd = ::open(bad.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const CloudListing listing = list(QStringLiteral("Backup/"));
    EXPECT_EQ(listing.files.size(), 1);
    // The folder is reported and not the file, whose name cannot be given. A caller can thus tell
    // an incomplete listing from a complete one.
    EXPECT_EQ(listing.skippedFolders, QStringList({QStringLiteral("Backup/")}));
}

TEST_F(FolderDestinationTest, ACancelledListingSavesWhatItHashed)
{
    // Five files, of which the stop below lets only the first two be hashed. Which two depends on
    // the order of the listing, so the test checks just their number.
    for (int n = 0; n < 5; ++n)
        writeFile(root + QStringLiteral("/f%1.jpg").arg(n), QByteArray(100 + n, 'f'));
    std::stop_source stop;
    try {
        target.listing(
            {},
            [&](qint64 n) {
                // The stop is requested from within the second progress report. For the cache to
                // hold 2 entries, the second hash must be recorded despite the stop and a third
                // file must not be.
                if (n == 2)
                    stop.request_stop();
            },
            stop.get_token());
        // FAIL records the failure and returns; it throws nothing that the handler below could
        // swallow.
        FAIL() << "listing was not cancelled";
    } catch (const CancelledError&) {
    }
    EXPECT_EQ(FingerprintCache::load(cacheFile).count(), 2);
}

TEST_F(FolderDestinationTest, UploadsAreVerifiedCopiesThatNeverReplace)
{
    const QByteArray photo("Foto vom Gipfel");
    const QString source = local("gipfel.jpg", photo);

    QList<qint64> progress;
    EXPECT_EQ(upload(source, QStringLiteral("Backup/2024/gipfel.jpg"), contentFingerprint(photo), &progress),
              (CloudUploadReceipt{QStringLiteral("Backup/2024/gipfel.jpg"), contentFingerprint(photo).digest}));
    EXPECT_EQ(readFile(root + QStringLiteral("/Backup/2024/gipfel.jpg")), photo);
    // One report with the full size, 15 bytes here. The list would differ if progress were
    // reported per block or an extra 0 came first.
    EXPECT_EQ(progress, QList<qint64>({photo.size()}));
    // The first write ties the target to its volume.
    EXPECT_EQ(FingerprintCache::load(cacheFile).volume, VolumeCheck::identityOf(root));

    // The identical file counts as uploaded, without a copy.
    progress.clear();
    // The leading and the doubled slash make no other path: this is the file uploaded above.
    // Progress still reports all 15 bytes, so a sum over several uploads comes out right even when
    // nothing is copied.
    EXPECT_EQ(
        upload(source, QStringLiteral("/Backup//2024/gipfel.jpg"), contentFingerprint(photo), &progress).providerHash,
        contentFingerprint(photo).digest);
    EXPECT_EQ(progress, QList<qint64>({photo.size()}));

    // Anything else at the name stays as it is.
    writeFile(root + QStringLiteral("/Backup/anders.jpg"), "Foto vom Tal!!!");
    QDir().mkpath(root + QStringLiteral("/Backup/ordner.jpg"));
    const QString fifo = root + QStringLiteral("/Backup/fifo.jpg");
    // Opening a FIFO to read blocks until somebody writes to it. The target has to look at the
    // kind of entry before it compares contents, or this test would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(
        QFile::link(root + QStringLiteral("/Backup/2024/gipfel.jpg"), root + QStringLiteral("/Backup/link.jpg")));
    // Each name fails for its own reason. `anders.jpg` has 15 bytes like the photo, so size alone
    // does not tell them apart. `ordner.jpg` is a folder and `fifo.jpg` a pipe. `link.jpg` leads
    // to the identical photo and is refused all the same, since a link does not count as the file.
    for (const char* name : {"anders.jpg", "ordner.jpg", "fifo.jpg", "link.jpg"}) {
        const QString remote = QStringLiteral("Backup/") + QString::fromUtf8(name);
        try {
            upload(source, remote, contentFingerprint(photo));
            // ADD_FAILURE lets the loop go on, so one accepted name does not hide the others.
            ADD_FAILURE() << name << " was accepted";
        } catch (const CloudTransferError& e) {
            EXPECT_EQ(e, CloudTransferError::remoteExists(remote)) << name;
        }
    }
    EXPECT_EQ(readFile(root + QStringLiteral("/Backup/anders.jpg")), "Foto vom Tal!!!");
    EXPECT_TRUE(QFileInfo(fifo).exists());
    // The complete list, hidden entries included: the refused uploads left no temporary file
    // behind.
    EXPECT_EQ(everything(root + QStringLiteral("/Backup")),
              QStringList({QStringLiteral("2024"), QStringLiteral("2024/gipfel.jpg"), QStringLiteral("anders.jpg"),
                           QStringLiteral("fifo.jpg"), QStringLiteral("link.jpg"), QStringLiteral("ordner.jpg")}));

    // A local file that is not what was planned is not copied.
    EXPECT_ANY_THROW(upload(source, QStringLiteral("Backup/neu.jpg"), contentFingerprint("anderer Inhalt")));
    // The source does not match the expected fingerprint, and not even a partial file may stay
    // under the final name.
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("/Backup/neu.jpg")));
    // A lone slash names no file to write to.
    EXPECT_THROW(upload(source, QStringLiteral("/"), contentFingerprint(photo)), CloudServiceError);
    // This path would resolve to `x.jpg` inside the root, yet it is refused: `..` is not allowed
    // at all, wherever it leads.
    EXPECT_THROW(upload(source, QStringLiteral("Backup/../x.jpg"), contentFingerprint(photo)), CloudServiceError);
}

TEST_F(FolderDestinationTest, ACancelledUploadCopiesNothing)
{
    const QString source = local("a.jpg", "a");
    // The cancel function says yes from the first question on. The empty progress function has to
    // be accepted as well.
    EXPECT_THROW(
        target.uploadFile(source, QStringLiteral("a.jpg"), contentFingerprint("a"), {}, [] { return true; }, {}),
        CancelledError);
    // Neither the file nor a temporary one: hidden entries would show up here.
    EXPECT_TRUE(everything(root).isEmpty());
}

TEST_F(FolderDestinationTest, AMissingRootIsNotConfiguredAndNeverRebuilt)
{
    const QString source = local("a.jpg", "a");
    // The source file lies beside the root and survives, so the upload below can fail only because
    // of the target.
    ASSERT_TRUE(QDir(root).removeRecursively());
    expectNotConfigured([&] { list(); }, "listing");
    expectNotConfigured([&] { target.ensureFolder(QStringLiteral("Backup/2024"), {}); }, "ensureFolder");
    expectNotConfigured([&] { upload(source, QStringLiteral("Backup/a.jpg"), contentFingerprint("a")); }, "upload");
    // Creating `Backup/2024` with all its parents would bring the root back as well. The backup
    // would then run into a new, empty folder in place of the real target.
    EXPECT_FALSE(QFileInfo::exists(root));
    // The wording is compared literally, so a change to the German message has to be made here
    // too.
    EXPECT_EQ(CloudServiceError::notConfigured(CloudProvider::folder).message(),
              QStringLiteral("Der Ordner ist nicht da."));
}

TEST_F(FolderDestinationTest, ARootOnAnotherVolumeThanRecordedIsNotConfigured)
{
    const QString source = local("a.jpg", "a");
    writeFile(root + QStringLiteral("/Backup/alt.jpg"), "alt");
    // As the cache file tells it, the target lay on a disk that is not here.
    FingerprintCache cache;
    // An identity that no real volume has. The file is saved after the fixture built `target`, so
    // the target must read the record when it is called and not only when it is constructed.
    cache.volume = QStringLiteral("uuid:0000-ABGEZOGEN");
    cache.save(cacheFile);
    expectNotConfigured([&] { list(); }, "listing");
    expectNotConfigured([&] { target.ensureFolder(QStringLiteral("Backup/2024"), {}); }, "ensureFolder");
    expectNotConfigured([&] { upload(source, QStringLiteral("Backup/a.jpg"), contentFingerprint("a")); }, "upload");
    // The root exists, can be written to and even holds a file, and still nothing was added: the
    // recorded volume decides, not whether the folder is there.
    EXPECT_EQ(everything(root), QStringList({QStringLiteral("Backup"), QStringLiteral("Backup/alt.jpg")}));
    // The refused calls leave the record alone. Had they stored the present volume, the next call
    // would take the wrong disk for the target.
    EXPECT_EQ(FingerprintCache::load(cacheFile), cache);
}

TEST_F(FolderDestinationTest, EnsureFolderCreatesOnlyBelowTheRoot)
{
    target.ensureFolder(QStringLiteral("Backup/2024/Alpen"), {});
    // A folder that already exists is no error, and the empty path below means the root itself,
    // which adds nothing.
    target.ensureFolder(QStringLiteral("Backup/2024"), {});
    target.ensureFolder({}, {});
    EXPECT_EQ(
        everything(root),
        QStringList({QStringLiteral("Backup"), QStringLiteral("Backup/2024"), QStringLiteral("Backup/2024/Alpen")}));
    // Creating folders ties the target to its volume just as an upload does, even though no file
    // was hashed.
    EXPECT_EQ(FingerprintCache::load(cacheFile).volume, VolumeCheck::identityOf(root));
    EXPECT_THROW(target.ensureFolder(QStringLiteral("Backup/../../x"), {}), CloudServiceError);
}

// Two real file systems: the target disk is a folder in /dev/shm (tmpfs),
// the system disk a folder in the build tree. The target path is a link to
// the tmpfs folder; "unplugging" points it at an empty folder on the system
// disk, as an unmounted disk leaves its empty mount point behind.
TEST(FolderDestinationVolumeTest, AnUnpluggedDiskIsNotConfiguredAndNothingIsWritten)
{
    QTemporaryDir disk(QStringLiteral("/dev/shm/kelvast-ziel-XXXXXX"));
    // `/proc/self/exe` resolves to the test program, and `canonicalPath()` gives the folder it
    // lies in, here the place for the second temporary folder.
    QTemporaryDir system(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath()
                         + QStringLiteral("/kelvast-system-XXXXXX"));
    // Without two distinct volumes the check has nothing to tell apart, so the test is skipped
    // here and below, not failed.
    if (!disk.isValid() || !system.isValid())
        GTEST_SKIP() << "no folder in /dev/shm or the build tree";
    if (VolumeCheck::identityOf(disk.path()) == VolumeCheck::identityOf(system.path()))
        GTEST_SKIP() << "/dev/shm and the build tree lie on one volume";
    const QString root = system.filePath(QStringLiteral("NAS"));
    // Lies on the system disk and stays empty. It is prepared now and becomes the target of the
    // link only later.
    const QString mountPoint = system.filePath(QStringLiteral("mnt/NAS"));
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    ASSERT_TRUE(QFile::link(disk.path(), root));
    const QString cacheFile = system.filePath(QStringLiteral("cache/ziel-cloud-2.json"));
    // Given the path of the link, not the folder behind it. That path stays the same when the disk
    // is "unplugged"; only what it leads to changes.
    const FolderDestination target(root, QStringLiteral("NAS"), cacheFile);
    const QString source = system.filePath(QStringLiteral("a.jpg"));
    writeFile(source, "Alpen");

    target.uploadFile(source, QStringLiteral("Backup/a.jpg"), contentFingerprint("Alpen"), {}, {}, {});
    // Read through the tmpfs folder itself and not through the link, which shows that the file
    // really landed on that disk. This first upload also records the volume in the cache file.
    EXPECT_EQ(readFile(disk.filePath(QStringLiteral("Backup/a.jpg"))), "Alpen");
    EXPECT_EQ(target.listing({}, {}, {}).files.size(), 1);

    // Unplugged: the path now leads to the empty mount point.
    ASSERT_TRUE(QFile::remove(root));
    // Removing a link leaves the folder behind it untouched, so the backup still exists on the
    // tmpfs; `root` now merely leads elsewhere.
    ASSERT_TRUE(QFile::link(mountPoint, root));
    // A copy of the target that did the upload, and a new one that knows only the cache file. The
    // second stands for a restarted application: the volume must be recognised from the record on
    // disk.
    for (const FolderDestination& t : {target, FolderDestination(root, QStringLiteral("NAS"), cacheFile)}) {
        expectNotConfigured([&] { t.listing({}, {}, {}); }, "listing");
        expectNotConfigured([&] { t.ensureFolder(QStringLiteral("Backup"), {}); }, "ensureFolder");
        expectNotConfigured(
            [&] { t.uploadFile(source, QStringLiteral("Backup/b.jpg"), contentFingerprint("Alpen"), {}, {}, {}); },
            "upload");
    }
    // Looks into the mount point directly. A `Backup` folder here would mean data went to the
    // system disk.
    EXPECT_TRUE(everything(mountPoint).isEmpty());
}

TEST(FolderDestinationNamesTest, NameRulesSuggestionsAndLinks)
{
    // This folder need not exist: names, links and account details are worked out from the strings
    // alone, without touching the disk.
    const FolderDestination target(QStringLiteral("/media/anna/NAS/Fotos"), QStringLiteral("NAS"), std::nullopt);
    EXPECT_EQ(target.nameProblem({QStringLiteral("2024"), QStringLiteral("a:b")}),
              QStringLiteral("„a:b“ enthält „:“, das nehmen Sync-Ordner und NAS nicht sicher an."));
    // Both parts are faulty, and the first one from the left is reported. The message contains the
    // target's display name, here "NAS".
    EXPECT_EQ(target.nameProblem({QString(), QStringLiteral("a:b")}),
              QStringLiteral("Ein leerer Name ist in NAS nicht erlaubt."));
    EXPECT_EQ(target.nameProblem({QStringLiteral("2024"), QStringLiteral("a.jpg")}), std::nullopt);

    EXPECT_EQ(target.link({}, {}), QUrl::fromLocalFile(QStringLiteral("/media/anna/NAS/Fotos")));
    // The leading slash does not start a new absolute path, it is joined below the root; the
    // trailing one is kept in the address.
    EXPECT_EQ(target.link(QStringLiteral("/Backup/2024/"), {}),
              QUrl::fromLocalFile(QStringLiteral("/media/anna/NAS/Fotos/Backup/2024/")));
    // `Backup/..` would be the root itself, but links follow the same rule as uploads and refuse
    // `..`.
    EXPECT_THROW(target.link(QStringLiteral("Backup/.."), {}), CloudServiceError);
    EXPECT_EQ(target.accountInfo({}), (CloudAccountInfo{QStringLiteral("NAS"), std::nullopt}));
    EXPECT_EQ(target.provider(), CloudProvider::folder);

    struct Case {
        const char* folder;
        const char* name;
    };
    // Known sync folders are recognised by a part of the path, however deep the chosen folder lies
    // below it. Under `/Volumes`, `/media/<user>`, `/run/media/<user>` and `/mnt` the name of the
    // disk is taken, so `/media/anna/Reise Platte/Backup` gives "Reise Platte". Otherwise it is
    // the last folder, with a trailing slash ignored. `/Volumes/` names no disk and falls back to
    // that rule, giving "Volumes".
    const Case cases[] = {
        {"/home/anna/Library/Mobile Documents/com~apple~CloudDocs/Fotos", "iCloud Drive"},
        {"/home/anna/Library/CloudStorage/GoogleDrive-anna@example.org/Meine Ablage", "Google Drive"},
        {"/home/anna/Library/CloudStorage/Dropbox", "Dropbox"},
        {"/home/anna/SynologyDrive/Fotos", "Synology Drive"},
        {"/Volumes/Archiv/Fotos", "Archiv"},
        {"/Volumes/", "Volumes"},
        {"/media/anna/Reise Platte/Backup", "Reise Platte"},
        {"/run/media/anna/SSD/", "SSD"},
        {"/mnt/nas/fotos", "nas"},
        {"/home/anna/Bilder/Sicherung/", "Sicherung"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FolderDestination::suggestedName(QString::fromUtf8(c.folder)), QString::fromUtf8(c.name)) << c.folder;
}

} // namespace kelvast
