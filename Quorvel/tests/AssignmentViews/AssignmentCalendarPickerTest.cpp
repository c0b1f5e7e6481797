// The month calendar of the assignment views with a fixed "now" in
// Europe/Berlin: six weeks from a Monday under any locale, the time of day
// a clicked day gets (also across the spring-forward gap), "Heute", the
// month following a choice made elsewhere, the marks of the cells and the
// month change under reduce motion.

#include "Quorvel/AssignmentViews/Calendar/AssignmentCalendarPicker.h"
#include "Quorvel/Components/GermanDate.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/PaintedAccessibility.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include <QLabel>
#include <QLocale>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace quorvel::testing {

namespace detail_assignmentcalendarpickertest {

const QTimeZone calendarTestZone(QByteArrayLiteral("Europe/Berlin"));

QDateTime calendarTestAt(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), calendarTestZone);
}

/// The index of the cell showing that day.
int calendarTestCell(const MonthCalendarView& view, const QDate& day)
{
    const QList<MonthDayCell*> cells = view.dayCells();
    for (int i = 0; i < cells.size(); ++i)
        if (cells.at(i)->day().date.toTimeZone(calendarTestZone).date() == day)
            return i;
    return -1;
}

/// Keeps the locale and the reduce-motion flag as they were.
struct CalendarTestRestore {
    QLocale locale = QLocale();
    bool reduceMotion = ReduceMotion::isOn();
    ~CalendarTestRestore()
    {
        QLocale::setDefault(locale);
        ReduceMotion::setOn(reduceMotion);
    }
};

} // namespace detail_assignmentcalendarpickertest

using namespace detail_assignmentcalendarpickertest;

class AssignmentCalendarPickerTest : public ::testing::Test {
protected:
    void SetUp() override { registerTestFonts(); }

    /// A calendar view at 18 March 2026, 12:00 in Berlin, that records what
    /// it hands out and takes it back as its selection (as its callers do).
    std::unique_ptr<MonthCalendarView> make(std::optional<QDateTime> selected,
                                            std::optional<kelvast::Calendar> calendar = std::nullopt)
    {
        auto view = std::make_unique<MonthCalendarView>(selected, 18, [this](const QDateTime& date) {
            handed.append(date);
            if (m_view)
                m_view->setSelected(date);
        });
        m_view = view.get();
        view->setClock([this] { return now; },
                       calendar ? calendar : kelvast::Calendar::create(QStringLiteral("Europe/Berlin")));
        view->resize(420, 330);
        view->show();
        QCoreApplication::processEvents();
        return view;
    }

    QDateTime now = calendarTestAt(2026, 3, 18, 12);
    QList<QDateTime> handed;
    QPointer<MonthCalendarView> m_view;
};

TEST_F(AssignmentCalendarPickerTest, SixWeeksFromAMondayWhateverTheLocaleAndTheCalendarsFirstWeekday)
{
    CalendarTestRestore restore;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // A calendar whose weeks start on Sunday, as in the United States.
    auto view =
        make(std::nullopt, kelvast::Calendar::create(QStringLiteral("Europe/Berlin"), kelvast::Calendar::sunday));
    QStringList names;
    for (QLabel* label : view->weekdayLabels()) {
        names << label->text();
        EXPECT_TRUE(isHiddenFromAccessibility(label));
    }
    EXPECT_EQ(names, (QStringList{"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"}));
    ASSERT_EQ(view->dayCells().size(), 42);
    // March 2026 begins on a Sunday: the grid starts on Monday 23 February.
    EXPECT_EQ(view->dayCells().first()->day().date, calendarTestAt(2026, 2, 23));
    EXPECT_EQ(view->dayCells().last()->day().date, calendarTestAt(2026, 4, 5));
    EXPECT_EQ(view->titleLabel()->text(), QStringLiteral("März 2026"));
    EXPECT_EQ(view->dayCells().at(6)->dayNumber(), 1);
    EXPECT_EQ(view->dayCells().at(6)->accessibleName(),
              GermanDate::weekdayDayMonth(calendarTestAt(2026, 3, 1), calendarTestZone));
    saveGrab(view.get(), QStringLiteral("month-calendar-en-us"));
}

TEST_F(AssignmentCalendarPickerTest, AClickedDayGetsTheSelectedTimeOrTheHour)
{
    // Nothing selected: the day at 18:00:00.
    auto view = make(std::nullopt);
    view->dayCells().at(calendarTestCell(*view, QDate(2026, 3, 20)))->click();
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(handed.last(), calendarTestAt(2026, 3, 20, 18));
    EXPECT_EQ(handed.last().time().second(), 0);

    // A selection at 09:30:45 keeps its hour and minute, the second is 0.
    view->setSelected(QDateTime(QDate(2026, 3, 10), QTime(9, 30, 45), calendarTestZone));
    view->dayCells().at(calendarTestCell(*view, QDate(2026, 3, 26)))->click();
    EXPECT_EQ(handed.last(), calendarTestAt(2026, 3, 26, 9, 30));
    EXPECT_TRUE(view->dayCells().at(calendarTestCell(*view, QDate(2026, 3, 26)))->isSelectedDay());
    EXPECT_TRUE(view->dayCells().at(calendarTestCell(*view, QDate(2026, 3, 26)))->isChecked());
    EXPECT_FALSE(view->dayCells().at(calendarTestCell(*view, QDate(2026, 3, 10)))->isChecked());
}

TEST_F(AssignmentCalendarPickerTest, ATimeInTheSpringForwardGapBecomesTheNextValidTime)
{
    auto view = make(calendarTestAt(2026, 3, 20, 2, 30));
    view->dayCells().at(calendarTestCell(*view, QDate(2026, 3, 29)))->click();
    ASSERT_EQ(handed.size(), 1);
    // 02:30 does not exist on 29 March 2026 in Berlin: 03:00 summer time.
    EXPECT_EQ(handed.last(), calendarTestAt(2026, 3, 29, 3));
    EXPECT_EQ(handed.last().toUTC(), QDateTime(QDate(2026, 3, 29), QTime(1, 0), QTimeZone::utc()));

    // In the autumn overlap the first of the two 02:30 is taken.
    const kelvast::Calendar berlin = *kelvast::Calendar::create(QStringLiteral("Europe/Berlin"));
    const QDateTime autumn =
        MonthCalendarView::chosenDate(calendarTestAt(2026, 10, 25), calendarTestAt(2026, 3, 20, 2, 30), 18, berlin);
    EXPECT_EQ(autumn.toUTC(), QDateTime(QDate(2026, 10, 25), QTime(0, 30), QTimeZone::utc()));
}

TEST_F(AssignmentCalendarPickerTest, TodayIsOfferedOnlyOutsideTheCurrentMonthAndKeepsTheSelection)
{
    const QDateTime chosen = calendarTestAt(2026, 3, 5, 18);
    auto view = make(chosen);
    EXPECT_FALSE(view->todayButton()->isVisibleTo(view.get()));
    view->nextButton()->click();
    EXPECT_EQ(view->titleLabel()->text(), QStringLiteral("April 2026"));
    EXPECT_TRUE(view->todayButton()->isVisibleTo(view.get()));
    view->nextButton()->click();
    view->todayButton()->click();
    EXPECT_EQ(view->titleLabel()->text(), QStringLiteral("März 2026"));
    EXPECT_FALSE(view->todayButton()->isVisibleTo(view.get()));
    EXPECT_EQ(view->selected(), chosen);
    EXPECT_TRUE(handed.isEmpty());
    view->previousButton()->click();
    EXPECT_EQ(view->titleLabel()->text(), QStringLiteral("Februar 2026"));
    EXPECT_EQ(view->previousButton()->accessibleName(), QStringLiteral("Voriger Monat"));
    EXPECT_EQ(view->nextButton()->accessibleName(), QStringLiteral("Nächster Monat"));
}

TEST_F(AssignmentCalendarPickerTest, TheGridFollowsAChoiceMadeElsewhereButNotAClearedOne)
{
    auto view = make(std::nullopt);
    EXPECT_EQ(view->titleLabel()->text(), QStringLiteral("März 2026"));
    view->setSelected(calendarTestAt(2026, 7, 14, 18));
    EXPECT_EQ(view->titleLabel()->text(), QStringLiteral("Juli 2026"));
    view->setSelected(std::nullopt);
    EXPECT_EQ(view->titleLabel()->text(), QStringLiteral("Juli 2026"));
    EXPECT_TRUE(view->todayButton()->isVisibleTo(view.get()));

    // A selection given at the start is the first month shown.
    handed.clear();
    auto later = make(calendarTestAt(2026, 12, 24, 10));
    EXPECT_EQ(later->titleLabel()->text(), QStringLiteral("Dezember 2026"));
}

TEST_F(AssignmentCalendarPickerTest, CellsShowTheirMarksAndNeighbouringDaysCanBeChosen)
{
    auto view = make(calendarTestAt(2026, 3, 20, 9));
    const auto cell = [&view](const QDate& day) { return view->dayCells().at(calendarTestCell(*view, day)); };
    // Today (18 March): blue border, semibold, paper tile.
    MonthDayCell* today = cell(QDate(2026, 3, 18));
    EXPECT_TRUE(today->isToday());
    EXPECT_EQ(today->borderColour(), Palette::accent());
    EXPECT_EQ(today->fillColour(), Palette::paper());
    EXPECT_EQ(today->textColour(), Palette::ink());
    EXPECT_EQ(today->numberFont().pixelSize(), 15);
    // The selected day: dark with light text, no border.
    MonthDayCell* selected = cell(QDate(2026, 3, 20));
    EXPECT_EQ(selected->fillColour(), Palette::ink());
    EXPECT_EQ(selected->textColour(), Palette::paper());
    EXPECT_EQ(selected->borderColour(), Palette::clear());
    // A past day of the month, and a day of the next month.
    EXPECT_EQ(cell(QDate(2026, 3, 2))->textColour(), Palette::inkMuted());
    EXPECT_EQ(cell(QDate(2026, 3, 25))->textColour(), Palette::ink());
    MonthDayCell* april = cell(QDate(2026, 4, 2));
    EXPECT_FALSE(april->day().isInMonth);
    EXPECT_EQ(april->textColour(), Palette::inkFaint());
    EXPECT_EQ(april->fillColour(), Palette::clear());
    EXPECT_EQ(cell(QDate(2026, 2, 24))->textColour(), Palette::inkFaint()) << "grey before past";
    saveGrab(view.get(), QStringLiteral("month-calendar-marks"));

    april->click();
    EXPECT_EQ(handed.last(), calendarTestAt(2026, 4, 2, 9));
    EXPECT_EQ(view->titleLabel()->text(), QStringLiteral("April 2026")) << "the new selection moves the grid";
    // Today's border is gone once today is the selected day.
    view->setSelected(calendarTestAt(2026, 3, 18, 9));
    EXPECT_EQ(cell(QDate(2026, 3, 18))->borderColour(), Palette::clear());
    EXPECT_EQ(cell(QDate(2026, 3, 18))->fillColour(), Palette::ink());
}

TEST_F(AssignmentCalendarPickerTest, TheMonthChangeIsNotAnimatedUnderReduceMotion)
{
    CalendarTestRestore restore;
    ReduceMotion::setOn(false);
    auto view = make(std::nullopt);
    view->showNext();
    EXPECT_EQ(view->lastMonthAnimationMs(), Motion::quick.durationMs());
    EXPECT_GT(view->lastMonthAnimationMs(), 0);
    ReduceMotion::setOn(true);
    view->showNext();
    EXPECT_EQ(view->lastMonthAnimationMs(), 0);
    EXPECT_DOUBLE_EQ(view->gridOpacity(), 1.0);
}

} // namespace quorvel::testing
