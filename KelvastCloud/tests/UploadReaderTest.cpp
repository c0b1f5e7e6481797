// The upload reader on real files: the size is checked before the first
// byte, the content after the last, and never more than the expected size
// is read.

#include "KelvastCloud/UploadReader.h"
#include "KelvastCloud/CloudTransferError.h"
#include "core/PosixError.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace kelvast {

namespace detail_UploadReaderTest {

class UploadReaderTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("IMG_0001.CR3"));

    void write(const QByteArray& bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(mode));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    static Fingerprint of(const QByteArray& bytes) { return Fingerprint(bytes.size(), QuickXorHash::hash(bytes)); }

    /// Reads to the end in chunks of `chunk`; gives what was read.
    static QByteArray drain(UploadReader& reader, qint64 chunk)
    {
        QByteArray all;
        for (int guard = 0; guard < 1000; ++guard) {
            UploadReader::Chunk next = reader.nextChunk(chunk);
            all += next.bytes;
            if (next.isLast)
                return all;
        }
        ADD_FAILURE() << "never reached the end";
        return all;
    }
    void expectChanged(const std::function<void()>& call)
    {
        try {
            call();
            ADD_FAILURE() << "accepted a changed file";
        } catch (const CloudTransferError& e) {
            EXPECT_EQ(e.kind(), CloudTransferError::Kind::localFileChanged);
            EXPECT_EQ(e.path(), path);
        }
    }
};

} // namespace detail_UploadReaderTest

using detail_UploadReaderTest::UploadReaderTest;

TEST_F(UploadReaderTest, ReadsExactlyTheFileAndGivesTheProviderHash)
{
    const QByteArray bytes(10000, 'k');
    write(bytes);
    for (ContentHashKind kind : allContentHashKinds) {
        UploadReader reader(path, of(bytes), kind);
        // A chunk longer than the rest gives the rest and the end.
        EXPECT_EQ(drain(reader, 4096), bytes);
        EXPECT_EQ(reader.offset(), 10000);
        EXPECT_EQ(reader.contentHash(), ContentHasher::hash(bytes, kind)) << toString(kind).toStdString();
    }
}

TEST_F(UploadReaderTest, AnEmptyFileEndsWithItsFirstChunk)
{
    write({});
    UploadReader reader(path, of({}), ContentHashKind::sha1);
    const UploadReader::Chunk chunk = reader.nextChunk(1 << 20);
    EXPECT_TRUE(chunk.bytes.isEmpty());
    EXPECT_TRUE(chunk.isLast);
    EXPECT_EQ(reader.contentHash(), QLatin1String("da39a3ee5e6b4b0d3255bfef95601890afd80709"));
}

TEST_F(UploadReaderTest, AnotherSizeIsRefusedBeforeTheFirstByte)
{
    const QByteArray bytes(5000, 'a');
    write(bytes.left(4999));
    expectChanged([&] { UploadReader(path, of(bytes), ContentHashKind::md5); });
    try {
        UploadReader(folder.filePath(QStringLiteral("weg.jpg")), of(bytes), ContentHashKind::md5);
        ADD_FAILURE() << "opened a missing file";
    } catch (const PosixError& e) {
        EXPECT_EQ(e.code(), ENOENT);
    }
}

TEST_F(UploadReaderTest, AFileThatShrankFailsAtTheShortChunk)
{
    const QByteArray bytes(5000, 'a');
    write(bytes);
    UploadReader reader(path, of(bytes), ContentHashKind::quickXor);
    EXPECT_EQ(reader.nextChunk(4096).bytes.size(), 4096);
    write(bytes.left(4999)); // truncated and rewritten one byte short
    expectChanged([&] { reader.nextChunk(4096); });
}

TEST_F(UploadReaderTest, OtherContentOfTheSameSizeFailsAtTheLastChunk)
{
    const QByteArray planned(9000, 'a');
    QByteArray changed = planned;
    changed[8999] = 'b';
    write(changed);
    UploadReader reader(path, of(planned), ContentHashKind::dropbox);
    EXPECT_FALSE(reader.nextChunk(4096).isLast);
    EXPECT_FALSE(reader.nextChunk(4096).isLast);
    expectChanged([&] { reader.nextChunk(4096); });
}

TEST_F(UploadReaderTest, AGrowingFileIsReadOnlyToTheExpectedSize)
{
    const QByteArray bytes(6000, 'g');
    write(bytes);
    UploadReader reader(path, of(bytes), ContentHashKind::md5);
    EXPECT_EQ(reader.nextChunk(4000).bytes, bytes.left(4000));
    write(QByteArray(3000, 'x'), QIODevice::Append);
    const UploadReader::Chunk last = reader.nextChunk(4000);
    EXPECT_EQ(last.bytes, bytes.mid(4000));
    EXPECT_TRUE(last.isLast);
    EXPECT_EQ(reader.contentHash(), ContentHasher::hash(bytes, ContentHashKind::md5));
}

} // namespace kelvast
