#include "Quorvel/RejectService/RejectService.h"
#include "Quorvel/Ratings/Ratings.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "Quorvel/tests/AppTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>

namespace quorvel::testing {

namespace detail_rejectservicetest {

using kelvast::RejectReason;
using Found = RejectService::Found;

/// A gray picture given as values 0 … 1 per pixel.
struct Grid {
    int width = 0;
    int height = 0;
    std::vector<double> values;

    Grid(int w, int h) : width(w), height(h), values(size_t(w) * size_t(h), 0.0) {}
    double& at(int x, int y) { return values[size_t(y) * size_t(width) + size_t(x)]; }
    double at(int x, int y) const { return values[size_t(y) * size_t(width) + size_t(x)]; }

    template <typename F> static Grid made(int w, int h, F value)
    {
        Grid grid(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                grid.at(x, y) = value(x, y);
        return grid;
    }

    /// A box blur of the radii along x and along y (edges clamped).
    Grid blurred(int rx, int ry) const
    {
        Grid across(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                double sum = 0;
                for (int d = -rx; d <= rx; ++d)
                    sum += at(std::clamp(x + d, 0, width - 1), y);
                across.at(x, y) = sum / (2 * rx + 1);
            }
        Grid result(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                double sum = 0;
                for (int d = -ry; d <= ry; ++d)
                    sum += across.at(x, std::clamp(y + d, 0, height - 1));
                result.at(x, y) = sum / (2 * ry + 1);
            }
        return result;
    }

    bool saveJpeg(const QString& path) const
    {
        QImage image(width, height, QImage::Format_Grayscale8);
        for (int y = 0; y < height; ++y) {
            uchar* line = image.scanLine(y);
            for (int x = 0; x < width; ++x)
                line[x] = uchar(std::lround(std::clamp(at(x, y), 0.0, 1.0) * 255));
        }
        QDir().mkpath(QFileInfo(path).absolutePath());
        return image.save(path, "JPG", 95);
    }
};

Grid flatFrame(double value)
{
    return Grid::made(240, 180, [value](int, int) { return value; });
}

Grid noiseFrame(unsigned seed, int side = 240)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(0.1, 0.9);
    return Grid::made(side, side * 3 / 4, [&](int, int) { return uniform(random); });
}

/// Large light and dark squares: clear structure, both directions alike.
Grid checkerFrame()
{
    return Grid::made(240, 180, [](int x, int y) { return ((x / 40 + y / 40) % 2) ? 0.8 : 0.2; });
}

/// Light and dark bands across the frame.
Grid bandFrame()
{
    return Grid::made(240, 180, [](int, int y) { return (y / 40) % 2 ? 0.8 : 0.2; });
}

kelvast::RelativePath rejectPath(const QString& text)
{
    return *kelvast::RelativePath::make(text);
}

} // namespace detail_rejectservicetest

class RejectServiceTest : public AppCoreTest {
protected:
    using Analysis = RejectService::Analysis;
    using Found = detail_rejectservicetest::Found;
    using Grid = detail_rejectservicetest::Grid;

    void SetUp() override
    {
        AppCoreTest::SetUp();
        m_library = tempPath(QStringLiteral("Bibliothek"));
        ASSERT_TRUE(QDir().mkpath(m_library));
    }

    /// The environment of the tests: the real measurement, counted, and the
    /// real write, with the cache size of every save noted.
    RejectService::Environment environment()
    {
        RejectService::Environment made = RejectService::Environment::standard();
        made.measure = [this](const QString& file) {
            ++m_measured;
            return RejectService::measure(file);
        };
        made.save = [this](const kelvast::Json& value, const QString& path) {
            m_saves.append(qsizetype(value.at("cache").at("entries").size()));
            return SupportFile::save(value, path);
        };
        return made;
    }

    /// Writes the picture as a photo of the library and lists it as its file.
    kelvast::LibraryFile photo(const QString& path, const Grid& grid)
    {
        const QString file = QDir(m_library).filePath(path);
        EXPECT_TRUE(grid.saveJpeg(file)) << path.toStdString();
        return listed(path);
    }
    /// The library's listing entry of the file as it is now on disk.
    kelvast::LibraryFile listed(const QString& path) const
    {
        const QFileInfo info(QDir(m_library).filePath(path));
        kelvast::LibraryFile made;
        made.path = detail_rejectservicetest::rejectPath(path);
        made.size = info.exists() ? info.size() : 0;
        if (info.exists())
            made.modified = info.lastModified().toUTC();
        return made;
    }
    static kelvast::Trip trip(const QList<kelvast::LibraryFile>& photos)
    {
        kelvast::Trip made;
        made.folder = QStringLiteral("2026/Alpen");
        made.photos = photos;
        return made;
    }
    bool finished(const QFuture<void>& future)
    {
        return waitFor([&] { return future.isFinished(); });
    }

    QString m_library;
    std::atomic<int> m_measured = 0;
    QList<qsizetype> m_saves;
};

TEST_F(RejectServiceTest, GeneratedPhotosAreFoundForTheirReasons)
{
    using namespace detail_rejectservicetest;
    const QList<kelvast::LibraryFile> photos{
        photo(QStringLiteral("2026/Alpen/schwarz.jpg"), flatFrame(0.0)),
        photo(QStringLiteral("2026/Alpen/weiss.jpg"), flatFrame(1.0)),
        photo(QStringLiteral("2026/Alpen/grau.jpg"), flatFrame(0.5)),
        photo(QStringLiteral("2026/Alpen/rauschen.jpg"), noiseFrame(1)),
        photo(QStringLiteral("2026/Alpen/weich.jpg"), checkerFrame().blurred(12, 12).blurred(12, 12)),
        photo(QStringLiteral("2026/Alpen/verwackelt.jpg"), bandFrame().blurred(30, 10).blurred(30, 10)),
    };
    RejectService service(environment());
    const QFuture<void> run = service.analyse(trip(photos), m_library);
    ASSERT_TRUE(finished(run));

    const Found expected{
        {QStringLiteral("2026/Alpen/schwarz.jpg"), {RejectReason::lensCap}},
        {QStringLiteral("2026/Alpen/weiss.jpg"), {RejectReason::overexposed}},
        {QStringLiteral("2026/Alpen/grau.jpg"), {RejectReason::nearlyEmpty}},
        {QStringLiteral("2026/Alpen/rauschen.jpg"), {}},
        {QStringLiteral("2026/Alpen/weich.jpg"), {RejectReason::blurry}},
        {QStringLiteral("2026/Alpen/verwackelt.jpg"), {RejectReason::shaken}},
    };
    for (auto it = service.stored().cache.entries.cbegin(); it != service.stored().cache.entries.cend(); ++it) {
        const kelvast::ImageStats& s = it->value.stats;
        SCOPED_TRACE(QStringLiteral("%1: mean %2 contrast %3 sharpness %4 balance %5")
                         .arg(it.key())
                         .arg(s.meanLuminance)
                         .arg(s.contrast)
                         .arg(s.sharpness)
                         .arg(s.edgeBalance)
                         .toStdString());
        EXPECT_EQ(service.found().value(it.key()), expected.value(it.key()));
    }
    EXPECT_EQ(service.found(), expected);
    // No aesthetics analysis on this platform: stored without score.
    for (const auto& entry : service.stored().cache.entries) {
        EXPECT_EQ(entry.value.aesthetics, std::nullopt);
        EXPECT_EQ(entry.value.isUtility, std::nullopt);
    }
    EXPECT_EQ(service.progress(), std::nullopt);

    Ratings ratings;
    QStringList order;
    for (const kelvast::RejectSuggestion& suggestion : service.suggestions(trip(photos), ratings))
        order.append(suggestion.path + QStringLiteral(": ") + suggestion.label());
    EXPECT_EQ(order,
              (QStringList{QStringLiteral("2026/Alpen/schwarz.jpg: Objektivdeckel"),
                           QStringLiteral("2026/Alpen/weiss.jpg: überbelichtet"),
                           QStringLiteral("2026/Alpen/grau.jpg: fast leer"),
                           QStringLiteral("2026/Alpen/verwackelt.jpg: verwackelt"),
                           QStringLiteral("2026/Alpen/weich.jpg: unscharf")}));

    // A second service finds everything again from the support file at once.
    RejectService again(environment());
    const int measuredBefore = m_measured;
    again.refresh(m_library, photos);
    EXPECT_EQ(again.found(), expected);
    const QFuture<void> second = again.analyse(trip(photos), m_library);
    EXPECT_TRUE(second.isFinished());
    EXPECT_EQ(again.progress(), std::nullopt);
    EXPECT_EQ(m_measured.load(), measuredBefore);
}

TEST_F(RejectServiceTest, VideosAndSidecarsAreNeverMeasuredNorRestored)
{
    using namespace detail_rejectservicetest;
    // Picture data under names of other kinds: measured, each would be a lens cap.
    const QList<kelvast::LibraryFile> others{photo(QStringLiteral("2026/Alpen/clip.mp4"), flatFrame(0.0)),
                                             photo(QStringLiteral("2026/Alpen/clip.xmp"), flatFrame(0.0)),
                                             photo(QStringLiteral("2026/Alpen/ohne"), flatFrame(0.0))};
    RejectService service(environment());
    ASSERT_TRUE(finished(service.analyse(trip(others), m_library)));
    EXPECT_EQ(m_measured.load(), 0);
    EXPECT_TRUE(service.found().isEmpty());

    // Even a cache entry under such a name restores nothing.
    RejectService::Stored stored;
    for (const kelvast::LibraryFile& file : others)
        stored.cache.store(Analysis{}, file.path.string(), kelvast::FileStamp(file.size, file.modified));
    ASSERT_TRUE(SupportFile::save(stored.toJson(), SupportFile::url(QStringLiteral("rejects"), m_library)));
    RejectService fresh(environment());
    fresh.refresh(m_library, others);
    EXPECT_TRUE(fresh.found().isEmpty());
    EXPECT_EQ(fresh.stored().cache.count(), 3);
}

TEST_F(RejectServiceTest, SixtyPhotosShowTheirProgressAndAreSavedAfterEveryTwentyFifth)
{
    using namespace detail_rejectservicetest;
    QList<kelvast::LibraryFile> photos;
    for (int i = 0; i < 60; ++i)
        photos.append(photo(QStringLiteral("2026/Alpen/%1.jpg").arg(i, 2, 10, QLatin1Char('0')), noiseFrame(i, 24)));
    RejectService service(environment());
    QList<std::optional<RejectService::Progress>> seen;
    QObject::connect(&service, &RejectService::progressChanged, [&] { seen.append(service.progress()); });
    const QFuture<void> run = service.analyse(trip(photos), m_library);
    ASSERT_TRUE(finished(run));

    QList<std::optional<RejectService::Progress>> expected;
    for (int i = 0; i <= 60; ++i)
        expected.append(RejectService::Progress{i, 60});
    expected.append(std::nullopt);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(m_saves, (QList<qsizetype>{25, 50, 60}));
    EXPECT_EQ(service.found().size(), 60);
}

TEST_F(RejectServiceTest, MissingFilesCountAsHandledAndAMissingLibraryMeasuresNothing)
{
    using namespace detail_rejectservicetest;
    const QList<kelvast::LibraryFile> photos{photo(QStringLiteral("a.jpg"), flatFrame(0.0)),
                                             listed(QStringLiteral("weg.jpg")),
                                             photo(QStringLiteral("c.jpg"), flatFrame(1.0))};
    RejectService elsewhere(environment());
    QSignalSpy progressSpy(&elsewhere, &RejectService::progressChanged);
    EXPECT_TRUE(elsewhere.analyse(trip(photos), tempPath(QStringLiteral("abgesteckt"))).isFinished());
    EXPECT_EQ(progressSpy.count(), 0);
    EXPECT_EQ(m_measured.load(), 0);

    RejectService service(environment());
    ASSERT_TRUE(finished(service.analyse(trip(photos), m_library)));
    EXPECT_EQ(m_measured.load(), 2);
    EXPECT_EQ(service.found().keys().size(), 2);
    EXPECT_FALSE(service.found().contains(QStringLiteral("weg.jpg")));
    EXPECT_EQ(service.progress(), std::nullopt);
}

TEST_F(RejectServiceTest, AnEditedPhotoIsMeasuredAgain)
{
    using namespace detail_rejectservicetest;
    const QList<kelvast::LibraryFile> before{photo(QStringLiteral("2026/Alpen/a.jpg"), flatFrame(0.0)),
                                             photo(QStringLiteral("2026/Alpen/b.jpg"), noiseFrame(3))};
    RejectService service(environment());
    ASSERT_TRUE(finished(service.analyse(trip(before), m_library)));
    ASSERT_EQ(m_measured, 2);

    // The black frame is edited into a white one: new size and time.
    const QList<kelvast::LibraryFile> after{photo(QStringLiteral("2026/Alpen/a.jpg"), noiseFrame(9, 200)), before[1]};
    ASSERT_NE(after[0].size, before[0].size);
    service.refresh(m_library, after);
    // Refresh leaves the old finding alone; only the next run measures anew.
    EXPECT_EQ(service.found().value(QStringLiteral("2026/Alpen/a.jpg")), QList<RejectReason>{RejectReason::lensCap});
    ASSERT_TRUE(finished(service.analyse(trip(after), m_library)));
    EXPECT_EQ(m_measured.load(), 3);
    EXPECT_EQ(service.found().value(QStringLiteral("2026/Alpen/a.jpg")), QList<RejectReason>{});

    // A time change alone (same size) also counts as an edit.
    kelvast::LibraryFile touched = after[1];
    touched.modified = touched.modified->addSecs(60);
    RejectService fresh(environment());
    fresh.refresh(m_library, {after[0], touched});
    EXPECT_EQ(fresh.found().keys(), QList<QString>{QStringLiteral("2026/Alpen/a.jpg")});
}

TEST_F(RejectServiceTest, ARemovedPhotoLeavesTheCacheAtTheNextRefreshAndOnlyThenIsTheFileWritten)
{
    using namespace detail_rejectservicetest;
    const QList<kelvast::LibraryFile> photos{photo(QStringLiteral("a.jpg"), flatFrame(0.0)),
                                             photo(QStringLiteral("b.jpg"), flatFrame(1.0))};
    RejectService service(environment());
    ASSERT_TRUE(finished(service.analyse(trip(photos), m_library)));
    m_saves.clear();
    service.refresh(m_library, photos);
    EXPECT_TRUE(m_saves.isEmpty());
    // A listing with an unmeasured newcomer drops nothing either.
    service.refresh(m_library, photos + QList<kelvast::LibraryFile>{listed(QStringLiteral("neu.jpg"))});
    EXPECT_TRUE(m_saves.isEmpty());

    service.refresh(m_library, {photos[1]});
    EXPECT_EQ(m_saves, QList<qsizetype>{1});
    EXPECT_EQ(service.stored().cache.entries.keys(), QList<QString>{QStringLiteral("b.jpg")});
    RejectService reread(environment());
    reread.refresh(m_library, {photos[1]});
    EXPECT_EQ(reread.stored().cache.entries.keys(), QList<QString>{QStringLiteral("b.jpg")});
}

TEST_F(RejectServiceTest, ARefreshRestoresEveryValidMeasurementAndKeepsFindingsAlreadyThere)
{
    using namespace detail_rejectservicetest;
    const QList<kelvast::LibraryFile> photos{photo(QStringLiteral("a.jpg"), flatFrame(0.0)),
                                             photo(QStringLiteral("b.jpg"), flatFrame(1.0))};
    RejectService service(environment());
    ASSERT_TRUE(finished(service.analyse(trip(photos), m_library)));
    const Found measured = service.found();
    ASSERT_EQ(measured.size(), 2);

    // Every measurement valid: the findings come back as judged.
    RejectService fresh(environment());
    fresh.refresh(m_library, photos);
    EXPECT_EQ(fresh.found(), measured);
    // A finding already there stays, also where the measurement says otherwise.
    fresh.setFound(Found{{QStringLiteral("a.jpg"), {kelvast::RejectReason::shaken}}});
    fresh.refresh(m_library, photos);
    EXPECT_EQ(fresh.found().value(QStringLiteral("a.jpg")),
              QList<kelvast::RejectReason>{kelvast::RejectReason::shaken});
    EXPECT_EQ(fresh.found().value(QStringLiteral("b.jpg")), measured.value(QStringLiteral("b.jpg")));

    // One photo edited: only the other comes back.
    kelvast::LibraryFile edited = photos[0];
    edited.size += 1;
    fresh.setFound({});
    fresh.refresh(m_library, {edited, photos[1]});
    EXPECT_EQ(fresh.found().keys(), QList<QString>{QStringLiteral("b.jpg")});

    // After a photo left the cache, a photo measured later comes back too.
    fresh.refresh(m_library, {photos[1]});
    const QList<kelvast::LibraryFile> later{photo(QStringLiteral("c.jpg"), flatFrame(1.0))};
    ASSERT_TRUE(finished(fresh.analyse(trip(later), m_library)));
    fresh.setFound({});
    fresh.refresh(m_library, {photos[1], later[0]});
    EXPECT_EQ(fresh.found(),
              (Found{{QStringLiteral("b.jpg"), measured.value(QStringLiteral("b.jpg"))},
                     {QStringLiteral("c.jpg"), measured.value(QStringLiteral("b.jpg"))}}));
}

TEST_F(RejectServiceTest, KeepingRatingAndProtectionHideASuggestion)
{
    const QString a = QStringLiteral("2026/Alpen/a.jpg");
    const QString b = QStringLiteral("2026/Alpen/b.jpg");
    const kelvast::Trip alpen = trip({listed(a), listed(b)});
    RejectService service(environment());
    service.attach(m_library);
    service.setFound(Found{{a, {kelvast::RejectReason::blurry}}, {b, {kelvast::RejectReason::lensCap}}});
    Ratings ratings;
    auto shown = [&] {
        QStringList paths;
        for (const kelvast::RejectSuggestion& suggestion : service.suggestions(alpen, ratings))
            paths.append(suggestion.path);
        return paths;
    };
    ASSERT_EQ(shown(), (QStringList{b, a}));

    QSignalSpy keptSpy(&service, &RejectService::keptChanged);
    service.keep(b);
    EXPECT_EQ(keptSpy.count(), 1);
    EXPECT_EQ(shown(), QStringList{a});
    EXPECT_EQ(service.suggestedPaths(ratings), QSet<kelvast::RelativePath>{detail_rejectservicetest::rejectPath(a)});
    {
        // Kept stays kept in the support file, also when measured again.
        RejectService other(environment());
        other.attach(m_library);
        EXPECT_EQ(other.kept(), QSet<QString>{b});
        other.setFound(service.found());
        EXPECT_EQ(other.suggestions(alpen, ratings).size(), 1);
    }
    service.unkeep(b);
    EXPECT_EQ(keptSpy.count(), 2);
    EXPECT_EQ(shown(), (QStringList{b, a}));
    service.setKept({});
    EXPECT_EQ(keptSpy.count(), 2); // an equal whole value notifies nobody

    const struct {
        const char* what;
        Ratings::Map own;
        Ratings::Map camera;
        QSet<QString> protectedPaths;
        QStringList expected;
    } cases[] = {
        {"stars", {{a, 3}}, {}, {}, {b}},
        {"reject mark", {{a, -1}}, {}, {}, {b}},
        {"cleared to none over a camera rating", {{a, 0}}, {{a, 2}}, {}, {b, a}},
        {"camera rating", {}, {{a, 1}}, {}, {b}},
        {"protect mark", {}, {}, {b}, {a}},
    };
    for (const auto& c : cases) {
        ratings.setOwn(c.own);
        ratings.setCamera(c.camera);
        ratings.setCameraProtected(c.protectedPaths);
        EXPECT_EQ(shown(), c.expected) << c.what;
        QSet<kelvast::RelativePath> expectedPaths;
        for (const QString& path : c.expected)
            expectedPaths.insert(detail_rejectservicetest::rejectPath(path));
        EXPECT_EQ(service.suggestedPaths(ratings), expectedPaths) << c.what;
    }
}

TEST_F(RejectServiceTest, KeptPathsMoveAlongWithAnOrganizeRun)
{
    RejectService service(environment());
    service.attach(m_library);
    service.keep(QStringLiteral("2026/Alp/a.jpg"));
    service.keep(QStringLiteral("2026/Alpen/b.jpg"));
    kelvast::OrganizeRelocation relocation;
    relocation.moves = {{QStringLiteral("2026/Alp/a.jpg"), QStringLiteral("2026/Alpen/a.jpg")}};
    QSignalSpy keptSpy(&service, &RejectService::keptChanged);
    service.relocate(relocation);
    const QSet<QString> moved{QStringLiteral("2026/Alpen/a.jpg"), QStringLiteral("2026/Alpen/b.jpg")};
    EXPECT_EQ(service.kept(), moved);
    EXPECT_EQ(service.stored().kept, moved);
    EXPECT_EQ(keptSpy.count(), 1);
    service.relocate(relocation); // nothing left to move: no change to tell
    EXPECT_EQ(keptSpy.count(), 1);
    RejectService reread(environment());
    reread.attach(m_library);
    EXPECT_EQ(reread.kept(), moved);
}

TEST_F(RejectServiceTest, SwitchingLibrariesEmptiesTheFindingsAndLoadsTheOtherKeptList)
{
    const QString other = tempPath(QStringLiteral("Andere"));
    RejectService service(environment());
    service.attach(other);
    service.keep(QStringLiteral("x.jpg"));
    service.attach(m_library);
    EXPECT_TRUE(service.kept().isEmpty());
    service.keep(QStringLiteral("a.jpg"));
    service.setFound(Found{{QStringLiteral("a.jpg"), {kelvast::RejectReason::blurry}}});

    QSignalSpy foundSpy(&service, &RejectService::foundChanged);
    service.refresh(other, {});
    EXPECT_TRUE(service.found().isEmpty());
    EXPECT_EQ(foundSpy.count(), 1);
    EXPECT_EQ(service.kept(), QSet<QString>{QStringLiteral("x.jpg")});
    EXPECT_EQ(service.storeURL(), SupportFile::url(QStringLiteral("rejects"), other));
    service.refresh(m_library, {});
    EXPECT_EQ(service.kept(), QSet<QString>{QStringLiteral("a.jpg")});
    // The same library again reloads nothing.
    service.setFound(Found{{QStringLiteral("a.jpg"), {}}});
    service.refresh(m_library + QStringLiteral("/"), {});
    EXPECT_EQ(service.found().size(), 1);
}

TEST_F(RejectServiceTest, ACancelledRunEndsAfterTheRunningMeasurementAndKeepsIt)
{
    using namespace detail_rejectservicetest;
    QList<kelvast::LibraryFile> photos;
    for (int i = 0; i < 5; ++i)
        photos.append(photo(QStringLiteral("%1.jpg").arg(i), flatFrame(0.0)));
    std::atomic<bool> release = false;
    std::atomic<int> started = 0;
    RejectService::Environment held = environment();
    held.measure = [&](const QString& file) {
        ++started;
        while (!release)
            QThread::msleep(2);
        return RejectService::measure(file);
    };
    RejectService service(held);
    QFuture<void> run = service.analyse(trip(photos), m_library);
    ASSERT_TRUE(waitFor([&] { return started == 1; }));
    run.cancel();
    release = true;
    ASSERT_TRUE(waitFor([&] { return !service.progress(); }));
    EXPECT_EQ(started.load(), 1);
    EXPECT_EQ(service.stored().cache.entries.keys(), QList<QString>{QStringLiteral("0.jpg")});
    EXPECT_EQ(service.found().keys(), QList<QString>{QStringLiteral("0.jpg")});
    EXPECT_EQ(m_saves.size(), 1); // the end of the run saves
    ASSERT_TRUE(waitFor([&] { return run.isFinished(); }));

    // A new run replaces one still measuring; the replaced one keeps what it measured.
    release = false;
    started = 0;
    const QFuture<void> first = service.analyse(trip(photos.mid(1, 2)), m_library);
    ASSERT_TRUE(waitFor([&] { return started == 1; }));
    const QFuture<void> second = service.analyse(trip(photos.mid(3)), m_library);
    EXPECT_EQ(service.progress(), (RejectService::Progress{0, 2}));
    release = true;
    ASSERT_TRUE(finished(second));
    EXPECT_TRUE(finished(first));
    EXPECT_EQ(service.progress(), std::nullopt);
    QList<QString> measuredPaths = service.stored().cache.entries.keys();
    std::sort(measuredPaths.begin(), measuredPaths.end());
    EXPECT_EQ(measuredPaths,
              (QList<QString>{QStringLiteral("0.jpg"), QStringLiteral("1.jpg"), QStringLiteral("3.jpg"),
                              QStringLiteral("4.jpg")}));
}

TEST_F(RejectServiceTest, ADamagedSupportFileIsSetAsideWithTheNotice)
{
    const QString file = SupportFile::url(QStringLiteral("rejects"), m_library);
    for (const char* content : {"{kaputt", R"({"cache":{"entries":{}}})", R"({"kept":[]})",
                                R"({"cache":{"entries":{"a.jpg":{"stamp":{"size":1},"value":{}}}},"kept":[]})"}) {
        AppNotices::shared().clearForTesting();
        QDir(QFileInfo(file).absolutePath()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile damaged(file);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(content);
        damaged.close();

        RejectService service(environment());
        service.refresh(m_library, {});
        EXPECT_TRUE(service.kept().isEmpty()) << content;
        EXPECT_EQ(service.stored(), RejectService::Stored{}) << content;
        ASSERT_TRUE(waitFor([] { return !AppNotices::shared().messages().isEmpty(); })) << content;
        EXPECT_TRUE(AppNotices::shared().messages().first().startsWith(
            QStringLiteral("Die Ausschuss-Vorschläge der Bibliothek ließen sich nicht lesen.")))
            << AppNotices::shared().messages().first().toStdString();
        // It goes on from memory, and the next save writes the file anew.
        service.keep(QStringLiteral("a.jpg"));
        RejectService reread(environment());
        reread.attach(m_library);
        EXPECT_EQ(reread.kept(), QSet<QString>{QStringLiteral("a.jpg")}) << content;
    }
}

TEST_F(RejectServiceTest, StoredFormRoundTripsAndWritesOptionalFieldsOnlyWhenPresent)
{
    RejectService::Stored stored;
    Analysis scored;
    scored.stats.meanLuminance = 0.25;
    scored.aesthetics = -0.75f;
    scored.isUtility = true;
    stored.cache.store(scored, QStringLiteral("a.jpg"), kelvast::FileStamp(10, std::nullopt));
    stored.cache.store(Analysis{}, QStringLiteral("b.jpg"),
                       kelvast::FileStamp(20, QDateTime::fromSecsSinceEpoch(1'780'000'000, Qt::UTC)));
    stored.kept = {QStringLiteral("b.jpg"), QStringLiteral("c.jpg")};
    const kelvast::Json json = stored.toJson();
    EXPECT_EQ(json.at("kept"), kelvast::Json::parse(R"(["b.jpg","c.jpg"])"));
    const kelvast::Json& plain = json.at("cache").at("entries").at("b.jpg").at("value");
    EXPECT_FALSE(plain.contains("aesthetics"));
    EXPECT_FALSE(plain.contains("isUtility"));
    EXPECT_EQ(json.at("cache").at("entries").at("a.jpg").at("value").at("aesthetics"), -0.75f);
    EXPECT_EQ(RejectService::Stored::fromJson(kelvast::json::parse(kelvast::json::compact(json))), stored);
    EXPECT_EQ(scored.input(), (kelvast::RejectInput{scored.stats, -0.75f, true}));
    EXPECT_THROW(Analysis::fromJson(kelvast::Json::parse(R"({"stats":{"meanLuminance":0,"contrast":0,
        "shadowClip":0,"highlightClip":0,"sharpness":0,"edgeBalance":0},"isUtility":"ja"})")),
                 kelvast::DecodingError);
}

} // namespace quorvel::testing
