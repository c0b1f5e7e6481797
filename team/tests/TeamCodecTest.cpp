#include "team/TeamCodec.h"
#include "team/TeamActivity.h"

#include "core/KelvastError.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace kelvast::team {

TEST(TeamCodec, DatesInTheFixedForm)
{
    const QDateTime date(QDate(2026, 3, 1), QTime(9, 15, 0, 7), QTimeZone::utc());
    EXPECT_EQ(codec::dateText(date), QStringLiteral("2026-03-01T09:15:00.007Z"));
    EXPECT_EQ(codec::dateText(date.toOffsetFromUtc(7200)), QStringLiteral("2026-03-01T09:15:00.007Z"));
    EXPECT_EQ(codec::decodeDate(codec::encodeDate(date)), date);
    EXPECT_EQ(codec::decodeDate(Json("2026-03-01T09:15:00Z")),
              QDateTime(QDate(2026, 3, 1), QTime(9, 15), QTimeZone::utc()));
    EXPECT_EQ(codec::decodeDate(Json("2026-03-01T11:15:00.5+02:00")),
              QDateTime(QDate(2026, 3, 1), QTime(9, 15, 0, 500), QTimeZone::utc()));
    for (const char* bad : {"2026-03-01", "2026-13-01T09:15:00Z", "2026-03-01T09:15:00", "gestern", ""}) {
        try {
            codec::decodeDate(Json(bad));
            ADD_FAILURE() << bad;
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.detail(), QStringLiteral("Kein ISO-8601-Datum: ") + QString::fromUtf8(bad));
        }
    }
    EXPECT_THROW(codec::decodeDate(Json(3)), DecodingError);
}

TEST(TeamCodec, PrettySortedSlashesLiteralAndStable)
{
    Json value = Json::object();
    value["zeta"] = "01 Roh/Alpen";
    value["alpha"] = Json::array({1, 2});
    const QByteArray bytes = codec::encodeJson(value);
    EXPECT_EQ(bytes, QByteArray("{\n  \"alpha\": [\n    1,\n    2\n  ],\n  \"zeta\": \"01 Roh/Alpen\"\n}"));
    EXPECT_EQ(codec::encodeJson(codec::parse(bytes)), bytes);
    EXPECT_THROW(codec::parse("{kaputt"), DecodingError);
}

TEST(TeamCodec, ActivityRoundTripAndRequiredKeys)
{
    const TeamActivity activity{QStringLiteral("anna@example.com"),
                                QDateTime(QDate(2026, 3, 1), QTime(9, 15, 0, 123), QTimeZone::utc()),
                                QStringLiteral("Freigegeben mit 1 Datei")};
    const QByteArray bytes = codec::encode(activity);
    EXPECT_EQ(bytes,
              QByteArray("{\n  \"at\": \"2026-03-01T09:15:00.123Z\",\n  \"what\": \"Freigegeben mit 1 "
                         "Datei\",\n  \"who\": \"anna@example.com\"\n}"));
    EXPECT_EQ(codec::decode<TeamActivity>(bytes), activity);
    for (const char* bad :
         {R"({"at":"2026-03-01T09:15:00Z","what":"x"})", R"({"who":"a","what":"x"})",
          R"({"who":"a","at":"2026-03-01","what":"x"})", R"({"who":"a","at":"2026-03-01T09:15:00Z","what":1})", "[]"})
        EXPECT_THROW(codec::decode<TeamActivity>(QByteArray(bad)), DecodingError) << bad;
}

} // namespace kelvast::team
