#include "tasks/AssignmentStep.h"

#include "TasksTestSupport.h"

#include "core/KelvastError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kelvast::tasks {

namespace assignment_step_test {

const char* const idA = "0F8FAD5B-D9CB-469F-A165-70867728950E";
const char* const idB = "7C9E6679-7425-40DE-944B-E07FC1F90AE7";

} // namespace assignment_step_test

using testing::parse;

TEST(AssignmentStep, ReadingFallsBackPerKey)
{
    using namespace assignment_step_test;
    const struct {
        std::string text;
        QString title;
        bool isDone;
        std::optional<AssignmentDependency> waitsFor;
    } cases[] = {
        {std::string(R"({"id":")") + idA + R"(","title":"Schnitt","isDone":true})", QStringLiteral("Schnitt"), true,
         std::nullopt},
        {std::string(R"({"id":")") + idA + R"(","title":"Schnitt","isDone":"ja"})", QStringLiteral("Schnitt"), false,
         std::nullopt},
        {std::string(R"({"id":")") + idA + R"(","title":4,"isDone":true,"waitsFor":{"shotRequest":")" + idB + "\"}}",
         QString(), true, AssignmentDependency::shotRequest(testing::uuid(idB))},
        {std::string(R"({"id":")") + idA + R"(","title":"x","waitsFor":{"assignment":"kaputt"}})", QStringLiteral("x"),
         false, std::nullopt},
        {std::string(R"({"id":")") + idA + R"(","isDone":null,"waitsFor":[]})", QString(), false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto step = parse(c.text).get<AssignmentStep>();
        EXPECT_EQ(step.id, testing::uuid(idA));
        EXPECT_EQ(step.title, c.title);
        EXPECT_EQ(step.isDone, c.isDone);
        EXPECT_EQ(step.waitsFor, c.waitsFor);
    }
    EXPECT_THROW(parse("[]").get<AssignmentStep>(), DecodingError);
    EXPECT_THROW(parse(R"("Schnitt")").get<AssignmentStep>(), DecodingError);
}

TEST(AssignmentStep, MissingIdIsNewOnEveryReadUntilWritten)
{
    const Json stored = parse(R"({"title":"Schnitt","isDone":false})");
    const auto first = stored.get<AssignmentStep>();
    const auto second = stored.get<AssignmentStep>();
    EXPECT_FALSE(first.id.isNull());
    EXPECT_NE(first.id, second.id);
    const Json written = first;
    EXPECT_EQ(written.get<AssignmentStep>(), first);
    EXPECT_EQ(written.get<AssignmentStep>().id, first.id);
}

TEST(AssignmentStep, WritingKeys)
{
    using namespace assignment_step_test;
    AssignmentStep step(testing::uuid(idA), QStringLiteral(" Ton "));
    EXPECT_EQ(Json(step), parse(std::string(R"({"id":")") + idA + R"(","isDone":false,"title":" Ton "})"));
    step.waitsFor = AssignmentDependency::assignment(testing::uuid(idB));
    EXPECT_EQ(Json(step)["waitsFor"], parse(std::string(R"({"assignment":")") + idB + "\"}"));
}

TEST(AssignmentDependency, ReadingRules)
{
    using namespace assignment_step_test;
    const QUuid a = testing::uuid(idA);
    const QUuid b = testing::uuid(idB);
    const std::string A = idA;
    const std::string B = idB;
    const struct {
        std::string text;
        std::optional<AssignmentDependency> expected;
    } cases[] = {
        {R"({"assignment":")" + A + "\"}", AssignmentDependency::assignment(a)},
        {R"({"shotRequest":")" + B + "\"}", AssignmentDependency::shotRequest(b)},
        {R"({"assignment":")" + A + R"(","shotRequest":")" + B + "\"}", AssignmentDependency::assignment(a)},
        {R"({"assignment":null,"shotRequest":")" + B + "\"}", AssignmentDependency::shotRequest(b)},
        {R"({"assignment":")" + QString::fromLatin1(idA).toLower().toStdString() + "\"}",
         AssignmentDependency::assignment(a)},
        {R"({"assignment":"nein","shotRequest":")" + B + "\"}", std::nullopt},
        {R"({"shotRequest":7})", std::nullopt},
        {R"({})", std::nullopt},
        {R"({"other":")" + A + "\"}", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.expected)
            EXPECT_EQ(parse(c.text).get<AssignmentDependency>(), *c.expected);
        else
            EXPECT_THROW(parse(c.text).get<AssignmentDependency>(), DecodingError);
    }
    EXPECT_NE(AssignmentDependency::assignment(a), AssignmentDependency::shotRequest(a));
    EXPECT_EQ(Json(AssignmentDependency::shotRequest(b)), parse(R"({"shotRequest":")" + B + "\"}"));
}

TEST(AssignmentVersion, ReadingRules)
{
    using namespace assignment_step_test;
    const std::string note =
        std::string(R"({"id":")") + idA + R"(","text":"Ton leiser","by":" Anna@X.de","at":"2026-03-05T14:30:00.000Z"})";
    const std::string noteWithoutText = std::string(R"({"id":")") + idB + R"(","by":"b","at":"2026-03-05T14:30:00Z"})";

    const auto plain = parse(R"({"number":2,"file":"Reel_v2.mp4"})").get<AssignmentVersion>();
    EXPECT_EQ(
        plain,
        AssignmentVersion(2, QStringLiteral("Reel_v2.mp4"), QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc())));
    EXPECT_FALSE(plain.approved);
    EXPECT_TRUE(plain.notes.isEmpty());

    const auto withNotes =
        parse(R"({"number":1,"file":"a.jpg","notes":[)" + note + "," + note + "]}").get<AssignmentVersion>();
    ASSERT_EQ(withNotes.notes.size(), 2);
    EXPECT_EQ(withNotes.notes[0].by, QStringLiteral(" Anna@X.de")) << "decoding keeps the author as stored";

    const auto damagedNote =
        parse(R"({"number":1,"file":"a.jpg","notes":[)" + note + "," + noteWithoutText + "," + note + "]}")
            .get<AssignmentVersion>();
    EXPECT_TRUE(damagedNote.notes.isEmpty());

    const auto fallbacks = parse(R"({"number":3,"file":"a.jpg","detected":"gestern","approved":"ja",)"
                                 R"("approvedBy":5,"approvedAt":"2026-03-05T14:30:00Z","notes":{}})")
                               .get<AssignmentVersion>();
    EXPECT_EQ(fallbacks.detected, QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc()));
    EXPECT_FALSE(fallbacks.approved);
    EXPECT_FALSE(fallbacks.approvedBy);
    EXPECT_EQ(fallbacks.approvedAt, testing::utc(2026, 3, 5, 14, 30));

    for (const char* bad :
         {R"({"file":"a.jpg"})", R"({"number":"1","file":"a.jpg"})", R"({"number":1.5,"file":"a.jpg"})",
          R"({"number":1})", R"({"number":1,"file":""})", R"({"number":1,"file":"bearbeitet/a.jpg"})",
          R"({"number":1,"file":".."})", R"({"number":1,"file":"a\u0007.jpg"})", R"([1])"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(parse(bad).get<AssignmentVersion>(), DecodingError);
    }
    try {
        parse(R"({"number":1,"file":"x/a.jpg"})").get<AssignmentVersion>();
        ADD_FAILURE();
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.detail(), QStringLiteral("Kein Dateiname"));
    }
}

TEST(AssignmentVersion, WritingAndLabel)
{
    AssignmentVersion version(12, QStringLiteral("Reel_v12.mp4"), testing::utc(2026, 3, 5, 14, 30));
    EXPECT_EQ(version.label(), QStringLiteral("v12"));
    EXPECT_EQ(Json(version),
              parse(R"({"approved":false,"detected":"2026-03-05T14:30:00.000Z",)"
                    R"("file":"Reel_v12.mp4","notes":[],"number":12})"));
    version.approved = true;
    version.approvedBy = QStringLiteral("lena@x.de");
    version.approvedAt = testing::utc(2026, 3, 6);
    version.notes << VersionNote(QUuid::createUuid(), 3.5, QStringLiteral("Ton"), QStringLiteral("kai@x.de"),
                                 testing::utc(2026, 3, 5, 15));
    const Json written = version;
    EXPECT_EQ(written["approvedBy"], "lena@x.de");
    EXPECT_EQ(written["approvedAt"], "2026-03-06T09:00:00.000Z");
    EXPECT_EQ(written.get<AssignmentVersion>(), version);
}

TEST(VersionNote, ConstructorNormalisesAuthorOnly)
{
    const VersionNote note(QUuid::createUuid(), std::nullopt, QStringLiteral(" Text "),
                           QStringLiteral(" \tLena@Example.COM\n"), testing::utc(2026, 3, 5));
    EXPECT_EQ(note.by, QStringLiteral("lena@example.com"));
    EXPECT_EQ(note.text, QStringLiteral(" Text "));
    const Json written = note;
    EXPECT_FALSE(written.contains("seconds"));
    EXPECT_EQ(written.get<VersionNote>(), note);
    for (
        const char* bad :
        {R"({"text":"t","by":"b","at":"2026-03-05T14:30:00Z"})",
         R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","text":"t","by":"b","at":"5.3.2026"})",
         R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","text":"t","by":"b","at":"2026-03-05T14:30:00Z","seconds":"3"})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(parse(bad).get<VersionNote>(), DecodingError);
    }
}

TEST(VersionNote, Timecodes)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        std::optional<double> seconds;
        std::optional<QString> expected;
    } cases[] = {
        {0, QStringLiteral("0:00")},
        {65, QStringLiteral("1:05")},
        {754.9, QStringLiteral("12:34")},
        {59.99, QStringLiteral("0:59")},
        {3599, QStringLiteral("59:59")},
        {3600, QStringLiteral("1:00:00")},
        {3723, QStringLiteral("1:02:03")},
        {36000, QStringLiteral("10:00:00")},
        {9.2e18, QStringLiteral("2555555555555555:33:20")},
        {std::nullopt, std::nullopt},
        {-0.5, std::nullopt},
        {std::nan(""), std::nullopt},
        {inf, std::nullopt},
        {-inf, std::nullopt},
        {9223372036854775808.0, std::nullopt},
    };
    for (const auto& c : cases) {
        const VersionNote note(QUuid(), c.seconds, {}, {}, {});
        EXPECT_EQ(note.timecode(), c.expected) << (c.seconds ? *c.seconds : -1);
    }
}

} // namespace kelvast::tasks
