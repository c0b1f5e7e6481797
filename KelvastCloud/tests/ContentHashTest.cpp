// The providers' content hashes: published MD5 and SHA-1 vectors, the
// Dropbox block hash at its block borders, a hasher's copy and finalize
// semantics, and the reader that gives a file's fingerprint and provider
// hash in one pass.

#include "KelvastCloud/ContentHasher.h"
#include "core/Digest.h"
#include "core/PosixError.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace kelvast {

namespace detail_ContentHashTest {

// Holds the incremental hasher against three references: fixed vectors, block hashes put together
// from plain SHA-256, and its own one-shot form. The helpers make repeatable bytes and feed them
// in pieces, so a result that depends on how the input was cut shows up as a mismatch. The reader
// tests then write such bytes to a temporary folder and take the in-memory hasher as their
// reference, so a fault in the hasher should be looked for in the hasher tests first.
QByteArray pattern(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The start value is fixed, so every run sees the same bytes and a shorter pattern is a prefix
    // of a longer one. It must not be zero: the shifts and XORs below would keep it zero.
    quint32 x = 2463534242u;
    for (qint64 i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = char(x);
    }
    return bytes;
}

// Goes through Digest directly, which gives the block hash tests a result not made by
// ContentHasher.
QString sha256Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(Digest::hash(Digest::Algorithm::sha256, bytes).toHex());
}

QString fed(const QByteArray& bytes, ContentHashKind kind, qsizetype piece)
{
    ContentHasher hasher(kind);
    // The piece size must be positive or the loop never advances. mid() shortens the last piece:
    // 1,000,000 bytes in pieces of 777 give 1287 full ones and one of a single byte. Empty input
    // makes no update call at all.
    for (qsizetype at = 0; at < bytes.size(); at += piece)
        hasher.update(bytes.mid(at, piece));
    return hasher.finalize();
}

} // namespace detail_ContentHashTest

using namespace detail_ContentHashTest;

TEST(ContentHasherTest, PublishedVectorsInLowerCaseHex)
{
    struct Case {
        ContentHashKind kind;
        const char* input;
        const char* hash;
    };
    // The empty inputs cover a hasher that never got data. The 80-byte MD5 input is longer than
    // one 64-byte block, and the 56-byte SHA-1 input leaves no room for the padding in its first
    // block.
    const Case cases[] = {
        {ContentHashKind::md5, "", "d41d8cd98f00b204e9800998ecf8427e"},
        {ContentHashKind::md5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {ContentHashKind::md5, "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {ContentHashKind::md5, "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {ContentHashKind::sha1, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {ContentHashKind::sha1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {ContentHashKind::sha1, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        // The block hash of nothing is the SHA-256 of nothing.
        {ContentHashKind::dropbox, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {ContentHashKind::quickXor, "", "0000000000000000000000000000000000000000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ContentHasher::hash(QByteArray(c.input), c.kind), QLatin1String(c.hash))
            << toString(c.kind).toStdString() << " of \"" << c.input << "\"";
    }
    // A million "a"s fed in uneven pieces.
    EXPECT_EQ(fed(QByteArray(1000000, 'a'), ContentHashKind::sha1, 777),
              QLatin1String("34aa973cd4c4daa4f61eeb2bdbad27316534016f"));
    // QuickXor is compared with the library's own implementation, because fingerprints are built
    // from that digest and the two must agree.
    EXPECT_EQ(ContentHasher::hash(QByteArray("abc"), ContentHashKind::quickXor),
              QuickXorHash::hash(QByteArray("abc")).hex());
}

TEST(ContentHasherTest, DropboxBlocksFollowThePositionNotTheCalls)
{
    const qint64 block = ContentHasher::dropboxBlockSize;
    const QByteArray one = pattern(block);
    const QString whole = ContentHasher::hash(one, ContentHashKind::dropbox);
    // Exactly one block: SHA-256 of its digest, no empty second block.
    EXPECT_EQ(whole, sha256Hex(Digest::hash(Digest::Algorithm::sha256, one)));
    EXPECT_EQ(fed(one, ContentHashKind::dropbox, 1000), whole);

    // One byte more: a full block and a block of one byte.
    const QByteArray more = pattern(block + 1);
    // The raw digests are joined, 32 bytes each, and hashed again; joining their hex text would
    // give another result.
    const QByteArray digests = Digest::hash(Digest::Algorithm::sha256, more.left(block))
        + Digest::hash(Digest::Algorithm::sha256, more.right(1));
    EXPECT_EQ(ContentHasher::hash(more, ContentHashKind::dropbox), sha256Hex(digests));
    // The second piece runs across the block border: 1,194,303 of its bytes complete the first
    // block and the last one starts the second. The hasher has to split it there.
    EXPECT_EQ(fed(more, ContentHashKind::dropbox, 3'000'001), sha256Hex(digests));
    // Both inputs share their first block, so the difference comes from the one extra byte.
    EXPECT_NE(sha256Hex(digests), whole);
}

TEST(ContentHasherTest, FinalizeLeavesTheStreamGoingAndCopiesFork)
{
    for (ContentHashKind kind : allContentHashKinds) {
        ContentHasher hasher(kind);
        hasher.update(QByteArray("Brevlin "));
        const QString first = hasher.finalize();
        // Asking twice must not pad or close the stream a second time.
        EXPECT_EQ(hasher.finalize(), first) << toString(kind).toStdString();
        EXPECT_EQ(first, ContentHasher::hash("Brevlin ", kind));

        ContentHasher fork = hasher;
        hasher.update(QByteArray("Reise"));
        EXPECT_EQ(hasher.finalize(), ContentHasher::hash("Brevlin Reise", kind)) << toString(kind).toStdString();
        // The copy kept its own state.
        EXPECT_EQ(fork.finalize(), first);
        // The original has already taken in "Reise", so any state still shared with the copy would
        // spoil this hash.
        fork.update(QByteArray("Karte"));
        EXPECT_EQ(fork.finalize(), ContentHasher::hash("Brevlin Karte", kind));
    }
}

class ContentHashReaderTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    // The file is closed on return, so a reader finds all bytes. The check is an EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
};

TEST_F(ContentHashReaderTest, OnePassGivesTheFingerprintAndTheProviderHash)
{
    // 20 MiB: five whole Dropbox blocks, read in 8 MiB pieces.
    const QByteArray bytes = pattern(20 * 1024 * 1024);
    const QString path = write(QStringLiteral("clip.mov"), bytes);
    const Fingerprint fingerprint(bytes.size(), QuickXorHash::hash(bytes));

    const ContentHashReader::Result dropbox = ContentHashReader::read(path, ContentHashKind::dropbox);
    EXPECT_EQ(dropbox.fingerprint, fingerprint);
    EXPECT_EQ(dropbox.fingerprint.size, 20971520);
    EXPECT_EQ(dropbox.hash, ContentHasher::hash(bytes, ContentHashKind::dropbox));

    // For this kind the provider hash and the fingerprint's digest are the same value.
    const ContentHashReader::Result quickXor = ContentHashReader::read(path, ContentHashKind::quickXor);
    EXPECT_EQ(quickXor.hash, quickXor.fingerprint.digest);
    EXPECT_EQ(quickXor.fingerprint, fingerprint);

    EXPECT_EQ(ContentHashReader::read(path, ContentHashKind::md5).hash,
              ContentHasher::hash(bytes, ContentHashKind::md5));
}

TEST_F(ContentHashReaderTest, AMissingFileOrAPipeIsTheFileSystemsError)
{
    // FAIL() returns from the test, it throws nothing, so the catch below sees only what read
    // threw.
    try {
        ContentHashReader::read(folder.filePath(QStringLiteral("weg.jpg")), ContentHashKind::md5);
        FAIL() << "read a missing file";
    } catch (const PosixError& e) {
        EXPECT_EQ(e.code(), ENOENT);
    }
    // A FIFO is refused without waiting for a writer.
    const QString fifo = folder.filePath(QStringLiteral("pipe"));
    // Without the pipe the check below would meet a missing file instead, so the test ends here if
    // it cannot be made.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    try {
        ContentHashReader::read(fifo, ContentHashKind::sha1);
        FAIL() << "read a FIFO";
    } catch (const PosixError& e) {
        EXPECT_EQ(e.code(), posix::kNotRegularFile);
    }
}

} // namespace kelvast
