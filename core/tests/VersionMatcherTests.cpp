#include "core/VersionMatcher.h"

#include "core/Unicode.h"
#include "core/VersionName.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QTimeZone>

#include <cmath>

using namespace kelvast;

namespace {

RelativePath matcherPath(const char* text)
{
    const auto path = RelativePath::make(QString::fromUtf8(text));
    if (!path)
        throw std::invalid_argument(text);
    return *path;
}

// 2026-03-01 09:30:00 UTC plus `offsetMSecs`.
QDateTime matcherTime(qint64 offsetMSecs)
{
    return QDateTime(QDate(2026, 3, 1), QTime(9, 30, 0), QTimeZone::utc()).addMSecs(offsetMSecs);
}

OriginalCandidate matcherOriginal(const char* path, std::optional<qint64> capturedMSecs = std::nullopt,
                                  std::optional<QString> serial = std::nullopt,
                                  std::optional<QString> documentID = std::nullopt,
                                  std::optional<std::uint64_t> hash = std::nullopt)
{
    OriginalCandidate original;
    original.path = matcherPath(path);
    if (capturedMSecs)
        original.captured = matcherTime(*capturedMSecs);
    original.cameraSerial = std::move(serial);
    original.documentID = std::move(documentID);
    if (hash)
        original.hash = PerceptualHash{*hash};
    return original;
}

VersionCandidate matcherVersion(const char* path)
{
    VersionCandidate version;
    version.path = matcherPath(path);
    const QString name = version.path.name();
    version.signals_.fileName = name;
    return version;
}

// `bits` with the lowest `count` bits flipped: at distance `count` from `bits`.
std::uint64_t flippedBits(std::uint64_t bits, int count)
{
    const std::uint64_t mask = count >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << count) - 1;
    return bits ^ mask;
}

constexpr std::uint64_t matcherBaseHash = 0xA5C3'0F96'3C5A'F00Full;

std::optional<VersionMatch> expectedMatch(const char* path, MatchConfidence confidence)
{
    return VersionMatch{matcherPath(path), confidence};
}

} // namespace

TEST(VersionMatcherTest, ConstantsAndConfidence)
{
    EXPECT_EQ(VersionMatcher::sameMoment, 2.0);
    EXPECT_EQ(VersionMatcher::nearMoment, 120.0);
    EXPECT_LT(MatchConfidence::likely, MatchConfidence::certain);
    EXPECT_EQ(toString(MatchConfidence::likely), QStringLiteral("likely"));
    EXPECT_EQ(toString(MatchConfidence::certain), QStringLiteral("certain"));
    EXPECT_EQ(label(MatchConfidence::likely), QStringLiteral("wahrscheinlich"));
    EXPECT_EQ(label(MatchConfidence::certain), QStringLiteral("sicher"));
    EXPECT_EQ(matchConfidenceFromString(QStringLiteral("certain")), MatchConfidence::certain);
    EXPECT_EQ(matchConfidenceFromString(QStringLiteral("Certain")), std::nullopt);
    EXPECT_EQ(json::compact(Json(MatchConfidence::likely)), QByteArray(R"("likely")"));
    EXPECT_EQ(Json("certain").get<MatchConfidence>(), MatchConfidence::certain);
    EXPECT_THROW(Json("sure").get<MatchConfidence>(), DecodingError);
}

TEST(VersionMatcherTest, NothingToMatch)
{
    VersionCandidate version = matcherVersion("Export/DSC01234-Bearbeitet.jpg");
    version.signals_.cameraSerial = QStringLiteral("4711");
    version.signals_.originalFileName = QStringLiteral("DSC01234.ARW");
    version.hash = PerceptualHash{matcherBaseHash};
    EXPECT_EQ(VersionMatcher::match(version, {}), std::nullopt);

    // Every original comes from another camera body.
    const QList<OriginalCandidate> others{
        matcherOriginal("2026/Alpen/DSC01234.ARW", 0, QStringLiteral("0815"), std::nullopt, matcherBaseHash),
        matcherOriginal("2026/Alpen/DSC01235.ARW", 0, QStringLiteral("4712"), std::nullopt, matcherBaseHash),
    };
    EXPECT_EQ(VersionMatcher::match(version, others), std::nullopt);

    // No usable clue at all.
    const VersionCandidate bare = matcherVersion("Export/Sommer.jpg");
    EXPECT_EQ(VersionMatcher::match(bare, {matcherOriginal("2026/Alpen/DSC01234.ARW", 0)}), std::nullopt);
}

TEST(VersionMatcherTest, RecordedOriginalFileName)
{
    VersionCandidate version = matcherVersion("Export/Gipfel.jpg");
    version.signals_.originalFileName = QStringLiteral("DSC01234.ARW");
    version.signals_.captured = matcherTime(0);

    // Name in another case: certain.
    EXPECT_EQ(VersionMatcher::match(
                  version, {matcherOriginal("2026/Alpen/DSC01230.ARW"), matcherOriginal("2026/Alpen/dsc01234.arw")}),
              expectedMatch("2026/Alpen/dsc01234.arw", MatchConfidence::certain));
    // Same stem, other extension: still certain as the only candidate.
    EXPECT_EQ(VersionMatcher::match(version, {matcherOriginal("2026/Alpen/DSC01234.dng")}),
              expectedMatch("2026/Alpen/DSC01234.dng", MatchConfidence::certain));
    // Two trips hold a DSC01234.ARW: the one captured nearer wins, likely.
    EXPECT_EQ(VersionMatcher::match(version,
                                    {matcherOriginal("2025/Dolomiten/DSC01234.ARW", -86'400'000LL * 200),
                                     matcherOriginal("2026/Alpen/DSC01234.ARW", -5'000)}),
              expectedMatch("2026/Alpen/DSC01234.ARW", MatchConfidence::likely));
    // An original without capture time loses against one with any.
    EXPECT_EQ(VersionMatcher::match(version,
                                    {matcherOriginal("2026/a/DSC01234.ARW"),
                                     matcherOriginal("2026/b/DSC01234.ARW", -86'400'000LL * 3000)}),
              expectedMatch("2026/b/DSC01234.ARW", MatchConfidence::likely));
    // Equal distances: the first in the list.
    EXPECT_EQ(
        VersionMatcher::match(
            version, {matcherOriginal("2026/a/DSC01234.ARW", -3'000), matcherOriginal("2026/b/DSC01234.ARW", 3'000)}),
        expectedMatch("2026/a/DSC01234.ARW", MatchConfidence::likely));
    // A version without capture time takes the first candidate.
    version.signals_.captured.reset();
    EXPECT_EQ(
        VersionMatcher::match(
            version, {matcherOriginal("2026/a/DSC01234.ARW", -86'400'000), matcherOriginal("2026/b/DSC01234.ARW", 0)}),
        expectedMatch("2026/a/DSC01234.ARW", MatchConfidence::likely));

    // Accents composed in one name and decomposed in the other are equal;
    // full lowercase mapping applies.
    VersionCandidate accented = matcherVersion("Export/x.jpg");
    accented.signals_.originalFileName = QStringLiteral("CAF\u00C9_01.JPG");
    EXPECT_EQ(VersionMatcher::match(accented, {matcherOriginal("2026/Cafe\u0301_01.jpg")}),
              expectedMatch("2026/Cafe\u0301_01.jpg", MatchConfidence::certain));
}

TEST(VersionMatcherTest, UnmatchedFileNameFallsThrough)
{
    VersionCandidate version = matcherVersion("Export/DSC01234-Bearbeitet.jpg");
    version.signals_.originalFileName = QStringLiteral("IMG_9999.HEIC");
    version.signals_.originalDocumentID = QStringLiteral("xmp.did:B");
    const QList<OriginalCandidate> originals{
        matcherOriginal("2026/Alpen/DSC01234.ARW"),
        matcherOriginal("2026/Alpen/DSC01299.ARW", std::nullopt, std::nullopt, QStringLiteral("xmp.did:B")),
    };
    EXPECT_EQ(VersionMatcher::match(version, originals),
              expectedMatch("2026/Alpen/DSC01299.ARW", MatchConfidence::certain));
    version.signals_.originalDocumentID.reset();
    EXPECT_EQ(VersionMatcher::match(version, originals),
              expectedMatch("2026/Alpen/DSC01234.ARW", MatchConfidence::likely));
}

TEST(VersionMatcherTest, DocumentIdentifier)
{
    const QList<OriginalCandidate> originals{
        matcherOriginal("2026/Alpen/DSC01234.ARW", 0, std::nullopt, QStringLiteral("xmp.did:A")),
        matcherOriginal("2026/Alpen/DSC01235.ARW", 0),
        matcherOriginal("2026/Alpen/DSC01236.ARW", 0, std::nullopt, QStringLiteral("xmp.did:C")),
        matcherOriginal("2026/Alpen/DSC01237.ARW", 0, std::nullopt, QStringLiteral("xmp.did:C")),
    };
    VersionCandidate version = matcherVersion("Export/DSC01234-Bearbeitet.jpg");
    version.signals_.captured = matcherTime(0);
    version.signals_.derivedFrom = QStringLiteral("xmp.did:C");
    // The third original, ahead of the earlier one with the same name stem.
    EXPECT_EQ(VersionMatcher::match(version, originals),
              expectedMatch("2026/Alpen/DSC01236.ARW", MatchConfidence::certain));

    // derived-from that matches nothing: the original document is not tried
    // instead, the name stem decides.
    version.signals_.derivedFrom = QStringLiteral("xmp.did:Z");
    version.signals_.originalDocumentID = QStringLiteral("xmp.did:C");
    EXPECT_EQ(VersionMatcher::match(version, originals),
              expectedMatch("2026/Alpen/DSC01234.ARW", MatchConfidence::certain));

    // Without derived-from the original document is the key.
    version.signals_.derivedFrom.reset();
    EXPECT_EQ(VersionMatcher::match(version, originals),
              expectedMatch("2026/Alpen/DSC01236.ARW", MatchConfidence::certain));

    // Identifiers compare with letter case.
    version.signals_.originalDocumentID = QStringLiteral("XMP.DID:C");
    EXPECT_EQ(VersionMatcher::match(version, originals),
              expectedMatch("2026/Alpen/DSC01234.ARW", MatchConfidence::certain));
}

TEST(VersionMatcherTest, NameStemAndCaptureTime)
{
    struct Case {
        const char* what;
        std::optional<qint64> versionCapturedMSecs;
        std::optional<qint64> originalCapturedMSecs;
        MatchConfidence expected;
    };
    const Case cases[]{
        {"same second", 0, 0, MatchConfidence::certain},
        {"exactly 2 s", 2'000, 0, MatchConfidence::certain},
        {"2 s the other way", -2'000, 0, MatchConfidence::certain},
        {"3 s apart", 3'000, 0, MatchConfidence::likely},
        {"version without time", std::nullopt, 0, MatchConfidence::likely},
        {"original without time", 0, std::nullopt, MatchConfidence::likely},
    };
    for (const Case& c : cases) {
        VersionCandidate version = matcherVersion("Export/DSC01234-Bearbeitet.jpg");
        if (c.versionCapturedMSecs)
            version.signals_.captured = matcherTime(*c.versionCapturedMSecs);
        EXPECT_EQ(VersionMatcher::match(version,
                                        {matcherOriginal("2026/Alpen/DSC01233.ARW", 0),
                                         matcherOriginal("2026/Alpen/DSC01234.ARW", c.originalCapturedMSecs)}),
                  expectedMatch("2026/Alpen/DSC01234.ARW", c.expected))
            << c.what;
    }

    // The stem of a version without suffix is its whole stem, any case.
    VersionCandidate plain = matcherVersion("Export/dsc01234.jpg");
    EXPECT_EQ(VersionMatcher::match(plain, {matcherOriginal("2026/Alpen/DSC01234.ARW")}),
              expectedMatch("2026/Alpen/DSC01234.ARW", MatchConfidence::likely));
}

TEST(VersionMatcherTest, SameMomentSameCamera)
{
    VersionCandidate version = matcherVersion("Export/Gipfelglueck.jpg");
    version.signals_.captured = matcherTime(0);
    version.signals_.cameraSerial = QStringLiteral("4711");

    EXPECT_EQ(VersionMatcher::match(version,
                                    {matcherOriginal("2026/Alpen/DSC01233.ARW", -60'000, QStringLiteral("4711")),
                                     matcherOriginal("2026/Alpen/DSC01234.ARW", -2'000)}),
              expectedMatch("2026/Alpen/DSC01234.ARW", MatchConfidence::likely));
    EXPECT_EQ(VersionMatcher::match(version, {matcherOriginal("2026/Alpen/DSC01234.ARW", -2'500)}), std::nullopt);
    // The nearer of two within the moment; another body's original at the
    // very same moment is never considered.
    EXPECT_EQ(VersionMatcher::match(version,
                                    {matcherOriginal("2026/Alpen/DSC01234.ARW", 1'500, QStringLiteral("4711")),
                                     matcherOriginal("2026/B/DSC00001.ARW", 0, QStringLiteral("0815")),
                                     matcherOriginal("2026/Alpen/DSC01235.ARW", -500, QStringLiteral("4711"))}),
              expectedMatch("2026/Alpen/DSC01235.ARW", MatchConfidence::likely));

    // Without the version's serial the step is skipped entirely.
    version.signals_.cameraSerial.reset();
    EXPECT_EQ(VersionMatcher::match(version, {matcherOriginal("2026/Alpen/DSC01234.ARW", 0, QStringLiteral("4711"))}),
              std::nullopt);
}

TEST(VersionMatcherTest, PictureDistanceAroundTheThreshold)
{
    struct Case {
        const char* what;
        QList<OriginalCandidate> originals;
        std::optional<VersionMatch> expected;
    };
    const auto at = [](const char* path, int distance, std::optional<qint64> capturedMSecs = std::nullopt) {
        return matcherOriginal(path, capturedMSecs, std::nullopt, std::nullopt, flippedBits(matcherBaseHash, distance));
    };
    const Case cases[]{
        {"ties go to the first",
         {at("a/1.jpg", 4), at("a/2.jpg", 4)},
         expectedMatch("a/1.jpg", MatchConfidence::likely)},
        {"smaller distance later in the list",
         {at("a/1.jpg", 9), at("a/2.jpg", 3), at("a/3.jpg", 3)},
         expectedMatch("a/2.jpg", MatchConfidence::likely)},
        {"10 bits still match", {at("a/1.jpg", 10)}, expectedMatch("a/1.jpg", MatchConfidence::likely)},
        {"11 bits never match", {at("a/1.jpg", 11), at("a/2.jpg", 64)}, std::nullopt},
        {"identical picture", {at("a/1.jpg", 11), at("a/2.jpg", 0)}, expectedMatch("a/2.jpg", MatchConfidence::likely)},
        {"119 s apart", {at("a/1.jpg", 5, -119'000)}, expectedMatch("a/1.jpg", MatchConfidence::certain)},
        {"120 s apart", {at("a/1.jpg", 5, 120'000)}, expectedMatch("a/1.jpg", MatchConfidence::certain)},
        {"121 s apart", {at("a/1.jpg", 5, -121'000)}, expectedMatch("a/1.jpg", MatchConfidence::likely)},
        {"nearest hash wins over nearest time",
         {at("a/1.jpg", 7, 0), at("a/2.jpg", 2, -3'600'000)},
         expectedMatch("a/2.jpg", MatchConfidence::likely)},
        {"originals without hash are passed over",
         {matcherOriginal("a/0.jpg", 0), at("a/1.jpg", 6, 1'000)},
         expectedMatch("a/1.jpg", MatchConfidence::certain)},
    };
    VersionCandidate version = matcherVersion("Export/Insta-Auswahl.jpg");
    version.signals_.captured = matcherTime(0);
    version.hash = PerceptualHash{matcherBaseHash};
    for (const Case& c : cases)
        EXPECT_EQ(VersionMatcher::match(version, c.originals), c.expected) << c.what;

    // Without the version's own capture time a picture match is only likely.
    version.signals_.captured.reset();
    EXPECT_EQ(VersionMatcher::match(version, {at("a/1.jpg", 0, 0)}), expectedMatch("a/1.jpg", MatchConfidence::likely));
    // Without the version's hash the picture is not compared.
    version.hash.reset();
    EXPECT_EQ(VersionMatcher::match(version, {at("a/1.jpg", 0, 0)}), std::nullopt);
}

TEST(VersionMatcherTest, FirstCriterionThatFindsDecides)
{
    // The recorded file name finds two candidates (likely); the document
    // identifier would have given a certain match but is never consulted.
    VersionCandidate version = matcherVersion("Export/DSC01234-Bearbeitet.jpg");
    version.signals_.originalFileName = QStringLiteral("DSC01234.ARW");
    version.signals_.derivedFrom = QStringLiteral("xmp.did:X");
    version.hash = PerceptualHash{matcherBaseHash};
    const QList<OriginalCandidate> originals{
        matcherOriginal("2026/a/DSC01234.ARW"),
        matcherOriginal("2026/b/DSC01234.ARW"),
        matcherOriginal("2026/c/Other.ARW", std::nullopt, std::nullopt, QStringLiteral("xmp.did:X"), matcherBaseHash),
    };
    EXPECT_EQ(VersionMatcher::match(version, originals), expectedMatch("2026/a/DSC01234.ARW", MatchConfidence::likely));
}

TEST(VersionMatcherTest, AShootWithSeveralOriginalsAndEdits)
{
    const QString body = QStringLiteral("7M4-0042");
    const QString phone = QStringLiteral("IPHONE-9");
    // RAW and JPEG pairs of one camera, a phone picture, and the same file
    // name on an earlier trip.
    const QList<OriginalCandidate> originals{
        matcherOriginal("2025/Dolomiten/DSC01234.ARW", -86'400'000LL * 180, body, QStringLiteral("xmp.did:old"),
                        flippedBits(matcherBaseHash, 40)),
        matcherOriginal("2026/Alpen/DSC01234.ARW", 0, body, QStringLiteral("xmp.did:1234"), matcherBaseHash),
        matcherOriginal("2026/Alpen/DSC01234.JPG", 0, body, std::nullopt, flippedBits(matcherBaseHash, 1)),
        matcherOriginal("2026/Alpen/DSC01235.ARW", 30'000, body, QStringLiteral("xmp.did:1235"),
                        flippedBits(0x0123'4567'89AB'CDEFull, 0)),
        matcherOriginal("2026/Alpen/DSC01236.ARW", 95'000, body, std::nullopt, 0xFFFF'0000'FFFF'0000ull),
        matcherOriginal("2026/Alpen/IMG_4410.HEIC", 200'000, phone, std::nullopt, 0x1111'2222'3333'4444ull),
    };

    struct Case {
        const char* what;
        VersionCandidate version;
        std::optional<VersionMatch> expected;
    };
    std::vector<Case> cases;
    {
        // Lightroom export with its history: the document identifier.
        VersionCandidate v = matcherVersion("2026/Alpen/Export/Gipfel.jpg");
        v.signals_.captured = matcherTime(30'000);
        v.signals_.cameraSerial = body;
        v.signals_.derivedFrom = QStringLiteral("xmp.did:1235");
        cases.push_back({"document", v, expectedMatch("2026/Alpen/DSC01235.ARW", MatchConfidence::certain)});
    }
    {
        // Suffix in the name, captured with the pair: the ARW and the JPEG
        // tie in time, the first in the list wins.
        VersionCandidate v = matcherVersion("2026/Alpen/Export/DSC01234-Bearbeitet.jpg");
        v.signals_.captured = matcherTime(400);
        v.signals_.cameraSerial = body;
        cases.push_back({"stem", v, expectedMatch("2026/Alpen/DSC01234.ARW", MatchConfidence::certain)});
    }
    {
        // Converter recorded the name; two trips hold it.
        VersionCandidate v = matcherVersion("2026/Alpen/Export/Panorama.tif");
        v.signals_.captured = matcherTime(1'000);
        v.signals_.originalFileName = QStringLiteral("DSC01234.ARW");
        cases.push_back({"recorded name", v, expectedMatch("2026/Alpen/DSC01234.ARW", MatchConfidence::likely)});
    }
    {
        // Renamed export, same moment, same body.
        VersionCandidate v = matcherVersion("2026/Alpen/Export/Abendlicht.jpg");
        v.signals_.captured = matcherTime(96'500);
        v.signals_.cameraSerial = body;
        cases.push_back({"moment", v, expectedMatch("2026/Alpen/DSC01236.ARW", MatchConfidence::likely)});
    }
    {
        // Renamed phone export without metadata but with a near picture
        // hash; the camera body's originals with other serials drop out.
        VersionCandidate v = matcherVersion("2026/Alpen/Insta/story-3.jpg");
        v.signals_.captured = matcherTime(210'000);
        v.signals_.cameraSerial = phone;
        v.hash = PerceptualHash{flippedBits(0x1111'2222'3333'4444ull, 9)};
        cases.push_back({"picture", v, expectedMatch("2026/Alpen/IMG_4410.HEIC", MatchConfidence::certain)});
    }
    {
        // A stranger: hash too far from everything, no clue matches.
        VersionCandidate v = matcherVersion("2026/Alpen/Export/Fremd.jpg");
        v.hash = PerceptualHash{flippedBits(0x1111'2222'3333'4444ull, 12)};
        cases.push_back({"stranger", v, std::nullopt});
    }
    for (const Case& c : cases)
        EXPECT_EQ(VersionMatcher::match(c.version, originals), c.expected) << c.what;
}

TEST(VersionMatcherTest, RecordsCompareByCanonicalEquivalence)
{
    OriginalCandidate a = matcherOriginal("2026/Caf\u00E9.jpg", 0, QStringLiteral("S\u00E9rie"));
    OriginalCandidate b = matcherOriginal("2026/Cafe\u0301.jpg", 0, QStringLiteral("Se\u0301rie"));
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.cameraSerial = QStringLiteral("SE\u0301RIE");
    EXPECT_NE(a, b);

    VersionCandidate v = matcherVersion("Export/Caf\u00E9.jpg");
    VersionCandidate w = matcherVersion("Export/Cafe\u0301.jpg");
    EXPECT_EQ(v, w);
    EXPECT_EQ(qHash(v), qHash(w));
    w.hash = PerceptualHash{1};
    EXPECT_NE(v, w);
    EXPECT_EQ((QSet<VersionMatch>{VersionMatch{matcherPath("a.jpg"), MatchConfidence::likely},
                                  VersionMatch{matcherPath("a.jpg"), MatchConfidence::certain},
                                  VersionMatch{matcherPath("a.jpg"), MatchConfidence::likely}}
                   .size()),
              2);
}

namespace detail_versionmatchertest {

// The criteria spelled out plainly, every name folded anew and every
// original looked at for every clue: the answer the matcher's lookups by
// folded name must keep.
std::optional<VersionMatch> plainMatch(const VersionCandidate& version, const QList<OriginalCandidate>& originals)
{
    const auto fold = [](const QString& text) { return unicode::nfc(unicode::lowercase(text)); };
    const auto apart = [](const QDateTime& a, const QDateTime& b) {
        return std::fabs(double(a.toMSecsSinceEpoch()) - double(b.toMSecsSinceEpoch())) / 1000.0;
    };
    const auto within = [&apart](const std::optional<QDateTime>& a, const std::optional<QDateTime>& b, double limit) {
        return a && b && apart(*a, *b) <= limit;
    };
    const EditSignals& clues = version.signals_;
    const QDateTime distantPast(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc());
    const auto closest = [&](const QList<const OriginalCandidate*>& candidates) {
        if (!clues.captured)
            return candidates.front();
        const OriginalCandidate* best = nullptr;
        double bestDistance = 0;
        for (const OriginalCandidate* candidate : candidates) {
            const double distance = apart(candidate->captured.value_or(distantPast), *clues.captured);
            if (!best || distance < bestDistance) {
                best = candidate;
                bestDistance = distance;
            }
        }
        return best;
    };

    QList<const OriginalCandidate*> pool;
    for (const OriginalCandidate& original : originals) {
        if (!clues.cameraSerial || !original.cameraSerial
            || unicode::canonicallyEqual(*clues.cameraSerial, *original.cameraSerial))
            pool.append(&original);
    }
    if (clues.originalFileName) {
        const QString name = fold(*clues.originalFileName);
        const QString stem = fold(VersionName::stemOf(*clues.originalFileName));
        QList<const OriginalCandidate*> candidates;
        for (const OriginalCandidate* original : pool) {
            if (fold(original->path.name()) == name || fold(original->path.stem()) == stem)
                candidates.append(original);
        }
        if (!candidates.isEmpty())
            return VersionMatch{closest(candidates)->path,
                                candidates.size() == 1 ? MatchConfidence::certain : MatchConfidence::likely};
    }
    if (const std::optional<QString> key = clues.derivedFrom ? clues.derivedFrom : clues.originalDocumentID) {
        for (const OriginalCandidate* original : pool) {
            if (original->documentID && unicode::canonicallyEqual(*original->documentID, *key))
                return VersionMatch{original->path, MatchConfidence::certain};
        }
    }
    {
        const QString stem = fold(VersionName::analyze(clues.fileName).originalStem);
        QList<const OriginalCandidate*> candidates;
        for (const OriginalCandidate* original : pool) {
            if (fold(original->path.stem()) == stem)
                candidates.append(original);
        }
        if (!candidates.isEmpty()) {
            const OriginalCandidate* chosen = closest(candidates);
            return VersionMatch{chosen->path,
                                within(clues.captured, chosen->captured, VersionMatcher::sameMoment)
                                    ? MatchConfidence::certain
                                    : MatchConfidence::likely};
        }
    }
    if (clues.captured && clues.cameraSerial) {
        QList<const OriginalCandidate*> candidates;
        for (const OriginalCandidate* original : pool) {
            if (within(original->captured, clues.captured, VersionMatcher::sameMoment))
                candidates.append(original);
        }
        if (!candidates.isEmpty())
            return VersionMatch{closest(candidates)->path, MatchConfidence::likely};
    }
    if (version.hash) {
        const OriginalCandidate* best = nullptr;
        int bestDistance = 0;
        for (const OriginalCandidate* original : pool) {
            if (!original->hash)
                continue;
            const int distance = version.hash->distance(*original->hash);
            if (distance <= PerceptualHash::sameSubject && (!best || distance < bestDistance)) {
                best = original;
                bestDistance = distance;
            }
        }
        if (best)
            return VersionMatch{best->path,
                                within(clues.captured, best->captured, VersionMatcher::nearMoment)
                                    ? MatchConfidence::certain
                                    : MatchConfidence::likely};
    }
    return std::nullopt;
}

} // namespace detail_versionmatchertest

// Every combination of clues against one shoot whose originals share names
// and stems in several cases and spellings, cameras, moments, documents and
// pictures: the prepared matcher answers as the plain criteria do.
TEST(VersionMatcherTest, PreparedLookupsAgreeWithThePlainCriteria)
{
    using detail_versionmatchertest::plainMatch;
    const QList<OriginalCandidate> originals{
        matcherOriginal("2026/Alpen/DSC01234.ARW", 0, QStringLiteral("4711"), QStringLiteral("xmp.did:A"),
                        matcherBaseHash),
        matcherOriginal("2026/Alpen/dsc01234.jpg", 1'000, QStringLiteral("4711")),
        matcherOriginal("2026/Alpen/DSC01234.dng", 90'000, std::nullopt, QStringLiteral("xmp.did:B")),
        matcherOriginal("2025/Dolomiten/DSC01234.ARW", -86'400'000, QStringLiteral("0815"), std::nullopt,
                        flippedBits(matcherBaseHash, 3)),
        matcherOriginal("2026/Alpen/DSC01235.ARW", 1'500, QStringLiteral("0815"), QStringLiteral("xmp.did:A"),
                        flippedBits(matcherBaseHash, 3)),
        matcherOriginal("2026/Alpen/Größe.jpg", std::nullopt, std::nullopt, std::nullopt,
                        flippedBits(matcherBaseHash, 8)),
        matcherOriginal("2026/Alpen/GRO\xcc\x88SSE.tif", 2'000, QStringLiteral("4711")),
        matcherOriginal("2026/Alpen/ÄRGER.tif", 500, QStringLiteral("0815")),
        matcherOriginal("2026/Alpen/IMG_0001.HEIC", 61'000, QStringLiteral("4711"), std::nullopt,
                        flippedBits(matcherBaseHash, 12)),
        matcherOriginal("2026/Alpen/IMG_0001.jpg", std::nullopt, QStringLiteral("4711")),
        matcherOriginal("2026/Alpen/.hidden", 0),
    };
    const VersionMatcher::Originals prepared(originals);

    const char* const names[]{"Export/DSC01234-Bearbeitet.jpg", "Export/dsc01235_v2.jpg", "Export/Größe-2.jpg",
                              "Export/ärger Kopie.jpg",         "Export/Sommer.jpg",      "Export/IMG_0001-1.jpg"};
    const std::optional<QString> recorded[]{std::nullopt,
                                            QStringLiteral("DSC01234.ARW"),
                                            QStringLiteral("dsc01234.NEF"),
                                            QStringLiteral("IMG_0001.HEIC"),
                                            QStringLiteral("ärger.TIF"),
                                            QStringLiteral("Gro\u0308sse.jpg"),
                                            QStringLiteral("nichts.raw"),
                                            QStringLiteral(".hidden")};
    const std::pair<std::optional<QString>, std::optional<QString>> documents[]{
        {std::nullopt, std::nullopt},
        {QStringLiteral("xmp.did:A"), std::nullopt},
        {std::nullopt, QStringLiteral("xmp.did:B")},
        {QStringLiteral("xmp.did:Z"), QStringLiteral("xmp.did:A")}};
    const std::optional<QString> serials[]{std::nullopt, QStringLiteral("4711"), QStringLiteral("0815"),
                                           QStringLiteral("9999")};
    const std::optional<qint64> moments[]{std::nullopt, 0, 1'500, 60'000};
    const std::optional<std::uint64_t> pictures[]{std::nullopt, matcherBaseHash, flippedBits(matcherBaseHash, 9)};

    int matchedCount = 0;
    int cases = 0;
    for (const char* name : names)
        for (const auto& fileName : recorded)
            for (const auto& [derivedFrom, originalDocumentID] : documents)
                for (const auto& serial : serials)
                    for (const auto& moment : moments)
                        for (const auto& picture : pictures) {
                            VersionCandidate version = matcherVersion(name);
                            version.signals_.originalFileName = fileName;
                            version.signals_.derivedFrom = derivedFrom;
                            version.signals_.originalDocumentID = originalDocumentID;
                            version.signals_.cameraSerial = serial;
                            if (moment)
                                version.signals_.captured = matcherTime(*moment);
                            if (picture)
                                version.hash = PerceptualHash{*picture};
                            const std::optional<VersionMatch> expected = plainMatch(version, originals);
                            const std::optional<VersionMatch> prepare =
                                VersionMatcher::matchPrepared(version, prepared);
                            ++cases;
                            matchedCount += expected ? 1 : 0;
                            if (prepare != expected || VersionMatcher::match(version, originals) != expected) {
                                ADD_FAILURE() << name << " / " << fileName.value_or(QString()).toStdString()
                                              << " / serial " << serial.value_or(QString()).toStdString();
                            }
                        }
    // The table reaches both answers.
    EXPECT_GT(matchedCount, 0);
    EXPECT_LT(matchedCount, cases);
}
