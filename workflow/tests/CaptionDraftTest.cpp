#include "workflow/CaptionDraft.h"

#include <gtest/gtest.h>

namespace kelvast {

namespace caption_draft_test {

const QTimeZone berlin("Europe/Berlin");

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// 3 October 2025, 23:30 in Bali: still the 3rd in Berlin.
QDateTime october3()
{
    return QDateTime::fromString(QStringLiteral("2025-10-03T23:30:00+08:00"), Qt::ISODate);
}

TEST(CaptionDraftTest, Captions)
{
    const QStringList devices{QStringLiteral("Sony A7 IV"), QStringLiteral("DJI Mini 4 Pro")};
    struct Row {
        const char* name;
        std::optional<QString> place;
        const char* trip;
        std::optional<QDateTime> date;
        QStringList devices;
        const char* expected;
    };
    const Row rows[] = {
        {"everything", text("Kintamani"), "Bali 2025", october3(), devices,
         "Sonnenaufgang am Batur\n📍 Kintamani, Bali 2025 · 3. Okt. 2025\n\n"
         "Fotografiert mit Sony A7 IV & DJI Mini 4 Pro\n\n#kintamani #bali2025 #travelphotography"},
        {"trip equal to the place apart from case",
         text("Bali"),
         "bali",
         std::nullopt,
         {},
         "Sonnenaufgang am Batur\n📍 Bali\n\n#bali #travelphotography"},
        {"without place",
         std::nullopt,
         "Bali 2025",
         october3(),
         {},
         "Sonnenaufgang am Batur\n📍 Bali 2025 · 3. Okt. 2025\n\n#bali2025 #travelphotography"},
        {"without place and date",
         std::nullopt,
         "Bali 2025",
         std::nullopt,
         {QStringLiteral("iPhone 15 Pro")},
         "Sonnenaufgang am Batur\n\nFotografiert mit iPhone 15 Pro\n\n#bali2025 #travelphotography"},
        {"a trip of punctuation",
         text("Ubud"),
         "!!! ...",
         std::nullopt,
         {},
         "Sonnenaufgang am Batur\n📍 Ubud, !!! ...\n\n#ubud #travelphotography"},
        {"letters beyond ASCII, repeats dropped",
         text("Café Größe"),
         "Travel-Photography",
         std::nullopt,
         {},
         "Sonnenaufgang am Batur\n📍 Café Größe, Travel-Photography\n\n#cafégröße #travelphotography"},
        {"an empty trip names nothing",
         text("Ubud"),
         "",
         october3(),
         {},
         "Sonnenaufgang am Batur\n📍 Ubud · 3. Okt. 2025\n\n#ubud #travelphotography"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(CaptionDraft::make(QStringLiteral("Sonnenaufgang am Batur"), row.place, text(row.trip), row.date,
                                     row.devices, berlin),
                  text(row.expected))
            << row.name;
    }
}

TEST(CaptionDraftTest, DateInTheGivenZone)
{
    const QString bali = CaptionDraft::make(QStringLiteral("T"), std::nullopt, QStringLiteral("Bali"), october3(), {},
                                            QTimeZone("Asia/Makassar"));
    EXPECT_EQ(bali, QStringLiteral("T\n📍 Bali · 3. Okt. 2025\n\n#bali #travelphotography"));
    const QString tokyo = CaptionDraft::make(QStringLiteral("T"), std::nullopt, QStringLiteral("Bali"),
                                             october3().addSecs(3600), {}, QTimeZone("Asia/Tokyo"));
    EXPECT_EQ(tokyo, QStringLiteral("T\n📍 Bali · 4. Okt. 2025\n\n#bali #travelphotography"));
}

} // namespace caption_draft_test
} // namespace kelvast
