/*
 * Checks the two text readers of the exchange form against tables of accepted and refused
 * spellings: one turns an internet date into a UTC moment, the other turns Base64 into bytes, and
 * both answer nullopt outside their narrow form. The Base64 reader is also held against a second,
 * simpler decoder kept here, over thousands of generated texts. That decoder goes through the same
 * table first, so both sides of the comparison rest on expected values written by hand.
 */
#include "tasks/WorkbenchExchangeForm.h"

#include "TasksTestSupport.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <cmath>
#include <string>

namespace kelvast::tasks::detail_exchange_form_test {

TEST(WorkbenchExchangeForm, ReadsInternetDatesWithAZoneAndWithoutAFraction)
{
    // Offsets are subtracted to reach UTC and may cross a day: 00:30 at -23:59 is 00:30 + 23:59 =
    // 24:29, so 00:29 on the next day.
    const QDateTime nine = testing::utc(2026, 3, 1, 9);
    const struct {
        const char* text;
        std::optional<QDateTime> expected;
    } cases[] = {
        {"2026-03-01T09:00:00Z", nine},
        {"2026-03-01T11:00:00+02:00", nine},
        {"2026-03-01T03:30:00-05:30", nine},
        {"2026-03-01T00:30:00-23:59", testing::utc(2026, 3, 2, 0, 29)},
        {"0001-01-01T00:00:00Z", QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc())},
        {"2024-02-29T23:59:59Z", testing::utc(2024, 2, 29, 23, 59, 59)},
        {"2026-03-01T09:00:00.000Z", std::nullopt},
        {"2026-03-01T09:00:00", std::nullopt},
        {"2026-03-01T09:00:00+0200", std::nullopt},
        {"2026-03-01T09:00:00+24:00", std::nullopt},
        {"2026-03-01T09:00:00+02:60", std::nullopt},
        {"2026-03-01", std::nullopt},
        {"2026-02-30T09:00:00Z", std::nullopt},
        {"2026-03-01T24:00:00Z", std::nullopt},
        {"2026-03-01T09:60:00Z", std::nullopt},
        {"2026-03-01T09:00:60Z", std::nullopt},
        {"2026-03-01 09:00:00Z", std::nullopt},
        {"2026-03-01T09:00:00z", std::nullopt},
        {" 2026-03-01T09:00:00Z", std::nullopt},
        {"2026-03-01T09:00:00Z ", std::nullopt},
        {"0000-01-01T00:00:00Z", std::nullopt},
        {"2026-03-01T0\u0669:00:00Z", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<QDateTime> read = WorkbenchExchange::form::dateFromText(QString::fromUtf8(c.text));
        EXPECT_EQ(read, c.expected);
        if (read) {
            // QDateTime compares moments, so 11:00+02:00 would equal nine even if it kept its
            // offset; this line demands a result in UTC.
            EXPECT_EQ(read->offsetFromUtc(), 0);
        }
    }
}

/// Standard Base64 by its plain definition: whole groups of four, nothing
/// but the alphabet before at most two "=" at the very end, decoded by Qt.
std::optional<QByteArray> plainBase64(const std::string& text)
{
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (text.size() % 4 != 0)
        return std::nullopt;
    // For an empty text or one of "=" only, find_last_not_of gives npos, and npos + 1 wraps to 0.
    // "====" then has 4 - 0 = 4 padding signs and is refused, while "" passes and decodes to no
    // bytes.
    const std::size_t digits = text.find_last_not_of('=') + 1;
    // No stranger may come before the padding: in "TQ=A" digits is 4 and the "=" at 2 lies below
    // it, in "TQ==" both are 2.
    if (text.size() - digits > 2 || text.find_first_not_of(alphabet) < digits)
        return std::nullopt;
    auto decoded =
        QByteArray::fromBase64Encoding(QByteArray::fromStdString(text), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded;
}

TEST(WorkbenchExchangeForm, ReadsStandardBase64WithItsPaddingOnly)
{
    const struct {
        const char* text;
        std::optional<QByteArray> expected;
    } cases[] = {
        {"", QByteArray()},
        {"TWFu", QByteArray("Man")},
        {"TWE=", QByteArray("Ma")},
        {"TQ==", QByteArray("M")},
        {"TR==", QByteArray("M")}, // leftover bits are dropped
        {"TWFuTWE=", QByteArray("ManMa")},
        {"+/+/", QByteArray("\xfb\xff\xbf", 3)},
        {"AAAA", QByteArray(3, '\0')},
        {"TWF", std::nullopt},
        {"TQ=", std::nullopt},
        {"T===", std::nullopt},
        {"====", std::nullopt},
        {"TQ=A", std::nullopt},
        {"T=Q=", std::nullopt},
        {"TQ==TWFu", std::nullopt},
        {"-_-_", std::nullopt},
        {"TW u", std::nullopt},
        {"TWFu\n", std::nullopt},
        {"TW\xc3\xa4", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WorkbenchExchange::form::bytesFromBase64(c.text), c.expected);
        EXPECT_EQ(plainBase64(c.text), c.expected);
    }
    // Texts of up to eight characters over a few digits, "=" and strangers
    // (all of them up to five), and the Base64 of every length up to 200 bytes, read as
    // the plain definition reads them.
    const std::string pieces = "AQw/+=-\n\x80";
    for (std::size_t length = 0; length <= 8; ++length) {
        const std::size_t count = std::size_t(std::pow(double(pieces.size()), double(length)));
        // The longer ones sampled: at most about 50,000 texts per length.
        for (std::size_t n = 0; n < count; n += count / 50'000 + 1) {
            std::string text;
            // n is read as a number in base 9, lowest digit first: for length 2, n = 10 gives
            // pieces[1] twice, "QQ".
            for (std::size_t k = 0, rest = n; k < length; ++k, rest /= pieces.size())
                text += pieces[rest % pieces.size()];
            ASSERT_EQ(WorkbenchExchange::form::bytesFromBase64(text), plainBase64(text)) << text;
        }
    }
    QByteArray bytes;
    for (int length = 0; length <= 200; ++length) {
        const std::string text = bytes.toBase64().toStdString();
        ASSERT_EQ(WorkbenchExchange::form::bytesFromBase64(text), std::optional<QByteArray>(bytes)) << text;
        // Appended after the check, so bytes holds exactly length bytes on each pass. The odd
        // factor 37 keeps the values distinct modulo 256.
        bytes.push_back(char(length * 37 + 11));
    }
}

} // namespace kelvast::tasks::detail_exchange_form_test
