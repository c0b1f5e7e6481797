/*
 * Checks the duration, size and frame queries of VideoFrameSampler against clips from the test
 * data folder and against bad files written into a temporary folder. The first two queries answer
 * with an optional, which is asserted before it is dereferenced; the frame query answers with a
 * list, whose size is asserted before it is indexed. The tests share no changing state, so they
 * can run in any order.
 */
#include "files/VideoFrameSampler.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "testsupport/TestPaths.h"
#include <gtest/gtest.h>

namespace kelvast {

static QString samplerData(const char* name)
{
    // KELVAST_TEST_DATA must expand to a string literal, because the slash is joined to it at
    // compile time.
    return kelvast::testing::sourcePath(KELVAST_TEST_DATA "/") + QString::fromUtf8(name);
}

TEST(VideoFrameSampler, DurationOfAClip)
{
    const auto length = VideoFrameSampler::duration(samplerData("sampler-10s.mp4"));
    ASSERT_TRUE(length.has_value());
    EXPECT_NEAR(*length, 10.0, 0.05);
    const auto shortClip = VideoFrameSampler::duration(samplerData("phone-portrait.mov"));
    ASSERT_TRUE(shortClip.has_value());
    EXPECT_NEAR(*shortClip, 1.2, 0.05);
}

TEST(VideoFrameSampler, NoDurationOrSizeWithoutVideo)
{
    QTemporaryDir dir;
    const QString garbage = dir.filePath(QStringLiteral("kaputt.mp4"));
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    // Closing flushes the buffered bytes; without it the sampler could meet an empty file instead
    // of the garbage.
    file.close();
    for (const QString& path : {samplerData("sampler-audio.mp4"), garbage, dir.filePath(QStringLiteral("fehlt.mov"))}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(VideoFrameSampler::duration(path).has_value());
        EXPECT_FALSE(VideoFrameSampler::size(path).has_value());
        EXPECT_TRUE(VideoFrameSampler::frames(path, {0.1}, 32).isEmpty());
    }
}

TEST(VideoFrameSampler, PlaylistDisguisedAsVideoIsNotFollowed)
{
    QTemporaryDir dir;
    const QString playlist = dir.filePath(QStringLiteral("liste.mp4"));
    QFile file(playlist);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10.0,\n");
    // The entry names a clip that other tests read successfully, so following the playlist would
    // yield a duration and a frame at 1.0.
    file.write(samplerData("sampler-10s.mp4").toUtf8());
    file.write("\n#EXT-X-ENDLIST\n");
    file.close();
    EXPECT_FALSE(VideoFrameSampler::duration(playlist).has_value());
    EXPECT_TRUE(VideoFrameSampler::frames(playlist, {1.0}, 32).isEmpty());
}

TEST(VideoFrameSampler, QuarterTurnSwapsTheDisplayedSize)
{
    const auto shown = VideoFrameSampler::size(samplerData("phone-portrait.mov"));
    ASSERT_TRUE(shown.has_value());
    EXPECT_DOUBLE_EQ(shown->width(), 18.0);
    EXPECT_DOUBLE_EQ(shown->height(), 32.0);
    const auto plain = VideoFrameSampler::size(samplerData("sampler-10s.mp4"));
    ASSERT_TRUE(plain.has_value());
    EXPECT_DOUBLE_EQ(plain->width(), 48.0);
    EXPECT_DOUBLE_EQ(plain->height(), 32.0);
}

TEST(VideoFrameSampler, FramesWithinToleranceAndUnreachableTimesLeftOut)
{
    // 999.0 lies far past the ten-second end and is dropped without a placeholder, so 4.6 moves up
    // to index 1.
    const auto frames = VideoFrameSampler::frames(samplerData("sampler-10s.mp4"), {1.0, 999.0, 4.6}, 24);
    ASSERT_EQ(frames.size(), 2);
    EXPECT_DOUBLE_EQ(frames[0].requested, 1.0);
    EXPECT_LE(std::abs(frames[0].actual - 1.0), VideoFrameSampler::tolerance);
    // The clip shows 48 by 32; a limit of 24 halves both sides.
    EXPECT_EQ(frames[0].image.size(), QSize(24, 16));
    EXPECT_DOUBLE_EQ(frames[1].requested, 4.6);
    EXPECT_LE(std::abs(frames[1].actual - 4.6), VideoFrameSampler::tolerance);
    // Different moments of the test pattern give different pictures.
    EXPECT_NE(frames[0].image, frames[1].image);
}

TEST(VideoFrameSampler, FramesComeUprightAndNeverEnlarged)
{
    const auto frames = VideoFrameSampler::frames(samplerData("phone-portrait.mov"), {0.5}, 400);
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames[0].image.size(), QSize(18, 32));
}

TEST(VideoFrameSampler, EmptyTimesOrStoppedGiveNothing)
{
    EXPECT_TRUE(VideoFrameSampler::frames(samplerData("sampler-10s.mp4"), {}, 32).isEmpty());
    std::stop_source stopper;
    stopper.request_stop();
    // Both times lie within the clip, so only the stop requested beforehand can empty the list.
    EXPECT_TRUE(
        VideoFrameSampler::frames(samplerData("sampler-10s.mp4"), {1.0, 2.0}, 32, stopper.get_token()).isEmpty());
}

} // namespace kelvast
