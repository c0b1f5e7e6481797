#include "sync/SyncDiagnosis.h"

#include "SyncTestSupport.h"

#include <gtest/gtest.h>

using namespace kelvast;
using kelvast::synctest::fp;
using kelvast::synctest::listing;
using kelvast::synctest::path;

TEST(SyncDiagnosisTest, EmptyMaps)
{
    EXPECT_EQ(SyncDiagnosis::analyze({}, {}), SyncDiagnosis{});
}

TEST(SyncDiagnosisTest, ComparesByContent)
{
    const Fingerprint moved = fp(100, "aaaa");
    const Listing local = listing({
        {"Reise/IMG_0001.JPG", fp(5000, "1111")},
        {"Reise/IMG_0002.JPG", fp(5000, "2222")},
        {"2026/verschoben.jpg", moved},
        {"2026/zweite-kopie.jpg", moved},
        {"leer.txt", fp(0, "0000")},
        {"leer2.txt", fp(0, "ffff")},
    });
    const Listing remote = listing({
        {"2025/img_0001.jpg", fp(5000, "9999")}, // same name ignoring case and size, other content
        {"2025/img_0002.jpg", fp(5001, "8888")}, // other size: no namesake
        {"Archiv/anders.jpg", moved},
        {"leer.txt", fp(0, "0000")},
    });
    const SyncDiagnosis d = SyncDiagnosis::analyze(local, remote);
    EXPECT_EQ(d.sameContent, 3);
    EXPECT_EQ(d.onlyLocal,
              (QList<RelativePath>{path("Reise/IMG_0001.JPG"), path("Reise/IMG_0002.JPG"), path("leer2.txt")}));
    EXPECT_EQ(d.onlyLocalBytes, 10000);
    EXPECT_EQ(d.onlyRemote, (QList<RelativePath>{path("2025/img_0001.jpg"), path("2025/img_0002.jpg")}));
    EXPECT_EQ(d.onlyRemoteBytes, 10001);
    EXPECT_EQ(d.sameNameAndSizeButDifferentHash, QList<RelativePath>{path("Reise/IMG_0001.JPG")});
    EXPECT_EQ(d.emptyLocal, (QList<RelativePath>{path("leer.txt"), path("leer2.txt")}));

    const SyncDiagnosis nothingRemote = SyncDiagnosis::analyze(local, {});
    EXPECT_EQ(nothingRemote.sameContent, 0);
    EXPECT_EQ(nothingRemote.onlyLocal.size(), 6);
    EXPECT_TRUE(nothingRemote.sameNameAndSizeButDifferentHash.isEmpty());
}
