// The search index file: a round trip through "suchindex.json", replacing
// only the given domains in one atomic write, a process that does not write,
// and a folder that cannot be written.

#include "platform/SearchIndex.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>

namespace kelvast::platform {

namespace {

// Only the identifier, domain and thumbnail differ between items. The titles are built from the
// identifier, so a mix-up between two items shows in the comparison.
SearchItem searchIndexItem(const QString& identifier, const QString& domain, std::optional<QString> thumbnail = {})
{
    return SearchItem{identifier,
                      domain,
                      QStringLiteral("Titel ") + identifier,
                      QStringLiteral("Titel ") + identifier,
                      QStringLiteral("Beschreibung"),
                      {QStringLiteral("Morvane"), QStringLiteral("Kelvast")},
                      QStringLiteral("generic"),
                      std::move(thumbnail)};
}

} // namespace

// Follows one index through its life: empty, filled, partly replaced, read back by a second object
// and emptied again.
TEST(SearchIndexTest, ReplacesOnlyItsDomainsAndReadsTheFileBack)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Neither folder of this path exists yet. The index still has to report itself available and
    // create them when it writes.
    const QString place = folder.filePath(QStringLiteral("cache/Brevlin"));
    SearchIndex index(place);
    EXPECT_TRUE(index.isIndexingAvailable());
    // There is no file to load yet, which counts as an empty index.
    index.load();
    EXPECT_TRUE(index.items().isEmpty());

    const QList<SearchItem> first{searchIndexItem(QStringLiteral("trip:2026/Alpen"), QStringLiteral("abenteuer"),
                                                  QStringLiteral("/bib/2026/Alpen/a.jpg")),
                                  searchIndexItem(QStringLiteral("sammlung:1"), QStringLiteral("sammlungen"))};
    // `replace` returns 0 on success and an error number otherwise.
    ASSERT_EQ(index.replace({QStringLiteral("abenteuer"), QStringLiteral("sammlungen")}, first), 0);
    EXPECT_TRUE(QFile::exists(QDir(place).filePath(QStringLiteral("suchindex.json"))));
    // The mask keeps the read bits of group and others; both must be off, since the file lists the
    // titles and paths of the user's own things.
    EXPECT_EQ(QFile::permissions(index.path()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());

    // Another domain stays when only one is replaced.
    const QList<SearchItem> second{searchIndexItem(QStringLiteral("trip:2026/Dolomiten"), QStringLiteral("abenteuer"))};
    ASSERT_EQ(index.replace({QStringLiteral("abenteuer")}, second), 0);
    // Items of domains that were not named keep their place in front, and the new ones follow. The
    // order matters because the lists are compared as a whole.
    const QList<SearchItem> expected{first[1], second[0]};
    EXPECT_EQ(index.items(), expected);

    // A second object shares no memory with the first, so what it returns can only come from the
    // file.
    SearchIndex reread(place);
    reread.load();
    EXPECT_EQ(reread.items(), expected);
    // Emptying the domains leaves an empty index.
    ASSERT_EQ(index.replace({QStringLiteral("abenteuer"), QStringLiteral("sammlungen")}, {}), 0);
    // This object still holds the two items of its earlier load; loading again has to replace
    // them, not add to them.
    reread.load();
    EXPECT_TRUE(reread.items().isEmpty());
}

TEST(SearchIndexTest, ADamagedFileIsAnEmptyIndex)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    SearchIndex index(folder.path());
    QFile file(index.path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Valid JSON, but the domain is a number instead of text. This covers a wrong shape, while the
    // `decode` call below covers text that is no JSON at all.
    file.write("{\"items\":[{\"domain\":1}]}");
    file.close();
    index.load();
    EXPECT_TRUE(index.items().isEmpty());
    EXPECT_EQ(SearchIndex::decode("nicht json"), std::nullopt);
}

TEST(SearchIndexTest, AProcessThatDoesNotWriteChangesNothing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    SearchIndex index(folder.path());
    // With writing off, `replace` answers `EPERM` and leaves both the file and the items in memory
    // alone, so the two cannot drift apart.
    index.setWrites(false);
    EXPECT_EQ(index.replace({QStringLiteral("abenteuer")},
                            {searchIndexItem(QStringLiteral("trip:A"), QStringLiteral("abenteuer"))}),
              EPERM);
    EXPECT_FALSE(QFile::exists(index.path()));
    EXPECT_TRUE(index.items().isEmpty());
}

TEST(SearchIndexTest, AFolderThatCannotBeWrittenHasNoIndexing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A file where the folder should be: nobody, root included, can write there.
    const QString blocked = folder.filePath(QStringLiteral("cache"));
    QFile blocker(blocked);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SearchIndex index(blocked + QStringLiteral("/Brevlin"));
    EXPECT_FALSE(index.isIndexingAvailable());
    // Which error comes back is left open; it only has to differ from 0. The items stay empty
    // because a failed write must not change what is held in memory.
    EXPECT_NE(index.replace({QStringLiteral("abenteuer")},
                            {searchIndexItem(QStringLiteral("trip:A"), QStringLiteral("abenteuer"))}),
              0);
    EXPECT_TRUE(index.items().isEmpty());
    // Permission bits do not hold root back, so this half would fail there.
    if (::geteuid() != 0) {
        // And a folder without write permission.
        const QString readOnly = folder.filePath(QStringLiteral("lesen"));
        ASSERT_TRUE(QDir().mkpath(readOnly));
        ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        EXPECT_FALSE(SearchIndex(readOnly).isIndexingAvailable());
        // Gives the write permission back before the temporary folder is removed at the end of the
        // test.
        QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

} // namespace kelvast::platform
