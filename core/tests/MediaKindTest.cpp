#include "core/MediaKind.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace kelvast;

TEST(MediaKindTest, KindFollowsExtensionInAnyCase)
{
    struct Case {
        const char* extension;
        std::optional<MediaKind> kind;
        bool raw;
    };
    const Case cases[] = {
        {"JPG", MediaKind::photo, false},   {"Jpg", MediaKind::photo, false},   {"jpg", MediaKind::photo, false},
        {"CR3", MediaKind::photo, true},    {"HEIC", MediaKind::photo, false},  {"PSD", MediaKind::photo, false},
        {"psb", MediaKind::photo, false},   {"dng", MediaKind::photo, true},    {"3FR", MediaKind::photo, true},
        {"MOV", MediaKind::video, false},   {"braw", MediaKind::video, false},  {"R3D", MediaKind::video, false},
        {"360", MediaKind::video, false},   {"LRV", MediaKind::sidecar, false}, {"THM", MediaKind::sidecar, false},
        {"XMP", MediaKind::sidecar, false}, {"WAV", MediaKind::sidecar, false}, {"sidecar", MediaKind::sidecar, false},
        {"mp3", std::nullopt, false},       {"pdf", std::nullopt, false},       {"txt", std::nullopt, false},
        {"", std::nullopt, false},          {".jpg", std::nullopt, false},      {" jpg", std::nullopt, false},
        {"jpg ", std::nullopt, false},      {".cr3", std::nullopt, false},
    };
    for (const Case& c : cases) {
        const QString ext = QString::fromUtf8(c.extension);
        EXPECT_EQ(mediakind::fromFileExtension(ext), c.kind) << c.extension;
        EXPECT_EQ(mediakind::isRaw(ext), c.raw) << c.extension;
    }
}

TEST(MediaKindTest, FullUnicodeLowercasingIsUsed)
{
    // The dotted capital I lowercases fully to "i" plus a combining dot, so
    // "HEİC" is not "heic" (simple lowercasing would make it one).
    EXPECT_EQ(mediakind::fromFileExtension(QStringLiteral("HEİC")), std::nullopt);
    EXPECT_EQ(mediakind::fromFileExtension(QStringLiteral("JPEG")), MediaKind::photo);
}

TEST(MediaKindTest, EveryListedExtensionIsFoundInEveryCase)
{
    struct List {
        const QSet<QString>* extensions;
        MediaKind kind;
    };
    for (const List& list :
         {List{&mediakind::photoExtensions(), MediaKind::photo}, List{&mediakind::videoExtensions(), MediaKind::video},
          List{&mediakind::sidecarExtensions(), MediaKind::sidecar}})
        for (const QString& extension : *list.extensions) {
            QString mixed = extension;
            for (qsizetype i = 0; i < mixed.size(); i += 2)
                mixed[i] = mixed[i].toUpper();
            for (const QString& text : {extension, extension.toUpper(), mixed}) {
                EXPECT_EQ(mediakind::fromFileExtension(text), list.kind) << text.toStdString();
                EXPECT_EQ(mediakind::isRaw(text), mediakind::rawExtensions().contains(extension)) << text.toStdString();
            }
        }
}

TEST(MediaKindTest, NearMissesAndUnusualTextsMatchNothing)
{
    // Texts next to a listed extension: one letter more or less, a NUL, a
    // non-ASCII letter, longer than any listed extension.
    for (const QString& text : {QStringLiteral("jp"), QStringLiteral("jpgg"), QStringLiteral("mp"),
                                QStringLiteral("mp4a"), QStringLiteral("sidecars"), QStringLiteral("sidecarsx"),
                                QString(QLatin1String("jpg\0", 4)), QString(QChar(0)) + QStringLiteral("jpg"),
                                QStringLiteral("jpé"), QStringLiteral("JPG\u00A0"), QStringLiteral("verylongextension"),
                                QStringLiteral("@jpg"), QStringLiteral("jpg["), QStringLiteral("`mov")}) {
        EXPECT_EQ(mediakind::fromFileExtension(text), std::nullopt) << text.toStdString();
        EXPECT_FALSE(mediakind::isRaw(text)) << text.toStdString();
    }
}

TEST(MediaKindTest, ListsHaveTheirSizesAndPhotosAreTheUnion)
{
    EXPECT_EQ(mediakind::rawExtensions().size(), 24);
    EXPECT_EQ(mediakind::imageExtensions().size(), 12);
    EXPECT_EQ(mediakind::editedOnlyExtensions().size(), 2);
    EXPECT_EQ(mediakind::videoExtensions().size(), 12);
    EXPECT_EQ(mediakind::sidecarExtensions().size(), 10);
    EXPECT_EQ(mediakind::photoExtensions().size(), 36);
    for (const QString& e : mediakind::editedOnlyExtensions())
        EXPECT_TRUE(mediakind::photoExtensions().contains(e));
    for (const QString& e : mediakind::photoExtensions())
        EXPECT_EQ(e, e.toLower());
}

TEST(MediaKindTest, MetadataJsonLeavesOutAbsentFields)
{
    MediaMetadata onlyDate;
    onlyDate.captured = QDateTime(QDate(2025, 6, 1), QTime(10, 0), QTimeZone::utc());
    const Json written = onlyDate.toJson(json::DateCoding::secondsSince1970());
    ASSERT_TRUE(written.is_object());
    EXPECT_EQ(written.size(), 1u);
    EXPECT_TRUE(written.contains("captured"));
    EXPECT_DOUBLE_EQ(written["captured"].get<double>(), 1748772000.0);
    EXPECT_EQ(MediaMetadata::fromJson(written, json::DateCoding::secondsSince1970()), onlyDate);

    const MediaMetadata empty = MediaMetadata::fromJson(Json::object(), json::DateCoding::secondsSince2001());
    EXPECT_EQ(empty, MediaMetadata{});
    EXPECT_FALSE(empty.captured || empty.make || empty.model || empty.software);

    MediaMetadata full{onlyDate.captured, QStringLiteral("Velmar"), QStringLiteral("Z 9"), QStringLiteral("Ver.1.00")};
    const Json iso = full.toJson(json::DateCoding::iso8601());
    EXPECT_EQ(iso["captured"], "2025-06-01T10:00:00Z");
    EXPECT_EQ(iso["make"], "Velmar");
    EXPECT_EQ(MediaMetadata::fromJson(iso, json::DateCoding::iso8601()), full);
}

TEST(MediaKindTest, MetadataDecodingErrors)
{
    EXPECT_THROW(MediaMetadata::fromJson(Json::array(), json::DateCoding::secondsSince1970()), DecodingError);
    EXPECT_THROW(MediaMetadata::fromJson(Json{{"make", 5}}, json::DateCoding::secondsSince1970()), DecodingError);
    EXPECT_THROW(MediaMetadata::fromJson(Json{{"captured", "gestern"}}, json::DateCoding::secondsSince1970()),
                 DecodingError);
}

TEST(MediaKindTest, MetadataEqualityTellsAbsentFromEmpty)
{
    MediaMetadata a{std::nullopt, QStringLiteral("Velmar"), QStringLiteral("Z 9"), std::nullopt};
    MediaMetadata b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.software = QString();
    EXPECT_NE(a, b);
    EXPECT_NE(qHash(a), qHash(b));
}
