#include "Quorvel/Ratings/Ratings.h"
#include "Quorvel/Ratings/XMPWriter.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "core/Json.h"
#include "files/XMPSidecar.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <optional>

namespace quorvel::testing {

namespace ratings_test {

using Map = Ratings::Map;
using Outcome = XMPWriter::Outcome;

/// A writer that can hold back the first job it is handed (as a slow
/// hand-off would) or answer it itself, and that knows every answer. The
/// writes run on the writer's thread as always; their answers are relayed
/// through the GUI thread, so a test knows when the store has them.
class SteeredWriter : public XMPWriter {
public:
    bool holdFirst = false;
    std::optional<Outcome> answerFirst;
    std::optional<Task> held;
    QList<QFuture<std::optional<Outcome>>> answers;

    void releaseHeld()
    {
        Task task = std::move(*held);
        held.reset();
        relay(std::move(task));
    }

protected:
    void arrive(Task task) override
    {
        answers.append(task.answer->future());
        if (answers.size() == 1 && answerFirst) {
            task.answer->addResult(answerFirst);
            task.answer->finish();
            return;
        }
        if (answers.size() == 1 && holdFirst) {
            held = std::move(task);
            return;
        }
        relay(std::move(task));
    }

private:
    void relay(Task task)
    {
        auto inner = std::make_shared<QPromise<std::optional<Outcome>>>();
        inner->start();
        inner->future().then(&m_relay, [outer = task.answer](std::optional<Outcome> outcome) {
            outer->addResult(outcome);
            outer->finish();
        });
        XMPWriter::arrive(Task{task.job, inner});
    }

    QObject m_relay;
};

const QByteArray foreignSidecar = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                                  "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                                  "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:CreatorTool=\"Adobe Photoshop "
                                  "Lightroom Classic 13.0\" xmp:Rating=\"2\"/></rdf:RDF></x:xmpmeta>\n";

} // namespace ratings_test

class RatingsTest : public AppCoreTest {
protected:
    using Map = Ratings::Map;
    using Outcome = XMPWriter::Outcome;

    void SetUp() override
    {
        AppCoreTest::SetUp();
        ASSERT_NE(SupportFile::instanceLock(), nullptr);
        library = tempPath(QStringLiteral("Bibliothek"));
        other = tempPath(QStringLiteral("Andere"));
        for (const char* name :
             {"2026/Alpen/a.CR3", "2026/Alpen/b.NEF", "2026/Alpen/c.ARW", "2026/Alpen/d.DNG", "2026/Alpen/e.jpg"})
            ASSERT_TRUE(kelvast::testing::writeFile(library + QLatin1Char('/') + QString::fromLatin1(name), "raw"));
        QDir().mkpath(other);
    }

    QString recording(const QString& path) const { return library + QLatin1Char('/') + path; }
    QString sidecarOf(const QString& path) const
    {
        const QString full = recording(path);
        return full.left(full.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".xmp");
    }
    /// The bytes of a file once every write handed to the writer has run.
    QByteArray bytesOf(const QString& path) const
    {
        SupportFile::waitForWrites();
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    std::optional<int> sidecarRating(const QString& path) const { return kelvast::XMPSidecar::rating(recording(path)); }
    /// The own-ratings file of a library, as JSON; null when there is none.
    kelvast::Json storedOwn(const QString& folder) const
    {
        const QByteArray bytes = bytesOf(SupportFile::url(QStringLiteral("ratings"), folder));
        return bytes.isEmpty() ? kelvast::Json() : kelvast::json::parse(bytes);
    }
    /// Until every write handed out is answered and its answer applied.
    void settle()
    {
        ASSERT_TRUE(waitFor([this] {
            for (const auto& answer : writer.answers)
                if (!answer.isFinished())
                    return false;
            return true;
        }));
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    QString library;
    QString other;
    ratings_test::SteeredWriter writer;
};

TEST_F(RatingsTest, ClearingLeavesAnOwnZeroOnlyWhereAnotherSourceRates)
{
    Ratings ratings(&writer);
    ratings.load(library, {});
    ratings.setSidecar(Map{{"s.CR3", 4}});
    ratings.setCamera(Map{{"k.jpg", 2}});
    for (const char* path : {"o.jpg", "s.CR3", "k.jpg"})
        ratings.set(3, QString::fromLatin1(path));
    for (const char* path : {"o.jpg", "s.CR3", "k.jpg", "never.jpg"})
        ratings.set(std::nullopt, QString::fromLatin1(path));

    EXPECT_EQ(ratings.own(), (Map{{"s.CR3", 0}, {"k.jpg", 0}}));
    EXPECT_FALSE(ratings.effective(QStringLiteral("s.CR3")));
    EXPECT_FALSE(ratings.effective(QStringLiteral("k.jpg")));
    EXPECT_TRUE(ratings.effectiveRatings().isEmpty());
    EXPECT_EQ(storedOwn(library), (kelvast::Json{{"s.CR3", 0}, {"k.jpg", 0}}));
    settle();
}

TEST_F(RatingsTest, EffectiveRatingsMergeTheThreeSourcesAndLeaveOutNone)
{
    Ratings ratings(&writer);
    ratings.setOwn(Map{{"a", 3}, {"b", 0}, {"c", 9}});
    ratings.setSidecar(Map{{"b", 5}, {"c", -1}, {"d", 0}, {"e", 2}});
    ratings.setCamera(Map{{"d", 4}, {"e", 1}, {"f", -1}, {"g", 5}});
    EXPECT_EQ(ratings.effectiveRatings(), (Map{{"a", 3}, {"c", -1}, {"d", 4}, {"e", 2}, {"g", 5}}));
    EXPECT_EQ(ratings.effective(QStringLiteral("d")),
              (kelvast::RatingMerge::Effective{4, kelvast::RatingSource::camera}));
    EXPECT_EQ(ratings.effective(QStringLiteral("a")),
              (kelvast::RatingMerge::Effective{3, kelvast::RatingSource::kelvast}));
}

TEST_F(RatingsTest, WithoutALibraryAChangeStaysInMemory)
{
    const QDir stored(SupportFile::supportFolder() + QStringLiteral("/ratings"));
    const QStringList storedBefore = stored.entryList(QDir::Files | QDir::Hidden);
    Ratings ratings(&writer);
    ratings.set(4, QStringLiteral("2026/Alpen/a.CR3"));
    const kelvast::RatingRevision revision = ratings.setAll(-1, {QStringLiteral("2026/Alpen/b.NEF")});
    ratings.restore(revision);
    ratings.save();
    EXPECT_EQ(ratings.own(), (Map{{"2026/Alpen/a.CR3", 4}}));
    EXPECT_EQ(ratings.xmpSequence(), 0);
    EXPECT_TRUE(writer.answers.isEmpty());
    EXPECT_FALSE(QFile::exists(sidecarOf(QStringLiteral("2026/Alpen/a.CR3"))));
    EXPECT_EQ(stored.entryList(QDir::Files | QDir::Hidden), storedBefore);

    // The first load reads the library's file; the change made before it was never the library's.
    ratings.load(library, {});
    EXPECT_TRUE(ratings.own().isEmpty());
}

TEST_F(RatingsTest, TheOwnFileIsReadPerLibraryAndASwitchClearsSidecarAndCameraButNotKeptForeign)
{
    const QString a = QStringLiteral("2026/Alpen/a.CR3");
    ASSERT_TRUE(kelvast::testing::writeFile(sidecarOf(a), ratings_test::foreignSidecar));
    ASSERT_TRUE(SupportFile::save(kelvast::Json{{"x.jpg", 5}}, SupportFile::url(QStringLiteral("ratings"), other)));
    Ratings ratings(&writer);
    ratings.load(library, {});
    ratings.set(3, a);
    settle();
    ASSERT_EQ(ratings.keptForeign(), QSet<QString>{a});
    ratings.setSidecar(Map{{a, 2}});
    ratings.setCamera(Map{{a, 4}});
    ratings.setCameraProtected({a});

    ratings.load(library + QLatin1Char('/'), {}); // the same library again
    EXPECT_EQ(ratings.sidecar(), (Map{{a, 2}}));
    EXPECT_EQ(ratings.camera(), (Map{{a, 4}}));
    EXPECT_EQ(ratings.own(), (Map{{a, 3}}));

    ratings.load(other, {});
    EXPECT_TRUE(ratings.sidecar().isEmpty());
    EXPECT_TRUE(ratings.camera().isEmpty());
    EXPECT_TRUE(ratings.cameraProtected().isEmpty());
    EXPECT_EQ(ratings.keptForeign(), QSet<QString>{a});
    EXPECT_EQ(ratings.own(), (Map{{"x.jpg", 5}}));
    EXPECT_EQ(ratings.folder(), other);

    ratings.load(library, {});
    EXPECT_EQ(ratings.own(), (Map{{a, 3}}));
}

TEST_F(RatingsTest, TheReadingsSurfaceTellsTheRatingInForceAndItsChangesOnlyWhileTheListenerLives)
{
    const QString a = QStringLiteral("2026/Alpen/a.CR3");
    ASSERT_TRUE(kelvast::testing::writeFile(sidecarOf(a), ratings_test::foreignSidecar));
    auto ratings = std::make_unique<Ratings>(&writer);
    ratings->load(library, {});
    RatingReadingsModel& readings = *ratings;
    int effectiveTold = 0;
    int foreignTold = 0;
    auto context = std::make_unique<QObject>();
    readings.connectEffectiveChanges(context.get(), [&effectiveTold] { ++effectiveTold; });
    readings.connectKeptForeignChanges(context.get(), [&foreignTold] { ++foreignTold; });

    // Each of the three sources tells; the rating in force is the merged one.
    ratings->setCamera(Map{{a, 4}});
    EXPECT_EQ(effectiveTold, 1);
    ratings->setSidecar(Map{{a, 2}});
    EXPECT_EQ(effectiveTold, 2);
    EXPECT_EQ(readings.effective(a), (kelvast::RatingMerge::Effective{2, kelvast::RatingSource::sidecar}));
    ratings->set(3, a);
    EXPECT_GE(effectiveTold, 3);
    EXPECT_EQ(readings.effective(a), (kelvast::RatingMerge::Effective{3, kelvast::RatingSource::kelvast}));
    // The write leaves the other program's sidecar as it was, and says so.
    settle();
    ASSERT_TRUE(waitFor([&foreignTold] { return foreignTold == 1; }));
    EXPECT_EQ(readings.keptForeign(), QSet<QString>{a});

    context.reset();
    const int told = effectiveTold;
    ratings->setCamera(Map{});
    EXPECT_EQ(effectiveTold, told);

    const RatingReadingsPointer held(ratings.get());
    EXPECT_EQ(held.data(), &readings);
    ratings.reset();
    EXPECT_EQ(held.data(), nullptr);
}

TEST_F(RatingsTest, RevisionCountsEveryAssignmentAndSignalsOnlyRealChanges)
{
    Ratings ratings(&writer);
    QSignalSpy own(&ratings, &Ratings::ownChanged);
    QSignalSpy sidecar(&ratings, &Ratings::sidecarChanged);
    QSignalSpy camera(&ratings, &Ratings::cameraChanged);
    QSignalSpy guarded(&ratings, &Ratings::cameraProtectedChanged);
    QSignalSpy foreign(&ratings, &Ratings::keptForeignChanged);

    const struct {
        const char* step;
        std::function<void()> act;
        qint64 revisionStep;
        int own, sidecar, camera, guarded;
    } steps[] = {
        {"own",
         [&] {
             ratings.setOwn(Map{{"a", 1}});
         },
         1, 1, 0, 0, 0},
        {"equal own",
         [&] {
             ratings.setOwn(Map{{"a", 1}});
         },
         1, 0, 0, 0, 0},
        {"same rating", [&] { ratings.set(1, QStringLiteral("a")); }, 1, 0, 0, 0, 0},
        {"new rating", [&] { ratings.set(2, QStringLiteral("a")); }, 1, 1, 0, 0, 0},
        {"sidecar",
         [&] {
             ratings.setSidecar(Map{{"a", 1}});
         },
         1, 0, 1, 0, 0},
        {"equal sidecar",
         [&] {
             ratings.setSidecar(Map{{"a", 1}});
         },
         1, 0, 0, 0, 0},
        {"camera",
         [&] {
             ratings.setCamera(Map{{"a", 3}});
         },
         1, 0, 0, 1, 0},
        {"equal camera",
         [&] {
             ratings.setCamera(Map{{"a", 3}});
         },
         1, 0, 0, 0, 0},
        {"protect marks", [&] { ratings.setCameraProtected({"a"}); }, 0, 0, 0, 0, 1},
        {"equal protect marks", [&] { ratings.setCameraProtected({"a"}); }, 0, 0, 0, 0, 0},
        {"set all, one change",
         [&] {
             ratings.setAll(5, {"a", "b", "a"});
         },
         1, 1, 0, 0, 0},
        {"set all, nothing new",
         [&] {
             ratings.setAll(5, {"a", "b"});
         },
         1, 0, 0, 0, 0},
    };
    for (const auto& s : steps) {
        const qint64 before = ratings.revision();
        own.clear();
        sidecar.clear();
        camera.clear();
        guarded.clear();
        s.act();
        EXPECT_EQ(ratings.revision() - before, s.revisionStep) << s.step;
        EXPECT_EQ(own.size(), s.own) << s.step;
        EXPECT_EQ(sidecar.size(), s.sidecar) << s.step;
        EXPECT_EQ(camera.size(), s.camera) << s.step;
        EXPECT_EQ(guarded.size(), s.guarded) << s.step;
    }
    EXPECT_EQ(foreign.size(), 0);
}

TEST_F(RatingsTest, SetAllAndRestoreAlternateAndAreSaved)
{
    Ratings ratings(&writer);
    ratings.load(library, {});
    ratings.setOwn(Map{{"a.jpg", 2}, {"keep.jpg", 4}});
    ratings.save();
    const kelvast::RatingRevision revision =
        ratings.setAll(-1, {QStringLiteral("a.jpg"), QStringLiteral("n.jpg"), QStringLiteral("a.jpg")});
    EXPECT_EQ(revision.paths, (QStringList{"a.jpg", "n.jpg"}));
    EXPECT_EQ(ratings.own(), (Map{{"a.jpg", -1}, {"n.jpg", -1}, {"keep.jpg", 4}}));
    EXPECT_EQ(storedOwn(library), (kelvast::Json{{"a.jpg", -1}, {"n.jpg", -1}, {"keep.jpg", 4}}));

    const kelvast::RatingRevision redo = ratings.restore(revision);
    EXPECT_EQ(ratings.own(), (Map{{"a.jpg", 2}, {"keep.jpg", 4}})); // n.jpg had none: removed
    EXPECT_EQ(storedOwn(library), (kelvast::Json{{"a.jpg", 2}, {"keep.jpg", 4}}));
    EXPECT_EQ(ratings.restore(redo), revision);
    EXPECT_EQ(ratings.own(), (Map{{"a.jpg", -1}, {"n.jpg", -1}, {"keep.jpg", 4}}));
    settle();
}

TEST_F(RatingsTest, TheLaterRatingWinsWhicheverJobReachesTheWriterFirst)
{
    const QString a = QStringLiteral("2026/Alpen/a.CR3");
    for (const bool holdFirst : {false, true}) {
        QFile::remove(sidecarOf(a));
        ratings_test::SteeredWriter steered;
        steered.holdFirst = holdFirst;
        Ratings ratings(&steered);
        ratings.load(library, {});
        ratings.set(3, a);
        ratings.set(5, a);
        ASSERT_TRUE(waitFor([&] { return steered.answers.size() == 2 && steered.answers[1].isFinished(); }));
        if (holdFirst) {
            EXPECT_EQ(sidecarRating(a), 5);
            steered.releaseHeld();
            ASSERT_TRUE(waitFor([&] { return steered.answers[0].isFinished(); }));
            EXPECT_EQ(steered.answers[0].result(), std::nullopt); // the older change is dropped
        }
        EXPECT_EQ(sidecarRating(a), 5) << holdFirst;
        EXPECT_EQ(ratings.xmpSequence(), 2);
    }
}

TEST_F(RatingsTest, ClearingCreatesNoSidecarAndSetsOurOwnToZero)
{
    const QString a = QStringLiteral("2026/Alpen/a.CR3");
    const QString b = QStringLiteral("2026/Alpen/b.NEF");
    Ratings ratings(&writer);
    ratings.load(library, {});
    ratings.set(std::nullopt, a);
    ratings.set(4, b);
    settle();
    EXPECT_FALSE(QFile::exists(sidecarOf(a)));
    ASSERT_EQ(sidecarRating(b), 4);
    ratings.set(std::nullopt, b);
    settle();
    EXPECT_EQ(sidecarRating(b), 0);
    EXPECT_TRUE(ratings.keptForeign().isEmpty());
}

TEST_F(RatingsTest, AForeignSidecarStaysByteForByteUntilTheUserRemovesIt)
{
    const QString a = QStringLiteral("2026/Alpen/a.CR3");
    ASSERT_TRUE(kelvast::testing::writeFile(sidecarOf(a), ratings_test::foreignSidecar));
    Ratings ratings(&writer);
    QSignalSpy foreign(&ratings, &Ratings::keptForeignChanged);
    ratings.load(library, {});
    ratings.set(5, a);
    ratings.set(std::nullopt, a);
    settle();
    EXPECT_EQ(bytesOf(sidecarOf(a)), ratings_test::foreignSidecar);
    EXPECT_EQ(ratings.keptForeign(), QSet<QString>{a});
    EXPECT_EQ(foreign.size(), 1);

    ASSERT_TRUE(QFile::remove(sidecarOf(a)));
    ratings.set(2, a);
    settle();
    EXPECT_EQ(sidecarRating(a), 2);
    EXPECT_TRUE(ratings.keptForeign().isEmpty());
    EXPECT_EQ(foreign.size(), 2);
}

TEST_F(RatingsTest, DngAndJpegGetNoSidecarAndLeaveKeptForeign)
{
    for (const char* name : {"2026/Alpen/d.DNG", "2026/Alpen/e.jpg"}) {
        const QString path = QString::fromLatin1(name);
        ratings_test::SteeredWriter steered;
        steered.answerFirst = Outcome::keptForeign; // an earlier write had found a foreign sidecar
        Ratings ratings(&steered);
        ratings.load(library, {});
        ratings.set(1, path);
        ASSERT_TRUE(waitFor([&] { return ratings.keptForeign().contains(path); })) << name;
        ratings.set(4, path);
        ASSERT_TRUE(waitFor([&] { return ratings.keptForeign().isEmpty(); })) << name;
        EXPECT_EQ(steered.answers[1].result(), Outcome::notSupported);
        EXPECT_FALSE(QFile::exists(sidecarOf(path))) << name;
    }
}

TEST_F(RatingsTest, UndoRewritesOurSidecarAndNeverCreatesOne)
{
    const QString a = QStringLiteral("2026/Alpen/a.CR3");
    const QString c = QStringLiteral("2026/Alpen/c.ARW");
    Ratings ratings(&writer);
    ratings.load(library, {});
    const kelvast::RatingRevision rated = ratings.setAll(4, {a, c});
    settle();
    ASSERT_EQ(sidecarRating(a), 4);
    ASSERT_TRUE(QFile::remove(sidecarOf(c)));

    const kelvast::RatingRevision redo = ratings.restore(rated);
    settle();
    EXPECT_EQ(sidecarRating(a), 0); // no rating in force: written as 0
    EXPECT_FALSE(QFile::exists(sidecarOf(c)));

    ratings.setSidecar(Map{{a, 2}}); // what the sidecar reader found meanwhile
    ratings.restore(redo);
    ratings.restore(rated);
    settle();
    EXPECT_EQ(sidecarRating(a), 2); // the rating in force again
    EXPECT_FALSE(QFile::exists(sidecarOf(c)));
}

// A file that could not be read is never overwritten, so the ratings given
// meanwhile live only in memory; the rescans of the same library that follow
// must not read them away.
TEST_F(RatingsTest, RatingsThatCouldNotBeSavedSurviveARescanOfTheSameLibrary)
{
    const QString barred = SupportFile::url(QStringLiteral("ratings"), library);
    ASSERT_TRUE(QDir().mkpath(barred)); // a folder where the file belongs: unreadable
    Ratings ratings(&writer);
    ratings.load(library, {});
    ratings.set(5, QStringLiteral("a.jpg"));
    ratings.load(library, {});
    EXPECT_EQ(ratings.own(), (Map{{"a.jpg", 5}}));
    ratings.setAll(3, {QStringLiteral("b.jpg")});
    ratings.load(library, {});
    EXPECT_EQ(ratings.own(), (Map{{"a.jpg", 5}, {"b.jpg", 3}}));
    EXPECT_TRUE(QFileInfo(barred).isDir()); // still not written over

    // Another library is read from its own file.
    ratings.load(other, {});
    EXPECT_TRUE(ratings.own().isEmpty());
    settle();
}

TEST_F(RatingsTest, SavedRatingsAreReadAgainOnARescan)
{
    Ratings ratings(&writer);
    ratings.load(library, {});
    ratings.set(5, QStringLiteral("a.jpg"));
    ASSERT_TRUE(SupportFile::save(kelvast::Json{{"a.jpg", 2}}, SupportFile::url(QStringLiteral("ratings"), library)));
    ratings.load(library, {});
    EXPECT_EQ(ratings.own(), (Map{{"a.jpg", 2}}));
    settle();
}

TEST_F(RatingsTest, AnInboxWriteRacingAUserRatingEndsWithTheUsersRating)
{
    const QString a = QStringLiteral("2026/Alpen/a.CR3");
    for (const bool holdInbox : {true, false}) {
        QFile::remove(sidecarOf(a));
        ratings_test::SteeredWriter steered;
        steered.holdFirst = holdInbox;
        Ratings ratings(&steered);
        ratings.load(library, {});
        ratings.writeInboxSidecars(Map{{a, 2}, {QStringLiteral("2026/Alpen/e.jpg"), 4}});
        ASSERT_EQ(steered.answers.size(), 1); // the JPEG gets no sidecar
        ratings.set(5, a);
        ASSERT_TRUE(waitFor([&] { return steered.answers[1].isFinished(); }));
        if (holdInbox)
            steered.releaseHeld();
        ASSERT_TRUE(waitFor([&] { return steered.answers[0].isFinished(); }));
        EXPECT_EQ(sidecarRating(a), 5) << holdInbox;
    }
}

TEST_F(RatingsTest, InboxWritesCreateSidecarsAndOnlyAddKeptForeignForTheSameLibrary)
{
    const QString a = QStringLiteral("2026/Alpen/a.CR3");
    const QString b = QStringLiteral("2026/Alpen/b.NEF");
    ASSERT_TRUE(kelvast::testing::writeFile(sidecarOf(b), ratings_test::foreignSidecar));
    Ratings ratings(&writer);
    ratings.load(library, {});
    ratings.writeInboxSidecars(Map{{a, 3}, {b, 4}});
    settle();
    EXPECT_EQ(sidecarRating(a), 3);
    EXPECT_EQ(bytesOf(sidecarOf(b)), ratings_test::foreignSidecar);
    EXPECT_EQ(ratings.keptForeign(), QSet<QString>{b});

    // A kept-foreign answer arriving after a library switch changes nothing.
    ratings_test::SteeredWriter steered;
    steered.holdFirst = true;
    Ratings switching(&steered);
    switching.load(library, {});
    switching.writeInboxSidecars(Map{{b, 1}});
    switching.load(other, {});
    steered.releaseHeld();
    ASSERT_TRUE(waitFor([&] { return steered.answers[0].isFinished(); }));
    EXPECT_EQ(steered.answers[0].result(), Outcome::keptForeign);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(switching.keptForeign().isEmpty());
}

TEST_F(RatingsTest, PathsOutsideTheLibraryAreNeverWritten)
{
    Ratings ratings(&writer);
    ratings.load(library, {});
    for (const char* path : {"../Andere/x.CR3", "/etc/x.CR3", "2026/\x01x.CR3"})
        ratings.set(4, QString::fromLatin1(path));
    ratings.writeInboxSidecars(Map{{QStringLiteral("../Andere/y.CR3"), 2}});
    EXPECT_TRUE(writer.answers.isEmpty());
    EXPECT_EQ(ratings.xmpSequence(), 0);
    EXPECT_TRUE(QDir(other).isEmpty());
}

} // namespace quorvel::testing
