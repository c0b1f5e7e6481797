// The content hash book and the matcher that turns a provider's listing
// into library terms.

#include "KelvastCloud/ContentHashBook.h"
#include "KelvastCloud/CloudContentMatcher.h"
#include "KelvastCloud/ContentHasher.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace kelvast {

namespace detail_ContentHashBookTest {

// Checks a book that files provider hashes under their kind and the content's fingerprint, then
// the matcher steps built on it: needsHashing picks library files whose hash is missing, fill
// reads files and records their hashes, remoteInventory turns provider hashes back into
// fingerprints, and occupied adds markers for files without a hash. Each test calls one step with
// listings made by hand, so none depends on another's result. Short digests such as "aa" are
// enough where no content is read; the fill test needs real bytes on disk because its files are
// hashed again.
RelativePath bookPath(const char* text)
{
    return *RelativePath::make(QString::fromUtf8(text));
}

// Size and QuickXor digest together are what fill compares a file on disk with, so the bytes given
// here decide whether that file counts as unchanged.
Fingerprint contentOf(const QByteArray& bytes)
{
    return Fingerprint(bytes.size(), QuickXorHash::hash(bytes));
}

// An id left out stays empty, and remoteInventory then makes no itemIDs entry for the file.
CloudRemoteFile remote(qint64 size, std::optional<QString> hash, QString id = {})
{
    return CloudRemoteFile(size, hash, id);
}

} // namespace detail_ContentHashBookTest

using namespace detail_ContentHashBookTest;

TEST(ContentHashBookTest, RecordsPerKindAndFingerprint)
{
    const Fingerprint f(1024, QStringLiteral("00112233445566778899aabbccddeeff00112233"));
    ContentHashBook book;
    book.record(QStringLiteral("9E107D9D372BB6826BD81D3542A419D6"), f, ContentHashKind::md5);
    EXPECT_EQ(book.hash(f, ContentHashKind::md5), QStringLiteral("9e107d9d372bb6826bd81d3542a419d6"));
    EXPECT_EQ(book.hash(f, ContentHashKind::sha1), std::nullopt);
    // QuickXor needs no record: the fingerprint's own digest is the answer.
    EXPECT_EQ(book.hash(f, ContentHashKind::quickXor), f.digest);
    EXPECT_EQ(book.entries.value(QStringLiteral("md5")).keys(),
              QStringList({QStringLiteral("1024:00112233445566778899aabbccddeeff00112233")}));

    // The same kind and fingerprint again replaces the old hash, so the count below is still 1.
    book.record(QStringLiteral("e4d909c290d0fb1ca068ffaddf22cbd0"), f, ContentHashKind::md5);
    EXPECT_EQ(book.hash(f, ContentHashKind::md5), QStringLiteral("e4d909c290d0fb1ca068ffaddf22cbd0"));
    const ContentHashBook before = book;
    // Recording a QuickXor hash changes nothing, whatever the text, because the fingerprint
    // already holds it.
    book.record(QStringLiteral("egal"), f, ContentHashKind::quickXor);
    EXPECT_EQ(book, before);
    EXPECT_EQ(book.count(), 1);
    book.record(QStringLiteral("abc"), f, ContentHashKind::dropbox);
    // Hashes are counted across kinds: one md5 and one dropbox entry for the same fingerprint make
    // 2.
    EXPECT_EQ(book.count(), 2);

    EXPECT_EQ(ContentHashBook::decode(book.encode()), book);
}

TEST(ContentHashBookTest, ADamagedBookIsSetAsideAndStartsEmpty)
{
    QTemporaryDir support;
    const QString file = support.filePath(QStringLiteral("ziele/pruefsummen.json"));
    // Neither the folder nor the file exists yet, and that gives an empty book, not an error.
    EXPECT_EQ(ContentHashBook::load(file), ContentHashBook{});

    ContentHashBook book;
    book.record(QStringLiteral("ab"), Fingerprint(3, QStringLiteral("cd")), ContentHashKind::sha1);
    book.save(file); // creates "ziele"
    EXPECT_EQ(ContentHashBook::load(file), book);

    struct Case {
        const char* what;
        const char* bytes;
    };
    const Case damaged[] = {
        {"an empty object (no entries)", "{}"},
        {"a hash that is no text", R"({"entries":{"md5":{"3:cd":5}}})"},
        {"no JSON", "Brevlin"},
    };
    for (const Case& c : damaged) {
        // Each case starts with a fresh folder; a file set aside by the case before would raise
        // the count below to two.
        QDir(support.filePath(QStringLiteral("ziele"))).removeRecursively();
        QDir().mkpath(support.filePath(QStringLiteral("ziele")));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.bytes);
        out.close();
        EXPECT_EQ(ContentHashBook::load(file), ContentHashBook{}) << c.what;
        const QStringList aside = QDir(support.filePath(QStringLiteral("ziele")))
                                      .entryList({QStringLiteral("pruefsummen.defekt-*.json")}, QDir::Files);
        EXPECT_EQ(aside.size(), 1) << c.what;
    }
}

// A library file needs hashing when a hashed remote file has its size and the book lacks its hash.
// Here two paths share the content of 500 bytes, so only a/eins.jpg, first in path order, is
// picked for both. The file of 700 is in the book, 900 has no remote file of its size, and the
// remote file of 300 has no hash to compare.
TEST(CloudContentMatcherTest, NeedsHashingOnlyWhatCanMatchOncePerContent)
{
    const Fingerprint shared(500, QStringLiteral("aa"));
    const Fingerprint known(700, QStringLiteral("bb"));
    const Fingerprint lonely(900, QStringLiteral("cc"));
    const Fingerprint unhashedSize(300, QStringLiteral("dd"));
    const Listing library = {{bookPath("b/zwei.jpg"), shared},
                             {bookPath("a/eins.jpg"), shared},
                             {bookPath("c.jpg"), known},
                             {bookPath("d.jpg"), lonely},
                             {bookPath("e.jpg"), unhashedSize}};
    CloudListing listing;
    listing.files.insert(bookPath("x.jpg"), remote(500, QStringLiteral("h1")));
    listing.files.insert(bookPath("y.jpg"), remote(700, QStringLiteral("h2")));
    listing.files.insert(bookPath("z.jpg"), remote(300, std::nullopt));
    ContentHashBook book;
    book.record(QStringLiteral("h2"), known, ContentHashKind::md5);

    EXPECT_EQ(CloudContentMatcher::needsHashing(listing, ContentHashKind::md5, library, book),
              (Listing{{bookPath("a/eins.jpg"), shared}}));
    EXPECT_TRUE(CloudContentMatcher::needsHashing(listing, ContentHashKind::quickXor, library, book).isEmpty());
}

TEST(CloudContentMatcherTest, FillRecordsOnlyFilesThatStillMatch)
{
    QTemporaryDir root;
    const QByteArray same("unverändert");
    const QByteArray planned("geplant");
    // The file is closed when the lambda returns, so fill finds all its bytes. A failed ASSERT
    // leaves only the lambda, not the test.
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(root.filePath(QString::fromUtf8(name))).absolutePath());
        QFile file(root.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write("2024/a.jpg", same);
    write("2024/b.jpg", "GEPLANT"); // same size, other content
    // One file is as planned, one has seven bytes swapped for seven others so that only the digest
    // tells, and one is missing on disk.
    const Listing entries = {{bookPath("2024/a.jpg"), contentOf(same)},
                             {bookPath("2024/b.jpg"), contentOf(planned)},
                             {bookPath("2024/weg.jpg"), contentOf("x")}};

    ContentHashBook book;
    QList<int> progress;
    CloudContentMatcher::fill(
        entries, root.path(), ContentHashKind::sha1, book, [&](int n) { progress.append(n); }, [] { return false; });
    EXPECT_EQ(book.count(), 1);
    EXPECT_EQ(book.hash(contentOf(same), ContentHashKind::sha1), ContentHasher::hash(same, ContentHashKind::sha1));
    // Skipped files advance the progress too, so it ends at the number of entries.
    EXPECT_EQ(progress, QList<int>({1, 2, 3}));

    ContentHashBook untouched;
    progress.clear();
    // A stop requested from the start takes effect before the first file: no hash and no progress
    // call.
    CloudContentMatcher::fill(
        entries, root.path(), ContentHashKind::sha1, untouched, [&](int n) { progress.append(n); },
        [] { return true; });
    EXPECT_EQ(untouched.count(), 0);
    EXPECT_TRUE(progress.isEmpty());
}

TEST(CloudContentMatcherTest, RemoteInventoryInLibraryTerms)
{
    const Fingerprint photo(500, QStringLiteral("aa"));
    const Listing library = {{bookPath("a.jpg"), photo}};
    ContentHashBook book;
    book.record(QStringLiteral("d1"), photo, ContentHashKind::dropbox);
    CloudListing listing;
    // "D1" matches the recorded "d1" despite its case.
    listing.files.insert(bookPath("Backup/a.jpg"), remote(500, QStringLiteral("D1"), QStringLiteral("id:1")));
    listing.files.insert(bookPath("Backup/fremd.jpg"), remote(500, QStringLiteral("ee"), QStringLiteral("id:2")));
    listing.files.insert(bookPath("Backup/z.txt"), remote(4, std::nullopt, QStringLiteral("id:3")));
    listing.files.insert(bookPath("Backup/b.txt"), remote(4, std::nullopt));
    listing.files.insert(bookPath("Backup/ohne-id.jpg"), remote(500, QStringLiteral("d1")));
    listing.skippedFolders = {QStringLiteral("Zu"), QStringLiteral("Ab")};

    const RemoteInventory dropbox =
        CloudContentMatcher::remoteInventory(listing, ContentHashKind::dropbox, library, book);
    EXPECT_EQ(dropbox.inventory.value(bookPath("Backup/a.jpg")), photo);
    EXPECT_EQ(dropbox.inventory.value(bookPath("Backup/ohne-id.jpg")), photo);
    // Equal size with an unknown hash must not pass for the photo. The kind as prefix keeps the
    // foreign hash apart from the library's own digests.
    EXPECT_EQ(dropbox.inventory.value(bookPath("Backup/fremd.jpg")), Fingerprint(500, QStringLiteral("dropbox:ee")));
    EXPECT_EQ(dropbox.inventory.size(), 3);
    // z.txt is absent despite its id because it has no hash, ohne-id.jpg because its id is empty.
    EXPECT_EQ(dropbox.itemIDs,
              (QHash<RelativePath, QString>{{bookPath("Backup/a.jpg"), QStringLiteral("id:1")},
                                            {bookPath("Backup/fremd.jpg"), QStringLiteral("id:2")}}));
    // This list and the skipped folders come back sorted, not in the order they were put in.
    EXPECT_EQ(dropbox.withoutHash, QList<RelativePath>({bookPath("Backup/b.txt"), bookPath("Backup/z.txt")}));
    EXPECT_EQ(dropbox.skippedFolders, QStringList({QStringLiteral("Ab"), QStringLiteral("Zu")}));

    // OneDrive and folder targets report the library's own hash.
    CloudListing quick;
    quick.files.insert(bookPath("a.jpg"), remote(500, QStringLiteral("AA")));
    // An empty library and book are enough here, since the size and the lower-cased hash already
    // form the fingerprint.
    EXPECT_EQ(CloudContentMatcher::remoteInventory(quick, ContentHashKind::quickXor, {}, {}).inventory,
              (Listing{{bookPath("a.jpg"), photo}}));
}

// A path that has a real fingerprint keeps it even when it is also listed as without hash.
// Otherwise the entry gets size 1 and a digest made from the lower-cased path, while its key keeps
// the original case.
TEST(CloudContentMatcherTest, OccupiedMarksFilesWithoutAHash)
{
    RemoteInventory inventory;
    const Fingerprint photo(500, QStringLiteral("aa"));
    inventory.inventory.insert(bookPath("a.jpg"), photo);
    inventory.withoutHash = {bookPath("a.jpg"), bookPath("Notiz.TXT")};
    EXPECT_EQ(CloudContentMatcher::occupied(inventory),
              (Listing{{bookPath("a.jpg"), photo},
                       {bookPath("Notiz.TXT"), Fingerprint(1, QStringLiteral("ohne-pruefsumme:notiz.txt"))}}));
}

} // namespace kelvast
