// The referral items of links to the Unsplash web site.

#include "unsplash/UnsplashAttribution.h"

#include <gtest/gtest.h>

namespace kelvast::unsplash {

// Expected addresses are compared fully encoded, so kept items must come back byte for byte, "%2B"
// and "+" included. Only names that begin with lower-case "utm_" are dropped: "utm_=3" goes, while
// "xutm_a" and "UTM_X" stay. The new items are placed before a fragment such as "#top".
TEST(UnsplashAttributionTest, EarlierUtmItemsGoAndTheTwoReferralItemsComeLast)
{
    struct Case {
        const char* given;
        const char* expected;
    };
    const Case cases[] = {
        {"https://unsplash.com/photos/abc",
         "https://unsplash.com/photos/abc?utm_source=morvane_kelvast&utm_medium=referral"},
        {"https://unsplash.com/photos/abc?utm_source=x&a=1&utm_x=2&b=%2B+c",
         "https://unsplash.com/photos/abc?a=1&b=%2B+c&utm_source=morvane_kelvast&utm_medium=referral"},
        {"https://unsplash.com/?xutm_a=1&UTM_X=2&utm_=3",
         "https://unsplash.com/?xutm_a=1&UTM_X=2&utm_source=morvane_kelvast&utm_medium=referral"},
        {"https://unsplash.com/p?q=a%26b#top",
         "https://unsplash.com/p?q=a%26b&utm_source=morvane_kelvast&utm_medium=referral#top"},
    };
    for (const Case& c : cases) {
        const QUrl once = UnsplashAttribution::link(QUrl(QString::fromLatin1(c.given), QUrl::StrictMode));
        EXPECT_EQ(once.toString(QUrl::FullyEncoded), c.expected) << c.given;
        // A second pass drops the two referral items as earlier utm_ items and appends them again,
        // so linking twice changes nothing.
        EXPECT_EQ(UnsplashAttribution::link(once), once) << c.given;
    }
    // An empty address stays empty instead of turning into a bare query.
    EXPECT_EQ(UnsplashAttribution::link(QUrl()), QUrl());
}

TEST(UnsplashAttributionTest, TheProfilePageAndTheCreditLine)
{
    EXPECT_EQ(UnsplashAttribution::profile(QStringLiteral("anna_k"), QStringLiteral("https://unsplash.com"))
                  .toString(QUrl::FullyEncoded),
              "https://unsplash.com/@anna_k?utm_source=morvane_kelvast&utm_medium=referral");
    // Called without a base address; a blank in the user name is escaped in the path.
    EXPECT_EQ(UnsplashAttribution::profile(QStringLiteral("anna k")).path(QUrl::FullyEncoded), "/@anna%20k");
    EXPECT_EQ(UnsplashAttribution::text(QStringLiteral("Anna")), "Foto von Anna auf Unsplash");
}

} // namespace kelvast::unsplash
