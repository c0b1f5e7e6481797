/*
 * Drives a post preparation service through its cover and crop searches, its store of results and
 * its pruning, mostly with counting readers in place of real video decoding. The fixture builds a
 * small library on disk, writes media files into it and lends the readers, whose counters tell a
 * new search from an answer out of the store. A test sets the readers, requests a search, waits
 * for its future and then looks at the service's maps or the posting file. Pending writes are
 * waited for before that file is read. The last test runs the service with its own readers on a
 * real clip.
 */
#include "Quorvel/PostPrep/PostPrepService.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "testsupport/TestPaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QThread>
#include <QThreadPool>

#include <exiv2/exiv2.hpp>

#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>

namespace quorvel::testing {

using kelvast::UnitRect;

/// Counts what the searches ask for and answers with made-up frames; a
/// search can be held until the test lets it go.
struct PrepCountingReaders {
    // The length given for whatever path is asked; nullopt plays a clip whose length cannot be
    // read.
    std::optional<double> duration = 10.0;
    // The counters and the hold flag are atomic because searches run the readers on pool threads
    // while the test thread reads and sets them.
    std::atomic<int> durationCalls{0};
    std::atomic<int> frameCalls{0};
    std::atomic<bool> hold{false};
    // Guards the list of asked times, which searches append to and the test copies.
    std::mutex lock;
    QList<QList<double>> asked;
    // Answered for whatever image is asked; nullopt means no subject was found. It has no lock, so
    // set it while no search is running.
    std::optional<UnitRect> subject;

    // Starts from the system readers, so a reader not replaced here stays the real one. The
    // lambdas capture this, so the struct must outlive every search that uses them, even one whose
    // service is gone.
    PostPrepService::Readers readers()
    {
        PostPrepService::Readers made = PostPrepService::Readers::system();
        made.duration = [this](const QString&) {
            ++durationCalls;
            return duration;
        };
        // The stop token is left unnamed and unread: a held call goes on until the flag is cleared
        // or the wait runs out, even when a stop is asked for.
        made.frames = [this](const QString&, const QList<double>& times, int maxSide, std::stop_token) {
            ++frameCalls;
            {
                // The lock has its own block so that it is released before the wait below.
                // Otherwise times() would block for as long as a search is held.
                std::lock_guard guard(lock);
                asked.append(times);
            }
            // At most 2000 waits of 5 ms, so about 10 seconds: a test that fails before clearing
            // the flag slows down but does not hang.
            for (int i = 0; i < 2000 && hold; ++i)
                QThread::msleep(5);
            QList<kelvast::VideoFrameSampler::Frame> frames;
            // One frame for each asked time, in the same order; an empty list of times gives no
            // frames.
            for (qsizetype i = 0; i < times.size(); ++i) {
                // Keeps to the asked side length but is at most 64 × 36, a 16:9 picture that is
                // cheap to analyse.
                QImage image(std::min(maxSide, 64), std::min(maxSide, 36), QImage::Format_RGB32);
                // Hue repeats after 12 frames, brightness does not repeat with it. Frame 0 has hue
                // 0 and value 90; frame 12 has hue 0 again but value 90 + 84 = 174, so the two
                // still differ.
                image.fill(QColor::fromHsv(int(i * 30) % 360, 120, 90 + int(i * 7) % 150));
                // The asked time fills both time fields, as if the sampler had hit each time
                // exactly.
                frames.append({times[i], times[i], image});
            }
            return frames;
        };
        made.subject = [this](const QImage&) { return subject; };
        return made;
    }
    // Returns a copy made under the lock, so the caller can look through it while another search
    // appends.
    QList<QList<double>> times()
    {
        std::lock_guard guard(lock);
        return asked;
    }
};

/// A JPEG whose stored pixels are `width` × `height`, with the EXIF
/// orientation given (6 turns it a quarter on display).
static bool writePrepJpeg(const QString& path, int width, int height, int orientation)
{
    // One flat colour is enough, as the tests judge crops by the picture's shape and by the
    // subject the reader is told to answer.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(120, 130, 140));
    if (!image.save(path, "JPEG", 90))
        return false;
    // The tag is added after the pixels are saved. Exiv2 rewrites the metadata alone, so the
    // stored pixels keep their width and height and just their display is turned.
    try {
        auto file = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        file->readMetadata();
        Exiv2::ExifData exif = file->exifData();
        // The cast makes Exiv2 store an unsigned short, the type EXIF defines for this tag; a
        // plain int would be stored as a different type.
        exif["Exif.Image.Orientation"] = uint16_t(orientation);
        file->setExifData(exif);
        file->writeMetadata();
    } catch (const Exiv2::Error&) {
        // Exiv2 reports failure by throwing. Turned into false, it shows up in the caller's
        // expectation like a failed save.
        return false;
    }
    return true;
}

// WriteOnly truncates, so writing to an existing path replaces its whole content. A short write
// counts as failure.
static bool writePrepBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Each test gets a fresh fixture. Helpers take paths relative to the library, and the same text
// serves as the key under which results are stored.
class PostPrepServiceTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        library = tempPath(QStringLiteral("Bibliothek"));
        ASSERT_TRUE(QDir().mkpath(library + QStringLiteral("/Reise")));
        // The posting file's place is derived from the library path. Removing it gives each test
        // an empty store, which the tests that expect no file depend on.
        QFile::remove(SupportFile::url(QStringLiteral("posting"), library));
    }
    // Describes a file without touching the disk, so the file must be put there separately. The
    // name is the last path section: "Reise/clip.mp4" gives "clip.mp4".
    MediaItem item(const QString& path, bool isVideo) const
    {
        return MediaItem(path, library + QLatin1Char('/') + path, path.section(QLatin1Char('/'), -1), isVideo, {},
                         false, path);
    }
    // Writes five bytes that no decoder could play, which will do because the counting readers
    // ignore the path. Calling it again for the same path rewrites the file and so can change its
    // stamp.
    MediaItem clip(const QString& path = QStringLiteral("Reise/clip.mp4"))
    {
        EXPECT_TRUE(writePrepBytes(library + QLatin1Char('/') + path, "video"));
        return item(path, true);
    }
    // Width and height are those of the stored pixels. The default orientation 1 shows them as
    // stored.
    MediaItem photo(const QString& path, int width, int height, int orientation = 1)
    {
        EXPECT_TRUE(writePrepJpeg(library + QLatin1Char('/') + path, width, height, orientation));
        return item(path, false);
    }
    QString postingFile() const { return SupportFile::url(QStringLiteral("posting"), library); }
    // Waits for a pending write first, since the service's calls may return before the file is on
    // disk. A file that cannot be opened gives an empty Json instead of a parse error.
    kelvast::Json postingJson() const
    {
        (void)SupportFile::waitForWrite(postingFile());
        QFile file(postingFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return kelvast::Json::parse(file.readAll().toStdString());
    }
    // Polls the future instead of blocking in waitForFinished, because a prune's answer arrives on
    // this thread and a blocked thread could not receive it.
    bool finish(const QFuture<void>& future)
    {
        return waitFor([future] { return future.isFinished(); });
    }
    /// The library's listing of one file.
    static kelvast::LibraryFile listedFile(const QString& path)
    {
        kelvast::LibraryFile listed;
        listed.path = kelvast::RelativePath::strict(path).value();
        return listed;
    }
    /// Sets the file's modification time one minute later.
    static void touchLater(const QString& path)
    {
        // ReadWrite leaves the content alone, where WriteOnly would empty the file. So the size
        // stays and the stamp differs in its date alone.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QFileInfo(path).lastModified().addSecs(60), QFileDevice::FileModificationTime));
    }

    QString library;
    // Belongs to the fixture and therefore outlives a service local to a test body, whose readers
    // point into it.
    PrepCountingReaders counting;
};

// Sharing shows in the count: two requests for one path must lead to a single call for frames, and
// both futures must finish.
TEST_F(PostPrepServiceTest, TwoRequestsForOneVideoShareOneSearchAndWorkingHoldsThePathOnlyMeanwhile)
{
    PostPrepService service;
    service.setReaders(counting.readers());
    const MediaItem video = clip();
    // Set before the first request, so that search is surely still running when the second request
    // comes and when working() is read.
    counting.hold = true;
    QFuture<void> first = service.requestCover(video, library);
    QFuture<void> second = service.requestCover(video, library);
    EXPECT_EQ(service.working(), QSet<QString>{video.ratingKey().value()});
    EXPECT_FALSE(first.isFinished());
    counting.hold = false;
    ASSERT_TRUE(finish(first));
    ASSERT_TRUE(finish(second));
    EXPECT_EQ(counting.frameCalls.load(), 1);
    EXPECT_TRUE(service.coverSuggestion(QStringLiteral("Reise/clip.mp4")).has_value());
    // Waited for, not checked at once, so the key may leave the working set a little after the
    // futures finish.
    EXPECT_TRUE(waitFor([&] { return service.working().isEmpty(); }));

    // The crop search runs under its own key.
    counting.hold = true;
    // The "crop:" prefix keeps a clip's crop search apart from its cover search, so one does not
    // pass for the other when both are wanted.
    QFuture<void> crop = service.requestCrops(video, library);
    EXPECT_EQ(service.working(), QSet<QString>{QStringLiteral("crop:Reise/clip.mp4")});
    counting.hold = false;
    ASSERT_TRUE(finish(crop));
    EXPECT_TRUE(waitFor([&] { return service.working().isEmpty(); }));
    EXPECT_TRUE(service.cropProposal(QStringLiteral("Reise/clip.mp4")).has_value());
}

// A failed search must leave no trace, in memory or on disk. Were an empty result stored, the
// second request would be answered from it and the duration would be read once, not twice.
TEST_F(PostPrepServiceTest, AClipWithoutDurationStoresNothingAndIsSearchedAgain)
{
    PostPrepService service;
    counting.duration = std::nullopt;
    service.setReaders(counting.readers());
    const MediaItem video = clip();
    ASSERT_TRUE(finish(service.requestCover(video, library)));
    EXPECT_FALSE(service.coverSuggestion(QStringLiteral("Reise/clip.mp4")));
    EXPECT_EQ(service.stored().covers.count(), 0);
    (void)SupportFile::waitForWrite(postingFile());
    EXPECT_FALSE(QFile::exists(postingFile()));
    ASSERT_TRUE(finish(service.requestCover(video, library)));
    EXPECT_EQ(counting.durationCalls.load(), 2);
    // A photo gets no cover search at all.
    ASSERT_TRUE(finish(service.requestCover(photo(QStringLiteral("Reise/a.jpg"), 60, 40), library)));
    EXPECT_EQ(counting.durationCalls.load(), 2);
}

// The expected counts fit one sample per full second, with at least 1 and at most 24. The first
// sample lies in the middle of its slice: 10.7 s in 10 slices gives 1.07 / 2 = 0.535, and 60 s in
// 24 slices gives 2.5 / 2 = 1.25.
TEST_F(PostPrepServiceTest, SampleCountsFollowTheClipLength)
{
    const struct {
        double duration;
        qsizetype samples;
        double firstTime;
    } cases[] = {{0.5, 1, 0.25}, {10.7, 10, 0.535}, {60, 24, 1.25}};
    for (const auto& entry : cases) {
        // New readers for each case keep the list of asked times at one entry. They are declared
        // before the service, so they are destroyed after it.
        PrepCountingReaders readers;
        readers.duration = entry.duration;
        PostPrepService service;
        service.setReaders(readers.readers());
        // The length is part of the file name, so no case can be answered by the cover stored for
        // the one before.
        const MediaItem video = clip(QStringLiteral("Reise/%1.mp4").arg(entry.duration));
        ASSERT_TRUE(finish(service.requestCover(video, library)));
        ASSERT_EQ(readers.times().size(), 1);
        EXPECT_EQ(readers.times().first().size(), entry.samples) << entry.duration;
        EXPECT_NEAR(readers.times().first().first(), entry.firstTime, 1e-9) << entry.duration;
        const auto cover = service.coverSuggestion(video.ratingKey().value());
        ASSERT_TRUE(cover) << entry.duration;
        EXPECT_EQ(cover->duration, entry.duration);
    }
}

TEST_F(PostPrepServiceTest, TheCropSearchOfAVideoUsesTheShownCoverElseTheMiddleElseZero)
{
    {
        PostPrepService service;
        service.setReaders(counting.readers());
        const MediaItem video = clip(QStringLiteral("Reise/a.mp4"));
        ASSERT_TRUE(finish(service.requestCover(video, library)));
        // Read before the crops are requested: the crop search should ask for one frame at exactly
        // this second.
        const double second = service.coverSuggestion(QStringLiteral("Reise/a.mp4"))->coverSecond;
        ASSERT_TRUE(finish(service.requestCrops(video, library)));
        EXPECT_EQ(counting.times().last(), QList<double>{second});
    }
    const struct {
        std::optional<double> duration;
        // With 10 s and no cover the middle is 10 / 2 = 5. Without a length there is no middle,
        // and the search still runs, on the frame at 0.
        double second;
    } cases[] = {{10.0, 5.0}, {std::nullopt, 0.0}};
    for (const auto& entry : cases) {
        PrepCountingReaders readers;
        readers.duration = entry.duration;
        PostPrepService service;
        service.setReaders(readers.readers());
        ASSERT_TRUE(finish(service.requestCrops(clip(QStringLiteral("Reise/b.mp4")), library)));
        ASSERT_EQ(readers.times().size(), 1);
        EXPECT_EQ(readers.times().first(), QList<double>{entry.second});
        // Both cases use the same path, so the crops stored for the first must not answer the
        // second.
        QFile::remove(postingFile());
    }
}

TEST_F(PostPrepServiceTest, APhotoWithoutSubjectGetsSixCentredCropsAndA45PhotoIsWhole)
{
    PostPrepService service;
    service.setReaders(counting.readers());
    // Stored 500 × 400, shown upright as 400 × 500: a 4:5 picture.
    const MediaItem upright = photo(QStringLiteral("Reise/hoch.jpg"), 500, 400, 6);
    ASSERT_TRUE(finish(service.requestCrops(upright, library)));
    const auto proposal = service.cropProposal(QStringLiteral("Reise/hoch.jpg"));
    ASSERT_TRUE(proposal);
    EXPECT_FALSE(proposal->subject);
    ASSERT_EQ(proposal->crops.size(), 6);
    QStringList formats;
    for (const kelvast::CropSuggestion& crop : proposal->crops) {
        formats << crop.format;
        EXPECT_FALSE(crop.subjectInside) << crop.format.toStdString();
        // Rects are fractions of the picture, so the centre is the origin plus half the size: a
        // crop of height 0.8 at y 0.1 has its centre at 0.1 + 0.4 = 0.5.
        EXPECT_NEAR(crop.rect.x + crop.rect.width / 2, 0.5, 1e-6) << crop.format.toStdString();
        EXPECT_NEAR(crop.rect.y + crop.rect.height / 2, 0.5, 1e-6) << crop.format.toStdString();
    }
    // The order counts too: the lists are compared entry by entry, and the file keeps 4:5 as its
    // first crop.
    EXPECT_EQ(formats, (QStringList{"4:5", "9:16", "1:1", "16:9", "1.91:1", "2:3"}));
    // This fails if the orientation is ignored: in a 500 × 400 picture a 4:5 crop is at most 320
    // pixels wide, a width of 0.64 and not 1.
    const UnitRect whole = proposal->crop(QStringLiteral("4:5"))->rect;
    EXPECT_NEAR(whole.x, 0, 1e-6);
    EXPECT_NEAR(whole.y, 0, 1e-6);
    EXPECT_NEAR(whole.width, 1, 1e-6);
    EXPECT_NEAR(whole.height, 1, 1e-6);
}

TEST_F(PostPrepServiceTest, AHandSetCropReplacesOnlyItsFormatAndResetLeavesAnEmptyMapInTheFile)
{
    PostPrepService service;
    // The subject spans 0.4 to 0.5 on both axes, while the hand-set crop below ends at x = 0.3.
    // That is why its subjectInside must become false.
    counting.subject = UnitRect{0.4, 0.4, 0.1, 0.1};
    service.setReaders(counting.readers());
    const MediaItem picture = photo(QStringLiteral("Reise/b.jpg"), 600, 400);
    const QString key = QStringLiteral("Reise/b.jpg");
    ASSERT_TRUE(finish(service.requestCrops(picture, library)));
    // A copy taken before the hand-set crop, to compare the other formats with now and the whole
    // proposal with after the reset.
    const kelvast::CropProposal computed = *service.cropProposal(key);
    const UnitRect hand{0.0, 0.0, 0.3, 0.9};
    service.setCrop(hand, QStringLiteral("9:16"), picture, library);
    EXPECT_TRUE(service.hasChosenCrop(key, QStringLiteral("9:16")));
    EXPECT_FALSE(service.hasChosenCrop(key, QStringLiteral("4:5")));
    const kelvast::CropProposal shown = *service.cropProposal(key);
    for (qsizetype i = 0; i < shown.crops.size(); ++i) {
        if (shown.crops[i].format == QStringLiteral("9:16")) {
            EXPECT_EQ(shown.crops[i].rect, hand);
            EXPECT_FALSE(shown.crops[i].subjectInside);
        } else {
            // Compared at the same index, so a hand-set crop must replace its entry in place and
            // not move it to another position.
            EXPECT_EQ(shown.crops[i], computed.crops[i]);
        }
    }
    // The hand-set crop survives a new service (a restart).
    {
        PostPrepService again;
        again.setReaders(counting.readers());
        ASSERT_TRUE(finish(again.requestCrops(picture, library)));
        EXPECT_EQ(again.cropProposal(key)->crop(QStringLiteral("9:16"))->rect, hand);
    }
    service.resetCrop(QStringLiteral("9:16"), picture, library);
    // The hand-set crop is laid over the computed proposal on reading, so a reset brings the
    // computed one back without a new search.
    EXPECT_EQ(*service.cropProposal(key), computed);
    EXPECT_FALSE(service.chosenCrops().contains(key));
    const kelvast::Json stored = postingJson();
    // The entry stays in the file with an empty object as its value, although chosenCrops() no
    // longer lists the key.
    EXPECT_EQ(stored["chosenCrops"]["entries"][key.toStdString()]["value"], kelvast::Json::object());
    // Without a proposal, hand-set crops show nothing.
    service.setCrop(hand, QStringLiteral("9:16"), picture, library);
    service.setRoot(tempPath(QStringLiteral("Andere")));
    EXPECT_FALSE(service.cropProposal(key));
}

// A result holds for as long as the file's stamp, its size and modification time, is the one it
// was stored with. Hand-set crops follow the same rule as computed ones.
TEST_F(PostPrepServiceTest, AChangedFileMakesEveryStoredResultStale)
{
    PostPrepService service;
    service.setReaders(counting.readers());
    const MediaItem video = clip();
    ASSERT_TRUE(finish(service.requestCover(video, library)));
    ASSERT_TRUE(finish(service.requestCrops(video, library)));
    service.setCrop(UnitRect{0.1, 0.1, 0.2, 0.5}, QStringLiteral("9:16"), video, library);
    // One call for the cover's samples and one for the crop's single frame.
    EXPECT_EQ(counting.frameCalls.load(), 2);

    // Asked again unchanged: from the store.
    PostPrepService second;
    second.setReaders(counting.readers());
    ASSERT_TRUE(finish(second.requestCover(video, library)));
    ASSERT_TRUE(finish(second.requestCrops(video, library)));
    EXPECT_EQ(counting.frameCalls.load(), 2);
    EXPECT_TRUE(second.hasChosenCrop(QStringLiteral("Reise/clip.mp4"), QStringLiteral("9:16")));

    // The first pass moves the date by a minute and keeps the size of 5 bytes; the second writes
    // 13 bytes. So a change of date alone is already enough to make results stale.
    for (const bool rewrite : {false, true}) {
        if (rewrite)
            ASSERT_TRUE(writePrepBytes(video.url(), "another video"));
        else
            touchLater(video.url());
        const int before = counting.frameCalls.load();
        PostPrepService fresh;
        fresh.setReaders(counting.readers());
        ASSERT_TRUE(finish(fresh.requestCover(video, library)));
        ASSERT_TRUE(finish(fresh.requestCrops(video, library)));
        // Two more calls mean that cover and crops were both searched again.
        EXPECT_EQ(counting.frameCalls.load(), before + 2) << rewrite;
        EXPECT_FALSE(fresh.hasChosenCrop(QStringLiteral("Reise/clip.mp4"), QStringLiteral("9:16"))) << rewrite;
    }
}

TEST_F(PostPrepServiceTest, ThePostingFileHasItsShapeAndReadsBack)
{
    PostPrepService service;
    counting.subject = UnitRect{0.25, 0.25, 0.5, 0.5};
    service.setReaders(counting.readers());
    const MediaItem video = clip();
    const MediaItem picture = photo(QStringLiteral("Reise/c.jpg"), 300, 200);
    ASSERT_TRUE(finish(service.requestCover(video, library)));
    // Changed after the cover search has finished, as the reader reads this field without a lock.
    // The crops that follow then have no subject to store.
    counting.subject = std::nullopt;
    ASSERT_TRUE(finish(service.requestCrops(picture, library)));
    service.setCrop(UnitRect{0.1, 0.2, 0.3, 0.4}, QStringLiteral("1:1"), picture, library);

    (void)SupportFile::waitForWrite(postingFile());
    QFile file(postingFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file is compact JSON on a single line.
    EXPECT_FALSE(bytes.contains('\n'));
    const kelvast::Json json = kelvast::Json::parse(bytes.toStdString());
    const kelvast::Json& cover = json["covers"]["entries"]["Reise/clip.mp4"];
    EXPECT_EQ(cover["value"]["clip"], "Reise/clip.mp4");
    for (const char* key : {"coverSecond", "openingSecond", "duration"})
        EXPECT_TRUE(cover["value"][key].is_number()) << key;
    // The five bytes clip() wrote.
    EXPECT_EQ(cover["stamp"]["size"], 5);
    const double modified = cover["stamp"]["modified"].get<double>();
    const std::optional<kelvast::FileStamp> stamp = PostPrepService::fileStamp(video.url());
    ASSERT_TRUE(stamp && stamp->modified);
    // Compared exactly, not nearly: if the date lost digits on its way through JSON, an unchanged
    // file would look changed after every restart.
    EXPECT_EQ(modified, *stamp->modified);
    const kelvast::Json& crop = json["crops"]["entries"]["Reise/c.jpg"]["value"];
    EXPECT_EQ(crop["file"], "Reise/c.jpg");
    // A missing subject is left out, not written as null.
    EXPECT_FALSE(crop.contains("subject"));
    ASSERT_EQ(crop["crops"].size(), 6u);
    EXPECT_EQ(crop["crops"][0]["format"], "4:5");
    for (const char* key : {"x", "y", "width", "height"})
        EXPECT_TRUE(crop["crops"][0]["rect"][key].is_number()) << key;
    EXPECT_EQ(crop["crops"][0]["subjectInside"], false);
    EXPECT_EQ(json["chosenCrops"]["entries"]["Reise/c.jpg"]["value"]["1:1"]["width"], 0.3);

    EXPECT_EQ(PostPrepService::Stored::fromJson(json), service.stored());
    // A missing key reads as an empty cache.
    kelvast::Json partial = json;
    partial.erase("covers");
    EXPECT_EQ(PostPrepService::Stored::fromJson(partial).covers.count(), 0);
    EXPECT_EQ(PostPrepService::Stored::fromJson(partial).crops, service.stored().crops);
    kelvast::Json broken = json;
    // A key with the wrong type is an error, unlike a missing key, so damaged content is not taken
    // for an empty cache.
    broken["crops"] = 3;
    EXPECT_THROW(PostPrepService::Stored::fromJson(broken), kelvast::DecodingError);
}

TEST_F(PostPrepServiceTest, PruneWritesOnlyWhenSomethingGoesAndNeverFromAPartialList)
{
    PostPrepService service;
    service.setReaders(counting.readers());
    const MediaItem a = photo(QStringLiteral("Reise/a.jpg"), 300, 200);
    const MediaItem b = photo(QStringLiteral("Reise/b.jpg"), 300, 200);
    ASSERT_TRUE(finish(service.requestCrops(a, library)));
    ASSERT_TRUE(finish(service.requestCrops(b, library)));
    // Just b.jpg gets a hand-set crop, so the counts below show whether its proposal and its
    // hand-set crop go together.
    service.setCrop(UnitRect{0.1, 0.1, 0.3, 0.3}, QStringLiteral("1:1"), b, library);
    const auto file = [](const QString& path) {
        kelvast::LibraryFile listed;
        listed.path = kelvast::RelativePath::strict(path).value();
        return listed;
    };
    // Nothing stale: the file is not written.
    const auto contents = [this] {
        (void)SupportFile::waitForWrite(postingFile());
        QFile f(postingFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = contents();
    const QDateTime written = QFileInfo(postingFile()).lastModified();
    // Lets the clock move on, so that a needless write would show as a later modification time
    // even if the content were the same.
    QThread::msleep(20);
    service.prune(library, {file(QStringLiteral("Reise/a.jpg")), file(QStringLiteral("Reise/b.jpg"))});
    (void)SupportFile::waitForWrite(postingFile());
    EXPECT_EQ(QFileInfo(postingFile()).lastModified(), written);
    EXPECT_EQ(contents(), before);

    // A listing that is not complete keeps b and its hand-set crop.
    service.load(library, {file(QStringLiteral("Reise/a.jpg"))}, false);
    EXPECT_EQ(service.stored().crops.count(), 2);
    EXPECT_EQ(service.stored().chosenCrops.count(), 1);
    EXPECT_EQ(postingJson()["chosenCrops"]["entries"].size(), 1u);

    // A complete one forgets it.
    service.load(library, {file(QStringLiteral("Reise/a.jpg"))}, true);
    EXPECT_EQ(service.stored().crops.count(), 1);
    EXPECT_EQ(service.stored().chosenCrops.count(), 0);
    EXPECT_EQ(postingJson()["crops"]["entries"].size(), 1u);
}

TEST_F(PostPrepServiceTest, PruneOfALongListLooksThroughItOnThePoolAndForgetsWhatTheShortListForgets)
{
    // Files of no stored result make the long list longer than a prune
    // looks through in place.
    QList<kelvast::LibraryFile> others;
    // The bound is included, which makes one file more than a prune looks through in place.
    for (qsizetype i = 0; i <= PostPrepService::pruneInPlaceUpTo; ++i)
        others.append(listedFile(QStringLiteral("Andere/%1.jpg").arg(i)));
    const QString a = QStringLiteral("Reise/a.jpg");
    const QString b = QStringLiteral("Reise/b.jpg");
    struct Case {
        QStringList listed;
        qsizetype crops;
        qsizetype chosen;
    };
    // The numbers are the crops and hand-set crops left. Just b.jpg has a hand-set crop, so
    // listing a.jpg alone leaves 1 and 0, and listing b.jpg alone leaves 1 and 1.
    const QList<Case> cases = {{{a, b}, 2, 1}, {{a}, 1, 0}, {{b}, 1, 1}, {{}, 0, 0}};
    int number = 0;
    for (const Case& c : cases) {
        // The paths whose crops and hand-set crops stay.
        QList<std::pair<QStringList, QStringList>> left;
        QList<std::size_t> written;
        for (const bool longList : {false, true}) {
            SCOPED_TRACE(c.listed.join(QLatin1Char(',')).toStdString() + (longList ? " long" : ""));
            // Each of the eight runs gets its own library, so none starts from the store an
            // earlier run has pruned. The fixture's member is set because the helpers build their
            // paths from it.
            library = tempPath(QStringLiteral("Bibliothek%1").arg(++number));
            ASSERT_TRUE(QDir().mkpath(library + QStringLiteral("/Reise")));
            PostPrepService service;
            service.setReaders(counting.readers());
            const MediaItem first = photo(a, 300, 200);
            const MediaItem second = photo(b, 300, 200);
            ASSERT_TRUE(finish(service.requestCrops(first, library)));
            ASSERT_TRUE(finish(service.requestCrops(second, library)));
            service.setCrop(UnitRect{0.1, 0.1, 0.3, 0.3}, QStringLiteral("1:1"), second, library);
            QList<kelvast::LibraryFile> files;
            for (const QString& path : c.listed)
                files.append(listedFile(path));
            // The paths that matter go into the middle of the long list, so a search that stops
            // early or skips a part would miss them.
            if (longList)
                files = others.mid(0, others.size() / 2) + files + others.mid(others.size() / 2);
            // Makes sure each run takes the way it is meant to test, should the bound ever change.
            ASSERT_EQ(files.size() > PostPrepService::pruneInPlaceUpTo, longList);
            ASSERT_TRUE(finish(service.load(library, files, true)));
            EXPECT_EQ(service.stored().crops.count(), c.crops);
            EXPECT_EQ(service.stored().chosenCrops.count(), c.chosen);
            QStringList crops = service.stored().crops.entries.keys();
            QStringList chosen = service.stored().chosenCrops.entries.keys();
            // Sorted, because the lists are compared between the two runs and the order of the
            // map's keys is not what is tested.
            crops.sort();
            chosen.sort();
            left.append({crops, chosen});
            written.append(postingJson()["crops"]["entries"].size());
        }
        EXPECT_EQ(left.first(), left.last()) << c.listed.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(written.first(), std::size_t(c.crops));
        EXPECT_EQ(written.last(), std::size_t(c.crops));
    }
}

TEST_F(PostPrepServiceTest, APruneOnThePoolKeepsWhatIsStoredWhileItRuns)
{
    PostPrepService service;
    service.setReaders(counting.readers());
    const MediaItem a = photo(QStringLiteral("Reise/a.jpg"), 300, 200);
    const MediaItem b = photo(QStringLiteral("Reise/b.jpg"), 300, 200);
    ASSERT_TRUE(finish(service.requestCrops(a, library)));
    ASSERT_TRUE(finish(service.requestCrops(b, library)));
    // Long enough to go to the pool; a list looked through in place would be done before the
    // hand-set crop below is made.
    QList<kelvast::LibraryFile> longWithoutB;
    for (qsizetype i = 0; i <= PostPrepService::pruneInPlaceUpTo; ++i)
        longWithoutB.append(listedFile(QStringLiteral("Andere/%1.jpg").arg(i)));
    longWithoutB.append(listedFile(QStringLiteral("Reise/a.jpg")));
    // A list without b, and before its answer can be back (it comes on this
    // thread) a hand-set crop of b: as if the list had been looked through
    // at once, b's crop proposal goes and the hand-set crop made after it
    // stays.
    const QFuture<void> pruned = service.prune(library, longWithoutB);
    service.setCrop(UnitRect{0.1, 0.1, 0.3, 0.3}, QStringLiteral("1:1"), b, library);
    // The answer is applied while this waits, so the store is checked after it. Applying it must
    // not drop what was stored since the prune was asked for.
    ASSERT_TRUE(finish(pruned));
    EXPECT_EQ(service.stored().crops.entries.keys(), QStringList{QStringLiteral("Reise/a.jpg")});
    EXPECT_EQ(service.stored().chosenCrops.entries.keys(), QStringList{QStringLiteral("Reise/b.jpg")});
    EXPECT_EQ(postingJson()["crops"]["entries"].size(), 1u);
    EXPECT_EQ(postingJson()["chosenCrops"]["entries"].size(), 1u);
}

TEST_F(PostPrepServiceTest, SetRootKeepsTheMapsForTheBoundLibraryAndEmptiesThemForAnother)
{
    PostPrepService service;
    service.setReaders(counting.readers());
    // Without a root there is no store; the first request binds the service to its library.
    EXPECT_FALSE(service.storeURL());
    const MediaItem video = clip();
    ASSERT_TRUE(finish(service.requestCover(video, library)));
    ASSERT_TRUE(finish(service.requestCrops(video, library)));
    service.setRoot(library);
    EXPECT_EQ(service.covers().size(), 1);
    EXPECT_EQ(service.proposals().size(), 1);
    int changes = 0;
    QObject::connect(&service, &PostPrepService::coversChanged, &service, [&] { ++changes; });
    service.setRoot(tempPath(QStringLiteral("Andere")));
    EXPECT_TRUE(service.covers().isEmpty());
    EXPECT_TRUE(service.proposals().isEmpty());
    // Emptying the covers is announced once.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(service.stored().covers.count(), 0);
    // Back: read from the file again, shown on the next request without a search.
    ASSERT_TRUE(finish(service.requestCover(video, library)));
    // Still the two calls from the start, one for the cover and one for the crops: the cover came
    // back from the file.
    EXPECT_EQ(counting.frameCalls.load(), 2);
    EXPECT_EQ(changes, 2);
    ASSERT_TRUE(finish(service.requestCover(video, library)));
    // The cover is already shown, so asking again changes nothing and sends no signal.
    EXPECT_EQ(changes, 2);
}

TEST_F(PostPrepServiceTest, ASearchEndingAfterALibrarySwitchLeavesTheNewLibraryAlone)
{
    const QString other = tempPath(QStringLiteral("Andere"));
    ASSERT_TRUE(QDir().mkpath(other + QStringLiteral("/Reise")));
    // The other library holds the same relative path with the same bytes, so a late result stored
    // there by mistake would find a matching key.
    ASSERT_TRUE(writePrepBytes(other + QStringLiteral("/Reise/clip.mp4"), "video"));
    PostPrepService service;
    service.setReaders(counting.readers());
    const MediaItem video = clip();
    counting.hold = true;
    QFuture<void> cover = service.requestCover(video, library);
    QFuture<void> crops = service.requestCrops(video, library);
    // Switches while both searches are held, so their results are sure to arrive under the new
    // root.
    service.setRoot(other);
    counting.hold = false;
    // Waiters are released even though the results are dropped; the checks below cover both
    // libraries, in memory and on disk.
    ASSERT_TRUE(finish(cover));
    ASSERT_TRUE(finish(crops));
    EXPECT_TRUE(service.covers().isEmpty());
    EXPECT_TRUE(service.proposals().isEmpty());
    EXPECT_EQ(service.stored().covers.count(), 0);
    EXPECT_EQ(service.stored().crops.count(), 0);
    EXPECT_FALSE(QFile::exists(SupportFile::url(QStringLiteral("posting"), other)));
    (void)SupportFile::waitForWrite(postingFile());
    EXPECT_FALSE(QFile::exists(postingFile()));
}

TEST_F(PostPrepServiceTest, ASearchOutlivingTheServiceEndsAndWaitersAreReleased)
{
    auto service = std::make_unique<PostPrepService>();
    service->setReaders(counting.readers());
    counting.hold = true;
    QFuture<void> cover = service->requestCover(clip(), library);
    // The service goes while its search is held, so the search ends with nobody left to take its
    // result, and the future must finish all the same.
    service.reset();
    counting.hold = false;
    EXPECT_TRUE(finish(cover));
    // The pool's part still reads the counting readers: let it end.
    kelvast::testing::waitForPools();
    (void)SupportFile::waitForWrite(postingFile());
    EXPECT_FALSE(QFile::exists(postingFile()));
}

// The second process of the test below: another opening of the lock file
// holds the instance lock, so this process is the read-only second instance.
TEST_F(PostPrepServiceTest, SecondInstanceKeepsResultsInMemory)
{
    // Skipped in a normal run, where this process could hold the instance lock itself and would
    // write the file.
    if (!qEnvironmentVariableIsSet("QUORVEL_TEST_SECOND_POSTING"))
        GTEST_SKIP() << "runs as the second process of ASecondInstanceWritesNoPostingFile";
    // Taken before the service is used and kept in a local for the rest of the test, so the lock
    // already counts as held elsewhere when a write is decided.
    const LockAttempt firstWindow =
        SupportFile::tryLock(SupportFile::supportFolder() + QLatin1Char('/') + kelvast::InstanceLock::fileName());
    ASSERT_EQ(firstWindow.state, LockState::held);
    ASSERT_EQ(SupportFile::instanceLockState(), LockState::heldElsewhere);
    PostPrepService service;
    service.setReaders(counting.readers());
    const MediaItem picture = photo(QStringLiteral("Reise/a.jpg"), 300, 200);
    ASSERT_TRUE(finish(service.requestCrops(picture, library)));
    service.setCrop(UnitRect{0.1, 0.1, 0.3, 0.3}, QStringLiteral("1:1"), picture, library);
    // Being read-only affects the file alone: results and hand-set crops still work for the
    // session.
    EXPECT_TRUE(service.cropProposal(QStringLiteral("Reise/a.jpg")));
    EXPECT_TRUE(service.hasChosenCrop(QStringLiteral("Reise/a.jpg"), QStringLiteral("1:1")));
    (void)SupportFile::waitForWrite(postingFile());
    EXPECT_FALSE(QFile::exists(postingFile()));
}

TEST_F(PostPrepServiceTest, ASecondInstanceWritesNoPostingFile)
{
    // The started process inherits the variable, so this keeps it from starting another process in
    // turn.
    if (qEnvironmentVariableIsSet("QUORVEL_TEST_SECOND_POSTING"))
        GTEST_SKIP() << "the second process runs its own half";
    // The test to run is named by text. Renaming that test means changing this string as well.
    expectSecondProcessPasses(QStringLiteral("PostPrepServiceTest.SecondInstanceKeepsResultsInMemory"),
                              QStringLiteral("QUORVEL_TEST_SECOND_POSTING"));
}

TEST_F(PostPrepServiceTest, TheFrameSamplerFindsTheCoverAndTheCropOfARealClip)
{
    // The FFmpeg sampler, the image analyser and the subject finder, on a
    // 10-s clip of 48 × 32 pixels.
    PostPrepService service;
    const QString path = QStringLiteral("Reise/echt.mp4");
    // A copy, so the service works on a file inside the library and the shared test data stays
    // untouched.
    ASSERT_TRUE(QFile::copy(kelvast::testing::sourcePath("files/tests/data/sampler-10s.mp4"),
                            library + QLatin1Char('/') + path));
    const MediaItem video = item(path, true);
    ASSERT_TRUE(finish(service.requestCover(video, library)));
    const std::optional<kelvast::CoverSuggestion> cover = service.coverSuggestion(path);
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->clip, path);
    // The length read from a real container need not be exactly 10 s. The chosen seconds below are
    // checked for their range alone, as they depend on what the analyser makes of the decoded
    // frames.
    EXPECT_NEAR(cover->duration, 10, 0.3);
    EXPECT_GE(cover->coverSecond, 0);
    EXPECT_LE(cover->coverSecond, cover->duration);
    EXPECT_GE(cover->openingSecond, 0);
    EXPECT_LE(cover->openingSecond, cover->duration);
    ASSERT_TRUE(finish(service.requestCrops(video, library)));
    const std::optional<kelvast::CropProposal> proposal = service.cropProposal(path);
    ASSERT_TRUE(proposal);
    ASSERT_EQ(proposal->crops.size(), 6);
    // A 3:2 picture: the 16:9 crop spans the whole width and 27/32 of the height.
    const UnitRect wide = proposal->crop(QStringLiteral("16:9"))->rect;
    EXPECT_NEAR(wide.width, 1, 1e-6);
    // 48 / 32 = 1.5 and 16 / 9 ≈ 1.778, so the height is 1.5 / 1.778 ≈ 0.844.
    EXPECT_NEAR(wide.height, (48.0 / 32.0) / (16.0 / 9.0), 1e-6);
    const kelvast::Json stored = postingJson();
    EXPECT_EQ(stored["covers"]["entries"][path.toStdString()]["stamp"]["size"], QFileInfo(video.url()).size());
    EXPECT_TRUE(stored["crops"]["entries"].contains(path.toStdString()));
}

} // namespace quorvel::testing
