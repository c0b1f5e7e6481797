#include "glance/GlanceLink.h"

#include <gtest/gtest.h>

namespace kelvast::testing {

TEST(GlanceLinkTest, EveryLinkRoundTripsThroughItsUrl)
{
    ASSERT_EQ(glanceLink::allCases().size(), 8);
    for (const GlanceLink link : glanceLink::allCases()) {
        EXPECT_EQ(glanceLink::url(link).toString(), QStringLiteral("brevlin://") + glanceLink::rawValue(link));
        EXPECT_EQ(glanceLink::parse(glanceLink::url(link).toString()), link);
        EXPECT_EQ(glanceLink::fromRawValue(glanceLink::rawValue(link)), link);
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
        {"brevlin://freigabe?x=1", GlanceLink::release},
        {"brevlin://Import", GlanceLink::importing},
        {"brevlin://einstellungen", GlanceLink::settings},
        {"brevlin://settings", std::nullopt}, // the case name is no link's text
        {"https://start", std::nullopt},
        {"brevlin://", std::nullopt},
        {"brevlin:start", std::nullopt},
        {"brevlin:freigabe", std::nullopt},
        {"brevlin://anmeldung?code=x", std::nullopt},
        {"brevlin://unsplash?code=x", std::nullopt},
        {"brevlin://team/einladung?code=x", std::nullopt},
        // A percent-encoded host is written differently and matches nothing,
        // even though a URL parser would decode it to "freigabe".
        {"brevlin://%66reigabe", std::nullopt},
        {"brevlin://%46REIGABE/x", std::nullopt},
        {"", std::nullopt},
        {"freigabe", std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(glanceLink::parse(QString::fromLatin1(row.url)), row.link) << row.url;
}

} // namespace kelvast::testing
