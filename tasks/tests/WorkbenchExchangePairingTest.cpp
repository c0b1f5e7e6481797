/*
 * Checks the key behind a typed 16-character code: how loosely spelled input becomes one canonical
 * code, how random codes are drawn, and what is derived from a key. The derived values are a check
 * value that recognises the key, and signatures over a payload, with or without a tag. They are
 * tested against fixed answers from a JSON file and by altering one input at a time. Where a
 * foreign key is needed, it comes from the same code with its last character changed from P to Q.
 */
#include "tasks/WorkbenchExchangePairing.h"

#include "core/Json.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

#include "testsupport/TestPaths.h"
#include <cstring>

using namespace kelvast;
using namespace kelvast::tasks::WorkbenchExchange;

namespace detail_workbench_pairing_test {

constexpr char knownCode[] = "7K3M9QRTX2WZHJ4P";

// Reports an unreadable code and still returns a key, since the ASSERT macros cannot be used in a
// function that returns a value. The argument of value_or is evaluated on each call, so a random
// key is drawn even when the code was read.
PairingKey pairingKeyOf(const char* code)
{
    const auto k = PairingKey::fromCode(QString::fromUtf8(code));
    if (!k)
        ADD_FAILURE() << "not a code: " << code;
    return k.value_or(PairingKey::random());
}

/// The committed known answers: a fixed code, its exchange key, its check
/// value and the two signatures of one payload, computed independently of
/// this code from the labels and byte layout of the exchange contract.
Json pairingKnownAnswers()
{
    QFile file(kelvast::testing::sourcePath(KELVAST_TEST_DATA "/workbench-pairing.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return json::parse(file.readAll());
}

// fromBase64 skips characters outside the alphabet by default, so a damaged entry shows up as a
// mismatch in the caller, not as a decoding error here.
QByteArray base64Member(const Json& value)
{
    return QByteArray::fromBase64(QByteArray::fromStdString(value.get<std::string>()));
}

} // namespace detail_workbench_pairing_test

TEST(WorkbenchPairingKey, ReadsTypedCodesAsTheUserMeansThem)
{
    using detail_workbench_pairing_test::knownCode;
    const struct {
        const char* typed;
        const char* code; // nullptr: no code
    } cases[] = {
        {"7K3M9QRTX2WZHJ4P", knownCode},
        {"7k3m9qrtx2wzhj4p", knownCode},
        {"7K3M-9QRT-X2WZ-HJ4P", knownCode},
        {" 7K3M 9QRT\tX2WZ.HJ4P! ", knownCode},
        {"7K3M_9QRT/X2WZ:HJ4P–“”", knownCode},
        {"oIab-OlAB-0iab-o1Lb", "01AB01AB01AB011B"},
        {"7K3M9QRTX2WZHJß", "7K3M9QRTX2WZHJSS"}, // full upper-casing: ß is SS
        {"7K3M9QRTX2WZHJ4", nullptr}, // 15 characters
        {"7K3M9QRTX2WZHJ4PQ", nullptr}, // 17 characters
        {"", nullptr},
        {"----", nullptr},
        {"7K3M9QRTX2WZHJ4U", nullptr}, // U is no code character
        {"7K3M9QRTX2WZHJ4PU", nullptr},
        {"7K3M9QRTX2WZHJ4PÄ", nullptr}, // an umlaut spoils the code
        {"7K3M9QRTX2WZHJ4P²", nullptr}, // so does a superscript digit
        {"7K3M9QRTX2WZHJ4PЖ", nullptr}, // and a letter of another script
        {"7K3M9QRTX2WZHJ4\u0410", nullptr}, // Cyrillic A in place of the last character
        {"7K3M9QRTX2WZHJ4\uFF10", nullptr}, // a fullwidth digit zero
        {"7K3M9QRTX2WZHJ4A\u0301", nullptr}, // A with a combining accent is no A
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto key = PairingKey::fromCode(QString::fromUtf8(c.typed));
        if (c.code == nullptr) {
            EXPECT_FALSE(key.has_value());
        } else {
            ASSERT_TRUE(key.has_value());
            EXPECT_EQ(key->code(), QString::fromLatin1(c.code));
            // The keys are compared besides the code text, so two spellings of one code must give
            // equal keys.
            EXPECT_EQ(*key, *PairingKey::fromCode(QString::fromLatin1(c.code)));
        }
    }
}

TEST(WorkbenchPairingKey, RandomCodesUseEveryIndexAndSurviveReading)
{
    // An injected source: the first code takes the indexes 0..15, the second
    // 16..31; the high bits of each byte do not matter.
    int draws = 0;
    // Counts one draw per call, so the expected codes come out only if random() fetches the bytes
    // of a code in one call. In the second draw byte 2 is 18 | 0xE0 = 0xF2, whose low five bits
    // are again 18, the letter J.
    const auto source = [&](std::span<std::uint8_t> bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = std::uint8_t((draws * 16 + int(i)) | (i % 2 == 0 ? 0xE0 : 0x00));
        ++draws;
    };
    const PairingKey low = PairingKey::random(source);
    const PairingKey high = PairingKey::random(source);
    EXPECT_EQ(low.code(), QStringLiteral("0123456789ABCDEF"));
    EXPECT_EQ(high.code(), QStringLiteral("GHJKMNPQRSTVWXYZ"));

    QSet<QString> codes;
    for (int i = 0; i < 200; ++i) {
        const PairingKey key = PairingKey::random();
        ASSERT_EQ(key.code().size(), 16);
        for (const QChar c : key.code())
            ASSERT_NE(std::strchr(PairingKey::alphabet, c.toLatin1()), nullptr) << key.code().toStdString();
        EXPECT_EQ(PairingKey::fromCode(key.code()), key);
        codes.insert(key.code());
    }
    // 16 characters of 5 bits make 2^80 codes, so a repeat among 200 points to a broken source and
    // not to chance.
    EXPECT_EQ(codes.size(), 200);
    EXPECT_EQ(std::strlen(PairingKey::alphabet), 32u);
    // I, L and O would be read back as other characters and U is refused, so a code showing one of
    // them could not be typed in again.
    EXPECT_EQ(std::strpbrk(PairingKey::alphabet, "ILOU"), nullptr);
}

TEST(WorkbenchPairingKey, ShowsTheCodeInFourGroups)
{
    const PairingKey key = detail_workbench_pairing_test::pairingKeyOf("7K3M9QRTX2WZHJ4P");
    EXPECT_EQ(key.display(), QStringLiteral("7K3M-9QRT-X2WZ-HJ4P"));
    EXPECT_EQ(key.display().size(), 19);
    EXPECT_EQ(PairingKey::fromCode(key.display()), key);
}

TEST(WorkbenchPairingKey, KnownAnswersPinTheLabelsAndTheByteLayout)
{
    using namespace detail_workbench_pairing_test;
    EXPECT_EQ(std::strlen(PairingKey::keyDerivationLabel), 20u);
    EXPECT_EQ(std::strlen(PairingKey::pairingCheckLabel), 19u);
    EXPECT_EQ(std::strlen(PairingKey::receiptTag), 16u);

    const Json answers = pairingKnownAnswers();
    // The temporary string behind c_str() lives until the end of this statement, long enough for
    // the call.
    const PairingKey known = pairingKeyOf(answers.at("code").get<std::string>().c_str());
    const QByteArray payload = base64Member(answers.at("payload"));
    const QString tag = QString::fromStdString(answers.at("tag").get<std::string>());
    EXPECT_EQ(tag, QString::fromLatin1(PairingKey::receiptTag));
    EXPECT_EQ(known.exchangeKey().toHex(),
              QByteArray::fromStdString(answers.at("exchangeKeySHA256Hex").get<std::string>()));
    EXPECT_EQ(known.check(), base64Member(answers.at("check")));
    EXPECT_EQ(known.payloadSignature(payload), base64Member(answers.at("payloadSignature")));
    EXPECT_EQ(known.taggedSignature(tag, payload), base64Member(answers.at("taggedSignature")));
    EXPECT_TRUE(known.matches(base64Member(answers.at("check"))));
    EXPECT_TRUE(known.isValidPayloadSignature(base64Member(answers.at("payloadSignature")), payload));
    EXPECT_TRUE(known.isValidTaggedSignature(base64Member(answers.at("taggedSignature")), tag, payload));
}

TEST(WorkbenchPairingKey, TheCheckMatchesOnlyItsOwnKey)
{
    using detail_workbench_pairing_test::pairingKeyOf;
    const PairingKey mine = pairingKeyOf("7K3M9QRTX2WZHJ4P");
    const QByteArray check = mine.check();
    ASSERT_EQ(check.size(), 32);
    EXPECT_EQ(pairingKeyOf("7k3m-9qrt-x2wz-hj4p").check(), check);
    QByteArray lastChanged = check;
    // Flips one bit in the last byte, so a comparison that stops early would be noticed; the
    // shortened and lengthened checks do the same for the size.
    lastChanged[31] = char(lastChanged[31] ^ 0x01);
    const struct {
        const char* name;
        QByteArray bytes;
        bool matches;
    } cases[] = {
        {"own check", check, true},
        {"check of another code", pairingKeyOf("7K3M9QRTX2WZHJ4Q").check(), false},
        {"empty", QByteArray(), false},
        {"last byte removed", check.left(31), false},
        {"last byte changed", lastChanged, false},
        {"one byte more", check + '\0', false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mine.matches(c.bytes), c.matches);
    }
    EXPECT_NE(pairingKeyOf("7K3M9QRTX2WZHJ4Q").check(), check);
}

TEST(WorkbenchPairingKey, SignaturesHoldOnlyForTheirKeyTagAndPayload)
{
    using detail_workbench_pairing_test::pairingKeyOf;
    const PairingKey mine = pairingKeyOf("7K3M9QRTX2WZHJ4P");
    const QByteArray payload("{\"changes\":[]}");
    const QString tag = QString::fromLatin1(PairingKey::receiptTag);
    const QByteArray plain = mine.payloadSignature(payload);
    const QByteArray tagged = mine.taggedSignature(tag, payload);
    ASSERT_EQ(plain.size(), 32);
    ASSERT_EQ(tagged.size(), 32);
    EXPECT_NE(plain, tagged);
    EXPECT_TRUE(mine.isValidPayloadSignature(plain, payload));
    EXPECT_TRUE(mine.isValidTaggedSignature(tagged, tag, payload));

    QByteArray flipped = plain;
    flipped[7] = char(flipped[7] ^ 0x10);
    QByteArray otherPayload = payload;
    // Turns the "c" of "changes" into "b" (0x63 ^ 0x01 = 0x62); one bit of the payload must be
    // enough to void the signature.
    otherPayload[2] = char(otherPayload[2] ^ 0x01);
    const PairingKey other = pairingKeyOf("7K3M9QRTX2WZHJ4Q");
    EXPECT_FALSE(mine.isValidPayloadSignature(flipped, payload));
    EXPECT_FALSE(mine.isValidPayloadSignature(plain, otherPayload));
    EXPECT_FALSE(mine.isValidPayloadSignature(plain.left(31), payload));
    EXPECT_FALSE(mine.isValidPayloadSignature(QByteArray(), payload));
    EXPECT_FALSE(other.isValidPayloadSignature(plain, payload));
    // The two kinds of signature must not stand in for each other: the tagged one is refused here,
    // the plain one further down.
    EXPECT_FALSE(mine.isValidPayloadSignature(tagged, payload));
    EXPECT_FALSE(mine.isValidTaggedSignature(tagged, QStringLiteral("kelvast.quittunG"), payload));
    EXPECT_FALSE(mine.isValidTaggedSignature(plain, tag, payload));
    EXPECT_FALSE(mine.isValidTaggedSignature(tagged.left(31), tag, payload));
    // The zero byte keeps tag and payload apart: "ab" + "c" is not "a" + "bc".
    EXPECT_NE(mine.taggedSignature(QStringLiteral("ab"), "c"), mine.taggedSignature(QStringLiteral("a"), "bc"));

    const QByteArray empty = mine.payloadSignature(QByteArray());
    EXPECT_EQ(empty.size(), 32);
    EXPECT_TRUE(mine.isValidPayloadSignature(empty, QByteArray()));
    // An empty payload has a signature of its own, which must not hold for a payload of a single
    // zero byte.
    EXPECT_FALSE(mine.isValidPayloadSignature(empty, QByteArray(1, '\0')));
}
