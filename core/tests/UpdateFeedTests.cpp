#include "core/UpdateFeed.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QVariant>

namespace kelvast {

TEST(UpdateFeedTest, AcceptsOnlyHttpsTextWithAHost)
{
    EXPECT_STREQ(UpdateFeed::infoKey, "SUFeedURL");
    struct Row {
        QString value;
        const char* expected; // nullptr: absent
    };
    const Row rows[] = {
        {QStringLiteral("https://updates.example.org/appcast.xml"), "https://updates.example.org/appcast.xml"},
        {QStringLiteral(" https://updates.example.org/appcast.xml\t"), "https://updates.example.org/appcast.xml"},
        {QStringLiteral("\u00A0\u3000https://updates.example.org/a.xml\u2003"), "https://updates.example.org/a.xml"},
        {QStringLiteral("HTTPS://updates.example.org/appcast.xml"), "https://updates.example.org/appcast.xml"},
        {QStringLiteral("https://updates.example.org:8443/feed?x=1"), "https://updates.example.org:8443/feed?x=1"},
        {QStringLiteral("https://updates.example.org/appcast.xml\n"), nullptr}, // line breaks are not trimmed
        {QStringLiteral("\nhttps://updates.example.org/appcast.xml"), nullptr},
        {QStringLiteral("http://updates.example.org/appcast.xml"), nullptr},
        {QStringLiteral("ftp://updates.example.org/appcast.xml"), nullptr},
        {QStringLiteral("updates.example.org/appcast.xml"), nullptr},
        {QStringLiteral("https:/appcast.xml"), nullptr},
        {QStringLiteral("https:///appcast.xml"), nullptr},
        {QStringLiteral("https://exa mple.org/appcast.xml"), nullptr},
        {QString(), nullptr},
        {QStringLiteral("   \t "), nullptr},
    };
    for (const Row& row : rows) {
        const auto url = UpdateFeed::url(QVariant(row.value));
        if (row.expected) {
            ASSERT_TRUE(url.has_value()) << row.value.toStdString();
            EXPECT_EQ(url->toString().toStdString(), row.expected);
        } else {
            EXPECT_FALSE(url.has_value()) << row.value.toStdString();
        }
    }
}

TEST(UpdateFeedTest, ValuesThatAreNotTextGiveNoAddress)
{
    EXPECT_FALSE(UpdateFeed::url(QVariant()).has_value());
    EXPECT_FALSE(UpdateFeed::url(QVariant(42)).has_value());
    EXPECT_FALSE(
        UpdateFeed::url(QVariant(QStringList{QStringLiteral("https://updates.example.org/a.xml")})).has_value());
    EXPECT_FALSE(UpdateFeed::url(QVariant(QByteArray("https://updates.example.org/a.xml"))).has_value());
    EXPECT_FALSE(UpdateFeed::url(QVariant(QUrl(QStringLiteral("https://updates.example.org/a.xml")))).has_value());
}

} // namespace kelvast
