#include "workflow/RatingRevision.h"
#include "workflow/RatingFeedback.h"

#include <gtest/gtest.h>

#include <random>

namespace kelvast {

using Own = QHash<QString, qint64>;

TEST(RatingRevisionTest, KeepsEachKeyOnceAndOnlyTheRatingsThatExist)
{
    const RatingRevision revision({"a", "b", "a", "c"}, Own{{"a", 3}, {"c", 0}, {"d", 5}});
    EXPECT_EQ(revision.paths, (QStringList{"a", "b", "c"}));
    EXPECT_EQ(revision.values, (Own{{"a", 3}, {"c", 0}}));
}

TEST(RatingRevisionTest, ApplyingRemovesUnratedKeysLeavesOthersAndReturnsTheInverse)
{
    Own own{{"a", 4}, {"b", -1}, {"x", 2}};
    const RatingRevision unrated({"a", "b", "n"}, Own{});
    EXPECT_TRUE(unrated.values.isEmpty());
    const RatingRevision inverse = unrated.apply(own);
    EXPECT_EQ(own, (Own{{"x", 2}}));
    EXPECT_EQ(inverse.paths, (QStringList{"a", "b", "n"}));
    EXPECT_EQ(inverse.values, (Own{{"a", 4}, {"b", -1}}));

    const RatingRevision again = inverse.apply(own);
    EXPECT_EQ(own, (Own{{"a", 4}, {"b", -1}, {"x", 2}}));
    EXPECT_EQ(again, unrated);
}

// Undo and redo alternate: for any ratings and any key list (with repeats),
// taking a revision, changing the ratings and applying the revision restores
// them, and applying the inverse repeats the change.
TEST(RatingRevisionTest, UndoAndRedoAlternateOverRandomRatings)
{
    std::mt19937 random(54);
    std::uniform_int_distribution<int> key(0, 11);
    std::uniform_int_distribution<int> rating(-1, 5);
    std::uniform_int_distribution<int> length(0, 9);
    auto name = [](int n) { return QStringLiteral("2026/Alpen/IMG_%1.CR3").arg(n); };
    for (int round = 0; round < 500; ++round) {
        Own own;
        for (int i = length(random); i > 0; --i)
            own.insert(name(key(random)), rating(random));
        QStringList keys;
        for (int i = length(random); i > 0; --i)
            keys.append(name(key(random)));

        const Own before = own;
        const RatingRevision taken(keys, own);
        // The change of the action: every key rated, cleared or removed.
        for (const QString& k : keys) {
            const int r = rating(random);
            if (r == 5 && key(random) % 2)
                own.remove(k);
            else
                own.insert(k, r);
        }
        const Own after = own;
        const RatingRevision redo = taken.apply(own);
        ASSERT_EQ(own, before) << round;
        const RatingRevision undo = redo.apply(own);
        ASSERT_EQ(own, after) << round;
        ASSERT_EQ(undo, taken) << round;
    }
}

TEST(RatingFeedbackTest, ToastTexts)
{
    using std::nullopt;
    const struct {
        std::optional<qint64> rating;
        qint64 count;
        std::optional<QString> name;
        const char* text;
    } cases[] = {
        {4, 1, QStringLiteral("IMG_0412.CR3"), "4 Sterne · IMG_0412.CR3"},
        {-1, 12, nullopt, "Ausschuss · 12 Aufnahmen"},
        {1, 1, nullopt, "1 Stern · 1 Aufnahme"},
        {0, 3, nullopt, "Ohne Bewertung · 3 Aufnahmen"},
        {nullopt, 3, nullopt, "Ohne Bewertung · 3 Aufnahmen"},
        {5, 0, QStringLiteral("a.jpg"), "5 Sterne · 0 Aufnahmen"},
        {7, 2, nullopt, "7 Sterne · 2 Aufnahmen"},
        {-2, 2, nullopt, "-2 Sterne · 2 Aufnahmen"},
        {3, 1234, QStringLiteral("a.jpg"), "3 Sterne · 1.234 Aufnahmen"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RatingFeedback::message(c.rating, c.count, c.name), QString::fromUtf8(c.text)) << c.text;
}

TEST(RatingFeedbackTest, UndoStepNames)
{
    const struct {
        std::optional<qint64> rating;
        const char* name;
    } cases[] = {
        {-1, "Als Ausschuss markieren"},
        {1, "Bewertung"},
        {5, "Bewertung"},
        {7, "Bewertung"},
        {-2, "Bewertung"},
        {0, "Bewertung entfernen"},
        {std::nullopt, "Bewertung entfernen"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RatingFeedback::actionName(c.rating), QString::fromUtf8(c.name)) << c.name;
}

} // namespace kelvast
