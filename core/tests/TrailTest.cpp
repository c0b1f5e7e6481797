#include "core/Trail.h"

#include <gtest/gtest.h>

using namespace kelvast;

namespace trail_test_data {

inline QList<StepTrail::Step> threeSteps(bool secondOptional = false)
{
    return {{QStringLiteral("a"), QStringLiteral("Eins"), QStringLiteral("Erste Frage?"), false},
            {QStringLiteral("b"), QStringLiteral("Zwei"), QStringLiteral("Zweite Frage?"), secondOptional},
            {QStringLiteral("c"), QStringLiteral("Drei"), QStringLiteral("Dritte Frage?"), false}};
}

inline Trail trailOf(std::initializer_list<Trail::MarkState> states)
{
    Trail trail;
    trail.summit = QStringLiteral("Fertig");
    int i = 0;
    const char* titles[] = {"Sichern", "Auswählen", "Übergeben", "Posten"};
    for (Trail::MarkState state : states)
        trail.marks.append({QString::fromUtf8(titles[i++ % 4]), state});
    return trail;
}

} // namespace trail_test_data

TEST(TrailTest, SumsAndLabels)
{
    struct Row {
        Trail trail;
        std::optional<qsizetype> next;
        qsizetype done;
        bool summit;
        double fill;
        QString summary;
    };
    const Row rows[] = {
        {trail_test_data::trailOf({}), std::nullopt, 0, false, 0.0, QStringLiteral("noch leer")},
        {trail_test_data::trailOf({Trail::MarkState::done, Trail::MarkState::single, Trail::MarkState::open}), 1, 1,
         false, 1.0 / 3.0, QStringLiteral("1 von 3 erledigt, als Nächstes Auswählen")},
        {trail_test_data::trailOf({Trail::MarkState::done, Trail::MarkState::done}), std::nullopt, 2, true, 1.0,
         QStringLiteral("Fertig")},
        {trail_test_data::trailOf(
             {Trail::MarkState::open, Trail::MarkState::done, Trail::MarkState::open, Trail::MarkState::done}),
         0, 2, false, 0.5, QStringLiteral("2 von 4 erledigt, als Nächstes Sichern")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.summary.toStdString());
        EXPECT_EQ(r.trail.next(), r.next);
        EXPECT_EQ(r.trail.doneCount(), r.done);
        EXPECT_EQ(r.trail.isSummitReached(), r.summit);
        EXPECT_DOUBLE_EQ(r.trail.summitFill(), r.fill);
        EXPECT_EQ(r.trail.accessibilitySummary(), r.summary);
    }
}

TEST(TrailTest, MarkLabels)
{
    const Trail trail = trail_test_data::trailOf(
        {Trail::MarkState::done, Trail::MarkState::single, Trail::MarkState::open, Trail::MarkState::single});
    EXPECT_EQ(trail.accessibilityLabel(0), QStringLiteral("Schritt 1 von 4, Sichern, erledigt"));
    EXPECT_EQ(trail.accessibilityLabel(1),
              QStringLiteral("Schritt 2 von 4, Auswählen, gibt es nur einmal, als Nächstes"));
    EXPECT_EQ(trail.accessibilityLabel(2), QStringLiteral("Schritt 3 von 4, Übergeben, offen"));
    EXPECT_EQ(trail.accessibilityLabel(3), QStringLiteral("Schritt 4 von 4, Posten, gibt es nur einmal"));
    EXPECT_EQ(trail.accessibilityLabel(4), QString());
    EXPECT_EQ(trail.accessibilityLabel(-1), QString());

    const Trail openNext = trail_test_data::trailOf({Trail::MarkState::done, Trail::MarkState::open});
    EXPECT_EQ(openNext.accessibilityLabel(1), QStringLiteral("Schritt 2 von 2, Auswählen, als Nächstes"));

    // Standing further on, a mark left open behind is not next.
    const Trail skipped = trail_test_data::trailOf(
        {Trail::MarkState::done, Trail::MarkState::open, Trail::MarkState::done, Trail::MarkState::open});
    EXPECT_EQ(skipped.next(), 1);
    EXPECT_EQ(skipped.next(2), 3);
    EXPECT_EQ(skipped.next(3), 3);
    EXPECT_EQ(skipped.next(4), std::nullopt);
    EXPECT_EQ(skipped.accessibilityLabel(1, 3), QStringLiteral("Schritt 2 von 4, Auswählen, offen"));
    EXPECT_EQ(skipped.accessibilityLabel(3, 3), QStringLiteral("Schritt 4 von 4, Posten, als Nächstes"));
}

TEST(TrailTest, SidebarSignal)
{
    const Trail withSingle =
        trail_test_data::trailOf({Trail::MarkState::done, Trail::MarkState::single, Trail::MarkState::open});
    const Trail plain = trail_test_data::trailOf({Trail::MarkState::done, Trail::MarkState::open});
    const Trail empty = trail_test_data::trailOf({});
    using S = Trail::SidebarSignal;
    EXPECT_EQ(withSingle.sidebarSignal(false, false), S::singleCopy);
    EXPECT_EQ(withSingle.sidebarSignal(true, false), S::trail);
    EXPECT_EQ(withSingle.sidebarSignal(false, true), S::trail);
    EXPECT_EQ(plain.sidebarSignal(false, false), S::none);
    EXPECT_EQ(empty.sidebarSignal(false, false), S::none);
    EXPECT_EQ(empty.sidebarSignal(false, true), S::trail);
}

TEST(TrailTest, RequiredStepsHoldTheWay)
{
    StepTrail st(trail_test_data::threeSteps(), QStringLiteral("Fertig"));
    EXPECT_EQ(st.position, 0);
    EXPECT_TRUE(st.isFirst());
    EXPECT_FALSE(st.canAdvance());
    EXPECT_FALSE(st.canSkip());
    EXPECT_EQ(st.advanceTitle(), QStringLiteral("Weiter"));
    EXPECT_FALSE(st.advance());
    EXPECT_FALSE(st.go(2));
    EXPECT_TRUE(st.go(0));
    EXPECT_FALSE(st.back());
    EXPECT_FALSE(st.canFinish());
    EXPECT_EQ(st.progressLabel(), QStringLiteral("Schritt 1 von 3"));
    EXPECT_EQ(st.accessibilityLabel(), QStringLiteral("Schritt 1 von 3: Erste Frage?"));

    st.answer(QStringLiteral("a"), true);
    EXPECT_TRUE(st.advance());
    EXPECT_EQ(st.position, 1);
    EXPECT_EQ(st.current()->id, QStringLiteral("b"));
    st.answer(QStringLiteral("a"), false);
    EXPECT_FALSE(st.answered.contains(QStringLiteral("a")));
    EXPECT_FALSE(st.go(2)); // step "a" is no longer answered
    EXPECT_FALSE(st.go(-1));
    EXPECT_FALSE(st.go(4));
}

TEST(TrailTest, OptionalStepsCanBeSkipped)
{
    StepTrail st(trail_test_data::threeSteps(true), QStringLiteral("Fertig"), {QStringLiteral("a")},
                 QStringLiteral("b"));
    EXPECT_EQ(st.position, 1);
    EXPECT_TRUE(st.canSkip());
    EXPECT_EQ(st.advanceTitle(), QStringLiteral("Überspringen"));
    st.markRead();
    EXPECT_FALSE(st.canSkip());
    EXPECT_EQ(st.advanceTitle(), QStringLiteral("Weiter"));
    st.answer(QStringLiteral("b"), false);
    EXPECT_TRUE(st.advance());
    EXPECT_EQ(st.position, 2);
    EXPECT_FALSE(st.canFinish());
    st.answer(QStringLiteral("c"), true);
    EXPECT_TRUE(st.canFinish());
    EXPECT_TRUE(st.go(3));
    EXPECT_TRUE(st.isSummary());
}

TEST(TrailTest, StartAndSummaryPage)
{
    EXPECT_EQ(StepTrail(trail_test_data::threeSteps(), QString(), {}, QStringLiteral("x")).position, 0);
    StepTrail st(trail_test_data::threeSteps(), QStringLiteral("Fertig"), {}, QStringLiteral("c"));
    EXPECT_EQ(st.position, 2);

    st.answer(QStringLiteral("c"), true);
    EXPECT_TRUE(st.advance());
    EXPECT_TRUE(st.isSummary());
    EXPECT_FALSE(st.current());
    EXPECT_FALSE(st.canAdvance());
    EXPECT_FALSE(st.advance());
    EXPECT_EQ(st.progressLabel(), QStringLiteral("Zusammenfassung"));
    EXPECT_EQ(st.accessibilityLabel(), QStringLiteral("Zusammenfassung"));
    const StepTrail before = st;
    st.markRead();
    EXPECT_EQ(st, before);
    EXPECT_TRUE(st.back());
    EXPECT_EQ(st.position, 2);

    StepTrail empty({}, QStringLiteral("Fertig"));
    EXPECT_TRUE(empty.canFinish());
    EXPECT_TRUE(empty.isSummary());
}

TEST(TrailTest, DrawnTrailOfAStepTrail)
{
    StepTrail st(trail_test_data::threeSteps(), QStringLiteral("Fertig"), {QStringLiteral("c")});
    st.position = 1;
    Trail drawn = st.trail();
    EXPECT_EQ(drawn.summit, QStringLiteral("Fertig"));
    ASSERT_EQ(drawn.marks.size(), 3);
    EXPECT_EQ(drawn.marks[0], (Trail::Mark{QStringLiteral("Eins"), Trail::MarkState::open}));
    EXPECT_EQ(drawn.marks[1].state, Trail::MarkState::open);
    // A step ahead is open although it is answered: the user has not been there.
    EXPECT_EQ(drawn.marks[2], (Trail::Mark{QStringLiteral("Drei"), Trail::MarkState::open}));
    st.position = 0;
    st.answer(QStringLiteral("a"), true);
    st.answer(QStringLiteral("b"), true);
    for (const Trail::Mark& mark : st.trail().marks)
        EXPECT_EQ(mark.state, Trail::MarkState::open) << mark.title.toStdString();

    // The current step stays open even when answered; optional earlier steps count as done.
    StepTrail optional(trail_test_data::threeSteps(true), QStringLiteral("Fertig"),
                       {QStringLiteral("a"), QStringLiteral("c")});
    optional.position = 2;
    drawn = optional.trail();
    EXPECT_EQ(drawn.marks[0].state, Trail::MarkState::done);
    EXPECT_EQ(drawn.marks[1].state, Trail::MarkState::done);
    EXPECT_EQ(drawn.marks[2].state, Trail::MarkState::open);

    // On the summary page every step lies before the position.
    optional.position = 3;
    drawn = optional.trail();
    EXPECT_TRUE(drawn.isSummitReached());
    EXPECT_EQ(drawn.accessibilitySummary(), QStringLiteral("Fertig"));
}

TEST(TrailTest, EqualTrailsHashAlike)
{
    const StepTrail a(trail_test_data::threeSteps(), QStringLiteral("Fertig"),
                      {QStringLiteral("a"), QStringLiteral("c")});
    const StepTrail b(trail_test_data::threeSteps(), QStringLiteral("Fertig"),
                      {QStringLiteral("c"), QStringLiteral("a")});
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_EQ(qHash(a.trail()), qHash(b.trail()));
    StepTrail c = a;
    c.position = 1;
    EXPECT_NE(a, c);
}
