#include "team/TeamSetup.h"

#include <gtest/gtest.h>

namespace kelvast::team {

TEST(TeamSetup, Wording)
{
    const auto connect = setup::connectSteps();
    ASSERT_EQ(connect.size(), 3);
    EXPECT_EQ(connect.at(1).question, QStringLiteral("Welcher Ordner wird das Projekt?"));
    EXPECT_TRUE(connect.at(2).isOptional);
    EXPECT_FALSE(connect.at(0).isOptional);
    const auto member = setup::memberSteps();
    ASSERT_EQ(member.size(), 2);
    EXPECT_EQ(member.at(0).id, QStringLiteral("email"));
    EXPECT_EQ(member.at(1).mark, QStringLiteral("Rolle"));
    EXPECT_EQ(
        setup::createdFolders(),
        (QStringList{QStringLiteral("01 Roh"), QStringLiteral("02 Bearbeitet"), QStringLiteral("03 Veröffentlicht")}));
    EXPECT_EQ(setup::roles().at(0).role, TeamRole::editor);
    EXPECT_EQ(setup::roles().at(1).detail, QStringLiteral("Plant, nimmt ab und postet wie du."));
    EXPECT_EQ(setup::visible().at(1), QStringLiteral("Geteiltes Material in „01 Roh“"));
    EXPECT_TRUE(setup::visibilitySentence().startsWith(QStringLiteral("Das Team sieht nur, was du teilst.")));
}

TEST(TeamSetup, TextRules)
{
    const std::pair<const char*, const char*> names[] = {{"foto.team-nord3@x.de", "Foto Team Nord"},
                                                         {"a.b@x.de", "A B"},
                                                         {"FOTO@x.de", "Foto"},
                                                         {"ohne-at", ""},
                                                         {"@x.de", ""},
                                                         {"12.3_4@x.de", ""},
                                                         {"kai\u2167+lena@x.de", "Kai Lena"}};
    for (const auto& [email, name] : names)
        EXPECT_EQ(setup::nameFromEmail(QString::fromUtf8(email)), QString::fromUtf8(name)) << email;

    const std::pair<const char*, bool> addresses[] = {{"a@x.de", true},    {"a b@x y.de", true}, {"a@@x.de", false},
                                                      {"a@b@x.de", false}, {"@x.de", false},     {"a@xde", false},
                                                      {"a@.x.de", false},  {"a@x.de.", false}};
    for (const auto& [text, expected] : addresses)
        EXPECT_EQ(setup::isAddress(QString::fromUtf8(text)), expected) << text;

    EXPECT_EQ(setup::projectName(QStringLiteral("Kunden/2026/Alpen/"), std::nullopt), QStringLiteral("Alpen"));
    EXPECT_EQ(setup::projectName(QStringLiteral("Kunden/2026/Alpen/"), QString()), QStringLiteral("Alpen"));
    EXPECT_EQ(setup::projectName(QStringLiteral("Kunden"), QStringLiteral("Bali")), QStringLiteral("Bali"));
    EXPECT_EQ(setup::projectName(QStringLiteral("//"), std::nullopt), QStringLiteral("Team"));

    const auto invites = setup::invites(
        QStringLiteral("ICH@x.de, lena.berg@x.de;;\n\tLena.Berg@X.de  kaputt tom@y.org"), QStringLiteral(" ich@X.DE "));
    ASSERT_EQ(invites.size(), 2);
    EXPECT_EQ(invites.at(0),
              (setup::Invite{QStringLiteral("lena.berg@x.de"), QStringLiteral("Lena Berg"), TeamRole::editor}));
    EXPECT_EQ(invites.at(1).email, QStringLiteral("tom@y.org"));
}

} // namespace kelvast::team
