#include "KelvastCloud/TeamInvitation.h"

#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

namespace kelvast {

namespace team_invitation_test {

/// Pieces of roots, names and drive ids: the query's own characters, the
/// escape and fragment characters, spaces, non-ASCII (precomposed, combining,
/// outside the basic plane) and the sub-delimiters.
const QStringList pieces{
    QStringLiteral("a"),      QStringLiteral("Z"),       QStringLiteral("7"),   QStringLiteral(" "),
    QStringLiteral("&"),      QStringLiteral("="),       QStringLiteral("+"),   QStringLiteral("%"),
    QStringLiteral("#"),      QStringLiteral("?"),       QStringLiteral("ä"),   QStringLiteral("ß"),
    QStringLiteral("é"),      QStringLiteral("e\u0301"), QStringLiteral("😀"),   QStringLiteral("!"),
    QStringLiteral("'"),      QStringLiteral("("),       QStringLiteral("~"),   QStringLiteral("."),
    QStringLiteral("-"),      QStringLiteral(":"),       QStringLiteral("@"),   QStringLiteral(";"),
    QStringLiteral("\u00A0"), QStringLiteral("%20"),     QStringLiteral("%2F"), QStringLiteral("\"")};

QString randomPieces(QRandomGenerator& random, int least, int most)
{
    QString text;
    for (int i = least + int(random.bounded(most - least + 1)); i > 0; --i)
        text += pieces.at(random.bounded(pieces.size()));
    return text;
}

/// A root in its strict normal form: one to three components, none "." or "..".
QString randomRoot(QRandomGenerator& random)
{
    QStringList components;
    for (int i = 1 + int(random.bounded(3)); i > 0; --i) {
        QString component = randomPieces(random, 1, 5);
        if (component == QStringLiteral(".") || component == QStringLiteral(".."))
            component += u'x';
        components << component;
    }
    return components.join(u'/');
}

/// A name as a parsed link gives it: no space at either end.
QString randomName(QRandomGenerator& random)
{
    QString name = randomPieces(random, 1, 8);
    if (name.front().isSpace() || name.back().isSpace())
        name = u'x' + name + u'x';
    return name;
}

} // namespace team_invitation_test

TEST(TeamInvitationTest, LinkReadsBackToTheSameValues)
{
    const TeamInvitation full{QStringLiteral("b!x1"), QStringLiteral("Team/Projekt Alpen"),
                              QStringLiteral("Alpen Reise")};
    const QString link = full.url().toString(QUrl::FullyEncoded);
    EXPECT_TRUE(
        link.startsWith(QStringLiteral("brevlin://team/beitreten?drive=b%21x1&root=Team/Projekt%20Alpen&name=")))
        << link.toStdString();
    EXPECT_EQ(TeamInvitation::parse(link), full);

    // Values with the query's own characters and text beyond ASCII survive.
    const TeamInvitation awkward{std::nullopt, QStringLiteral("Kunden/Müller & Söhne=1+2#3"),
                                 QStringLiteral("Sommer 100% ☀️")};
    const QString awkwardLink = awkward.url().toString(QUrl::FullyEncoded);
    EXPECT_FALSE(awkwardLink.contains(QStringLiteral("drive")));
    EXPECT_EQ(TeamInvitation::parse(awkwardLink), awkward);
}

TEST(TeamInvitationTest, OnlyUnreservedCharactersAndSlashStayLiteral)
{
    const TeamInvitation invitation{QStringLiteral("a!$'()*,:@~._-Z9"), QStringLiteral("A/b c"), QStringLiteral("+&=")};
    EXPECT_EQ(invitation.url().toString(QUrl::FullyEncoded),
              QStringLiteral(
                  "brevlin://team/beitreten?drive=a%21%24%27%28%29%2A%2C%3A%40~._-Z9&root=A/b%20c&name=%2B%26%3D"));
    EXPECT_EQ(TeamInvitation::parse(invitation.url().toString(QUrl::FullyEncoded)), invitation);
}

TEST(TeamInvitationTest, RandomInvitationsReadBackFromTheirLinks)
{
    using namespace team_invitation_test;
    QRandomGenerator random(3302);
    for (int round = 0; round < 500; ++round) {
        TeamInvitation invitation{std::nullopt, randomRoot(random), randomName(random)};
        if (random.bounded(2))
            invitation.driveID = randomPieces(random, 1, 6);
        const QString link = invitation.url().toString(QUrl::FullyEncoded);
        EXPECT_EQ(TeamInvitation::parse(link), invitation) << link.toStdString();
    }
}

TEST(TeamInvitationTest, EveryReadLinkRebuildsToAnEqualInvitation)
{
    // Hand-written query strings: keys in any order, repeated, unknown or
    // without "="; values raw or escaped, with "+" and padding. Whatever a
    // link reads as must come back from its own rebuilt link.
    using namespace team_invitation_test;
    QRandomGenerator random(3303);
    const QStringList keys{QStringLiteral("drive"), QStringLiteral("root"), QStringLiteral("name"),
                           QStringLiteral("nam%65"), QStringLiteral("x")};
    const auto value = [&random]() -> QString {
        switch (random.bounded(4)) {
        case 0:
            return QString::fromLatin1(randomRoot(random).toUtf8().toPercentEncoding("/"));
        case 1:
            return QString::fromLatin1(randomPieces(random, 0, 4).toUtf8().toPercentEncoding());
        case 2:
            return QStringLiteral("%20") + QString::fromLatin1(randomName(random).toUtf8().toPercentEncoding())
                + QStringLiteral("%09");
        default:
            return QStringLiteral("Team/A+B%2BC");
        }
    };
    int read = 0;
    for (int round = 0; round < 2000; ++round) {
        QStringList items;
        for (int i = 1 + int(random.bounded(5)); i > 0; --i) {
            const QString key = keys.at(random.bounded(keys.size()));
            items << (random.bounded(8) == 0 ? key : key + u'=' + value());
        }
        const QString link = QStringLiteral("brevlin://team/beitreten?") + items.join(u'&');
        const std::optional<TeamInvitation> invitation = TeamInvitation::parse(link);
        if (!invitation)
            continue;
        ++read;
        EXPECT_EQ(TeamInvitation::parse(invitation->url().toString(QUrl::FullyEncoded)), invitation)
            << link.toStdString();
    }
    // The generator reaches the reading side often enough to mean something.
    EXPECT_GT(read, 100);
}

TEST(TeamInvitationTest, MessageNamesSenderProjectAndLink)
{
    const TeamInvitation invitation{std::nullopt, QStringLiteral("Team/Alpen"), QStringLiteral("Alpen")};
    EXPECT_EQ(invitation.message(QStringLiteral("Kai")),
              QStringLiteral("Kai lädt dich ins Team-Projekt „Alpen“ ein. Öffne den Link am Rechner mit Quorvel: "
                             "brevlin://team/beitreten?root=Team/Alpen&name=Alpen"));
}

TEST(TeamInvitationTest, LinksAreReadByTheirRules)
{
    const QString base = QStringLiteral("brevlin://team/beitreten?");
    struct Case {
        QString link;
        std::optional<TeamInvitation> expected;
    };
    const TeamInvitation alpen{std::nullopt, QStringLiteral("Team/Alpen"), QStringLiteral("Alpen")};
    const QString name120(120, u'a');
    const QList<Case> cases{
        {base + QStringLiteral("root=Team/Alpen&name=Alpen"), alpen},
        {base + QStringLiteral("drive=&root=Team/Alpen&name=Alpen"), alpen},
        {base + QStringLiteral("drive=d1&root=Team/Alpen&name=%20Alpen%09"),
         TeamInvitation{QStringLiteral("d1"), QStringLiteral("Team/Alpen"), QStringLiteral("Alpen")}},
        {base + QStringLiteral("root=Team/Alpen&name=Alpen&root=Anders&name=Anders"), alpen},
        {base + QStringLiteral("root=Team/Alpen&name=") + name120,
         TeamInvitation{std::nullopt, QStringLiteral("Team/Alpen"), name120}},
        {QStringLiteral("brevlin://team/beitreten?root=Team/Alpen&name=Alpen#x"), alpen},
        // Another scheme, host or path, also only in letter case.
        {QStringLiteral("https://team/beitreten?root=Team/Alpen&name=Alpen"), std::nullopt},
        {QStringLiteral("BREVLIN://team/beitreten?root=Team/Alpen&name=Alpen"), std::nullopt},
        {QStringLiteral("brevlin://Team/beitreten?root=Team/Alpen&name=Alpen"), std::nullopt},
        {QStringLiteral("brevlin://tea/beitreten?root=Team/Alpen&name=Alpen"), std::nullopt},
        {QStringLiteral("brevlin://team/beitreten/?root=Team/Alpen&name=Alpen"), std::nullopt},
        {QStringLiteral("brevlin://team/Beitreten?root=Team/Alpen&name=Alpen"), std::nullopt},
        {QStringLiteral("brevlin://team/beitr%65ten?root=Team/Alpen&name=Alpen"), std::nullopt},
        {QStringLiteral("brevlin:team/beitreten?root=Team/Alpen&name=Alpen"), std::nullopt},
        {QStringLiteral("brevlin://team/beitreten"), std::nullopt},
        // Roots that are not a normalised relative path.
        {base + QStringLiteral("root=/Team/Alpen&name=Alpen"), std::nullopt},
        {base + QStringLiteral("root=Team//Alpen&name=Alpen"), std::nullopt},
        {base + QStringLiteral("root=Team/Alpen/&name=Alpen"), std::nullopt},
        {base + QStringLiteral("root=Team/../Alpen&name=Alpen"), std::nullopt},
        {base + QStringLiteral("root=Team/./Alpen&name=Alpen"), std::nullopt},
        {base + QStringLiteral("root=Team%0AAlpen&name=Alpen"), std::nullopt},
        {base + QStringLiteral("root=&name=Alpen"), std::nullopt},
        {base + QStringLiteral("root&name=Alpen"), std::nullopt},
        {base + QStringLiteral("name=Alpen"), std::nullopt},
        // Names that are missing, empty, too long or not on one line.
        {base + QStringLiteral("root=Team/Alpen"), std::nullopt},
        {base + QStringLiteral("root=Team/Alpen&name=%20%20"), std::nullopt},
        {base + QStringLiteral("root=Team/Alpen&name=") + name120 + u'a', std::nullopt},
        {base + QStringLiteral("root=Team/Alpen&name=Al%0Apen"), std::nullopt},
        {base + QStringLiteral("root=Team/Alpen&name=Alpen%0A"), std::nullopt},
        {base + QStringLiteral("root=Team/Alpen&name=Al%E2%80%A8pen"), std::nullopt},
        // Bytes that are no UTF-8, broken escapes.
        {base + QStringLiteral("root=Team/Alpen&name=%FF"), std::nullopt},
        {base + QStringLiteral("root=Team/Alpen&name=%G1"), std::nullopt},
    };
    for (const Case& entry : cases)
        EXPECT_EQ(TeamInvitation::parse(entry.link), entry.expected) << entry.link.toStdString();
}

TEST(TeamInvitationTest, DisplayNames)
{
    EXPECT_FALSE(TeamInvitation::isDisplayName(QString()));
    EXPECT_TRUE(TeamInvitation::isDisplayName(QString(120, u'x')));
    EXPECT_FALSE(TeamInvitation::isDisplayName(QString(121, u'x')));
    EXPECT_TRUE(TeamInvitation::isDisplayName(QStringLiteral(" Alpen ")));
    EXPECT_FALSE(TeamInvitation::isDisplayName(QStringLiteral("Al\u2029pen")));
    // Joiners inside an emoji are no line break.
    EXPECT_TRUE(TeamInvitation::isDisplayName(QStringLiteral("Familie 👨‍👩‍👧")));
}

} // namespace kelvast
