// The sync run of the Unsplash service against a fake Unsplash API on
// 127.0.0.1, over a library of generated JPEGs in a temporary folder: the
// photos and totals read, thumbnails hashed once, the originals measured
// once per size and date and hashed only where they fit, camera data asked
// only where the matcher needs it, and the failures that keep what was
// known. Also the originals scan on its own (its prefilter and its index),
// the end-to-end run over the real application model and library store,
// and the runs that must write nothing: another library, an unplugged disk.

#include "Quorvel/tests/UnsplashSyncTestSupport.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "Quorvel/UnsplashService/UnsplashService.h"
#include "files/VolumeCheck.h"
#include "unsplash/UnsplashHash.h"
#include "unsplash/UnsplashOriginalIndex.h"
#include "unsplash/UnsplashPortfolio.h"
#include "unsplash/UnsplashSnapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace quorvel::testing {

using namespace detail_unsplashsynctest;
using kelvast::PixelSize;
using kelvast::unsplash::UnsplashOriginalIndex;
using kelvast::unsplash::UnsplashPortfolio;
using kelvast::unsplash::UnsplashPortfolioState;

class UnsplashSyncTest : public UnsplashSyncTestBase {};

TEST_F(UnsplashSyncTest, AUserWithoutPhotosStillScansTheOriginalsAndSavesAnEmptySnapshot)
{
    const LibraryFile file = addPhoto("2026/Alpen/a.jpg", unsplashSyncPicture(300, 200, 1));
    // The library listing is set directly, without a scan and without camera data.
    services.library->fill({file}, {});
    answerPhotos(kelvast::Json::array());
    UnsplashService& unsplash = makeService();

    ASSERT_TRUE(syncDone());
    ASSERT_TRUE(unsplash.snapshot());
    EXPECT_TRUE(unsplash.snapshot()->photos.isEmpty());
    EXPECT_TRUE(unsplash.snapshot()->matches.isEmpty());
    // The run takes its time from the fixture's clock, so the date can be compared exactly.
    EXPECT_EQ(unsplash.snapshot()->fetchedAt, unsplashSyncNow);
    ASSERT_TRUE(unsplash.snapshot()->profile);
    EXPECT_EQ(unsplash.snapshot()->profile->views, 5000);
    EXPECT_EQ(unsplash.lastError(), std::nullopt);
    EXPECT_EQ(unsplash.progress(), std::nullopt);
    EXPECT_EQ(unsplash.rateLimit().remaining, 41);
    // No thumbnail, no camera data; the originals were still measured.
    for (const LocalServer::Request& request : server.requests()) {
        EXPECT_EQ(request.target.find("/thumb/"), std::string::npos) << request.target;
        // rfind with position 0 matches only at the start, so this catches requests for a single
        // photo but not the list under "/users/…/photos".
        EXPECT_EQ(request.target.rfind("/photos/", 0), std::string::npos) << request.target;
    }
    // The scan of the originals does not depend on there being any Unsplash photo to compare with.
    EXPECT_EQ(unsplash.lastIndexCounts().measured, 1);
    // The snapshot is written in the background, so the file may appear after the run has ended.
    ASSERT_TRUE(waitFor([&] { return UnsplashSnapshot::load(snapshotFile()) == unsplash.snapshot(); }));
    const UnsplashOriginalIndex index = UnsplashOriginalIndex::load(indexFile());
    ASSERT_EQ(index.entries.size(), 1);
    EXPECT_EQ(index.entries.first().pixels, (PixelSize{300, 200}));
    // With no Unsplash photo there is no size or ratio to fit, so the file is measured but not
    // hashed.
    EXPECT_FALSE(index.entries.first().hash);
}

TEST_F(UnsplashSyncTest, ASyncPairsPhotosWithOriginalsAndTheSecondRunCostsOnlyWhatChanged)
{
    // Three different shapes: ratios 1.5, 2:3 and 4. The third fits neither Unsplash photo below,
    // so it gets measured without being hashed.
    const QImage alps = unsplashSyncPicture(300, 200, 11);
    const QImage sea = unsplashSyncPicture(200, 300, 12);
    const QImage other = unsplashSyncPicture(400, 100, 13);
    QList<LibraryFile> files{addPhoto("2026/Alpen/a.jpg", alps), addPhoto("2025/Meer/m.jpg", sea),
                             addPhoto("2025/Meer/x.jpg", other)};
    services.library->fill(files, {});
    const std::string origin = server.origin();
    // pA has exactly the pixels of a.jpg, while pM is ten times as large as m.jpg and can only be
    // found by its ratio.
    answerPhotos(kelvast::Json::array({unsplashSyncApiPhoto(origin, "pA", 300, 200, std::nullopt, 120),
                                       unsplashSyncApiPhoto(origin, "pM", 2000, 3000, std::nullopt, 80)}));
    // The thumbnails are made from the same pictures as the originals, so their hashes can agree.
    answerThumbnail("pA", alps);
    answerThumbnail("pM", sea);
    // Marked before: the sea photo becomes online through the run.
    UnsplashPortfolio marked;
    marked.mark(unsplashSyncPath("2025/Meer/m.jpg"), unsplashSyncNow.addDays(-3));
    // Saved before the service is made, so the service finds the mark when it loads the portfolio.
    marked.save(portfolioFile());
    UnsplashService& unsplash = makeService();
    QSignalSpy progress(&unsplash, &UnsplashService::progressChanged);
    std::vector<QString> sentences;
    QObject::connect(&unsplash, &UnsplashService::progressChanged, [&] {
        // The progress is empty again once the run ends, and that last change carries no sentence.
        if (unsplash.progress())
            sentences.push_back(*unsplash.progress());
    });

    ASSERT_TRUE(syncDone());
    ASSERT_TRUE(unsplash.snapshot());
    const UnsplashSnapshot first = *unsplash.snapshot();
    ASSERT_EQ(first.matches.size(), 2);
    EXPECT_EQ(first.match(unsplashSyncPath("2026/Alpen/a.jpg"))->photoID, "pA");
    EXPECT_EQ(first.match(unsplashSyncPath("2026/Alpen/a.jpg"))->views, 120);
    // By shape: 2000 × 3000 has the sea file's ratio.
    EXPECT_EQ(first.match(unsplashSyncPath("2025/Meer/m.jpg"))->photoID, "pM");
    // The hashes of both thumbnails are kept in the snapshot, which lets the second run skip the
    // downloads.
    EXPECT_EQ(first.hashes.size(), 2);
    // The alps photo was matched too, but it had not been marked, so only the sea photo counts as
    // newly online.
    EXPECT_EQ(unsplash.freshlyOnline(), QList<RelativePath>{unsplashSyncPath("2025/Meer/m.jpg")});
    EXPECT_EQ(unsplash.portfolio().entries[0].state, UnsplashPortfolioState::online);
    EXPECT_EQ(unsplash.portfolio().entries[0].photoID, QStringLiteral("pM"));
    EXPECT_EQ(unsplash.statusLine().endsWith(" · 2 in deiner Bibliothek"), true) << unsplash.statusLine().toStdString();
    ASSERT_TRUE(waitFor([&] {
        const auto saved = UnsplashPortfolio::load(portfolioFile());
        return saved && saved->entries.size() == 1 && saved->entries[0].state == UnsplashPortfolioState::online;
    }));
    ASSERT_TRUE(waitFor([&] { return UnsplashSnapshot::load(snapshotFile()) == first; }));
    // Every sentence in order of the steps.
    ASSERT_GE(sentences.size(), 4u);
    EXPECT_EQ(sentences[0], "Lese deine Fotos bei Unsplash …");
    EXPECT_EQ(sentences[1], "Vergleiche Vorschaubilder · 1 von 2");
    EXPECT_EQ(sentences[2], "Vergleiche Vorschaubilder · 2 von 2");
    EXPECT_EQ(sentences[3], "Lese Maße der Originale · 0 von 3");
    // The counts are reused, measured and hashed: all three files are new, and the two whose size
    // or shape fits are hashed.
    EXPECT_EQ(unsplash.lastIndexCounts(), (UnsplashService::IndexCounts{0, 3, 2}));

    // The second run: no thumbnail for a known photo, no measuring of an
    // unchanged file; the changed file is measured again.
    server.clearLog();
    const QImage changed = unsplashSyncPicture(400, 100, 14);
    ASSERT_TRUE(unsplashSyncWriteJpeg(library + QStringLiteral("/2025/Meer/x.jpg"), changed));
    QFile touched(library + QStringLiteral("/2025/Meer/x.jpg"));
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    // An index entry holds for one size and date. A time 60 seconds ahead makes sure the date
    // differs even if the file was rewritten within the same tick of the file system's clock.
    ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTimeUtc().addSecs(60), QFileDevice::FileModificationTime));
    touched.close();
    // The listing carries size and date, so it has to be read from the disk again; the old entry
    // would still describe the first version.
    files[2] = unsplashSyncListed(library, "2025/Meer/x.jpg");
    services.library->fill(files, {});
    // One hour later, so that fetchedAt shows the second run stored its own time.
    clock = unsplashSyncNow.addSecs(3600);
    ASSERT_TRUE(syncDone());
    EXPECT_TRUE(server.requests("GET", "/thumb/pA").empty());
    EXPECT_TRUE(server.requests("GET", "/thumb/pM").empty());
    // a.jpg and m.jpg come from the index. x.jpg is measured again and, still 400 × 100, is not
    // hashed.
    EXPECT_EQ(unsplash.lastIndexCounts(), (UnsplashService::IndexCounts{2, 1, 0}));
    EXPECT_EQ(unsplash.snapshot()->matches, first.matches);
    // The date moves on although the matches are the same as before.
    EXPECT_EQ(unsplash.snapshot()->fetchedAt, unsplashSyncNow.addSecs(3600));
    // Already online: nothing new this time.
    EXPECT_TRUE(unsplash.freshlyOnline().isEmpty());
}

TEST_F(UnsplashSyncTest, TheScanHashesOnlyFilesWhoseSizeOrShapeFitsAndKeepsAnEntryForEveryFile)
{
    // One generated file per row; hashed says whether it should pass the check of size and shape.
    struct Case {
        const char* name;
        int width;
        int height;
        bool hashed;
    };
    // The Unsplash photo is 3000 × 2000 (ratio 1.5).
    const std::vector<Case> cases{
        {"exact size", 3000, 2000, true},        {"same shape", 300, 200, true},     {"within 1 %", 1490, 1000, true},
        {"just outside 1 %", 1480, 1000, false}, {"another shape", 200, 300, false},
    };
    UnsplashService::OriginalsInput input;
    input.libraryFolder = library;
    input.indexFile = indexFile();
    input.sizes = {PixelSize{3000, 2000}};
    // The tolerance is relative to this ratio: 1490 × 1000 gives 1.49, about 0.67 % off, and
    // passes; 1480 × 1000 gives 1.48, about 1.33 % off, and does not. An upright 200 × 300 is not
    // turned to fit.
    input.ratios = {1.5};
    for (size_t i = 0; i < cases.size(); ++i) {
        const QString path = QStringLiteral("Fälle/%1.jpg").arg(i);
        ASSERT_TRUE(unsplashSyncWriteJpeg(library + QLatin1Char('/') + path,
                                          unsplashSyncPicture(cases[i].width, cases[i].height, unsigned(20 + i))));
        // Size and date are taken from the file just written, as a scan of the library would list
        // them.
        input.candidates.append(unsplashSyncListed(library, path.toUtf8().constData()));
    }
    // A file listed but gone: skipped without an entry.
    input.candidates.append(LibraryFile{unsplashSyncPath("Fälle/weg.jpg"), 10, unsplashSyncNow});
    // Only the first file gets a camera model, which makes it recognisable in the result.
    input.cameraModels.insert(unsplashSyncPath("Fälle/0.jpg"), QStringLiteral("ILCE-7RM5"));
    std::vector<qint64> reported;

    UnsplashService::IndexCounts counts;
    const QList<kelvast::unsplash::UnsplashMatcher::Original> originals = UnsplashService::indexOriginals(
        input, [&](qint64 done) { reported.push_back(done); }, &counts);
    // Six candidates stay below the reporting step of 200, so only the call at the start is made.
    EXPECT_EQ(reported, std::vector<qint64>{0});
    const UnsplashOriginalIndex index = UnsplashOriginalIndex::load(indexFile());
    // Five entries for six candidates: the file that is gone leaves none.
    EXPECT_EQ(index.entries.size(), qsizetype(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const QString path = QStringLiteral("Fälle/%1.jpg").arg(i);
        ASSERT_TRUE(index.entries.contains(path));
        EXPECT_EQ(index.entries[path].pixels, (PixelSize{cases[i].width, cases[i].height}));
        // A file that does not fit still has its pixels in the index, so the next scan need not
        // open it again.
        EXPECT_EQ(index.entries[path].hash.has_value(), cases[i].hashed);
        const bool handed = std::any_of(originals.cbegin(), originals.cend(),
                                        [&](const auto& original) { return original.path.toString() == path; });
        // Only hashed files are handed on to the matcher; the others could not be paired anyway.
        EXPECT_EQ(handed, cases[i].hashed);
    }
    ASSERT_FALSE(originals.isEmpty());
    EXPECT_EQ(originals[0].cameraModel, QStringLiteral("ILCE-7RM5"));
    EXPECT_TRUE(originals[0].hash);
    // Nothing reused on the first scan, five files measured, three of them hashed.
    EXPECT_EQ(counts, (UnsplashService::IndexCounts{0, 5, 3}));

    // Progress every 200 files.
    reported.clear();
    // With these there are 456 candidates, so progress is reported at 0, 200 and 400; the final
    // 456 is not reported. The added files do not exist and cost no measuring.
    for (int i = 0; i < 450; ++i)
        input.candidates.append(LibraryFile{*RelativePath::make(QStringLiteral("weg/%1.jpg").arg(i)), 1, {}});
    UnsplashService::indexOriginals(
        input, [&](qint64 done) { reported.push_back(done); }, &counts);
    EXPECT_EQ(reported, (std::vector<qint64>{0, 200, 400}));
    // The second call finds the five entries the first one saved in the index file.
    EXPECT_EQ(counts.reused, 5);
    EXPECT_EQ(counts.measured, 0);
}

TEST_F(UnsplashSyncTest, CameraDataIsCarriedOverAndAskedOnlyWhereTheMatcherNeedsIt)
{
    // Two copies of one picture from two cameras: only the camera tells
    // which is the original.
    const QImage twin = unsplashSyncPicture(300, 200, 31);
    const QImage lake = unsplashSyncPicture(200, 300, 32);
    const QList<LibraryFile> files{addPhoto("A/sony.jpg", twin), addPhoto("A/fuji.jpg", twin),
                                   addPhoto("B/see.jpg", lake), addPhoto("B/see-kopie.jpg", lake)};
    QHash<kelvast::RelativePath, kelvast::MediaMetadata> metadata;
    // The models differ within each pair, which leaves the camera as the only way to decide.
    metadata[unsplashSyncPath("A/sony.jpg")].model = QStringLiteral("ILCE-7RM5");
    metadata[unsplashSyncPath("A/fuji.jpg")].model = QStringLiteral("X-T5");
    metadata[unsplashSyncPath("B/see.jpg")].model = QStringLiteral("ILCE-7RM5");
    metadata[unsplashSyncPath("B/see-kopie.jpg")].model = QStringLiteral("X-T5");
    services.library->fill(files, metadata);
    const std::string origin = server.origin();
    // The photo list names no camera for either photo, so both pairs are undecided after the first
    // matching.
    answerPhotos(kelvast::Json::array(
        {unsplashSyncApiPhoto(origin, "pT", 3000, 2000), unsplashSyncApiPhoto(origin, "pL", 2000, 3000)}));
    answerThumbnail("pT", twin);
    answerThumbnail("pL", lake);
    // The camera comes only with the single photo. The right original is the second file of one
    // pair and the first of the other, so picking by position could not pass.
    answerJson("GET", "/photos/pT", 200, unsplashSyncApiPhoto(origin, "pT", 3000, 2000, "X-T5"));
    answerJson("GET", "/photos/pL", 200, unsplashSyncApiPhoto(origin, "pL", 2000, 3000, "ILCE-7RM5"));
    UnsplashService& unsplash = makeService();
    std::vector<QString> sentences;
    QObject::connect(&unsplash, &UnsplashService::progressChanged, [&] {
        if (unsplash.progress())
            sentences.push_back(*unsplash.progress());
    });

    ASSERT_TRUE(syncDone());
    ASSERT_TRUE(unsplash.snapshot());
    // The second matching decides, with the camera data just read.
    EXPECT_EQ(unsplash.snapshot()->match(unsplashSyncPath("A/fuji.jpg"))->photoID, "pT");
    EXPECT_EQ(unsplash.snapshot()->match(unsplashSyncPath("B/see.jpg"))->photoID, "pL");
    EXPECT_EQ(unsplash.snapshot()->matches.size(), 2);
    EXPECT_EQ(unsplash.snapshot()->photo(QStringLiteral("pT"))->exif->model, QStringLiteral("X-T5"));
    // Searched for rather than read at a fixed place, since the number of sentences before it does
    // not matter here.
    EXPECT_TRUE(std::find(sentences.begin(), sentences.end(), QStringLiteral("Frage Kamera-Daten · 2 von 2"))
                != sentences.end());

    // The next run: the photo list carries no camera data, the previous
    // read's stays; nothing is asked again.
    server.clearLog();
    // The camera data now comes from the previous snapshot, so the pairs are decided without a
    // further request.
    ASSERT_TRUE(syncDone());
    EXPECT_TRUE(server.requests("GET", "/photos/pT").empty());
    EXPECT_TRUE(server.requests("GET", "/photos/pL").empty());
    EXPECT_EQ(unsplash.snapshot()->photo(QStringLiteral("pT"))->exif->model, QStringLiteral("X-T5"));
    EXPECT_EQ(unsplash.snapshot()->matches.size(), 2);

    // Without camera data anywhere, the first failure ends the asking.
    UnsplashSnapshot bare = *unsplash.snapshot();
    // Works on a copy of the snapshot and removes the camera data, as if it had never been read.
    for (auto& photo : bare.photos)
        photo.exif.reset();
    // The service's pending writes end first.
    service.reset();
    // Written only after the old service is gone; a late write of its own would put the camera
    // data back.
    bare.save(snapshotFile());
    // The reference named unsplash belonged to the old service and must not be used any more, so
    // the checks below go through service.
    makeService();
    // Replaces the earlier good answer for the first of the two photos.
    answerJson("GET", "/photos/pT", 500, kelvast::Json::object());
    server.clearLog();
    ASSERT_TRUE(syncDone());
    EXPECT_EQ(server.requests("GET", "/photos/pT").size(), 1u);
    // One failure is enough: the second photo is not asked about, although its answer would still
    // be there.
    EXPECT_TRUE(server.requests("GET", "/photos/pL").empty());
    // With the camera unknown the pairs stay undecided, and no original is matched by guess.
    EXPECT_TRUE(service->snapshot()->matches.isEmpty());
    // Missing camera data does not make the run a failed one.
    EXPECT_EQ(service->lastError(), std::nullopt);
}

TEST_F(UnsplashSyncTest, AFailedPhotoListKeepsWhatWasKnownAndNeverLeavesTheRunGoing)
{
    const LibraryFile file = addPhoto("2026/Alpen/a.jpg", unsplashSyncPicture(300, 200, 41));
    services.library->fill({file}, {});
    UnsplashSnapshot earlier(QStringLiteral("alex"), unsplashSyncNow.addDays(-1));
    // A match from an earlier run, which both failures below must leave in place.
    earlier.matches = {{unsplashSyncPath("2026/Alpen/a.jpg"), QStringLiteral("pA"), 120, 7, {}, {}}};
    earlier.save(snapshotFile());
    // The raw bytes are compared later, so even a rewrite with changed details would be noticed.
    const QByteArray before = bytesOf(snapshotFile());
    defaults().setString(QStringLiteral("unsplashUsername"), QStringLiteral("alex"));
    UnsplashService& unsplash = makeService();
    ASSERT_TRUE(unsplash.snapshot());

    // The hour's budget is used up.
    answerJson("GET", "/users/alex/photos", 429, kelvast::Json::object(), {{"X-Ratelimit-Remaining", "0"}});
    ASSERT_TRUE(syncDone());
    const QString limited =
        QStringLiteral("Unsplash lässt diese Stunde keine weiteren Anfragen zu. Quorvel macht später weiter.");
    EXPECT_EQ(unsplash.lastError(), limited);
    EXPECT_EQ(unsplash.statusLine(), limited);
    EXPECT_EQ(unsplash.rateLimit().remaining, 0);
    ASSERT_TRUE(unsplash.snapshot());
    EXPECT_EQ(unsplash.snapshot()->matches, earlier.matches);
    // The reason is noted in the snapshot in memory, while the file on disk keeps its old bytes.
    EXPECT_EQ(unsplash.snapshot()->lastError, limited);
    EXPECT_EQ(unsplash.progress(), std::nullopt);
    // A failed photo list ends the run before the statistics are asked for, which would cost
    // another request.
    EXPECT_TRUE(server.requests("GET", "/users/alex/statistics").empty());
    EXPECT_EQ(bytesOf(snapshotFile()), before);

    // Unsplash down: the snapshot and the rate limit stay as they were.
    const std::optional<UnsplashSnapshot> kept = unsplash.snapshot();
    const kelvast::unsplash::UnsplashRateLimit limit = unsplash.rateLimit();
    // No server is expected on this local port, so the request fails without an answer and there
    // is no header from which to read a new rate limit.
    defaults().setString(QStringLiteral("unsplashApiBase"), QStringLiteral("http://127.0.0.1:9"));
    ASSERT_TRUE(syncDone());
    EXPECT_EQ(unsplash.lastError(), QStringLiteral("Unsplash war nicht erreichbar."));
    EXPECT_EQ(unsplash.snapshot(), kept);
    EXPECT_EQ(unsplash.rateLimit(), limit);
    EXPECT_EQ(bytesOf(snapshotFile()), before);
    // A run still marked as going would keep every later sync from starting.
    EXPECT_FALSE(unsplash.isSyncing());
}

TEST_F(UnsplashSyncTest, WithoutANameOrKeyOnlyTheReasonIsSetAndASecondStartWhileOneRunsDoesNothing)
{
    // Starts without a user name and access key.
    UnsplashService& unsplash = makeService(false);
    ASSERT_TRUE(syncDone());
    // Both are missing here, and the name is asked for first.
    EXPECT_EQ(unsplash.lastError(), QStringLiteral("Trag deinen Unsplash-Benutzernamen ein."));
    unsplash.setUsername(QStringLiteral("alex"));
    ASSERT_TRUE(syncDone());
    EXPECT_EQ(unsplash.lastError(), QStringLiteral("Ohne Access Key kann Quorvel Unsplash nicht fragen."));
    // Both runs ended before the first request.
    EXPECT_TRUE(server.requests().empty());

    unsplash.setStoredAccessKey(QStringLiteral("key-1"));
    answerPhotos(kelvast::Json::array());
    // The flags are shared with the continuations, which may still run after a failed assertion
    // has left this function.
    auto first = std::make_shared<bool>(false);
    auto second = std::make_shared<bool>(false);
    QCoro::Task<> running = unsplash.sync().then([first] { *first = true; });
    // The coroutine starts at once and runs to its first wait, so the flag is set before sync
    // returns.
    EXPECT_TRUE(unsplash.isSyncing());
    // Started while the first runs: it ends at once and asks nothing.
    QCoro::Task<> again = unsplash.sync().then([second] { *second = true; });
    ASSERT_TRUE(waitFor([first, second] { return *first && *second; }));
    EXPECT_FALSE(unsplash.isSyncing());
    // Two starts, but a single request for the photo list.
    EXPECT_EQ(server.requests("GET", "/users/alex/photos").size(), 1u);
}

TEST_F(UnsplashSyncTest, ARunWhoseLibraryChangesBetweenTwoStepsWritesNothingIntoTheOther)
{
    const QImage alps = unsplashSyncPicture(300, 200, 51);
    services.library->fill({addPhoto("2026/Alpen/a.jpg", alps)}, {});
    answerPhotos(kelvast::Json::array({unsplashSyncApiPhoto(server.origin(), "pA", 300, 200)}));
    answerThumbnail("pA", alps);
    UnsplashPortfolio otherPortfolio;
    // The other library marks the same relative path. A run that applied its matches to the wrong
    // library would turn this entry from candidate to online.
    otherPortfolio.mark(unsplashSyncPath("2026/Alpen/a.jpg"), unsplashSyncNow.addDays(-1));
    const QString otherPortfolioFile = SupportFile::url(QStringLiteral("unsplash-portfolio"), otherLibrary);
    otherPortfolio.save(otherPortfolioFile);
    // Kept as raw bytes to show afterwards that the file was not written, not even with equal
    // content.
    const QByteArray otherBytes = bytesOf(otherPortfolioFile);

    // Each pass changes the library at a different step of the run.
    for (const int step : {7, 9, 11, 12}) {
        SCOPED_TRACE(step);
        // The pass before left the other library set, so every pass has to go back to the first
        // one.
        services.library->setFolder(library);
        UnsplashService& unsplash = makeService();
        // The hook is called from inside the run and changes the folder while the run is waiting
        // between two steps.
        onStep = [&, step](int reached) {
            if (reached == step)
                services.library->setFolder(otherLibrary);
        };
        ASSERT_TRUE(syncDone());
        // The hook refers to this test's variables and must not be called after the switch has
        // been made.
        onStep = {};
        EXPECT_EQ(unsplash.progress(), std::nullopt);
        EXPECT_FALSE(unsplash.snapshot());
        // The service now shows the other library's portfolio with its single mark, still a
        // candidate.
        EXPECT_EQ(unsplash.portfolio().entries.size(), 1);
        EXPECT_EQ(unsplash.portfolio().entries[0].state, UnsplashPortfolioState::candidate);
        EXPECT_TRUE(unsplash.freshlyOnline().isEmpty());
        // Waits for the portfolio writes, so that a wrong one would be on the disk before the
        // bytes are compared.
        unsplash.savePortfolio().waitForFinished();
        EXPECT_FALSE(QFile::exists(SupportFile::url(QStringLiteral("unsplash"), otherLibrary)));
        EXPECT_EQ(bytesOf(otherPortfolioFile), otherBytes);
        // The first library gets no snapshot either: the run is dropped as a whole and not
        // finished for the folder it began with.
        EXPECT_FALSE(QFile::exists(snapshotFile()));
    }
}

TEST_F(UnsplashSyncTest, ALibraryThatIsNotReadyIsNotSyncedAtAll)
{
    services.library->fill({addPhoto("2026/Alpen/a.jpg", unsplashSyncPicture(300, 200, 61))}, {});
    answerPhotos(kelvast::Json::array());
    UnsplashService& unsplash = makeService();
    // Both states mean that the file list cannot be relied on: the folder is away, or the scan is
    // not complete.
    for (const LibraryStore::State state : {LibraryStore::State::offline, LibraryStore::State::scanning}) {
        services.library->setState(state);
        ASSERT_TRUE(syncDone());
        EXPECT_FALSE(unsplash.snapshot());
        // An unready library is no error, so the user gets no message about it.
        EXPECT_EQ(unsplash.lastError(), std::nullopt);
        // The run stops before the first request and so uses up none of the hourly limit.
        EXPECT_TRUE(server.requests().empty());
        EXPECT_FALSE(QFile::exists(snapshotFile()));
        EXPECT_FALSE(QFile::exists(indexFile()));
    }
}

// ---- end to end ------------------------------------------------------------------

/// The real library store: it scans the folder and reads the camera models.
class UnsplashEndToEndServices : public UnsplashSyncServices {
public:
    std::unique_ptr<LibraryStore> makeLibraryStore() override { return std::make_unique<LibraryStore>(); }
};

class UnsplashSyncEndToEndTest : public KeychainAppTest {
protected:
    // Declared first: the server outlives the model's connections.
    LocalServer server;
    // The model is given a pointer to these services, so they are declared before it and destroyed
    // after it.
    UnsplashEndToEndServices services;
    std::unique_ptr<AppModel> model;
    void TearDown() override
    {
        // The model goes first, while the test environment that the base class takes down still
        // exists.
        model.reset();
        KeychainAppTest::TearDown();
    }
};

TEST_F(UnsplashSyncEndToEndTest, TheModelsServicePairsUnsplashPhotosWithTheLibrarysOriginals)
{
    const QString library = tempPath(QStringLiteral("Fotos"));
    // The two originals have the ratios 3:2 and 2:3 of the Unsplash photos at a tenth of their
    // size. The third file is square and fits none of them.
    const QImage alps = unsplashSyncPicture(600, 400, 71);
    const QImage sea = unsplashSyncPicture(400, 600, 72);
    ASSERT_TRUE(
        unsplashSyncWriteJpeg(library + QStringLiteral("/2026 Alpen/DSC0001.jpg"), alps, QStringLiteral("ILCE-7RM5")));
    ASSERT_TRUE(
        unsplashSyncWriteJpeg(library + QStringLiteral("/2025 Meer/DSC0100.jpg"), sea, QStringLiteral("ILCE-7RM5")));
    ASSERT_TRUE(unsplashSyncWriteJpeg(library + QStringLiteral("/2025 Meer/DSC0101.jpg"),
                                      unsplashSyncPicture(500, 500, 73), QStringLiteral("ILCE-7RM5")));
    // Skipped rather than failed where the system gives no identity for the volume.
    if (!kelvast::VolumeCheck::identityOf(library))
        GTEST_SKIP() << "no volume identity here";
    const std::string origin = server.origin();
    const auto json = [this](const std::string& path, const kelvast::Json& body) {
        // The body is turned into text here and copied into the handler, which answers long after
        // this call has returned.
        const std::string text = body.dump();
        server.handle("GET", path, [text](const LocalServer::Request&) {
            LocalServer::Answer reply = LocalServer::Answer::text(200, text);
            reply.header("Content-Type", "application/json");
            reply.header("X-Ratelimit-Limit", "50");
            reply.header("X-Ratelimit-Remaining", "48");
            return reply;
        });
    };
    json("/users/lena/photos",
         kelvast::Json::array({unsplashSyncApiPhoto(origin, "alpen1", 6000, 4000, "ILCE-7RM5", 2345),
                               unsplashSyncApiPhoto(origin, "meer1", 4000, 6000, "ILCE-7RM5", 870),
                               unsplashSyncApiPhoto(origin, "fremd", 5000, 1000)}));
    json("/users/lena/statistics",
         kelvast::Json{{"username", "lena"}, {"views", {{"total", 3215}}}, {"downloads", {{"total", 321}}}});
    // Thumbnails are served for two of the three photos. The one named fremd has none, which is
    // why three photos but only two hashes are saved below.
    for (const auto& [id, picture] : {std::pair{std::string("alpen1"), alps}, std::pair{std::string("meer1"), sea}}) {
        // Reduced to 200 pixels in width and saved as a new JPEG, so the hashes have to agree
        // across a change of size and compression.
        const std::string body =
            unsplashSyncJpegBytes(picture.scaledToWidth(200, Qt::SmoothTransformation)).toStdString();
        server.handle("GET", "/thumb/" + id, [body](const LocalServer::Request&) {
            LocalServer::Answer reply = LocalServer::Answer::text(200, body);
            reply.header("Content-Type", "image/jpeg");
            return reply;
        });
    }
    // Set before the model is made, so that its service talks to the local server from the start.
    defaults().setString(QStringLiteral("unsplashApiBase"), QString::fromStdString(origin));
    defaults().setString(QStringLiteral("unsplashWebBase"), QStringLiteral("https://unsplash.example"));

    model = std::make_unique<AppModel>(&services);
    model->library().choose(library);
    // The run refuses a library that is not ready, and the matcher can use the camera models, so
    // both have to be there first. The square file's model is not waited for, since no photo fits
    // it.
    ASSERT_TRUE(waitFor([&] {
        const LibraryStore& store = model->library();
        return store.state() == LibraryStore::State::ready && store.files().size() == 3
            && store.metadata().value(unsplashSyncPath("2026 Alpen/DSC0001.jpg")).model.has_value()
            && store.metadata().value(unsplashSyncPath("2025 Meer/DSC0100.jpg")).model.has_value();
    }));
    UnsplashService& unsplash = model->unsplash();
    unsplash.setUsername(QStringLiteral("lena"));
    unsplash.setStoredAccessKey(QStringLiteral("key-lena"));
    // Only this photo is marked. The sea photo is matched as well but must not appear as newly
    // online.
    unsplash.mark({QStringLiteral("2026 Alpen/DSC0001.jpg")});

    auto done = std::make_shared<bool>(false);
    QCoro::Task<> run = unsplash.sync().then([done] { *done = true; });
    ASSERT_TRUE(waitFor([done] { return *done; }));

    ASSERT_TRUE(unsplash.snapshot());
    EXPECT_EQ(unsplash.lastError(), std::nullopt);
    const UnsplashSnapshot snapshot = *unsplash.snapshot();
    // Two matches for three photos: the 5000 × 1000 one has no original of its shape.
    ASSERT_EQ(snapshot.matches.size(), 2);
    EXPECT_EQ(snapshot.match(unsplashSyncPath("2026 Alpen/DSC0001.jpg"))->photoID, "alpen1");
    EXPECT_EQ(snapshot.match(unsplashSyncPath("2025 Meer/DSC0100.jpg"))->photoID, "meer1");
    EXPECT_TRUE(unsplash.statusLine().startsWith("Zahlen von Unsplash, Stand ")) << unsplash.statusLine().toStdString();
    EXPECT_TRUE(unsplash.statusLine().endsWith(" · 2 in deiner Bibliothek")) << unsplash.statusLine().toStdString();
    // The key set above goes out in the Authorization header, behind the word Client-ID.
    EXPECT_EQ(server.requests("GET", "/users/lena/photos")[0].header("Authorization"), "Client-ID key-lena");
    const QString snapshotFile = SupportFile::url(QStringLiteral("unsplash"), library);
    const QString portfolioFile = SupportFile::url(QStringLiteral("unsplash-portfolio"), library);
    // The file keeps whole seconds: its matches and photos are the run's.
    ASSERT_TRUE(waitFor([&] {
        // The file is written in the background. Until it exists, load gives nothing and the wait
        // goes on.
        const auto saved = UnsplashSnapshot::load(snapshotFile);
        return saved && saved->matches == snapshot.matches && saved->photos.size() == 3 && saved->hashes.size() == 2;
    }));
    ASSERT_TRUE(waitFor([&] {
        const auto saved = UnsplashPortfolio::load(portfolioFile);
        return saved && saved->entries.size() == 1 && saved->entries[0].state == UnsplashPortfolioState::online;
    }));
    EXPECT_EQ(unsplash.freshlyOnline(), QList<RelativePath>{unsplashSyncPath("2026 Alpen/DSC0001.jpg")});

    // For a look at the running app: a home tree with the library at
    // <folder>/Fotos and the support files this run wrote for it there.
    if (const QByteArray keep = qgetenv("QUORVEL_UNSPLASH_KEEP"); !keep.isEmpty()) {
        const QString into = QString::fromLocal8Bit(keep);
        const QString kept = into + QStringLiteral("/Fotos");
        for (const LibraryFile& file : model->library().files()) {
            const QString copy = kept + QLatin1Char('/') + file.path.toString();
            QDir().mkpath(QFileInfo(copy).absolutePath());
            // QFile::copy does not replace an existing file, so a folder used before keeps its old
            // copies.
            QFile::copy(library + QLatin1Char('/') + file.path.toString(), copy);
        }
        // Support files are named by the library's folder. The copied library lies elsewhere, so
        // its files need the digest of the new path; under the old name the app would not find
        // them.
        const QString digest = SupportFile::libraryDigest(kept) + QStringLiteral(".json");
        const QString support = into + QStringLiteral("/.local/share/Brevlin/");
        // QFile::copy does not create folders, so both have to exist first.
        QDir().mkpath(support + QStringLiteral("unsplash"));
        QDir().mkpath(support + QStringLiteral("unsplash-portfolio"));
        QFile::copy(snapshotFile, support + QStringLiteral("unsplash/") + digest);
        QFile::copy(portfolioFile, support + QStringLiteral("unsplash-portfolio/") + digest);
    }
}

} // namespace quorvel::testing
