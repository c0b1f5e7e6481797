#include "core/CameraName.h"

#include <gtest/gtest.h>

using namespace kelvast;

namespace {
std::optional<QString> cameraNameText(const char* text)
{
    if (!text)
        return std::nullopt;
    return QString::fromUtf8(text);
}
} // namespace

TEST(CameraNameTest, DisplayTable)
{
    struct Case {
        const char* make;
        const char* model;
        const char* software;
        const char* expected; // nullptr: absent
    };
    const Case cases[] = {
        {"SONY", "ILCE-7M4", nullptr, "Sony A7 IV"},
        {nullptr, "ILCE-7RM5", nullptr, "Sony A7R V"},
        {nullptr, "ilce-7m3", nullptr, "Sony A7 III"},
        {"SONY", "ILCE-7SM3", nullptr, "Sony A7S III"},
        {"SONY", "ILCE-7CM2", nullptr, "Sony A7C II"},
        {"SONY", "ILCE-6400", nullptr, "Sony A6400"},
        {"SONY", "ILCE-1", nullptr, "Sony A1"},
        {"SONY", "ILCE-7M11", nullptr, "Sony A7 11"},
        {"SONY", "ILCE-7M0", nullptr, "Sony A7 0"},
        {"SONY", "ILCE-7M99999999999999999999", nullptr, "Sony A7 I"},
        {"SONY", "ILME-FX3", nullptr, "Sony FX3"},
        {"SONY", "ilme-fx30", nullptr, "Sony fx30"},
        {"SONY", "DSC-RX100M7", nullptr, "Sony DSC-RX100M7"},
        {nullptr, "ZV-E10", nullptr, "Sony ZV-E10"},
        {"Canon", "Canon EOS R5", nullptr, "Canon EOS R5"},
        {"NIKON CORPORATION", "NIKON Z 8", nullptr, "Nikon Z 8"},
        {"RICOH IMAGING COMPANY, LTD.", "PENTAX K-3 Mark III", nullptr, "Pentax K-3 Mark III"},
        {"RICOH IMAGING COMPANY, LTD.", "GR III", nullptr, "Ricoh GR III"},
        {"OLYMPUS IMAGING CORP.", "E-M1MarkII", nullptr, "OM System E-M1MarkII"},
        {"OM Digital Solutions", "OM-1", nullptr, "OM System OM-1"},
        {"FUJIFILM", "X-T5", nullptr, "Fujifilm X-T5"},
        {"Apple", "iPhone 15 Pro", nullptr, "iPhone 15 Pro"},
        {"Apple", "iPad Pro", nullptr, "iPad Pro"},
        {"Apple", "MacBook", nullptr, "Apple MacBook"},
        {nullptr, nullptr, "DJI Osmo Pocket 3", "DJI Osmo Pocket 3"},
        {nullptr, "  ", "DJI Mini4Pro", "DJI Mini 4 Pro"},
        {nullptr, nullptr, "DJI", nullptr},
        {nullptr, nullptr, "  DJI  ", nullptr},
        {nullptr, nullptr, "Adobe Photoshop", nullptr},
        {"DJI", "FC3582", nullptr, "DJI FC3582"},
        {"DJI", "OsmoPocket3", nullptr, "DJI Osmo Pocket 3"},
        {"DJI", "Mini4Pro", nullptr, "DJI Mini 4 Pro"},
        {"DJI", "Osmo Action", nullptr, "DJI Osmo Action"},
        {"HUAWEI", "P30", nullptr, "Huawei P30"},
        {"HMD Global", "Nokia 8", nullptr, "Hmd Nokia 8"},
        {nullptr, "P30", nullptr, "P30"},
        {"GoPro", "GoPro", nullptr, "GoPro"},
        {"GoPro", "HERO12 Black", nullptr, "GoPro HERO12 Black"},
        {"Arashi Vision", "Insta360 X3", nullptr, "Insta360 X3"},
        {"SONY", "   ", nullptr, nullptr},
        {"SONY", " \n ", nullptr, nullptr},
        {"SONY", nullptr, nullptr, nullptr},
        {nullptr, nullptr, nullptr, nullptr},
        {"   ", "X100", nullptr, "X100"},
    };
    for (const Case& c : cases) {
        const auto got =
            CameraName::display(cameraNameText(c.make), cameraNameText(c.model), cameraNameText(c.software));
        EXPECT_EQ(got, cameraNameText(c.expected)) << (c.make ? c.make : "-") << " / " << (c.model ? c.model : "-")
                                                   << " / " << (c.software ? c.software : "-");
    }
}

TEST(CameraNameTest, ResolvedTakesTheModelFromDjiSoftware)
{
    using Pair = std::pair<std::optional<QString>, std::optional<QString>>;
    EXPECT_EQ(CameraName::resolved(std::nullopt, std::nullopt, QStringLiteral("DJI Osmo Pocket 3")),
              (Pair{QStringLiteral("DJI"), QStringLiteral("Osmo Pocket 3")}));
    EXPECT_EQ(CameraName::resolved(QStringLiteral("SZ DJI"), QString(), QStringLiteral(" dji Mavic 3 ")),
              (Pair{QStringLiteral("SZ DJI"), QStringLiteral("Mavic 3")}));
    EXPECT_EQ(CameraName::resolved(QStringLiteral("Canon"), QStringLiteral("EOS R5"), QStringLiteral("DJI X")),
              (Pair{QStringLiteral("Canon"), QStringLiteral("EOS R5")}));
    EXPECT_EQ(CameraName::resolved(std::nullopt, std::nullopt, QStringLiteral("DJIX")),
              (Pair{std::nullopt, std::nullopt}));
}

TEST(CameraNameTest, BrandNameRules)
{
    EXPECT_EQ(CameraName::brandName(QStringLiteral("RICOH IMAGING COMPANY, LTD."), QStringLiteral("PENTAX K-1")),
              QStringLiteral("Pentax"));
    EXPECT_EQ(CameraName::brandName(QStringLiteral("FUJI PHOTO FILM CO., LTD."), std::nullopt),
              QStringLiteral("Fujifilm"));
    EXPECT_EQ(CameraName::brandName(QStringLiteral("RED Digital Cinema"), QStringLiteral("V-RAPTOR")),
              QStringLiteral("RED"));
    EXPECT_EQ(CameraName::brandName(std::nullopt, QStringLiteral("dsc-rx100")), QStringLiteral("Sony"));
    EXPECT_EQ(CameraName::brandName(std::nullopt, QStringLiteral("Canon EOS R6")), QStringLiteral("Canon"));
    EXPECT_EQ(CameraName::brandName(std::nullopt, QStringLiteral("EOS R6")), std::nullopt);
    EXPECT_EQ(CameraName::brandName(QStringLiteral("  xiaomi  inc"), std::nullopt), QStringLiteral("Xiaomi"));
    EXPECT_EQ(CameraName::brandName(QStringLiteral("   "), std::nullopt), std::nullopt);
    EXPECT_EQ(CameraName::brandName(std::nullopt, std::nullopt), std::nullopt);
    EXPECT_EQ(CameraName::brands().size(), 24);
    EXPECT_EQ(CameraName::romanNumerals().size(), 10);
}
