// Taking back a change of a record: exactly the fields the change altered
// return, whatever else was written meanwhile stays.

#include "tasks/tests/AssignmentFixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace kelvast::tasks {

TEST(AssignmentTakeBackTest, OnlyTheFieldsTheChangeAlteredReturn)
{
    const QDateTime at = QDateTime::fromSecsSinceEpoch(1'780'000'000, QTimeZone::utc());
    const struct {
        const char* name;
        std::function<void(Assignment&)> change;
    } cases[]{
        {"bring back from the archive", [](Assignment& a) { a.archived = false; }},
        {"accept", [&at](Assignment& a) { a.accept(QStringLiteral("Mia@Example.com"), at); }},
        {"title and pillar",
         [](Assignment& a) {
             a.title = QStringLiteral("Neu");
             a.setPillar(QStringLiteral("Reisen"));
         }},
        {"material", [](Assignment& a) { a.removeMaterial(a.material.first()); }},
    };
    for (const auto& c : cases) {
        Assignment before = tasks::testing::fullAssignment();
        before.archived = true;
        Assignment after = before;
        c.change(after);
        ASSERT_NE(after, before) << c.name;

        // Meanwhile someone else wrote the caption.
        Assignment current = after;
        current.caption = QStringLiteral("von jemand anderem");
        current.takeBack(before, after);

        Assignment expected = before;
        expected.caption = QStringLiteral("von jemand anderem");
        EXPECT_EQ(current, expected) << c.name;
    }
}

TEST(AssignmentTakeBackTest, AnUnchangedRecordTakesNothingBack)
{
    const Assignment before = tasks::testing::fullAssignment();
    Assignment current = before;
    current.title = QStringLiteral("Später geändert");
    current.takeBack(before, before);
    EXPECT_EQ(current.title, QStringLiteral("Später geändert"));
}

} // namespace kelvast::tasks
