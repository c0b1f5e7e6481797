#include "MediaFixtures.h"

#include "files/CameraMarksReader.h"
#include "files/EditSignalReader.h"
#include "files/MediaMetadataReader.h"
#include "files/PixelSizeReader.h"

#include <QTemporaryDir>

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace kelvast {

// The readers keep no shared state: many threads may read XMP and EXIF at once.
TEST(MediaReadersConcurrency, ManyThreadsReadTheSameAndDifferentFiles)
{
    QTemporaryDir dir;
    QStringList paths;
    for (int i = 0; i < 6; ++i) {
        const QString path = dir.filePath(QStringLiteral("IMG_%1.JPG").arg(i));
        ASSERT_TRUE(mediafixtures::writePhoto(path, mediafixtures::samplePicture(40, 30), [i](auto& exif, auto& xmp) {
            exif["Exif.Photo.DateTimeOriginal"] = "2024:05:01 10:11:12";
            exif["Exif.Photo.OffsetTimeOriginal"] = "+00:00";
            xmp["Xmp.xmp.Rating"] = std::to_string(1 + i % 5);
            xmp["Xmp.xmp.CreatorTool"] = "Capture One 23";
        }));
        paths.push_back(path);
    }
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 10; ++round) {
                const int i = (t + round) % int(paths.size());
                const auto metadata = MediaMetadataReader::read(paths[i]);
                if (!metadata || metadata->captured != QDateTime(QDate(2024, 5, 1), QTime(10, 11, 12), Qt::UTC))
                    ++wrong;
                if (CameraMarksReader::read(paths[i], CameraMarksReader::defaultScanLimit).rating != 1 + i % 5)
                    ++wrong;
                if (EditSignalReader::read(paths[i]).creatorTool != QStringLiteral("Capture One 23"))
                    ++wrong;
                if (PixelSizeReader::read(paths[i]) != PixelSize{40, 30})
                    ++wrong;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace kelvast
