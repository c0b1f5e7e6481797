#include "mcp/ActionBudget.h"

#include "mcp/KelvastToolCatalog.h"

#include <gtest/gtest.h>

namespace kelvast {
namespace detail_ActionBudgetTest {

const QDateTime kStart = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

TEST(ActionBudget, RatingsWithinTheWindow)
{
    ActionBudget budget(KelvastToolCatalog::rateLimit, KelvastToolCatalog::rateWindow);
    EXPECT_EQ(budget.limit(), 20);
    EXPECT_EQ(budget.window().count(), 300.0);
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(budget.allow(kStart)) << i;
    EXPECT_FALSE(budget.allow(kStart));
    // Refused actions record nothing: just before the window ends it is still
    // full, exactly at its end all twenty stamps are gone.
    EXPECT_FALSE(budget.allow(kStart.addMSecs(299'999)));
    EXPECT_TRUE(budget.allow(kStart.addSecs(300)));
    for (int i = 0; i < 19; ++i)
        EXPECT_TRUE(budget.allow(kStart.addSecs(300))) << i;
    EXPECT_FALSE(budget.allow(kStart.addSecs(300)));
}

TEST(ActionBudget, SlidesStampByStamp)
{
    ActionBudget budget(2, std::chrono::duration<double>(10.0));
    EXPECT_TRUE(budget.allow(kStart));
    EXPECT_TRUE(budget.allow(kStart.addSecs(4)));
    EXPECT_FALSE(budget.allow(kStart.addSecs(9)));
    // The first stamp has aged out; the one at +4 s still counts.
    EXPECT_TRUE(budget.allow(kStart.addSecs(10)));
    EXPECT_FALSE(budget.allow(kStart.addSecs(13)));
    EXPECT_TRUE(budget.allow(kStart.addSecs(14)));
}

TEST(ActionBudget, StampsFromTheFutureStay)
{
    // A clock set back: stamps after "now" still count.
    ActionBudget budget(1, std::chrono::duration<double>(10.0));
    EXPECT_TRUE(budget.allow(kStart.addSecs(100)));
    EXPECT_FALSE(budget.allow(kStart));
}

TEST(ActionBudget, ResetAndLimitZero)
{
    ActionBudget budget(20, std::chrono::duration<double>(300.0));
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(budget.allow(kStart));
    ASSERT_FALSE(budget.allow(kStart));
    budget.reset();
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(budget.allow(kStart)) << i;
    EXPECT_FALSE(budget.allow(kStart));

    ActionBudget none(0, std::chrono::duration<double>(300.0));
    EXPECT_FALSE(none.allow(kStart));
    EXPECT_FALSE(none.allow(kStart.addYears(1)));
}

} // namespace detail_ActionBudgetTest
} // namespace kelvast
