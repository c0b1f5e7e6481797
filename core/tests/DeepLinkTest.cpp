#include "core/DeepLink.h"
#include "core/DockBadge.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace kelvast;

namespace deeplink_test_data {
inline const QString lowerUuid = QStringLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3301");
inline const QString upperUuid = QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C3301");
} // namespace deeplink_test_data

TEST(DeepLinkTest, ParsesRoutes)
{
    const QUuid uuid = QUuid::fromString(deeplink_test_data::lowerUuid);
    const std::pair<QString, DeepLink> cases[] = {
        {QStringLiteral("  sync \t"), {DeepLink::Sync{}}},
        {QStringLiteral("uebersicht"), {DeepLink::Overview{}}},
        {QStringLiteral("auftraege"), {DeepLink::Assignments{}}},
        {QString::fromUtf8("\xC2\xA0sync\xE2\x80\x83"), {DeepLink::Sync{}}}, // no-break and em space
        {QStringLiteral("trip:Reise 2025/Island"), {DeepLink::Adventure{QStringLiteral("Reise 2025/Island")}}},
        {QStringLiteral("trip:a:b"), {DeepLink::Adventure{QStringLiteral("a:b")}}},
        {QStringLiteral("trip: x"), {DeepLink::Adventure{QStringLiteral(" x")}}},
        {QStringLiteral("stage:2:Reise"), {DeepLink::Stage{2, QStringLiteral("Reise")}}},
        {QStringLiteral("stage:+3:x"), {DeepLink::Stage{3, QStringLiteral("x")}}},
        {QStringLiteral("stage:04:x"), {DeepLink::Stage{4, QStringLiteral("x")}}},
        {QStringLiteral("stage:1:a:b"), {DeepLink::Stage{1, QStringLiteral("a:b")}}},
        {QStringLiteral("stage:1::b"), {DeepLink::Stage{1, QStringLiteral(":b")}}},
        {QStringLiteral("auftrag:") + deeplink_test_data::lowerUuid, {DeepLink::Assignment{uuid}}},
        {QStringLiteral("sammlung:") + deeplink_test_data::upperUuid, {DeepLink::Collection{uuid}}},
        {QStringLiteral("ordner:") + deeplink_test_data::lowerUuid, {DeepLink::Folder{uuid}}},
    };
    for (const auto& [text, link] : cases) {
        SCOPED_TRACE(text.toStdString());
        const auto parsed = DeepLink::parse(text);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(*parsed, link);
    }
}

TEST(DeepLinkTest, RefusesEverythingElse)
{
    const QString refused[] = {
        QStringLiteral("Sync"),
        QStringLiteral("sync\n"),
        QStringLiteral("\nsync"),
        QString(),
        QStringLiteral("   "),
        QStringLiteral("trip:"),
        QStringLiteral("trip"),
        QStringLiteral("Trip:x"),
        QStringLiteral("stage:0:x"),
        QStringLiteral("stage:5:x"),
        QStringLiteral("stage:-1:x"),
        QStringLiteral("stage:2"),
        QStringLiteral("stage:2:"),
        QStringLiteral("stage::x"),
        QStringLiteral("stage:2x:y"),
        QStringLiteral("stage:+:y"),
        QStringLiteral("stage: 2:y"),
        QStringLiteral("stage:99999999999999999999999:y"),
        QString::fromUtf8("stage:\xD9\xA2:x"), // Arabic-Indic digit two
        QStringLiteral("ordner:1234"),
        QStringLiteral("auftrag:{") + deeplink_test_data::lowerUuid + QLatin1Char('}'),
        QStringLiteral("auftrag:") + QString(deeplink_test_data::lowerUuid).remove(QLatin1Char('-')),
        QStringLiteral("auftrag:") + QString(deeplink_test_data::lowerUuid).replace(0, 1, QStringLiteral("g")),
        QStringLiteral("auftrag:") + deeplink_test_data::lowerUuid + QLatin1Char('0'),
        QStringLiteral("https://example.org/sync"),
        QStringLiteral("brevlin://trip/x"),
        QStringLiteral(":x"),
    };
    for (const QString& text : refused)
        EXPECT_FALSE(DeepLink::parse(text)) << text.toStdString();
}

TEST(DeepLinkTest, RouteTextsRoundTrip)
{
    const QUuid uuid = QUuid::fromString(deeplink_test_data::lowerUuid);
    const std::pair<DeepLink, QString> cases[] = {
        {{DeepLink::Adventure{QStringLiteral("Reise 2025/Island")}}, QStringLiteral("trip:Reise 2025/Island")},
        {{DeepLink::Stage{2, QStringLiteral("a:b")}}, QStringLiteral("stage:2:a:b")},
        {{DeepLink::Stage{1, QStringLiteral(":b")}}, QStringLiteral("stage:1::b")},
        {{DeepLink::Assignment{uuid}}, QStringLiteral("auftrag:") + deeplink_test_data::upperUuid},
        {{DeepLink::Collection{uuid}}, QStringLiteral("sammlung:") + deeplink_test_data::upperUuid},
        {{DeepLink::Folder{uuid}}, QStringLiteral("ordner:") + deeplink_test_data::upperUuid},
        {{DeepLink::Overview{}}, QStringLiteral("uebersicht")},
        {{DeepLink::Sync{}}, QStringLiteral("sync")},
        {{DeepLink::Assignments{}}, QStringLiteral("auftraege")},
    };
    QSet<size_t> hashes;
    for (const auto& [link, text] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(link.rawValue(), text);
        EXPECT_EQ(DeepLink::parse(link.rawValue()), link);
        hashes.insert(qHash(link));
    }
    EXPECT_EQ(hashes.size(), qsizetype(std::size(cases)));
    EXPECT_EQ(DeepLink::parse(QStringLiteral("auftrag:") + deeplink_test_data::lowerUuid)->rawValue(),
              QStringLiteral("auftrag:") + deeplink_test_data::upperUuid);
}

TEST(DeepLinkTest, DockBadgeLabel)
{
    const std::tuple<qint64, qint64, std::optional<QString>> cases[] = {
        {0, 0, std::nullopt},
        {-3, 2, QStringLiteral("2")},
        {-3, -5, std::nullopt},
        {60, 40, QStringLiteral("99+")},
        {99, 0, QStringLiteral("99")},
        {0, 100, QStringLiteral("99+")},
        {1, 1, QStringLiteral("2")},
        {std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max(), QStringLiteral("99+")},
        {std::numeric_limits<qint64>::min(), 7, QStringLiteral("7")},
    };
    for (const auto& [cards, reviews, label] : cases)
        EXPECT_EQ(DockBadge::label(cards, reviews), label) << cards << " " << reviews;
}

TEST(DeepLinkTest, IdentifiersRoundTripThroughRouteTexts)
{
    const QString identifiers[] = {
        QStringLiteral("x"),
        QStringLiteral(" führt voran"),
        QStringLiteral(":"),
        QStringLiteral("::a::"),
        QStringLiteral("Reise 2025/Island"),
        QStringLiteral("stage:1:x"),
        QStringLiteral("a\nb\n"),
        QString::fromUtf8("Åre \xF0\x9F\x8F\x94"),
        QStringLiteral("../../etc/passwd"),
    };
    for (const QString& id : identifiers) {
        SCOPED_TRACE(id.toStdString());
        const DeepLink adventure{DeepLink::Adventure{id}};
        EXPECT_EQ(DeepLink::parse(adventure.rawValue()), adventure);
        for (int stage = 1; stage <= 4; ++stage) {
            const DeepLink link{DeepLink::Stage{stage, id}};
            EXPECT_EQ(DeepLink::parse(link.rawValue()), link);
        }
    }
}
