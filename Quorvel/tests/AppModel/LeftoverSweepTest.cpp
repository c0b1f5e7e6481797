/*
 * Runs the sweep of half-copied files over real files in a temporary folder, first called directly
 * and then through the model. The fixture writes files with chosen names and sizes and sets their
 * modification times back from one moment, m_now. The direct tests hand the same m_now to the
 * sweep, so their ages are exact however long a test takes. The model tests instead wait for
 * sweepFinished, because the result comes back through that signal, and read the number of removed
 * files from its second argument.
 */
#include "Quorvel/AppModel/LeftoverSweep.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/tests/AppTestSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace quorvel::testing {

class LeftoverSweepTest : public AppCoreTest {
protected:
    static constexpr const char* uuid = "0F8E3C1A-2B4D-4E6F-8A9B-1C2D3E4F5A6B";

    // Puts a dot before the final name, then a dot, the uuid and the suffix, so A.JPG becomes
    // ".A.JPG.", the uuid and ".brevlin-partial".
    QString partialName(const QString& finalName) const
    {
        return QLatin1Char('.') + finalName + QLatin1Char('.') + QString::fromLatin1(uuid)
            + QStringLiteral(".brevlin-partial");
    }
    QString makeFile(const QString& relative, qint64 size, double ageSeconds)
    {
        const QString path = tempPath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
        file.close();
        // The file is closed before its age is set: bytes still buffered would reach the disk
        // later and move the modification time back to the present.
        setAge(path, ageSeconds);
        return path;
    }
    // Sets access and modification time to m_now minus the age; a negative age lies in the future.
    // lutimes changes a link itself and not its target, which lets the link test age the link
    // alone.
    void setAge(const QString& path, double ageSeconds) const
    {
        // The division is done in double so that the fraction of a second survives: 1000.25 gives
        // tv_sec 1000 and tv_usec 250000.
        const double when = double(m_now.toMSecsSinceEpoch()) / 1000.0 - ageSeconds;
        struct timeval times[2];
        times[0].tv_sec = times[1].tv_sec = time_t(when);
        times[0].tv_usec = times[1].tv_usec = suseconds_t((when - double(time_t(when))) * 1e6);
        ::lutimes(QFile::encodeName(path).constData(), times);
    }

    QDateTime m_now = QDateTime::currentDateTimeUtc();
};

TEST_F(LeftoverSweepTest, RemovesOnlyPartialsOlderThanOneDay)
{
    // One second past the limit, and the next file one second short of it, so the pair pins down
    // the limit itself.
    const QString old = makeFile(QStringLiteral("lib/2026/Alpen/") + partialName(QStringLiteral("IMG_1.JPG")), 1500,
                                 LeftoverSweep::minimumAge + 1);
    const QString fresh = makeFile(QStringLiteral("lib/2026/") + partialName(QStringLiteral("IMG_2.JPG")), 10,
                                   LeftoverSweep::minimumAge - 1);
    const QString recording = makeFile(QStringLiteral("lib/2026/Alpen/IMG_1.JPG"), 0, 3 * LeftoverSweep::minimumAge);
    // Old enough and a full partial name, but with ".bak" behind it: the suffix has to end the
    // name.
    const QString nearMiss =
        makeFile(QStringLiteral("lib/") + partialName(QStringLiteral("A.JPG")) + QStringLiteral(".bak"), 10,
                 3 * LeftoverSweep::minimumAge);
    const LeftoverSweep::Result result =
        kelvast::LeftoverPartials::sweep(tempPath(QStringLiteral("lib")), LeftoverSweep::minimumAge, m_now);
    // One file and its 1500 bytes; the sizes of the files that stay are not counted.
    EXPECT_EQ(result, (LeftoverSweep::Result{1, 1500}));
    EXPECT_FALSE(QFile::exists(old));
    EXPECT_TRUE(QFile::exists(fresh));
    EXPECT_TRUE(QFile::exists(recording)); // an empty recording stays: only partial names are removed
    EXPECT_TRUE(QFile::exists(nearMiss));
}

TEST_F(LeftoverSweepTest, NeverFollowsLinksAndRemovesNoFolders)
{
    const QString outside =
        makeFile(QStringLiteral("outside/") + partialName(QStringLiteral("B.JPG")), 10, 3 * LeftoverSweep::minimumAge);
    QDir().mkpath(tempPath(QStringLiteral("lib")));
    // A link named like a partial, and a linked folder holding a partial.
    const QString linkFile = tempPath(QStringLiteral("lib/") + partialName(QStringLiteral("C.JPG")));
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(linkFile).constData()), 0);
    // The link gets an age past the limit, so it is its being a link that keeps it, not its youth.
    setAge(linkFile, 3 * LeftoverSweep::minimumAge);
    ASSERT_EQ(::symlink(QFile::encodeName(tempPath(QStringLiteral("outside"))).constData(),
                        QFile::encodeName(tempPath(QStringLiteral("lib/verlinkt"))).constData()),
              0);
    // A folder with a partial's name and enough age must stay as well, even though it is empty.
    const QString folderNamedLikePartial = tempPath(QStringLiteral("lib/") + partialName(QStringLiteral("D.JPG")));
    QDir().mkpath(folderNamedLikePartial);
    setAge(folderNamedLikePartial, 3 * LeftoverSweep::minimumAge);

    const auto result =
        kelvast::LeftoverPartials::sweep(tempPath(QStringLiteral("lib")), LeftoverSweep::minimumAge, m_now);
    EXPECT_EQ(result.files, 0);
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_TRUE(QFileInfo(linkFile).isSymLink());
    EXPECT_TRUE(QFileInfo(folderNamedLikePartial).isDir());
}

TEST_F(LeftoverSweepTest, MessageWording)
{
    EXPECT_EQ(LeftoverSweep::message({0, 0}, QStringLiteral("diesem Rechner")), QString());
    // 1500000 bytes read as "1,5 MB": a megabyte is a million bytes here, and the decimal mark is
    // a comma.
    const QString one = LeftoverSweep::message({1, 1500000}, QStringLiteral("diesem Rechner"));
    EXPECT_EQ(one,
              QStringLiteral("Eine Datei halb kopiert aus einem Abbruch lagen in diesem Rechner (1,5 MB). Quorvel hat "
                             "diese eigenen Reste weggeräumt, Aufnahmen bleiben unberührt."));
    EXPECT_TRUE(LeftoverSweep::message({3, 10}, QStringLiteral("Foto")).startsWith(QStringLiteral("3 Dateien halb")));
}

TEST_F(LeftoverSweepTest, ModelSweepsEachFolderOncePerRun)
{
    makeFile(QStringLiteral("lib/") + partialName(QStringLiteral("E.JPG")), 2000, 2 * LeftoverSweep::minimumAge);
    AppModel model;
    QSignalSpy finished(&model, &AppModel::sweepFinished);
    const QString folder = tempPath(QStringLiteral("lib"));
    model.sweepLeftovers(folder);
    // The same folder with a slash at its end must count as already swept.
    model.sweepLeftovers(folder + QLatin1Char('/'));
    ASSERT_TRUE(waitFor([&] { return finished.count() >= 1; }));
    // Once the first signal is in, pending events are run so that a second one already queued
    // would be counted too.
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.first().at(1).toInt(), 1);
    EXPECT_EQ(AppNotices::shared().messages().size(), 1);
    EXPECT_TRUE(AppNotices::shared().messages().first().startsWith(QStringLiteral("Eine Datei halb kopiert")));
}

// At start no copy of the program runs: a partial written before the run
// began goes whatever its age, while one written since stays.
TEST_F(LeftoverSweepTest, ModelSweepsEveryPartialFromBeforeItsStart)
{
    // Only 60 seconds old, far below the limit for a running program; it goes because it predates
    // the model.
    const QString earlier = makeFile(QStringLiteral("lib/") + partialName(QStringLiteral("F.JPG")), 300, 60);
    AppModel model;
    // An age of -30 dates the file half a minute after m_now, clearly later than the start of the
    // model built just above.
    const QString since = makeFile(QStringLiteral("lib/") + partialName(QStringLiteral("G.JPG")), 300, -30);
    const QString recording = makeFile(QStringLiteral("lib/2026/H.JPG"), 0, 120);
    QSignalSpy finished(&model, &AppModel::sweepFinished);
    model.sweepLeftovers(tempPath(QStringLiteral("lib")));
    ASSERT_TRUE(waitFor([&] { return finished.count() >= 1; }));
    EXPECT_EQ(finished.first().at(1).toInt(), 1);
    EXPECT_FALSE(QFileInfo::exists(earlier));
    EXPECT_TRUE(QFileInfo::exists(since));
    EXPECT_TRUE(QFileInfo::exists(recording));

    const QDateTime start = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);
    // The age to sweep is the time since the start, kept between 0 and minimumAge: 90 seconds give
    // 90, three days are cut to the limit, and a clock set back by 5 seconds gives 0.
    EXPECT_EQ(LeftoverSweep::ageToSweep(start, start.addSecs(90)), 90);
    EXPECT_EQ(LeftoverSweep::ageToSweep(start, start.addDays(3)), LeftoverSweep::minimumAge);
    EXPECT_EQ(LeftoverSweep::ageToSweep(start, start.addSecs(-5)), 0);
}

} // namespace quorvel::testing
