#include "tasks/TaskCoding.h"

#include "TasksTestSupport.h"

#include "team/TeamCodec.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace kelvast::tasks {

TEST(TaskCoding, WritersGiveThePlainConversions)
{
    QRandomGenerator random(29);
    for (int i = 0; i < 200; ++i) {
        const QUuid id = i == 0 ? QUuid() : QUuid::createUuid();
        ASSERT_EQ(coding::uuidValue(id), Json(json::uuidText(id)));
        const QDateTime date = QDateTime::fromMSecsSinceEpoch(
            -62135596800000 + qint64(random.bounded(quint64(315537897600000))), QTimeZone::utc());
        ASSERT_EQ(coding::dateValue(date), team::codec::encodeDate(date));
    }
    for (const QString& text : {QString(), QStringLiteral("a"), QStringLiteral("2026/Alpen/DSC01234.ARW und mehr"),
                                QStringLiteral("Über „weich“ 🌄"), QStringLiteral("a\u0001\n\"\\/")})
        EXPECT_EQ(coding::textValue(text), Json(text));
}

TEST(TaskCoding, MemberReadsOrGivesWay)
{
    const Json object = testing::parse(R"({"n":3,"t":"x","z":null})");
    EXPECT_EQ(coding::member<qint64>(object, "n", coding::integer), 3);
    EXPECT_FALSE(coding::member<qint64>(object, "t", coding::integer));
    EXPECT_FALSE(coding::member<QString>(object, "z", coding::text));
    EXPECT_FALSE(coding::member<QString>(object, "missing", coding::text));
    EXPECT_EQ(coding::member<QString>(object, "t", coding::text), QStringLiteral("x"));
}

} // namespace kelvast::tasks
