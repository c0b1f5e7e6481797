// The submission checklist: the verdict table, the questions and readiness.

#include "unsplash/UnsplashChecklist.h"

#include <gtest/gtest.h>

namespace kelvast::unsplash {

namespace detail_UnsplashChecklistTest {

using Verdict = UnsplashChecklist::Verdict;

// Keeps the order of the items, so comparing two lists also checks the order in which the points
// are shown.
QStringList ids(const QList<UnsplashChecklist::Item>& items)
{
    QStringList result;
    for (const auto& item : items)
        result.append(item.id);
    return result;
}

// The flags are, in order: own photo, edited, and still measuring. A photo built here is its
// owner's unedited JPEG, which leaves the size as the only point that can block it.
UnsplashChecklist ownJpeg(std::optional<PixelSize> pixels, bool measuring = false)
{
    return UnsplashChecklist(pixels, QStringLiteral("jpg"), true, false, measuring);
}

} // namespace detail_UnsplashChecklistTest

using namespace detail_UnsplashChecklistTest;

// The limit of 5 megapixels is inclusive. 2500 × 2000 is exactly 5,000,000 and gets only a
// warning, while 4999999 × 1 is one pixel short and is blocked. 4000 × 3000, at 12,000,000, passes
// without remark. Without a pixel size the verdict is pending, and the measuring flag picks the
// text.
TEST(UnsplashChecklistTest, TheSizePointFollowsThePixelCount)
{
    struct Case {
        std::optional<PixelSize> pixels;
        bool measuring;
        Verdict verdict;
        QString text;
    };
    const Case cases[] = {
        {PixelSize{2500, 2000}, false, Verdict::warning, "2500 × 2000: reicht, mehr Auflösung wird öfter geladen"},
        {PixelSize{4999999, 1}, false, Verdict::blocked,
         "4999999 × 1: unter 5 Megapixeln, Unsplash nimmt das nicht an"},
        {PixelSize{4000, 3000}, false, Verdict::ok, "4000 × 3000: Auflösung passt"},
        {PixelSize{6000, 4000}, false, Verdict::ok, "6000 × 4000: Auflösung passt"},
        {std::nullopt, true, Verdict::pending, "Maße werden gelesen …"},
        {std::nullopt, false, Verdict::pending, "Maße nicht lesbar: Steckt die Bibliothek?"},
    };
    for (const Case& c : cases) {
        // The item is copied, because the checklist it comes from is a temporary that is gone
        // after this statement.
        const UnsplashChecklist::Item size = ownJpeg(c.pixels, c.measuring).items().front();
        EXPECT_EQ(size.id, "size");
        EXPECT_EQ(size.verdict, c.verdict) << c.text.toStdString();
        EXPECT_EQ(size.text, c.text);
    }
}

// The extension is compared without regard to case and shown in capitals, so "Tif" appears as
// "TIF". A missing extension gets the same advice as a RAW format. Nothing here blocks: formats
// other than JPEG only warn.
TEST(UnsplashChecklistTest, TheFormatPointKnowsJpegExportableFormatsAndRaw)
{
    struct Case {
        std::optional<QString> extension;
        Verdict verdict;
        QString text;
    };
    const QString raw =
        QStringLiteral("RAW: Unsplash nimmt nur fertige JPEG-Dateien, also die bearbeitete Fassung nehmen");
    const Case cases[] = {
        {QStringLiteral("JPG"), Verdict::ok, "JPEG, so nimmt Unsplash es"},
        {QStringLiteral("jpeg"), Verdict::ok, "JPEG, so nimmt Unsplash es"},
        {QStringLiteral("Tif"), Verdict::warning, "TIF: vor dem Einreichen als JPEG exportieren"},
        {QStringLiteral("heic"), Verdict::warning, "HEIC: vor dem Einreichen als JPEG exportieren"},
        {QStringLiteral("cr3"), Verdict::warning, raw},
        {std::nullopt, Verdict::warning, raw},
    };
    for (const Case& c : cases) {
        const UnsplashChecklist list(PixelSize{6000, 4000}, c.extension, true, false, false);
        EXPECT_EQ(list.items()[1].id, "format");
        EXPECT_EQ(list.items()[1].verdict, c.verdict);
        EXPECT_EQ(list.items()[1].text, c.text);
    }
}

// A photo recognised as the user's own shows the "own" point but does not ask about it.
TEST(UnsplashChecklistTest, QuestionsAndReadinessFollowOwnershipSizeAndConfirmations)
{
    const UnsplashChecklist own = ownJpeg(PixelSize{6000, 4000});
    EXPECT_EQ(ids(own.items()), (QStringList{"size", "format", "own", "people", "brands", "license"}));
    EXPECT_EQ(ids(own.questions()), (QStringList{"people", "brands", "license"}));
    EXPECT_FALSE(own.isReady({"people", "brands"}));
    // The order of the confirmations does not matter, and an unknown id is ignored.
    EXPECT_TRUE(own.isReady({"license", "people", "brands", "nonsense"}));

    // When ownership is not recognised, "own" becomes a question that must be confirmed as well.
    // The "edited" point is shown but never asked, so readiness does not wait for it.
    const UnsplashChecklist foreignEdited(PixelSize{6000, 4000}, QStringLiteral("jpg"), false, true, false);
    EXPECT_EQ(ids(foreignEdited.items()),
              (QStringList{"size", "format", "own", "edited", "people", "brands", "license"}));
    EXPECT_EQ(foreignEdited.items()[2].text, "Nicht als eigene Aufnahme erkannt: Nur eigene Fotos einreichen");
    EXPECT_EQ(ids(foreignEdited.questions()), (QStringList{"own", "people", "brands", "license"}));
    EXPECT_FALSE(foreignEdited.isReady({"people", "brands", "license"}));
    EXPECT_TRUE(foreignEdited.isReady({"own", "people", "brands", "license"}));

    const QStringList all{"own", "people", "brands", "license"};
    // An unknown size is not a refusal, yet it holds back readiness even with the questions
    // confirmed.
    EXPECT_FALSE(ownJpeg(std::nullopt, true).isReady(all));
    EXPECT_FALSE(ownJpeg(std::nullopt, true).isBlocked());
    const UnsplashChecklist small = ownJpeg(PixelSize{1000, 1000});
    EXPECT_TRUE(small.isBlocked());
    // At 1,000,000 pixels the photo is blocked, and no confirmation can lift that.
    EXPECT_FALSE(small.isReady(all));
    // A medium size and a format that needs an export are advice only.
    EXPECT_TRUE(UnsplashChecklist(PixelSize{3000, 2000}, QStringLiteral("png"), true, false, false).isReady(all));
}

TEST(UnsplashChecklistTest, TheLicenceNoticeLinksTheLicencePage)
{
    // The slash at the end of the base address is not doubled.
    EXPECT_EQ(UnsplashLicenseNotice::url(QStringLiteral("https://unsplash.com/")), "https://unsplash.com/license");
    EXPECT_TRUE(UnsplashLicenseNotice::url().endsWith("/license"));
    EXPECT_EQ(UnsplashLicenseNotice::title(), "Was Bereitstellen heißt");
    EXPECT_TRUE(UnsplashLicenseNotice::text().startsWith("Was du bei Unsplash einreichst"));
}

} // namespace kelvast::unsplash
