#include "Quorvel/Ratings/Ratings.h"
#include "Quorvel/Ratings/XMPWriter.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "core/Json.h"
#include "files/CameraMarksReader.h"
#include "files/RatingInbox.h"
#include "files/XMPSidecar.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>

#include <atomic>

namespace quorvel::testing {

namespace ratings_refresh_test {

using Map = Ratings::Map;

/// A sidecar of another program with the given rating.
QByteArray foreignSidecar(int rating)
{
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
           "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
           "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:CreatorTool=\"Capture One\" xmp:Rating=\""
        + QByteArray::number(rating) + "\"/></rdf:RDF></x:xmpmeta>\n";
}

/// A small real JPEG; with a rating, the camera's XMP rating text is in its
/// comment segment, where the marks reader finds it.
QByteArray jpeg(std::optional<int> rating)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    if (rating)
        writer.setText(QStringLiteral("Description"), QStringLiteral("xmp:Rating=\"%1\"").arg(*rating));
    writer.write(image);
    return bytes;
}

QByteArray inboxFile(const std::map<QString, qint64>& ratings)
{
    kelvast::Json members = kelvast::Json::object();
    for (const auto& [path, rating] : ratings)
        members[path.toStdString()] = rating;
    return QByteArray::fromStdString(kelvast::Json{{"ratings", members}, {"version", 1}}.dump());
}

/// Counts the camera reads and can hold one of them until released.
struct CountingReader {
    std::atomic<int> reads = 0;
    int holdAt = 0; // the read (1-based) that waits; 0: none
    QSemaphore holding;
    QSemaphore release;
    QMutex mutex;
    QStringList paths;

    Ratings::CameraReader reader()
    {
        return [this](const QString& path, qint64 scanLimit) {
            EXPECT_EQ(scanLimit, 2'097'152);
            const int number = ++reads;
            {
                const QMutexLocker lock(&mutex);
                paths.append(QFileInfo(path).fileName());
            }
            if (number == holdAt) {
                holding.release();
                release.acquire();
            }
            return kelvast::CameraMarksReader::read(path, scanLimit);
        };
    }
};

} // namespace ratings_refresh_test

class RatingsRefreshTest : public AppCoreTest {
protected:
    using Map = Ratings::Map;

    void SetUp() override
    {
        AppCoreTest::SetUp();
        ASSERT_NE(SupportFile::instanceLock(), nullptr);
        library = tempPath(QStringLiteral("Bibliothek"));
        QDir().mkpath(library);
    }

    void put(const QString& path, const QByteArray& bytes)
    {
        ASSERT_TRUE(kelvast::testing::writeFile(library + QLatin1Char('/') + path, bytes));
    }
    /// The bytes of a file once every write handed to the writer has run.
    QByteArray bytesOf(const QString& path) const
    {
        SupportFile::waitForWrites();
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static kelvast::LibraryFile listed(const QString& path, qint64 size, std::optional<QDateTime> modified)
    {
        return kelvast::LibraryFile{*kelvast::RelativePath::make(path), size, std::move(modified)};
    }
    /// The library's files as a scan lists them (the hidden folder left out).
    QList<kelvast::LibraryFile> listing() const
    {
        QList<kelvast::LibraryFile> files;
        QDirIterator it(library, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            const QString path = QDir(library).relativeFilePath(info.filePath());
            if (!path.startsWith(QLatin1Char('.')))
                files.append(listed(path, info.size(), info.lastModified()));
        }
        return files;
    }
    /// Loads and waits until the refresh has ended and its sidecar writes are done.
    void refresh(Ratings& ratings, const QList<kelvast::LibraryFile>& files)
    {
        ratings.load(library, files);
        ASSERT_TRUE(waitFor([&] { return ratings.cameraTask()->hasEnded(); }));
        ratings.waitForReads();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    QString appliedFile() const
    {
        QString file = SupportFile::url(QStringLiteral("ratings"), library);
        file.chop(5);
        return file + QStringLiteral(".inbox.json");
    }
    QStringList applied() const
    {
        QStringList ids;
        const QByteArray bytes = bytesOf(appliedFile());
        if (!bytes.isEmpty())
            for (const kelvast::Json& id : kelvast::json::parse(bytes))
                ids.append(QString::fromStdString(id.get<std::string>()));
        return ids;
    }
    QStringList inboxIds() const
    {
        QStringList ids;
        for (const auto& entry : kelvast::RatingInbox::entries(library))
            ids.append(entry.id);
        return ids;
    }
    /// The paths in the camera-marks cache file.
    QStringList cached() const
    {
        QStringList paths;
        const QByteArray bytes = bytesOf(SupportFile::url(QStringLiteral("camera-marks"), library));
        if (bytes.isEmpty())
            return paths;
        const kelvast::Json stored = kelvast::json::parse(bytes);
        for (const auto& [path, entry] : stored.at("entries").items())
            paths.append(QString::fromStdString(path));
        paths.sort();
        return paths;
    }
    std::optional<int> sidecarRating(const QString& path) const
    {
        return kelvast::XMPSidecar::rating(library + QLatin1Char('/') + path);
    }

    QString library;
    XMPWriter writer;
};

TEST_F(RatingsRefreshTest, OnlyARawFileWithItsOwnListedSidecarIsReadAndEveryPhotoAndVideoIsMedia)
{
    struct Case {
        const char* raw;
        const char* sidecar;
        bool selected;
    };
    const Case cases[] = {
        {"A/IMG_1.CR3", "A/IMG_1.XMP", true},      {"B/IMG_1.cr3", "C/img_1.xmp", false}, // another folder
        {"D/IMG_1.CR3", "D/IMG_1.CR3.xmp", false}, // keeps the RAW extension
        {"E/IMG_1.CR3", "E/IMG_1.Xmp", true},      {"F/IMG_2.DNG", "F/IMG_2.xmp", false}, // a DNG gets no sidecar
        {"G/IMG_3.JPG", "G/IMG_3.xmp", false},     {"I/IMG_4.nef", "I/IMG_4.XMP", true},
        {"J/IMG_5.GPR", "J/IMG_5.xmp", false}, // nor does a GPR
        {"K.arw/IMG_6", "K.arw/IMG_6.xmp", false}, // the folder's extension is not the file's
    };
    QList<kelvast::LibraryFile> files;
    for (const Case& c : cases) {
        files.append(listed(QString::fromLatin1(c.raw), 10, std::nullopt));
        files.append(listed(QString::fromLatin1(c.sidecar), 10, std::nullopt));
    }
    files.append(listed(QStringLiteral("H/clip.MOV"), 10, std::nullopt));
    const Ratings::RefreshLists lists = Ratings::refreshLists(library, files);
    QStringList selected;
    for (const auto& path : lists.withSidecars)
        selected.append(path.string());
    for (const Case& c : cases)
        EXPECT_EQ(selected.contains(QString::fromLatin1(c.raw)), c.selected) << c.raw;
    QStringList media;
    for (const auto& file : lists.media)
        media.append(file.path.string());
    EXPECT_EQ(media,
              (QStringList{"A/IMG_1.CR3", "B/IMG_1.cr3", "D/IMG_1.CR3", "E/IMG_1.CR3", "F/IMG_2.DNG", "G/IMG_3.JPG",
                           "I/IMG_4.nef", "J/IMG_5.GPR", "H/clip.MOV"}));
}

TEST_F(RatingsRefreshTest, TheInboxFillsOnlyUnratedFilesOnceAndKeepsItsFiles)
{
    using ratings_refresh_test::inboxFile;
    const QString inbox = kelvast::RatingInbox::folder() + QLatin1Char('/');
    put(QStringLiteral("a.CR3"), "raw");
    put(QStringLiteral("a.xmp"), ratings_refresh_test::foreignSidecar(2));
    for (const char* name : {"b.CR3", "c.CR3", "h.CR3", "d.jpg", "e.jpg", "f.jpg", "g.jpg"})
        put(QString::fromLatin1(name), "x");
    // Rated here: b explicitly none, e three stars.
    ASSERT_TRUE(SupportFile::save(kelvast::Json{{"b.CR3", 0}, {"e.jpg", 3}},
                                  SupportFile::url(QStringLiteral("ratings"), library)));
    const QByteArray first = inboxFile({{"a.CR3", 5},
                                        {"b.CR3", 5},
                                        {"c.CR3", 4},
                                        {"d.jpg", 2},
                                        {"e.jpg", 1},
                                        {"f.jpg", 9},
                                        {"g.jpg", -3},
                                        {"h.CR3", 9}});
    put(inbox + QStringLiteral("1-iPhone.json"), first);
    put(inbox + QStringLiteral("2-iPhone.json"), inboxFile({{"c.CR3", 1}, {"d.jpg", 5}, {"f.jpg", 3}}));

    Ratings ratings(&writer);
    refresh(ratings, listing());
    EXPECT_EQ(ratings.sidecar(), (Map{{"a.CR3", 2}}));
    // The first file by name wins c and d; a (sidecar), b (own 0) and e stay;
    // 9 and −3 never arrive.
    EXPECT_EQ(ratings.own(), (Map{{"b.CR3", 0}, {"c.CR3", 4}, {"d.jpg", 2}, {"e.jpg", 3}, {"f.jpg", 3}}));
    EXPECT_EQ(applied(), inboxIds());
    ASSERT_EQ(applied().size(), 2);
    EXPECT_EQ(kelvast::json::parse(bytesOf(SupportFile::url(QStringLiteral("ratings"), library))),
              (kelvast::Json{{"b.CR3", 0}, {"c.CR3", 4}, {"d.jpg", 2}, {"e.jpg", 3}, {"f.jpg", 3}}));
    // A RAW without sidecar gets one; the other program's stays as it was.
    ASSERT_TRUE(waitFor([&] { return sidecarRating(QStringLiteral("c.CR3")) == 4; }));
    EXPECT_EQ(bytesOf(library + QStringLiteral("/a.xmp")), ratings_refresh_test::foreignSidecar(2));
    EXPECT_FALSE(QFile::exists(library + QStringLiteral("/h.xmp")));
    EXPECT_FALSE(QFile::exists(library + QStringLiteral("/b.xmp")));

    // d is cleared; the applied first file is skipped (it would give d 2),
    // the second with other bytes counts as new, but only for unrated files.
    ratings.set(std::nullopt, QStringLiteral("d.jpg"));
    put(inbox + QStringLiteral("2-iPhone.json"), inboxFile({{"d.jpg", 1}, {"f.jpg", 1}, {"g.jpg", 2}}));
    refresh(ratings, listing());
    EXPECT_EQ(ratings.own().value(QStringLiteral("d.jpg")), 1);
    EXPECT_EQ(ratings.own().value(QStringLiteral("f.jpg")), 3);
    EXPECT_EQ(ratings.own().value(QStringLiteral("g.jpg")), 2);
    EXPECT_EQ(applied().size(), 3);
    EXPECT_TRUE(applied().contains(inboxIds().at(0)));

    // A damaged list is set aside: every entry counts as new again and
    // still only fills what is unrated.
    ratings.set(std::nullopt, QStringLiteral("g.jpg"));
    ASSERT_TRUE(kelvast::testing::writeFile(appliedFile(), "[kaputt"));
    const qint64 revision = ratings.revision();
    refresh(ratings, listing());
    EXPECT_GT(ratings.revision(), revision);
    EXPECT_EQ(ratings.own(), (Map{{"b.CR3", 0}, {"c.CR3", 4}, {"d.jpg", 1}, {"e.jpg", 3}, {"f.jpg", 3}, {"g.jpg", 2}}));
    EXPECT_EQ(applied(), inboxIds());
    // The support folder is the process's: only this library's files count.
    const QString digest = QFileInfo(appliedFile()).fileName().section(QLatin1Char('.'), 0, 0);
    const QStringList kept =
        QDir(QFileInfo(appliedFile()).path()).entryList({digest + QStringLiteral(".*")}, QDir::Files);
    EXPECT_EQ(kept.size(), 3) << kept.join(QLatin1Char(' ')).toStdString(); // own, list, the set-aside copy
    // The inbox files are never changed.
    EXPECT_EQ(bytesOf(library + QLatin1Char('/') + inbox + QStringLiteral("1-iPhone.json")), first);
}

TEST_F(RatingsRefreshTest, CameraMarksAreReadOnlyForUnratedMediaAndCachedByStamp)
{
    using ratings_refresh_test::jpeg;
    put(QStringLiteral("p1.jpg"), jpeg(4));
    put(QStringLiteral("p2.jpg"), jpeg(std::nullopt));
    put(QStringLiteral("p3.jpg"), jpeg(5)); // rated here
    put(QStringLiteral("r.CR3"), jpeg(5)); // rated in its sidecar
    put(QStringLiteral("r.xmp"), ratings_refresh_test::foreignSidecar(3));
    ASSERT_TRUE(QFile::setPermissions(library + QStringLiteral("/p2.jpg"), QFile::ReadOwner | QFile::ReadGroup));
    ASSERT_TRUE(SupportFile::save(kelvast::Json{{"p3.jpg", 2}}, SupportFile::url(QStringLiteral("ratings"), library)));
    ratings_refresh_test::CountingReader counting;
    Ratings ratings(&writer);
    ratings.setCameraReader(counting.reader());

    // A listed file missing on disk is neither read nor cached.
    QList<kelvast::LibraryFile> files = listing();
    files.append(listed(QStringLiteral("ghost.jpg"), 5, std::nullopt));
    refresh(ratings, files);
    counting.paths.sort();
    EXPECT_EQ(counting.paths, (QStringList{"p1.jpg", "p2.jpg"}));
    EXPECT_EQ(ratings.camera(), (Map{{"p1.jpg", 4}}));
    EXPECT_EQ(ratings.cameraProtected(), QSet<QString>{"p2.jpg"});
    EXPECT_EQ(cached(), (QStringList{"p1.jpg", "p2.jpg"}));

    // Unchanged files come from the cache unread.
    refresh(ratings, files);
    EXPECT_EQ(counting.reads.load(), 2);
    EXPECT_EQ(ratings.camera(), (Map{{"p1.jpg", 4}}));

    // A changed modification time is read again.
    QFile touched(library + QStringLiteral("/p1.jpg"));
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
    touched.close();
    refresh(ratings, listing());
    EXPECT_EQ(counting.reads.load(), 3);

    // Entries of files no longer listed are dropped.
    QList<kelvast::LibraryFile> fewer = listing();
    fewer.removeIf([](const kelvast::LibraryFile& file) { return file.path.string() == QLatin1String("p2.jpg"); });
    refresh(ratings, fewer);
    EXPECT_EQ(counting.reads.load(), 3);
    EXPECT_EQ(cached(), QStringList{"p1.jpg"});
    EXPECT_TRUE(ratings.cameraProtected().isEmpty());
}

TEST_F(RatingsRefreshTest, TheCacheFileIsFollowedWhenItChangesAndAnEqualResultChangesNothing)
{
    using ratings_refresh_test::jpeg;
    put(QStringLiteral("p1.jpg"), jpeg(4));
    put(QStringLiteral("p2.jpg"), jpeg(2));
    ratings_refresh_test::CountingReader counting;
    Ratings ratings(&writer);
    ratings.setCameraReader(counting.reader());
    const QList<kelvast::LibraryFile> files = listing();
    refresh(ratings, files);
    ASSERT_EQ(counting.reads.load(), 2);

    // The same result again: taken over without a change signal.
    QSignalSpy cameraChanged(&ratings, &Ratings::cameraChanged);
    QSignalSpy protectedChanged(&ratings, &Ratings::cameraProtectedChanged);
    const qint64 revision = ratings.revision();
    refresh(ratings, files);
    EXPECT_EQ(counting.reads.load(), 2);
    EXPECT_EQ(ratings.camera(), (Map{{"p1.jpg", 4}, {"p2.jpg", 2}}));
    EXPECT_EQ(cameraChanged.count(), 0);
    EXPECT_EQ(protectedChanged.count(), 0);
    EXPECT_GT(ratings.revision(), revision);

    // Another program's cache file (here: written anew) is what counts.
    const QString cacheFile = SupportFile::url(QStringLiteral("camera-marks"), library);
    kelvast::Json stored = kelvast::json::parse(bytesOf(cacheFile));
    stored["entries"]["p1.jpg"]["value"]["rating"] = 1;
    QThread::msleep(20);
    ASSERT_TRUE(SupportFile::save(stored, cacheFile));
    refresh(ratings, files);
    EXPECT_EQ(counting.reads.load(), 2);
    EXPECT_EQ(ratings.camera(), (Map{{"p1.jpg", 1}, {"p2.jpg", 2}}));
    EXPECT_EQ(cameraChanged.count(), 1);

    // A removed cache file: every file is read again.
    ASSERT_TRUE(QFile::remove(cacheFile));
    refresh(ratings, files);
    EXPECT_EQ(counting.reads.load(), 4);
    EXPECT_EQ(ratings.camera(), (Map{{"p1.jpg", 4}, {"p2.jpg", 2}}));
    EXPECT_EQ(cached(), (QStringList{"p1.jpg", "p2.jpg"}));
}

TEST_F(RatingsRefreshTest, ACancelledCameraReadKeepsWhatItCachedAndAppliesNothing)
{
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        put(QString::fromLatin1(name), ratings_refresh_test::jpeg(2));
    ratings_refresh_test::CountingReader counting;
    counting.holdAt = 2;
    Ratings ratings(&writer);
    ratings.setCameraReader(counting.reader());
    ratings.load(library, listing());
    ASSERT_TRUE(waitFor([&] { return counting.holding.tryAcquire(); }));
    ratings.cameraTask()->cancel();
    counting.release.release();
    ratings.waitForReads();
    ASSERT_TRUE(waitFor([&] { return ratings.cameraTask()->hasEnded(); }));
    EXPECT_EQ(counting.reads.load(), 2);
    EXPECT_EQ(cached().size(), 2);
    EXPECT_TRUE(ratings.camera().isEmpty());
}

TEST_F(RatingsRefreshTest, AResultForAnEarlierLibraryOrWithNothingToReadChangesNothing)
{
    put(QStringLiteral("a.jpg"), ratings_refresh_test::jpeg(3));
    ratings_refresh_test::CountingReader counting;
    counting.holdAt = 1;
    Ratings ratings(&writer);
    ratings.setCameraReader(counting.reader());
    ratings.load(library, listing());
    ASSERT_TRUE(waitFor([&] { return counting.holding.tryAcquire(); }));
    const QString other = tempPath(QStringLiteral("Andere"));
    QDir().mkpath(other);
    ratings.load(other, {});
    counting.release.release();
    ratings.waitForReads();
    ASSERT_TRUE(waitFor([&] { return ratings.cameraTask()->hasEnded(); }));
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(ratings.camera().isEmpty());
    EXPECT_EQ(ratings.folder(), other);

    // Every medium rated here: no camera read, the camera ratings stay.
    ratings.load(library, listing());
    ASSERT_TRUE(waitFor([&] { return ratings.cameraTask()->hasEnded(); }));
    EXPECT_EQ(ratings.camera(), (Map{{"a.jpg", 3}}));
    ratings.set(2, QStringLiteral("a.jpg"));
    ratings.setCamera(Map{{"a.jpg", 5}});
    refresh(ratings, listing());
    EXPECT_EQ(ratings.camera(), (Map{{"a.jpg", 5}}));
    // The dropped run's one read was cached, so the load after the switch
    // back read nothing.
    EXPECT_EQ(counting.reads.load(), 1);
}

} // namespace quorvel::testing
