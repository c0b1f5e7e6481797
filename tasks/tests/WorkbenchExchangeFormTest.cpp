#include "tasks/WorkbenchExchangeForm.h"

#include "TasksTestSupport.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace kelvast::tasks::detail_exchange_form_test {

TEST(WorkbenchExchangeForm, ReadsInternetDatesWithAZoneAndWithoutAFraction)
{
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
            EXPECT_EQ(read->offsetFromUtc(), 0);
        }
    }
}

} // namespace kelvast::tasks::detail_exchange_form_test
