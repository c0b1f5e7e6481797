#include "sync/CloudUploadPlanner.h"

#include "SyncTestSupport.h"

#include <gtest/gtest.h>

using namespace kelvast;
using kelvast::synctest::fp;
using kelvast::synctest::listing;
using kelvast::synctest::path;
using kelvast::synctest::transfer;

TEST(CloudUploadPlannerTest, NarrowingToTheMirrorFolder)
{
    const Fingerprint a = fp(1, "aa");
    const Fingerprint b = fp(2, "bb");
    const Listing drive = listing({
        {"bibliothek/2026/Alpen/a.jpg", a},
        {"BIBLIOTHEK/2026/b.jpg", b},
        {"Bibliothek", fp(3, "cc")}, // the folder itself
        {"Andere/2026/c.jpg", fp(4, "dd")}, // outside
        {"Bibliothek2/d.jpg", fp(5, "ee")}, // a look-alike
        {"Bibliothek/Fotos/e.jpg", fp(6, "ff")},
    });
    const Listing expected = listing({
        {"2026/Alpen/a.jpg", a},
        {"2026/b.jpg", b},
        {"Fotos/e.jpg", fp(6, "ff")},
    });
    EXPECT_EQ(within(drive, QStringLiteral("Bibliothek")), expected);
    EXPECT_EQ(within(drive, QString()), drive);
    EXPECT_EQ(within(drive, QStringLiteral("/")), drive);
    EXPECT_EQ(within(drive, QStringLiteral("Bibliothek//Fotos/")), listing({{"e.jpg", fp(6, "ff")}}));

    // Two entries that narrow to one path: the one whose drive path sorts first stays.
    const Listing twins = listing({{"bibliothek/x.jpg", a}, {"Bibliothek/x.jpg", b}});
    EXPECT_EQ(within(twins, QStringLiteral("BIBLIOTHEK")), listing({{"x.jpg", b}}));

    // Among many entries the pair's order decides wherever the pair lies,
    // and every other entry stays.
    Listing many;
    Listing narrowed;
    for (int i = 0; i < 300; ++i) {
        const Fingerprint content = fp(100 + i, "cc");
        many.insert(path(QStringLiteral("Bibliothek/%1.jpg").arg(i)), content);
        narrowed.insert(path(QStringLiteral("%1.jpg").arg(i)), content);
    }
    many.insert(path("bibliothek/x.jpg"), a);
    many.insert(path("Bibliothek/x.jpg"), b);
    many.insert(path("BIBLIOTHEK/x.jpg"), fp(8, "22"));
    narrowed.insert(path("x.jpg"), fp(8, "22"));
    EXPECT_EQ(within(many, QStringLiteral("bibliothek")), narrowed);

    // Pieces beyond ASCII match by their lower case as well; a longer name does not.
    const Listing umlauts = listing({{"ÄRGER/x.jpg", a}, {"ärger/Tag/y.jpg", b}, {"Ärgernis/z.jpg", fp(7, "11")}});
    EXPECT_EQ(within(umlauts, QStringLiteral("Ärger")), listing({{"x.jpg", a}, {"Tag/y.jpg", b}}));
    EXPECT_EQ(below(*RelativePath::make(QStringLiteral("ÄRGER/x.jpg")), loweredPieces(QStringLiteral("ärger"))),
              RelativePath::make(QStringLiteral("x.jpg")));
    EXPECT_FALSE(below(*RelativePath::make(QStringLiteral("ÄRGER")), loweredPieces(QStringLiteral("ärger"))));
}

TEST(CloudUploadPlannerTest, UploadsOnlyWhatTheDriveLacksAnywhere)
{
    const Fingerprint a = fp(10, "aaaaaaaaaa");
    const Fingerprint b = fp(11, "bbbbbbbbbb");
    const Fingerprint c = fp(12, "cccccccccc");
    const Fingerprint d = fp(13, "dddddddddd");
    const Fingerprint other = fp(14, "eeeeeeeeee");
    const Listing library = listing({
        {"2026/Alpen/a.jpg", a}, // lies on the drive outside the mirror
        {"2026/Alpen/b.jpg", b}, // the mirror holds other content here
        {"2026/Meer/c.jpg", c}, // missing
        {"2025/d.jpg", d}, // missing, outside the chosen folders below
    });
    const Listing drive = listing({
        {"Privat/Alt/a-kopie.jpg", a},
        {"Bibliothek/2026/Alpen/b.jpg", other},
        {"Bibliothek/2024/nur-dort.jpg", fp(15, "ffffffffff")}, // never downloaded
    });

    const QList<Transfer> all = {
        transfer(Side::local, "2025/d.jpg", "2025/d.jpg", d, Transfer::Reason::missing),
        transfer(Side::local, "2026/Alpen/b.jpg", "2026/Alpen/b (bbbbbbbb).jpg", b, Transfer::Reason::conflict),
        transfer(Side::local, "2026/Meer/c.jpg", "2026/Meer/c.jpg", c, Transfer::Reason::missing),
    };
    EXPECT_EQ(CloudUploadPlanner::plan(library, drive, QStringLiteral("Bibliothek")).transfers, all);
    EXPECT_EQ(
        CloudUploadPlanner::plan(library, drive, QStringLiteral("Bibliothek"), QSet<QString>{QStringLiteral("2026")})
            .transfers,
        (QList<Transfer>{all[1], all[2]}));
}
