#include "glance/CardName.h"

#include <gtest/gtest.h>

namespace kelvast {

struct CardNameGenericCase {
    const char* name;
    bool generic;
};

TEST(CardNameTest, GenericNamesInAnyCaseAndWithTrailingNumbers)
{
    const CardNameGenericCase cases[] = {
        {"NO NAME", true},
        {"  Untitled 2  ", true},
        {"Untitled ", true},
        {"untitled1", true},
        {"UNTITLED\u00B2", true}, // a superscript two is numeric
        {"SD1", true},
        {"Karte 12", true},
        {"DCIM", true},
        {"EOS_DIGITAL 2", true},
        {"sd card 2", true},
        {"Ohne Titel", true},
        {"", true},
        {"   ", true},
        {"\tKarte\n", true},
        {"EOS R5", false},
        {"Alpen 2025", false},
        {"Untitled-Card", false},
        {"sdcard-2", false}, // the hyphen stops the removal of digits
        {"Alpen", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CardName::isGeneric(QString::fromUtf8(c.name)), c.generic) << c.name;
}

TEST(CardNameTest, DisplayNames)
{
    const std::pair<std::optional<QString>, QString> cases[] = {
        {std::nullopt, QStringLiteral("SD-Karte")},
        {QStringLiteral("NO NAME"), QStringLiteral("SD-Karte")},
        {QStringLiteral(" Alpen \n"), QStringLiteral("Alpen")},
        {QStringLiteral("Pocket"), QStringLiteral("Osmo Pocket")},
        {QStringLiteral("Pocket 3"), QStringLiteral("Osmo Pocket")},
        {QStringLiteral("My Pocket"), QStringLiteral("My Pocket")},
        {QStringLiteral("OSMO ACTION 4"), QStringLiteral("Osmo Action")},
        {QStringLiteral("OsmoAction5Pro"), QStringLiteral("Osmo Action")},
        {QStringLiteral("Osmo360"), QStringLiteral("Osmo 360")},
        {QStringLiteral("EOS R5"), QStringLiteral("EOS R5")},
    };
    for (const auto& [name, shown] : cases)
        EXPECT_EQ(CardName::display(name), shown) << name.value_or(QStringLiteral("<none>")).toStdString();
}

TEST(CardNameTest, QuotedUsesTheDisplayNameBetweenGermanMarks)
{
    EXPECT_EQ(CardName::quoted(QStringLiteral("Alpen")), QStringLiteral("„Alpen“"));
    EXPECT_EQ(CardName::quoted(QStringLiteral("OSMO ACTION 4")), QStringLiteral("„Osmo Action“"));
    EXPECT_EQ(CardName::quoted(QStringLiteral("Untitled")), QStringLiteral("SD-Karte"));
    EXPECT_EQ(CardName::quoted(std::nullopt), QStringLiteral("SD-Karte"));
}

} // namespace kelvast

namespace kelvast {

TEST(CardNameTest, SubjectKeepsTheVolumeNameBetweenMarks)
{
    const std::pair<std::optional<QString>, QString> cases[] = {
        {std::nullopt, QStringLiteral("Die Karte")},
        {QStringLiteral("NO NAME"), QStringLiteral("Die Karte")},
        {QStringLiteral("Untitled 2 "), QStringLiteral("Die Karte")},
        {QStringLiteral("OSMO ACTION 4"), QStringLiteral("„OSMO ACTION 4“")},
        {QStringLiteral(" Alpen\n"), QStringLiteral("„Alpen“")},
        {QStringLiteral("Pocket 3"), QStringLiteral("„Pocket 3“")},
    };
    for (const auto& [name, subject] : cases)
        EXPECT_EQ(CardName::subject(name), subject) << name.value_or(QStringLiteral("<none>")).toStdString();
}

} // namespace kelvast
