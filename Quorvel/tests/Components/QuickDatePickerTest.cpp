// The quick date picker over a fixed moment in Europe/Berlin.

#include "Quorvel/Components/QuickDatePicker.h"
#include "Quorvel/Components/GermanDate.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/QuickChip.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "core/GermanFormat.h"
#include "testsupport/WaitAsserts.h"

#include <QCalendarWidget>
#include <QEnterEvent>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace quorvel::testing {

using kelvast::Calendar;

namespace detail_quickdatepickertest {

// Built on the first call and then shared, so the expected moments and each picker's clock follow
// the same zone rules, clock changes included. The result of `create` is dereferenced at once, so
// the zone name must be one the system knows.
const Calendar& pickerBerlin()
{
    static const Calendar calendar = *Calendar::create(QStringLiteral("Europe/Berlin"));
    return calendar;
}

// A wall-clock moment of 2026 in Berlin: at(3, 2, 18) is 2 March, 18:00 there, whatever zone the
// test machine runs in.
QDateTime at(int month, int day, int hour, int minute = 0)
{
    return *pickerBerlin().date(2026, month, day, hour, minute);
}

// What the picker reported. `value` is empty both before any report and after "Ohne", so `calls`
// is needed to tell silence from a cleared date.
struct Picked {
    int calls = 0;
    std::optional<QDateTime> value;
};

// Builds a picker whose clock stands still at `now`. The callback keeps a reference to `picked`,
// which therefore has to outlive the picker. The null argument is the adjust function, so the
// picker's own time handling applies.
std::unique_ptr<QuickDatePicker> makePicker(Picked& picked, const QDateTime& now, std::optional<QDateTime> date,
                                            int hour, bool allowsNone = false, bool includesTime = false)
{
    auto picker = std::make_unique<QuickDatePicker>(date, hour, allowsNone, includesTime, nullptr,
                                                    [&picked](std::optional<QDateTime> value) {
                                                        ++picked.calls;
                                                        picked.value = value;
                                                    });
    picker->setClock([now] { return now; }, pickerBerlin());
    return picker;
}

// Keeps the order of the chips, so a comparison with a list checks their sequence as well as their
// presence.
QStringList titles(const QList<QuickChip*>& chips)
{
    QStringList result;
    for (QuickChip* chip : chips)
        result.append(chip->text());
    return result;
}

} // namespace detail_quickdatepickertest

using namespace detail_quickdatepickertest;

TEST(QuickDatePickerTest, ChipsOfEachWeekdayBeforeAndAfterTheHour)
{
    // 2 March 2026 is a Monday.
    struct Row {
        const char* what;
        QDateTime now;
        // The hour given to dates that carry no time of their own, and also the moment from which
        // today is no longer offered.
        int hour;
        QStringList chips;
        QDateTime nextWeek;
    };
    // "Heute" goes once `now` has reached the hour: at 18:00 with hour 18 it is already missing.
    // "Fr" is left out when Friday is today or tomorrow. "Nächste Woche" is the coming Monday, so
    // on Sunday 8 March it and "Morgen" both mean 9 March and both chips stay.
    const Row rows[] = {
        {"Monday morning", at(3, 2, 10), 18, {"Heute", "Morgen", "Fr", "Nächste Woche"}, at(3, 9, 18)},
        {"Tuesday", at(3, 3, 10), 18, {"Heute", "Morgen", "Fr", "Nächste Woche"}, at(3, 9, 18)},
        {"Wednesday", at(3, 4, 10), 18, {"Heute", "Morgen", "Fr", "Nächste Woche"}, at(3, 9, 18)},
        {"Thursday: Friday is tomorrow", at(3, 5, 10), 18, {"Heute", "Morgen", "Nächste Woche"}, at(3, 9, 18)},
        {"Friday: no Fr", at(3, 6, 10), 18, {"Heute", "Morgen", "Nächste Woche"}, at(3, 9, 18)},
        {"Saturday: Fr six days ahead", at(3, 7, 10), 18, {"Heute", "Morgen", "Fr", "Nächste Woche"}, at(3, 9, 18)},
        {"Sunday: next week is tomorrow", at(3, 8, 10), 18, {"Heute", "Morgen", "Fr", "Nächste Woche"}, at(3, 9, 18)},
        {"Monday after the hour", at(3, 2, 19), 18, {"Morgen", "Fr", "Nächste Woche"}, at(3, 9, 18)},
        {"exactly at the hour", at(3, 2, 18), 18, {"Morgen", "Fr", "Nächste Woche"}, at(3, 9, 18)},
        // The clocks skip 02:00 on 29 March: tomorrow's 2 o'clock is 03:00.
        {"before the spring change", at(3, 28, 10), 2, {"Morgen", "Fr", "Nächste Woche"}, at(3, 30, 2)},
    };
    for (const Row& row : rows) {
        Picked picked;
        auto picker = makePicker(picked, row.now, std::nullopt, row.hour);
        EXPECT_EQ(titles(picker->optionChips()), row.chips) << row.what;
        const auto options = picker->options();
        ASSERT_FALSE(options.isEmpty()) << row.what;
        // Next week closes the list in every row, so the last option can be checked without
        // looking for its title.
        EXPECT_EQ(options.last().date, row.nextWeek) << row.what;
        EXPECT_EQ(picker->customChip()->text(), QStringLiteral("Datum …")) << row.what;
        EXPECT_EQ(picker->noneChip(), nullptr) << row.what;
    }
    Picked picked;
    // At 10:00 today's 2 o'clock has passed, which makes "Morgen" the first option here.
    auto spring = makePicker(picked, at(3, 28, 10), std::nullopt, 2);
    EXPECT_EQ(spring->options().first().date, at(3, 29, 3));
    // Comparing two QDateTime values compares instants; this line also pins the time a person in
    // Berlin would read.
    EXPECT_EQ(spring->options().first().date.toTimeZone(pickerBerlin().timeZone()).time(), QTime(3, 0));
}

TEST(QuickDatePickerTest, ChoosingKeepsTheTimeAndNoneClears)
{
    // With a time of day: "Morgen" keeps 09:30.
    Picked picked;
    // At 10:00 "Heute" is still offered, so index 1 is "Morgen" in all the pickers of this test.
    auto timed = makePicker(picked, at(3, 3, 10), at(3, 3, 9, 30), 18, true, true);
    QTest::mouseClick(timed->optionChips()[1], Qt::LeftButton);
    EXPECT_EQ(picked.value, at(3, 4, 9, 30));
    // Without a time the option's hour is taken.
    Picked plain;
    // Same value as above but without `includesTime`: the 09:30 is dropped and 4 March gets 18:00.
    auto dateOnly = makePicker(plain, at(3, 3, 10), at(3, 3, 9, 30), 18);
    QTest::mouseClick(dateOnly->optionChips()[1], Qt::LeftButton);
    EXPECT_EQ(plain.value, at(3, 4, 18));
    // A value on tomorrow's day selects "Morgen", whatever its time.
    dateOnly->setDate(at(3, 4, 7, 15));
    // The option stands for 18:00 and the value for 07:15, so only the calendar day can have
    // matched. With an option selected the custom chip must not be selected too.
    EXPECT_TRUE(dateOnly->optionChips()[1]->isSelected());
    EXPECT_FALSE(dateOnly->optionChips()[0]->isSelected());
    EXPECT_FALSE(dateOnly->customChip()->isSelected());

    // "Ohne" reports no date and is then the selected chip.
    ASSERT_NE(timed->noneChip(), nullptr);
    EXPECT_FALSE(timed->noneChip()->isSelected());
    QTest::mouseClick(timed->noneChip(), Qt::LeftButton);
    EXPECT_EQ(picked.value, std::nullopt);
    // The callback only writes into `picked`, so the test hands the cleared value back itself
    // before it looks at the selection.
    timed->setDate(std::nullopt);
    EXPECT_TRUE(timed->noneChip()->isSelected());

    // An adjust function replaces the time handling.
    Picked adjusted;
    // Built directly because `makePicker` always passes a null adjust function.
    QuickDatePicker custom(
        at(3, 3, 9, 30), 18, false, true, [](const QDateTime& d) { return d.addSecs(-3600); },
        [&adjusted](std::optional<QDateTime> v) { adjusted.value = v; });
    custom.setClock([] { return at(3, 3, 10); }, pickerBerlin());
    QTest::mouseClick(custom.optionChips()[1], Qt::LeftButton);
    // The function gets the option's own moment, 4 March 18:00, and takes an hour off. The held
    // 09:30 plays no part, although `includesTime` is true.
    EXPECT_EQ(adjusted.value, at(3, 4, 17));
}

TEST(QuickDatePickerTest, TheCustomChipShowsTheValueAndTheCalendarTakesReturn)
{
    Picked picked;
    // From Monday 2 March the "Fr" chip means 6 March. The 20th is a Friday as well but matches no
    // option, so the value falls to the custom chip.
    auto picker = makePicker(picked, at(3, 2, 10), at(3, 20, 18), 18);
    EXPECT_TRUE(picker->customChip()->isSelected());
    EXPECT_EQ(picker->customChip()->text(), GermanDate::weekdayDayMonth(at(3, 20, 18), pickerBerlin().timeZone()));
    EXPECT_TRUE(picker->customChip()->text().contains(QStringLiteral("20.")));
    auto timed = makePicker(picked, at(3, 2, 10), at(3, 20, 18), 18, false, true);
    EXPECT_EQ(timed->customChip()->text(),
              kelvast::GermanFormat::weekdayTime(at(3, 20, 18), pickerBerlin().timeZone()));
    EXPECT_TRUE(timed->customChip()->text().endsWith(QStringLiteral("18:00")));

    // No value: the calendar opens on the first chip's day.
    Picked chosen;
    auto empty = makePicker(chosen, at(3, 2, 10), std::nullopt, 18, false, true);
    empty->resize(500, 80);
    empty->show();
    saveGrab(empty.get(), QStringLiteral("quick-date-picker"), QSize(500, 80));
    QTest::mouseClick(empty->customChip(), Qt::LeftButton);
    ASSERT_TRUE(empty->isPicking());
    // With 10:00 before the hour the first chip is "Heute", hence 2 March, and the time field
    // starts at the option's 18:00.
    EXPECT_EQ(empty->calendarWidget()->selectedDate(), QDate(2026, 3, 2));
    ASSERT_NE(empty->timeEdit(), nullptr);
    EXPECT_EQ(empty->timeEdit()->time(), QTime(18, 0));
    empty->calendarWidget()->setSelectedDate(QDate(2026, 3, 12));
    empty->timeEdit()->setTime(QTime(9, 30));
    // Changing day and time inside the popover is only a draft; Return is what reports it.
    EXPECT_EQ(chosen.calls, 0);
    QTest::keyClick(empty->timeEdit(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(chosen.calls, 1);
    // The report joins the calendar's day with the time field's 09:30.
    EXPECT_EQ(chosen.value, at(3, 12, 9, 30));
    EXPECT_FALSE(empty->isPicking());

    // Closing the popover otherwise reports nothing.
    QTest::mouseClick(empty->customChip(), Qt::LeftButton);
    ASSERT_TRUE(empty->isPicking());
    empty->popover()->close();
    QCoreApplication::processEvents();
    // Still the one call from Return, so closing added none.
    EXPECT_EQ(chosen.calls, 1);
}

TEST(QuickDatePickerTest, ChipLooksMoveWithTheQuickSpring)
{
    QuickChip chip(QStringLiteral("Morgen"), false, true);
    chip.show();
    EXPECT_EQ(chip.shownLook(), QuickChipStyle::look(false, true, false));
    EXPECT_EQ(chip.shownLook().edge, Palette::hairline());
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(&chip, &enter);
    // Hovered: heading for `rule`, not there at once.
    EXPECT_EQ(chip.currentLook().fill, Palette::rule());
    EXPECT_NE(chip.shownLook().fill, Palette::rule());
    KELVAST_WAIT_EQ(chip.shownLook(), QuickChipStyle::look(false, true, true));
    // Selected stays `ink`, also while pressed.
    chip.setSelected(true);
    KELVAST_WAIT_EQ(chip.shownLook().fill, Palette::ink());
    EXPECT_EQ(chip.shownLook().label, Palette::paper());
    // No leave event was sent, so the chip is selected, hovered and pressed together; selection
    // has to win.
    QTest::mousePress(&chip, Qt::LeftButton);
    EXPECT_EQ(chip.currentLook().fill, Palette::ink());
    QTest::mouseRelease(&chip, Qt::LeftButton);
    // A hidden chip takes its look at once.
    QuickChip hidden(QStringLiteral("Fr"), false, false);
    hidden.setSelected(true);
    // Read without waiting: the chip was never shown, so there is no movement to wait for.
    EXPECT_EQ(hidden.shownLook().fill, Palette::ink());
}

} // namespace quorvel::testing
