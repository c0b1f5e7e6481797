#include "tasks/TaskCoding.h"

#include "TasksTestSupport.h"

#include <gtest/gtest.h>

namespace kelvast::tasks {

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
