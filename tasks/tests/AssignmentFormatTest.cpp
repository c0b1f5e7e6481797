#include "tasks/AssignmentFormat.h"

#include "TasksTestSupport.h"

#include "core/KelvastError.h"

#include <gtest/gtest.h>

namespace kelvast::tasks {

TEST(AssignmentFormat, TableOfFormats)
{
    using F = AssignmentFormat;
    const struct {
        F format;
        const char* raw;
        QString label;
        WorkKind work;
        std::optional<QString> aspect;
        std::optional<PostFormat> post;
    } cases[] = {
        {F::photo, "photo", QStringLiteral("Foto"), WorkKind::social, QStringLiteral("4:5"), PostFormat::single},
        {F::carousel, "carousel", QStringLiteral("Karussell"), WorkKind::social, QStringLiteral("4:5"),
         PostFormat::carousel},
        {F::reel, "reel", QStringLiteral("Reel"), WorkKind::social, QStringLiteral("9:16"), PostFormat::reel},
        {F::story, "story", QStringLiteral("Story"), WorkKind::social, QStringLiteral("9:16"), PostFormat::story},
        {F::youtube, "youtube", QStringLiteral("YouTube-Video"), WorkKind::social, QStringLiteral("16:9"),
         std::nullopt},
        {F::podcast, "podcast", QStringLiteral("Podcast-Folge"), WorkKind::podcast, std::nullopt, std::nullopt},
        {F::stock, "stock", QStringLiteral("Stock-Foto"), WorkKind::stock, std::nullopt, std::nullopt},
        {F::delivery, "delivery", QStringLiteral("Kundenabgabe"), WorkKind::client, std::nullopt, std::nullopt},
    };
    ASSERT_EQ(std::size(cases), allAssignmentFormats.size());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(allAssignmentFormats[i], c.format);
        EXPECT_EQ(toString(c.format), QLatin1String(c.raw));
        EXPECT_EQ(assignmentFormatFromString(QLatin1String(c.raw)), c.format);
        EXPECT_EQ(label(c.format), c.label);
        EXPECT_EQ(work(c.format), c.work);
        EXPECT_EQ(aspect(c.format), c.aspect);
        EXPECT_EQ(postFormat(c.format), c.post);
        Json j = c.format;
        EXPECT_EQ(j, Json(c.raw));
        EXPECT_EQ(j.get<AssignmentFormat>(), c.format);
    }
    for (const char* other : {"Reel", "", "reels", "Foto"})
        EXPECT_FALSE(assignmentFormatFromString(QString::fromUtf8(other))) << other;
    EXPECT_THROW(Json("Reel").get<AssignmentFormat>(), DecodingError);
    EXPECT_THROW(Json(3).get<AssignmentFormat>(), DecodingError);
}

TEST(AssignmentFormat, WorkKinds)
{
    const struct {
        WorkKind kind;
        const char* raw;
        QString label;
        QString finalLabel;
    } cases[] = {
        {WorkKind::social, "social", QStringLiteral("Social Media"), QStringLiteral("Gepostet")},
        {WorkKind::client, "client", QStringLiteral("Kundenauftrag"), QStringLiteral("Abgegeben")},
        {WorkKind::stock, "stock", QStringLiteral("Stock"), QStringLiteral("Eingereicht")},
        {WorkKind::podcast, "podcast", QStringLiteral("Podcast"), QStringLiteral("Veröffentlicht")},
    };
    ASSERT_EQ(std::size(cases), allWorkKinds.size());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(allWorkKinds[i], c.kind);
        EXPECT_EQ(toString(c.kind), QLatin1String(c.raw));
        EXPECT_EQ(workKindFromString(QLatin1String(c.raw)), c.kind);
        EXPECT_EQ(label(c.kind), c.label);
        EXPECT_EQ(finalStatusLabel(c.kind), c.finalLabel);
        EXPECT_EQ(Json(c.raw).get<WorkKind>(), c.kind);
    }
    EXPECT_FALSE(workKindFromString(QStringLiteral("Social")));
}

TEST(AssignmentFormat, SuggestedFromMaterial)
{
    using F = AssignmentFormat;
    const struct {
        qint64 photos, videos;
        F expected;
    } cases[] = {
        {0, 0, F::photo},
        {0, 1, F::reel},
        {0, 7, F::reel},
        {1, 0, F::photo},
        {1, 1, F::carousel},
        {2, 0, F::carousel},
        {3, 2, F::carousel},
        {0, std::numeric_limits<qint64>::max(), F::reel},
        {std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max(), F::carousel},
    };
    for (const auto& c : cases)
        EXPECT_EQ(suggestedFormat(c.photos, c.videos), c.expected) << c.photos << " " << c.videos;
}

TEST(AssignmentLength, Labels)
{
    const struct {
        std::optional<qint64> seconds, items;
        QString expected;
    } cases[] = {
        {90, std::nullopt, QStringLiteral("1:30 min")},
        {600, std::nullopt, QStringLiteral("10:00 min")},
        {3725, std::nullopt, QStringLiteral("62:05 min")},
        {59, std::nullopt, QStringLiteral("59 s")},
        {60, std::nullopt, QStringLiteral("1:00 min")},
        {45, std::nullopt, QStringLiteral("45 s")},
        {0, std::nullopt, QStringLiteral("0 s")},
        {std::nullopt, 1, QStringLiteral("1 Bild")},
        {std::nullopt, 0, QStringLiteral("0 Bilder")},
        {std::nullopt, 12, QStringLiteral("12 Bilder")},
        {std::nullopt, 1500, QStringLiteral("1500 Bilder")},
        {90, 5, QStringLiteral("1:30 min, 5 Bilder")},
        {std::nullopt, std::nullopt, QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ((AssignmentLength{c.seconds, c.items}.label()), c.expected);
}

TEST(AssignmentLength, JsonForm)
{
    using testing::parse;
    EXPECT_EQ(Json(AssignmentLength{std::nullopt, 3}), parse(R"({"items":3})"));
    EXPECT_EQ(Json(AssignmentLength{90, 2}), parse(R"({"items":2,"seconds":90})"));
    EXPECT_EQ(Json(AssignmentLength{}), Json::object());

    const struct {
        const char* text;
        std::optional<AssignmentLength> expected;
    } cases[] = {
        {R"({})", AssignmentLength{}},
        {R"({"seconds":45})", AssignmentLength{45, std::nullopt}},
        {R"({"seconds":null,"items":4})", AssignmentLength{std::nullopt, 4}},
        {R"({"seconds":9223372036854775807})", AssignmentLength{std::numeric_limits<qint64>::max(), std::nullopt}},
        {R"({"seconds":1.5})", std::nullopt},
        {R"({"seconds":"90"})", std::nullopt},
        {R"({"items":true,"seconds":90})", std::nullopt},
        {R"({"items":9223372036854775808})", std::nullopt},
        {R"([90])", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.expected)
            EXPECT_EQ(parse(c.text).get<AssignmentLength>(), *c.expected);
        else
            EXPECT_THROW(parse(c.text).get<AssignmentLength>(), DecodingError);
    }
    EXPECT_NE(qHash(AssignmentLength{1, std::nullopt}), qHash(AssignmentLength{std::nullopt, 1}));
}

} // namespace kelvast::tasks
