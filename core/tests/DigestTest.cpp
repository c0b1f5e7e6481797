#include "core/Digest.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <algorithm>

using namespace kelvast;

namespace detail_digest_test {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text));
}

} // namespace detail_digest_test

// The test cases of RFC 4231 (HMAC-SHA256), case 5 (truncated output) left
// out: the whole 32-byte code is always used.
TEST(DigestHmac, RFC4231TestCases)
{
    using detail_digest_test::hex;
    const struct {
        const char* name;
        QByteArray key;
        QByteArray data;
        const char* code;
    } cases[] = {
        {"1", QByteArray(20, '\x0b'), QByteArray("Hi There"),
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"2", QByteArray("Jefe"), QByteArray("what do ya want for nothing?"),
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {"3", QByteArray(20, '\xaa'), QByteArray(50, '\xdd'),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {"4", hex("0102030405060708090a0b0c0d0e0f10111213141516171819"), QByteArray(50, '\xcd'),
         "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {"6", QByteArray(131, '\xaa'), QByteArray("Test Using Larger Than Block-Size Key - Hash Key First"),
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {"7", QByteArray(131, '\xaa'),
         QByteArray("This is a test using a larger than block-size key and a larger than block-size data. The key "
                    "needs to be hashed before being used by the HMAC algorithm."),
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Digest::hmacSha256(c.key, {c.data}).toHex(), QByteArray(c.code));
        // The message may come in parts: the code is that of the parts joined.
        const qsizetype half = c.data.size() / 2;
        EXPECT_EQ(Digest::hmacSha256(c.key, {c.data.left(half), QByteArray(), c.data.mid(half)}).toHex(),
                  QByteArray(c.code));
    }
}

TEST(DigestHmac, EmptyKeyAndMessageStillGiveACode)
{
    // HMAC-SHA256 with an empty key of the empty message (a known value).
    EXPECT_EQ(Digest::hmacSha256(QByteArray(), {}).toHex(),
              QByteArray("b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"));
}

TEST(DigestCompare, EqualOnlyForTheSameBytesOfTheSameLength)
{
    const QByteArray code = QByteArray::fromHex("b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
    QByteArray lastChanged = code;
    lastChanged[31] = char(lastChanged[31] ^ 1);
    QByteArray firstChanged = code;
    firstChanged[0] = char(firstChanged[0] ^ 0x80);
    const struct {
        const char* name;
        QByteArray other;
        bool equal;
    } cases[] = {
        {"same", code, true},
        {"last bit", lastChanged, false},
        {"first bit", firstChanged, false},
        {"shorter", code.left(31), false},
        {"longer", code + '\0', false},
        {"empty", QByteArray(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Digest::equalInConstantTime(code, c.other), c.equal);
        EXPECT_EQ(Digest::equalInConstantTime(c.other, code), c.equal);
    }
    EXPECT_TRUE(Digest::equalInConstantTime(QByteArray(), QByteArray()));
}

// The one-call hash against the published vectors and against the same
// bytes fed in pieces.
TEST(DigestHash, KnownVectorsAndPiecewiseUpdates)
{
    using detail_digest_test::hex;
    using Algorithm = Digest::Algorithm;
    const struct {
        Algorithm algorithm;
        QByteArray data;
        const char* digest;
    } cases[] = {
        {Algorithm::sha256, QByteArray(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {Algorithm::sha256, QByteArray("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {Algorithm::sha1, QByteArray(), "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {Algorithm::sha1, QByteArray("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {Algorithm::md5, QByteArray(), "d41d8cd98f00b204e9800998ecf8427e"},
        {Algorithm::md5, QByteArray("abc"), "900150983cd24fb0d6963f7d28e17f72"},
        {Algorithm::sha256, QByteArray(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Digest::hash(c.algorithm, c.data), hex(c.digest)) << c.digest;
        EXPECT_EQ(Digest::hash(c.algorithm, nullptr, 0), Digest::hash(c.algorithm, QByteArray()));
        Digest pieces(c.algorithm);
        for (qsizetype at = 0; at < c.data.size(); at += 7)
            pieces.update(c.data.constData() + at, size_t(std::min<qsizetype>(7, c.data.size() - at)));
        EXPECT_EQ(pieces.finalize(), hex(c.digest)) << c.digest;
    }
}
