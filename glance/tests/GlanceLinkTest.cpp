#include "glance/GlanceLink.h"

#include <gtest/gtest.h>

namespace kelvast::testing {

TEST(GlanceLinkTest, EveryLinkRoundTripsThroughItsUrl)
{
    ASSERT_EQ(glanceLink::allCases().size(), 8);
    for (const GlanceLink link : glanceLink::allCases()) {
        EXPECT_EQ(glanceLink::url(link).toString(), QStringLiteral("brevlin://") + glanceLink::rawValue(link));
        EXPECT_EQ(glanceLink::parse(glanceLink::url(link)), link);
    }
    EXPECT_EQ(glanceLink::url(GlanceLink::release).host(), QStringLiteral("freigabe"));
}

TEST(GlanceLinkTest, ParsingIgnoresCaseAndEverythingAfterTheHost)
{
    struct Row {
        const char* url;
        std::optional<GlanceLink> link;
    };
    const Row rows[] = {
        {"BREVLIN://AUFTRAEGE", GlanceLink::assignments},
        {"brevlin://freigabe/karte?id=1#oben", GlanceLink::release},
        {"brevlin://Import", GlanceLink::importing},
        {"https://start", std::nullopt},
        {"brevlin://", std::nullopt},
        {"brevlin:start", std::nullopt},
        {"brevlin://anmeldung?code=x", std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(glanceLink::parse(QUrl(QString::fromLatin1(row.url))), row.link) << row.url;
}

} // namespace kelvast::testing
