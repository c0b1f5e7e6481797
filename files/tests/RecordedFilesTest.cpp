#include "files/RecordedFiles.h"

#include "testsupport/TestHelpers.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <optional>

using namespace kelvast;

namespace detail_recordedfilestest {

qint64 secondsOf(const QString& path)
{
    return QFileInfo(path).lastModified().toSecsSinceEpoch();
}

} // namespace detail_recordedfilestest

// A folder holds what was recorded of it only with every looked-at file a
// regular file of its recorded size and second; a record that proves
// nothing or leads out of the folder never counts.
TEST(RecordedFilesTest, AFolderHoldsItsRecordedFilesOnlyAsRecorded)
{
    using namespace detail_recordedfilestest;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("Sicherung"));
    ASSERT_TRUE(kelvast::testing::writeFile(folder + QStringLiteral("/2026/a.jpg"), "aaaa"));
    ASSERT_TRUE(kelvast::testing::writeFile(folder + QStringLiteral("/b.mov"), "bbbbbb"));
    ASSERT_TRUE(kelvast::testing::writeFile(dir.filePath(QStringLiteral("draussen.jpg")), "aaaa"));
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/b.mov"), folder + QStringLiteral("/link.mov")));
    const qint64 a = secondsOf(folder + QStringLiteral("/2026/a.jpg"));
    const qint64 b = secondsOf(folder + QStringLiteral("/b.mov"));
    using File = RecordedFiles::File;
    const struct {
        const char* name;
        QList<File> files;
        bool held;
    } cases[] = {
        {"as recorded", {{"2026/a.jpg", 4, a}, {"b.mov", 6, b}}, true},
        {"without a recorded time", {{"2026/a.jpg", 4, std::nullopt}}, true},
        {"nothing recorded", {}, false},
        {"another size", {{"2026/a.jpg", 4, a}, {"b.mov", 7, b}}, false},
        {"another second", {{"2026/a.jpg", 4, a + 1}}, false},
        {"missing", {{"2026/a.jpg", 4, a}, {"c.jpg", 1, std::nullopt}}, false},
        {"a folder", {{"2026", 0, std::nullopt}}, false},
        {"a link", {{"link.mov", 6, b}}, false},
        {"out of the folder", {{"../draussen.jpg", 4, std::nullopt}}, false},
        {"absolute", {{"/etc/hostname", 0, std::nullopt}}, false},
        {"an empty part", {{"2026//a.jpg", 4, a}}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RecordedFiles::heldIn(folder, c.files), c.held) << c.name;
}

// The files of a fingerprint cache by path, each with its entry's size and
// whole second; a time that is no number is none.
TEST(RecordedFilesTest, TheFilesOfACacheAreItsEntriesByPath)
{
    FingerprintCache cache;
    cache.entries.insert(QStringLiteral("b.mov"), {6, 1'772'600'000.75, QStringLiteral("bb")});
    cache.entries.insert(QStringLiteral("2026/a.jpg"), {4, std::nullopt, QStringLiteral("aa")});
    cache.entries.insert(QStringLiteral("c.jpg"), {1, std::nan(""), QStringLiteral("cc")});
    cache.entries.insert(QStringLiteral("d.jpg"), {2, -0.5, QStringLiteral("dd")});
    const QList<RecordedFiles::File> expected{{QStringLiteral("2026/a.jpg"), 4, std::nullopt},
                                              {QStringLiteral("b.mov"), 6, 1'772'600'000},
                                              {QStringLiteral("c.jpg"), 1, std::nullopt},
                                              {QStringLiteral("d.jpg"), 2, -1}};
    EXPECT_EQ(RecordedFiles::ofCache(cache), expected);
}
