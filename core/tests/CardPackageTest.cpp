#include "core/CardPackage.h"

#include <gtest/gtest.h>

using namespace kelvast;

TEST(CardPackageTest, PackageNames)
{
    const std::pair<const char*, bool> cases[] = {
        {"A001_C002.RDC", true},  {"A001.RDM", true}, {"a001.rdm", true},   {"take.1.RDM", true}, {".rdm", false},
        {"notes.rdm.txt", false}, {"RDM", false},     {"clip.rdc.", false}, {"", false},          {"x.Rdc", true},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(CardPackage::isPackageName(QString::fromUtf8(name)), expected) << name;
    EXPECT_EQ(CardPackage::extensions(), (QSet<QString>{QStringLiteral("rdm"), QStringLiteral("rdc")}));
}

TEST(CardPackageTest, ClipFolderIndex)
{
    EXPECT_EQ(CardPackage::clipFolderIndex({"CONTENTS", "CLIPS001", "C0001"}), 2);
    EXPECT_EQ(CardPackage::clipFolderIndex({"contents", "clips001", "c0001", "x"}), 2);
    EXPECT_EQ(CardPackage::clipFolderIndex({"CONTENTS", "CLIPS001"}), std::nullopt);
    EXPECT_EQ(CardPackage::clipFolderIndex({"CONTENTS", "CLIP", "C0001"}), std::nullopt);
    EXPECT_EQ(CardPackage::clipFolderIndex({"CONTENT", "CLIPS001", "C0001"}), std::nullopt);
    EXPECT_EQ(CardPackage::clipFolderIndex({}), std::nullopt);
}

TEST(CardPackageTest, RootAndClipTable)
{
    struct Case {
        const char* path;
        const char* root; // nullptr: absent
        const char* clip;
    };
    const Case cases[] = {
        {"A001.RDM/A001_C002.RDC/A001_C002_001.R3D", "A001.RDM", "A001.RDM/A001_C002.RDC"},
        {"Karte/A001.RDM/A001_C002.RDC/x/A001_C002_001.R3D", "Karte/A001.RDM", "Karte/A001.RDM/A001_C002.RDC"},
        {"A001_C002.RDC/A001_C002_001.R3D", "A001_C002.RDC", "A001_C002.RDC"},
        {"CONTENTS/CLIPS001/C0001/C0001.MP4", "CONTENTS/CLIPS001/C0001", "CONTENTS/CLIPS001/C0001"},
        {"contents/clips001/c0001/c0001.mp4", "contents/clips001/c0001", "contents/clips001/c0001"},
        {"CONTENTS/CLIPS001/C0001/sub/C0001.MP4", "CONTENTS/CLIPS001/C0001", "CONTENTS/CLIPS001/C0001"},
        {"CONTENTS/CLIPS001/C0001.MXF", nullptr, nullptr},
        {"C0001.MP4", nullptr, nullptr},
        {"A001_C002.RDC", nullptr, nullptr},
        {"DCIM/100MSDCF/DSC00001.ARW", nullptr, nullptr},
        {"Reise/A001_C002.RDC", nullptr, nullptr},
        {"PRIVATE/M4ROOT/CLIP/C0001.MP4", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const auto path = RelativePath::make(QString::fromUtf8(c.path));
        ASSERT_TRUE(path) << c.path;
        const auto root = CardPackage::root(*path);
        const auto clip = CardPackage::clip(*path);
        if (c.root) {
            ASSERT_TRUE(root) << c.path;
            EXPECT_EQ(root->string(), QString::fromUtf8(c.root)) << c.path;
        } else {
            EXPECT_FALSE(root) << c.path;
        }
        if (c.clip) {
            ASSERT_TRUE(clip) << c.path;
            EXPECT_EQ(clip->string(), QString::fromUtf8(c.clip)) << c.path;
        } else {
            EXPECT_FALSE(clip) << c.path;
        }
    }
}
