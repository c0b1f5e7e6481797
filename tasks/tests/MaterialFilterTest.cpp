/*
 * Checks how material candidates are filtered by rating and kind: the text form of each filter,
 * the decision for a single candidate, filtering a whole list, and which filters are offered for a
 * list. Candidates are built by item(), and the tests share allMaterialFilters as their common
 * order, so its order is part of what is tested. A single candidate goes through matches(), while
 * apply() and visibleMaterialFilters() treat sidecars more strictly than matches() does.
 */
#include "tasks/MaterialFilter.h"

#include "AssignmentFixtures.h"
#include "TasksTestSupport.h"

#include <gtest/gtest.h>

namespace kelvast::tasks {

namespace material_filter_test {

using NewAssignmentFlow::Candidate;
using testing::path;
using M = MaterialFilter;

Candidate item(const char* name, MediaKind kind, std::optional<qint64> rating)
{
    return Candidate{path(name), kind, rating};
}

TEST(MaterialFilter, RawValuesAndLabels)
{
    const std::tuple<M, const char*, const char*> cases[] = {
        {M::all, "all", "Alle"},
        {M::unrated, "unrated", "Unbewertet"},
        {M::photos, "photos", "Fotos"},
        {M::videos, "videos", "Videos"},
        {M::fourStars, "fourStars", "Ab 4 ★"},
        {M::fiveStars, "fiveStars", "5 ★"},
        {M::rejected, "rejected", "Ausschuss"},
    };
    // Runs in step with the table, so the rows must stand in the same order as allMaterialFilters.
    qsizetype index = 0;
    for (const auto& [filter, raw, text] : cases) {
        EXPECT_EQ(allMaterialFilters[index++], filter);
        EXPECT_EQ(toString(filter), QString::fromUtf8(raw));
        EXPECT_EQ(label(filter), QString::fromUtf8(text));
        EXPECT_EQ(materialFilterFromString(QString::fromUtf8(raw)), filter);
        // The hash of a filter is that of its raw string under the same seed, so changing a raw
        // value changes the hash too.
        EXPECT_EQ(qHash(filter, 7), qHash(toString(filter), 7));
    }
    // Parsing is exact: a capital letter, a trailing blank or a null string gives no filter
    // instead of a near match.
    EXPECT_FALSE(materialFilterFromString(QStringLiteral("FourStars")));
    EXPECT_FALSE(materialFilterFromString(QStringLiteral("all ")));
    EXPECT_FALSE(materialFilterFromString(QString()));
}

// Columns: all, unrated, photos, videos, fourStars, fiveStars, rejected.
TEST(MaterialFilter, MatchingTable)
{
    struct Case {
        Candidate candidate;
        const char* passes;
    };
    // No rating and a rating of 0 differ: only the former counts as unrated. A negative rating
    // passes nothing but rejected, not even all. A sidecar is neither photo nor video, yet its
    // stars still count here.
    const Case cases[] = {
        {item("a.jpg", MediaKind::photo, std::nullopt), "+++----"},
        {item("a.jpg", MediaKind::photo, 0), "+-+----"},
        {item("a.mp4", MediaKind::video, 0), "+--+---"},
        {item("a.jpg", MediaKind::photo, 3), "+-+----"},
        {item("a.jpg", MediaKind::photo, 4), "+-+-+--"},
        {item("a.mp4", MediaKind::video, 5), "+--+++-"},
        {item("a.jpg", MediaKind::photo, -1), "------+"},
        {item("a.xmp", MediaKind::sidecar, 5), "+---++-"},
        {item("a.xmp", MediaKind::sidecar, std::nullopt), "++-----"},
    };
    for (const Case& c : cases) {
        for (qsizetype i = 0; i < qsizetype(allMaterialFilters.size()); ++i)
            EXPECT_EQ(matches(allMaterialFilters[i], c.candidate), c.passes[i] == '+')
                << c.candidate.path.string().toStdString() << " " << c.candidate.rating.value_or(99) << " "
                << toString(allMaterialFilters[i]).toStdString();
    }
}

TEST(MaterialFilter, ApplyKeepsOrderAndSkipsSidecars)
{
    const QList<Candidate> list{
        item("5.jpg", MediaKind::photo, 5),  item("x.xmp", MediaKind::sidecar, 5),
        item("4.mp4", MediaKind::video, 4),  item("n.jpg", MediaKind::photo, std::nullopt),
        item("r.jpg", MediaKind::photo, -2), item("5b.mp4", MediaKind::video, 5),
    };
    // The five-star sidecar list[1] would pass matches(), but apply() drops it. list[4] with -2
    // shows that rejection is not tied to -1.
    EXPECT_EQ(apply(M::fourStars, list), (QList<Candidate>{list[0], list[2], list[5]}));
    EXPECT_EQ(apply(M::fiveStars, list), (QList<Candidate>{list[0], list[5]}));
    EXPECT_EQ(apply(M::all, list), (QList<Candidate>{list[0], list[2], list[3], list[5]}));
    EXPECT_EQ(apply(M::rejected, list), (QList<Candidate>{list[4]}));
    EXPECT_EQ(apply(M::unrated, list), (QList<Candidate>{list[3]}));
    for (M filter : allMaterialFilters)
        EXPECT_TRUE(apply(filter, {}).isEmpty());
}

TEST(MaterialFilter, VisibleFilters)
{
    const QList<M> always{M::all, M::unrated, M::photos, M::videos};
    struct Case {
        QList<Candidate> list;
        QList<M> visible;
    };
    // The first four filters are offered even for an empty list. The others need a candidate that
    // is not a sidecar: one photo with 5 stars brings in both star filters, one with 4 just the
    // lower.
    const Case cases[] = {
        {{}, always},
        {{item("x.xmp", MediaKind::sidecar, 5), item("y.xmp", MediaKind::sidecar, -1)}, always},
        {{item("4.jpg", MediaKind::photo, 4)}, always + QList<M>{M::fourStars}},
        {{item("5.jpg", MediaKind::photo, 5), item("r.mp4", MediaKind::video, -1)},
         always + QList<M>{M::fourStars, M::fiveStars, M::rejected}},
        {{item("0.jpg", MediaKind::photo, 0)}, always},
    };
    for (const Case& c : cases)
        EXPECT_EQ(visibleMaterialFilters(c.list), c.visible) << c.list.size();
}

} // namespace material_filter_test

} // namespace kelvast::tasks
