/*
 * Pins the exact bytes that the team codec writes and checks that reading them gives back an equal
 * value. Fixed examples set the form: sorted keys, two-space indentation, UTC dates with
 * milliseconds, absent optionals left out. TeamJsonWriter is compared with the printed nlohmann
 * tree of the same value, so the two ways of writing cannot drift apart. Seeded random posts,
 * projects and activities are then encoded, read and encoded again, and the second bytes must
 * equal the first. A change to spacing, escaping or key order therefore fails here.
 */
#include "team/TeamCodec.h"
#include "team/ProjectLayout.h"
#include "team/TeamActivity.h"
#include "team/TeamJsonWriter.h"
#include "team/TeamPost.h"
#include "team/TeamProject.h"

#include "core/KelvastError.h"

#include <QRandomGenerator>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace kelvast::team {

namespace team_codec_test {

QDateTime utc(int y, int mo, int d, int h, int mi, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, 0, ms), QTimeZone::utc());
}

/// Short texts from pieces that JSON writers get wrong: quotes, backslash,
/// slash, control characters, DEL, umlauts, a character outside the basic
/// plane, a combining accent, a zero-width space, the link characters.
QString randomText(QRandomGenerator& random, int maxPieces = 8)
{
    // Each piece is complete in itself, the emoji with both its surrogate halves, so joining
    // pieces never leaves a lone half. UTF-8 could not carry one, and the round trip would lose
    // it.
    static const QStringList pieces{
        QStringLiteral("a"),       QStringLiteral("Z"),      QStringLiteral("7"),  QStringLiteral(" "),
        QStringLiteral("\""),      QStringLiteral("\\"),     QStringLiteral("/"),  QStringLiteral("\n"),
        QStringLiteral("\t"),      QString(QChar(0x01)),     QString(QChar(0x1F)), QString(QChar(0x7F)),
        QStringLiteral("ä"),       QStringLiteral("ß"),      QStringLiteral("€"),  QStringLiteral("😀"),
        QStringLiteral("e\u0301"), QStringLiteral("\u200B"), QStringLiteral("&"),  QStringLiteral("%"),
        QStringLiteral("Ä"),       QStringLiteral("."),      QStringLiteral("\r"), QStringLiteral("\b")};
    QString text;
    // Draws 0 to maxPieces pieces, so the empty text turns up as well, about once in nine calls
    // with the default.
    for (int i = int(random.bounded(maxPieces + 1)); i > 0; --i)
        text += pieces.at(random.bounded(pieces.size()));
    return text;
}

/// Any millisecond between the years 1 and 9999.
QDateTime randomDate(QRandomGenerator& random)
{
    // The limits are the first millisecond of year 1 and the last of year 9999, as the date text
    // has four digits for the year. The span is about 3.2e14, well under 2^53, so the double that
    // bounded() takes holds it exactly.
    constexpr qint64 first = -62'135'596'800'000;
    constexpr qint64 last = 253'402'300'799'999;
    return QDateTime::fromMSecsSinceEpoch(first + qint64(random.bounded(double(last - first))), QTimeZone::utc());
}

template <typename T> std::optional<T> maybe(QRandomGenerator& random, const T& value)
{
    // The value was made before this coin toss, so it uses up random numbers even when the result
    // is empty.
    return random.bounded(2) ? std::optional<T>(value) : std::nullopt;
}

TeamPost randomPost(QRandomGenerator& random)
{
    const auto texts = [&random] {
        QStringList list;
        for (int i = random.bounded(4); i > 0; --i)
            list << randomText(random);
        return list;
    };
    // The round trip expects an equal record, so the folder here and the assignee below are first
    // put into the program's own form. The ids do not come from `random`: a rerun with the same
    // seed has other ids, and the bytes printed on a failure show the actual record.
    TeamPost post(QUuid::createUuid(), maybe(random, QUuid::createUuid()), randomText(random),
                  ProjectLayout::folderName(randomText(random)), allPostFormats[random.bounded(4)], {}, texts(),
                  randomText(random, 20), maybe(random, QUuid::createUuid()));
    // Up to three picks from two platforms, so repeats occur, and the round trip must keep them.
    for (int i = random.bounded(4); i > 0; --i)
        post.platforms << allTeamPlatforms[random.bounded(2)];
    post.editedAssets = texts();
    // The bound limits which statuses can be drawn; a status added to the array stays undrawn
    // until the bound grows with it.
    post.status = allTeamPostStatuses[random.bounded(6)];
    if (random.bounded(2))
        post.assignee = TeamMember::normalized(randomText(random));
    post.assignedAt = maybe(random, randomDate(random));
    post.due = maybe(random, randomDate(random));
    post.scheduled = maybe(random, randomDate(random));
    post.publishedAt = maybe(random, randomDate(random));
    for (int i = random.bounded(6); i > 0; --i)
        post.activity << TeamActivity{randomText(random), randomDate(random), randomText(random, 12)};
    if (random.bounded(2))
        post.lease = PublishLease{randomText(random), randomDate(random), maybe(random, QUuid::createUuid())};
    if (random.bounded(2))
        post.handover = TeamHandover{randomText(random), randomText(random), randomDate(random)};
    return post;
}

TeamProject randomProject(QRandomGenerator& random)
{
    TeamProject project(QUuid::createUuid(), randomText(random), maybe(random, randomText(random)), {});
    for (int i = random.bounded(4); i > 0; --i)
        project.members << TeamMember(randomText(random), randomText(random), allTeamRoles[random.bounded(2)],
                                      random.bounded(2) ? MemberStatus::joined : MemberStatus::invited);
    return project;
}

} // namespace team_codec_test

TEST(TeamCodec, DatesInTheFixedForm)
{
    const QDateTime date(QDate(2026, 3, 1), QTime(9, 15, 0, 7), QTimeZone::utc());
    EXPECT_EQ(codec::dateText(date), QStringLiteral("2026-03-01T09:15:00.007Z"));
    // The same instant held as 11:15 with an offset of two hours: the text is converted to UTC and
    // does not show the offset.
    EXPECT_EQ(codec::dateText(date.toOffsetFromUtc(7200)), QStringLiteral("2026-03-01T09:15:00.007Z"));
    EXPECT_EQ(codec::decodeDate(codec::encodeDate(date)), date);
    // Reading is more tolerant than writing. The fraction may be missing or short (".5" is 500
    // ms), and an offset is taken off, so 11:15+02:00 gives 09:15 UTC.
    EXPECT_EQ(codec::decodeDate(Json("2026-03-01T09:15:00Z")),
              QDateTime(QDate(2026, 3, 1), QTime(9, 15), QTimeZone::utc()));
    EXPECT_EQ(codec::decodeDate(Json("2026-03-01T11:15:00.5+02:00")),
              QDateTime(QDate(2026, 3, 1), QTime(9, 15, 0, 500), QTimeZone::utc()));
    // A time without a zone is refused like a bare date, since it names no single instant. The
    // error repeats the text as it was read, even when that is empty.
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
    // The keys go in unsorted and come out sorted. The slash stays plain instead of becoming "\/",
    // and no newline ends the text.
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
    // In turn: no who, no at, a date without a time, a number for what, and an array in place of
    // an object.
    for (const char* bad :
         {R"({"at":"2026-03-01T09:15:00Z","what":"x"})", R"({"who":"a","what":"x"})",
          R"({"who":"a","at":"2026-03-01","what":"x"})", R"({"who":"a","at":"2026-03-01T09:15:00Z","what":1})", "[]"})
        EXPECT_THROW(codec::decode<TeamActivity>(QByteArray(bad)), DecodingError) << bad;
}

TEST(TeamCodec, WrittenTextsMatchTheTreeForm)
{
    // Every way a text can be escaped, beside nlohmann's own form of the same
    // text; a lone surrogate half becomes "?" as in QString::toUtf8.
    QList<QString> texts{QString(), QStringLiteral("01 Roh/Alpen"), QStringLiteral("\"\\\b\f\n\r\t"),
                         QStringLiteral("ä€😀 e\u0301\u200B")};
    QString controls;
    // The loop goes one past the control characters, so the space, which needs no escape, is
    // covered next to them.
    for (char16_t c = 0; c <= 0x20; ++c)
        controls += QChar(c);
    // After DEL come the edges of the UTF-8 lengths: 0x80 and 0x7FF are the first and last with
    // two bytes, 0x800 and 0xFFFF the first and last with three.
    texts << controls + QChar(0x7F) + QChar(0x80) + QChar(0x7FF) + QChar(0x800) + QChar(0xFFFF);
    // A high half before a letter, a low half with no high half before it, and a high half at the
    // end of the text.
    texts << QString(QChar(0xD800)) + u'a' + QChar(0xDC00) + QChar(0xD83D);
    for (const QString& text : texts) {
        TeamJsonWriter writer;
        writer.string(text);
        EXPECT_EQ(writer.take(), codec::encodeJson(Json(text))) << text.toStdString();
        TeamJsonWriter utf8;
        const QByteArray bytes = text.toUtf8();
        utf8.string(std::string_view(bytes.constData(), size_t(bytes.size())));
        EXPECT_EQ(utf8.take(), codec::encodeJson(Json(text))) << text.toStdString();
    }
}

TEST(TeamCodec, WrittenNumbersAndBooleansMatchTheTreeForm)
{
    // Whole numbers keep ".0", the exponent form starts where nlohmann's does,
    // the shortest digits that read back; NaN and the infinities are null.
    const double values[] = {0.0,
                             -0.0,
                             1.0,
                             -1.0,
                             0.5,
                             0.1,
                             1.0 / 3.0,
                             2.0 / 3.0,
                             0.30000000000000004,
                             123456.789,
                             1e15,
                             1e16,
                             1e17,
                             123456789012345678.0,
                             1e-4,
                             1e-5,
                             0.00012345,
                             1.5e-7,
                             1e300,
                             -2.5e-300,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::epsilon(),
                             9007199254740993.0,
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    for (const double value : values) {
        TeamJsonWriter writer;
        writer.number(value);
        EXPECT_EQ(writer.take(), codec::encodeJson(Json(value))) << value;
    }
    QRandomGenerator random(29);
    for (int i = 0; i < 2000; ++i) {
        quint64 bits = random.generate64();
        double value;
        // Any 64 bits are read as a double, so exponents of every size can appear, far beyond what
        // a range of decimal numbers would reach. About one pattern in 2048 is NaN or infinite.
        // Copying the bytes is the defined way to reinterpret them.
        std::memcpy(&value, &bits, sizeof value);
        TeamJsonWriter writer;
        writer.number(value);
        // Prints the bits instead of the value, since they identify it exactly, NaN included.
        ASSERT_EQ(writer.take(), codec::encodeJson(Json(value))) << bits;
    }
    for (const bool value : {false, true}) {
        TeamJsonWriter writer;
        writer.beginArray();
        writer.boolean(value);
        writer.number(0.25);
        writer.endArray();
        EXPECT_EQ(writer.take(), codec::encodeJson(Json::array({value, 0.25})));
    }
}

TEST(TeamCodec, PostFileBytes)
{
    // The fields due, publishedAt, handover and sourcePostID are not set, and their keys are
    // missing from the expected text, while the empty editedAssets is still written as []. Ids
    // come out in upper case without braces.
    TeamPost post(QUuid(QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E")),
                  QUuid(QStringLiteral("6F1D1C6A-3A2B-4C5D-8E9F-0A1B2C3D4E5F")), QStringLiteral("Gipfel \"früh\"/1"),
                  QStringLiteral("Gipfel"), PostFormat::reel, {TeamPlatform::instagram, TeamPlatform::tiktok},
                  {QStringLiteral("01 Roh/a.jpg")}, QStringLiteral("Zeile 1\nZeile 2\t☀️"), std::nullopt);
    using team_codec_test::utc;
    post.status = TeamPostStatus::scheduled;
    post.assignee = QStringLiteral("kai@x.de");
    post.assignedAt = utc(2026, 3, 1, 9, 15, 7);
    post.scheduled = utc(2026, 3, 2, 18, 0);
    post.activity << TeamActivity{QStringLiteral("anna@x.de"), utc(2026, 3, 1, 9, 0),
                                  QStringLiteral("Freigegeben mit 1 Datei")};
    post.lease = PublishLease{QStringLiteral("Lauf"), utc(2026, 3, 2, 18, 10),
                              QUuid(QStringLiteral("11111111-2222-3333-4444-555555555555"))};
    const QByteArray expected = R"json({
  "activity": [
    {
      "at": "2026-03-01T09:00:00.000Z",
      "what": "Freigegeben mit 1 Datei",
      "who": "anna@x.de"
    }
  ],
  "assignedAt": "2026-03-01T09:15:00.007Z",
  "assignee": "kai@x.de",
  "caption": "Zeile 1\nZeile 2\t☀️",
  "editedAssets": [],
  "folder": "Gipfel",
  "format": "reel",
  "id": "0F8FAD5B-D9CB-469F-A165-70867728950E",
  "lease": {
    "expires": "2026-03-02T18:10:00.000Z",
    "holder": "Lauf",
    "token": "11111111-2222-3333-4444-555555555555"
  },
  "platforms": [
    "instagram",
    "tiktok"
  ],
  "projectID": "6F1D1C6A-3A2B-4C5D-8E9F-0A1B2C3D4E5F",
  "rawAssets": [
    "01 Roh/a.jpg"
  ],
  "scheduled": "2026-03-02T18:00:00.000Z",
  "schemaVersion": 1,
  "status": "scheduled",
  "title": "Gipfel \"früh\"/1"
})json";
    EXPECT_EQ(codec::encode(post), expected);
    // The tree made by to_json has to print to the same bytes as encode, key for key.
    Json tree;
    to_json(tree, post);
    EXPECT_EQ(codec::encodeJson(tree), expected);

    post.lease.reset();
    post.handover = TeamHandover{QStringLiteral("App"), QStringLiteral("kai@x.de"), utc(2026, 3, 2, 18, 5)};
    post.sourcePostID = QUuid(QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950F"));
    post.platforms.clear();
    const QByteArray other = codec::encode(post);
    // The newline and two spaces in front show that the key stands at the top level, and the comma
    // behind it that another key follows.
    EXPECT_TRUE(other.contains("\n  \"handover\": {\n    \"at\": \"2026-03-02T18:05:00.000Z\",\n    \"by\": "
                               "\"kai@x.de\",\n    \"channel\": \"App\"\n  },\n"));
    EXPECT_TRUE(other.contains("\n  \"platforms\": [],\n"));
    EXPECT_TRUE(other.contains("\n  \"sourcePostID\": \"0F8FAD5B-D9CB-469F-A165-70867728950F\",\n"));
    EXPECT_EQ(codec::encodeJson(codec::parse(other)), other);
}

TEST(TeamCodec, RandomRecordsRoundTripToIdenticalBytes)
{
    // Random records: the bytes are the codec's one form of their value (the
    // same as pretty-printing the parsed bytes), read back without loss to an
    // equal record, and that record writes the same bytes again.
    QRandomGenerator random(3301);
    for (int round = 0; round < 300; ++round) {
        const TeamPost post = team_codec_test::randomPost(random);
        const QByteArray bytes = codec::encode(post);
        ASSERT_EQ(codec::encodeJson(codec::parse(bytes)), bytes) << bytes.toStdString();
        // The flag is checked beside the value, because read can return a record and still report
        // a loss.
        const auto read = TeamPost::read(codec::parse(bytes));
        EXPECT_FALSE(read.lossy) << bytes.toStdString();
        EXPECT_EQ(read.value, post) << bytes.toStdString();
        EXPECT_EQ(codec::encode(read.value), bytes);

        // Drawn from the same generator as the post, so one more draw in randomPost changes the
        // projects and activities as well as all later rounds.
        const TeamProject project = team_codec_test::randomProject(random);
        const QByteArray projectBytes = codec::encode(project);
        const auto projectRead = TeamProject::read(codec::parse(projectBytes));
        EXPECT_FALSE(projectRead.lossy) << projectBytes.toStdString();
        EXPECT_EQ(projectRead.value, project) << projectBytes.toStdString();
        EXPECT_EQ(codec::encode(projectRead.value), projectBytes);

        const TeamActivity activity{team_codec_test::randomText(random), team_codec_test::randomDate(random),
                                    team_codec_test::randomText(random)};
        const QByteArray activityBytes = codec::encode(activity);
        EXPECT_EQ(codec::decode<TeamActivity>(activityBytes), activity);
        EXPECT_EQ(codec::encode(codec::decode<TeamActivity>(activityBytes)), activityBytes);
    }
}

} // namespace kelvast::team
