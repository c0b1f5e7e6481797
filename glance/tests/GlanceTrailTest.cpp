#include "glance/GlanceTrail.h"

#include "core/KelvastError.h"

#include <gtest/gtest.h>

namespace kelvast {

namespace glance_trail_test {

using State = Trail::MarkState;

GlanceTrail trailOf(std::initializer_list<State> states, const QString& summit = QStringLiteral("frei"))
{
    GlanceTrail trail;
    int n = 0;
    for (const State state : states)
        trail.marks.push_back(Trail::Mark{QStringLiteral("Schritt %1").arg(++n), state});
    trail.summit = summit;
    return trail;
}

} // namespace glance_trail_test

TEST(GlanceTrailTest, DerivedValues)
{
    using namespace glance_trail_test;
    const GlanceTrail empty = trailOf({});
    EXPECT_FALSE(empty.isSummitReached());
    EXPECT_EQ(empty.next(), std::nullopt);
    EXPECT_EQ(empty.doneCount(), 0);
    EXPECT_EQ(empty.summitFill(), 0.0);
    EXPECT_EQ(empty.accessibilitySummary(), QStringLiteral("noch leer"));

    const GlanceTrail done = trailOf({State::done, State::done}, QStringLiteral("Gepostet"));
    EXPECT_TRUE(done.isSummitReached());
    EXPECT_EQ(done.next(), std::nullopt);
    EXPECT_EQ(done.summitFill(), 1.0);
    EXPECT_EQ(done.accessibilitySummary(), QStringLiteral("Gepostet"));

    const GlanceTrail single = trailOf({State::single, State::done, State::open});
    EXPECT_EQ(single.next(), 0);
    EXPECT_EQ(single.doneCount(), 1);
    EXPECT_EQ(single.accessibilitySummary(), QStringLiteral("1 von 3 erledigt, als Nächstes Schritt 1"));
}

TEST(GlanceTrailTest, StageTrails)
{
    using State = Trail::MarkState;
    struct Row {
        GlanceStage stage;
        bool forClients;
        QList<State> states;
        const char* last;
        const char* summit;
    };
    const Row rows[] = {
        {GlanceStage::idea, false, {State::open, State::open, State::open, State::open}, "Posten", "Gepostet"},
        {GlanceStage::planned, false, {State::done, State::open, State::open, State::open}, "Posten", "Gepostet"},
        {GlanceStage::inProgress, false, {State::done, State::done, State::open, State::open}, "Posten", "Gepostet"},
        {GlanceStage::review, false, {State::done, State::done, State::open, State::open}, "Posten", "Gepostet"},
        {GlanceStage::ready, false, {State::done, State::done, State::done, State::open}, "Posten", "Gepostet"},
        {GlanceStage::posted, false, {State::done, State::done, State::done, State::done}, "Posten", "Gepostet"},
        {GlanceStage::posted, true, {State::done, State::done, State::done, State::done}, "Abgeben", "Abgegeben"},
        {GlanceStage::review, true, {State::done, State::done, State::open, State::open}, "Abgeben", "Abgegeben"},
    };
    for (const Row& row : rows) {
        const GlanceTrail trail = glanceStage::trail(row.stage, row.forClients);
        ASSERT_EQ(trail.marks.size(), 4);
        QList<State> states;
        for (const auto& mark : trail.marks)
            states.push_back(mark.state);
        EXPECT_EQ(states, row.states) << glanceStage::rawValue(row.stage).toStdString();
        EXPECT_EQ(trail.marks[0].title, QStringLiteral("Geplant"));
        EXPECT_EQ(trail.marks[1].title, QStringLiteral("In Arbeit"));
        EXPECT_EQ(trail.marks[2].title, QStringLiteral("Fertig"));
        EXPECT_EQ(trail.marks[3].title, QString::fromUtf8(row.last));
        EXPECT_EQ(trail.summit, QString::fromUtf8(row.summit));
    }
    EXPECT_TRUE(glanceStage::trail(GlanceStage::posted).isSummitReached());
    EXPECT_EQ(glanceStage::trail(GlanceStage::idea), glanceStage::trail(GlanceStage::idea, false));
}

TEST(GlanceTrailTest, RawValues)
{
    using State = Trail::MarkState;
    const QStringList stages{"idea", "planned", "inProgress", "review", "ready", "posted"};
    ASSERT_EQ(glanceStage::allCases().size(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(glanceStage::rawValue(glanceStage::allCases()[i]), stages[i]);
        EXPECT_EQ(glanceStage::fromRawValue(stages[i]), glanceStage::allCases()[i]);
    }
    EXPECT_EQ(glanceStage::fromRawValue(QStringLiteral("readyToPost")), std::nullopt);
    EXPECT_EQ(glanceStage::fromRawValue(QStringLiteral("Idea")), std::nullopt);
    EXPECT_EQ(glanceTrail::markStateFromRawValue(QStringLiteral("single")), State::single);
    EXPECT_EQ(glanceTrail::markStateFromRawValue(QStringLiteral("half")), std::nullopt);
}

TEST(GlanceTrailTest, DecodingMarksIsLenientAndStagesStrict)
{
    using State = Trail::MarkState;
    const GlanceTrail trail = glanceTrail::fromJson(
        Json::parse(R"({"marks":[{"title":"SD-Karte","state":"done"},{"title":"Bibliothek","state":"half"},)"
                    R"({"title":"OneDrive","state":"single"}],"summit":"frei"})"));
    ASSERT_EQ(trail.marks.size(), 3);
    EXPECT_EQ(trail.marks[0].state, State::done);
    EXPECT_EQ(trail.marks[1].state, State::open);
    EXPECT_EQ(trail.marks[2].state, State::single);
    EXPECT_EQ(glanceTrail::fromJson(glanceTrail::toJson(trail)), trail);

    const char* broken[] = {
        R"({"marks":[{"title":"A","state":1}],"summit":"frei"})", // a state that is no text
        R"({"marks":[{"title":"A"}],"summit":"frei"})",
        R"({"marks":[{"state":"done"}],"summit":"frei"})",
        R"({"marks":[]})",
        R"({"summit":"frei"})",
        R"({"marks":{},"summit":"frei"})",
        R"([])",
    };
    for (const char* text : broken)
        EXPECT_THROW(glanceTrail::fromJson(Json::parse(text)), std::exception) << text;

    EXPECT_EQ(glanceStage::fromJson(Json("review")), GlanceStage::review);
    try {
        glanceStage::fromJson(Json("readyToPost"));
        FAIL() << "a text that is no stage must fail";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.detail(), QStringLiteral("readyToPost"));
    }
    EXPECT_THROW(glanceStage::fromJson(Json(3)), std::exception);
}

} // namespace kelvast
