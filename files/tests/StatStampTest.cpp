/*
 * Checks the size and modification time that one read reports, and the default stamp for a missing
 * file.
 */
#include "files/StatStamp.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>

using namespace kelvast;

TEST(StatStampTest, OneStatGivesSizeAndTheNanosecondModificationTime)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Export.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("zwölf Bytes");
    file.close();
    // The second entry is the modification time. Its 250,000,000 ns are a quarter second, which a
    // double holds exactly.
    const struct timespec times[2] = {{1'780'000'000, 0}, {1'780'000'000, 250'000'000}};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);

    const StatStamp::Stamp stamp = StatStamp::read(path);
    // Counts bytes: ö takes two in UTF-8.
    EXPECT_EQ(stamp.size, qint64(QByteArray("zwölf Bytes").size()));
    ASSERT_TRUE(stamp.modified);
    EXPECT_DOUBLE_EQ(*stamp.modified, 1'780'000'000.25);

    // A file that cannot be read: size 0, time unknown.
    EXPECT_EQ(StatStamp::read(dir.filePath(QStringLiteral("fehlt.jpg"))), StatStamp::Stamp{});
}
