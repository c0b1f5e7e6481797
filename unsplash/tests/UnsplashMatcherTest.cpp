// Pairing Unsplash photos with their originals, the never-posted
// suggestions, the stock status and the index of originals.

#include "unsplash/UnsplashMatcher.h"
#include "unsplash/UnsplashOriginalIndex.h"
#include "unsplash/UnsplashSuggestions.h"

#include "core/Unicode.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <map>

namespace kelvast::unsplash {

namespace detail_UnsplashMatcherTest {

using Confidence = UnsplashMatch::Confidence;

// `text` must be a path that RelativePath::make accepts, because the result is dereferenced
// without a check.
RelativePath matcherPath(const QString& text)
{
    return *RelativePath::make(text);
}

// Views, downloads and upload time are fixed values that the tests later look for in the match.
// Without `model` the photo has no EXIF at all; with an empty string it has EXIF whose model is
// empty, which is a case of its own.
UnsplashPhoto matcherPhoto(const QString& id, qint64 width, qint64 height, std::optional<QString> model = std::nullopt)
{
    UnsplashPhoto photo;
    photo.id = id;
    photo.pixels = PixelSize{width, height};
    photo.views = 120;
    photo.downloads = 7;
    photo.uploadedAt = QDateTime(QDate(2025, 6, 1), QTime(10, 0), QTimeZone::utc());
    if (model)
        photo.exif =
            UnsplashExif{QStringLiteral("SONY"), *model, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    return photo;
}

// `pixels` is set even for 0 × 0, so a test that needs an original without a size has to reset the
// field itself. Absent `bits` leave the original without a hash.
UnsplashMatcher::Original matcherOriginal(const QString& path, qint64 width, qint64 height,
                                          std::optional<std::uint64_t> bits,
                                          std::optional<QString> camera = std::nullopt)
{
    UnsplashMatcher::Original original;
    original.path = matcherPath(path);
    original.pixels = PixelSize{width, height};
    if (bits)
        original.hash = UnsplashHash{*bits};
    original.cameraModel = std::move(camera);
    return original;
}

/// Hashes with the lowest `n` bits set: at distance n from 0.
std::uint64_t matcherAt(int n)
{
    // Shifting a 64-bit value by 64 is undefined in C++, hence the separate branch. For n = 3 the
    // result is 8 - 1 = 7, binary 111. Two such hashes for a and b differ in exactly |a - b| bits.
    return n >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << n) - 1;
}

/// Every photo's thumbnail hash is 0; counts the questions.
struct MatcherThumbs {
    // An id without an entry in `hashes` answers 0, while an entry holding nullopt stands for a
    // thumbnail that has no hash yet.
    int asked = 0;
    std::map<QString, std::optional<UnsplashHash>> hashes;

    UnsplashMatcher::ThumbHash function()
    {
        // The function captures `this`, so the struct must outlive it and must not be moved while
        // it is in use.
        return [this](const UnsplashPhoto& photo) -> std::optional<UnsplashHash> {
            ++asked;
            const auto found = hashes.find(photo.id);
            return found == hashes.end() ? std::optional(UnsplashHash{0}) : found->second;
        };
    }
};

/// The rule read literally: every original checked for every photo.
UnsplashMatcher::Result matcherByTheLetter(const QList<UnsplashPhoto>& photos,
                                           const QList<UnsplashMatcher::Original>& originals,
                                           const UnsplashMatcher::ThumbHash& thumbHash)
{
    // Photos are handled one after the other, so each list of the result keeps the photos' order.
    // The comparison with the matcher therefore covers the order as well as the content.
    UnsplashMatcher::Result result;
    for (const UnsplashPhoto& photo : photos) {
        QList<int> candidates;
        // Exact size comes first and doesn't exclude zeros: a 0 × 0 photo does find a 0 × 0
        // original here.
        for (int i = 0; i < originals.size(); ++i)
            if (originals[i].pixels && *originals[i].pixels == photo.pixels)
                candidates.append(i);
        // Must be noted before the shape search below adds to `candidates`, because it later
        // decides between sure and likely.
        const bool bySize = !candidates.isEmpty();
        // The shape counts only when no original has the exact size. A zero width or height is
        // kept out because the ratio would be 0 or divide by zero.
        if (!bySize && photo.pixels.width > 0 && photo.pixels.height > 0 && !originals.isEmpty()) {
            // The tolerance is relative to the photo's ratio. For a square photo, 1005 × 1000 is
            // off by 0.005 and stays, while 1020 × 1000 is off by 0.02 and drops out.
            const double x = double(photo.pixels.width) / double(photo.pixels.height);
            for (int i = 0; i < originals.size(); ++i) {
                const auto& p = originals[i].pixels;
                if (p && p->width > 0 && p->height > 0
                    && std::abs(double(p->width) / double(p->height) - x) / x <= 0.01)
                    candidates.append(i);
            }
        }
        // This exit stands before the call to `thumbHash`, so a photo without candidates costs no
        // thumbnail.
        if (candidates.isEmpty()) {
            result.unmatched.append(photo.id);
            continue;
        }
        const auto hash = thumbHash(photo);
        // Without a thumbnail hash nothing can be decided yet, so the photo is pending and not
        // unmatched.
        if (!hash) {
            result.pending.append(photo.id);
            continue;
        }
        QList<std::pair<int, int>> kept;
        for (int i : candidates)
            if (originals[i].hash && originals[i].hash->distance(*hash) <= 10)
                kept.append({originals[i].hash->distance(*hash), i});
        // The stable sort keeps originals at the same distance in their library order.
        std::stable_sort(kept.begin(), kept.end(), [](auto a, auto b) { return a.first < b.first; });
        // Candidates of the exact size that all look different end here; the shape search isn't
        // tried afterwards.
        if (kept.isEmpty()) {
            result.unmatched.append(photo.id);
            continue;
        }
        QList<int> group;
        // The group is measured from the best distance: with a best of 3 it takes in 3, 4 and 5,
        // and 6 stays out. The best one is always in it, so the group isn't empty.
        for (auto [distance, i] : kept)
            if (distance < kept.front().first + 3)
                group.append(i);
        std::optional<int> chosen;
        if (group.size() == 1) {
            chosen = group.front();
        } else {
            // Missing EXIF, a missing model and an empty model all become an empty string here and
            // lead to `needsExif`. The check is needed because an empty string is contained in
            // every camera name.
            const QString model = photo.exif && photo.exif->model ? unicode::lowercase(*photo.exif->model) : QString();
            if (model.isEmpty()) {
                result.needsExif.append(photo.id);
                continue;
            }
            // The photo's model has to be contained in the original's, ignoring case, and not the
            // other way round: "ilce-7" fits both "ILCE-7M4" and "ILCE-7RM5".
            QList<int> fitting;
            for (int i : group)
                if (originals[i].cameraModel && unicode::lowercase(*originals[i].cameraModel).contains(model))
                    fitting.append(i);
            if (fitting.size() == 1)
                chosen = fitting.front();
        }
        // Reached with no choice when the model fits none of the group or more than one. More EXIF
        // wouldn't help then, so the photo is unmatched.
        if (!chosen) {
            result.unmatched.append(photo.id);
            continue;
        }
        // Confidence comes only from how the candidates were found. An exact size at distance 9 is
        // sure, an equal shape at distance 0 is only likely.
        result.matches.append(UnsplashMatch{originals[*chosen].path, photo.id, photo.views, photo.downloads,
                                            photo.uploadedAt, bySize ? Confidence::sure : Confidence::likely});
    }
    return result;
}

// One value for each list of UnsplashMatcher::Result; a photo ends up in exactly one of them.
enum class Lands { match, pending, needsExif, unmatched };

// `path` and `confidence` are looked at only when the case lands in `match`, so the other cases
// can leave them at their defaults.
struct MatcherCase {
    const char* name;
    UnsplashPhoto photo;
    QList<UnsplashMatcher::Original> originals;
    Lands lands;
    QString path = {};
    Confidence confidence = Confidence::sure;
    // The default of 0 makes matcherAt(n) in the originals read directly as "distance n"; nullopt
    // stands for a thumbnail without a hash.
    std::optional<UnsplashHash> thumb = UnsplashHash{0};
};

} // namespace detail_UnsplashMatcherTest

using namespace detail_UnsplashMatcherTest;

TEST(UnsplashMatcherTest, EachPhotoLandsAsTheRulesSay)
{
    const auto P = [](const char* id, qint64 w, qint64 h, std::optional<QString> model = std::nullopt) {
        return matcherPhoto(QString::fromLatin1(id), w, h, std::move(model));
    };
    const auto O = [](const char* path, qint64 w, qint64 h, std::optional<std::uint64_t> bits,
                      std::optional<QString> camera = std::nullopt) {
        return matcherOriginal(QString::fromLatin1(path), w, h, bits, std::move(camera));
    };
    const QString sony = QStringLiteral("ILCE-7RM5");
    // In the first case half.jpg is at distance 0 and full.jpg at 4, yet full.jpg wins because its
    // exact size keeps the shape search from running. The other cases likewise sit on or next to a
    // limit: 1 % for the shape, 10 for the distance, and 3 above the best for the group.
    const std::vector<MatcherCase> cases = {
        {"exact size comes before the shape",
         P("a", 6000, 4000),
         {O("half.jpg", 3000, 2000, matcherAt(0)), O("full.jpg", 6000, 4000, matcherAt(4))},
         Lands::match,
         QStringLiteral("full.jpg"),
         Confidence::sure},
        {"only the same shape: likely",
         P("a", 6000, 4000),
         {O("half.jpg", 3000, 2000, matcherAt(4))},
         Lands::match,
         QStringLiteral("half.jpg"),
         Confidence::likely},
        {"shape within 1 %",
         P("a", 1000, 1000),
         {O("near.jpg", 1005, 1000, matcherAt(2))},
         Lands::match,
         QStringLiteral("near.jpg"),
         Confidence::likely},
        {"shape beyond 1 %", P("a", 1000, 1000), {O("far.jpg", 1020, 1000, matcherAt(0))}, Lands::unmatched},
        {"exact sizes far away leave it unmatched despite a close shape",
         P("a", 6000, 4000),
         {O("full.jpg", 6000, 4000, matcherAt(11)), O("half.jpg", 3000, 2000, matcherAt(0))},
         Lands::unmatched},
        {"distance 10 is still similar",
         P("a", 600, 400),
         {O("x.jpg", 600, 400, matcherAt(10))},
         Lands::match,
         QStringLiteral("x.jpg")},
        {"3 and 5 are a group: without camera data it needs EXIF",
         P("a", 600, 400),
         {O("x.jpg", 600, 400, matcherAt(3)), O("y.jpg", 600, 400, matcherAt(5))},
         Lands::needsExif},
        {"3 and 6: the first alone",
         P("a", 600, 400),
         {O("y.jpg", 600, 400, matcherAt(6)), O("x.jpg", 600, 400, matcherAt(3))},
         Lands::match,
         QStringLiteral("x.jpg")},
        {"the camera model decides within the group",
         P("a", 600, 400, QStringLiteral("ilce-7rm5")),
         {O("x.jpg", 600, 400, matcherAt(3), QStringLiteral("ILCE-7M4")), O("y.jpg", 600, 400, matcherAt(4), sony)},
         Lands::match,
         QStringLiteral("y.jpg")},
        {"a model contained in both leaves it unmatched",
         P("a", 600, 400, QStringLiteral("ILCE-7")),
         {O("x.jpg", 600, 400, matcherAt(3), QStringLiteral("ILCE-7M4")), O("y.jpg", 600, 400, matcherAt(4), sony)},
         Lands::unmatched},
        {"a model contained in neither leaves it unmatched",
         P("a", 600, 400, QStringLiteral("X-T5")),
         {O("x.jpg", 600, 400, matcherAt(3), QStringLiteral("ILCE-7M4")), O("y.jpg", 600, 400, matcherAt(4), sony)},
         Lands::unmatched},
        {"originals without a model never fit",
         P("a", 600, 400, sony),
         {O("x.jpg", 600, 400, matcherAt(3)), O("y.jpg", 600, 400, matcherAt(4))},
         Lands::unmatched},
        {"an empty model needs EXIF",
         P("a", 600, 400, QString()),
         {O("x.jpg", 600, 400, matcherAt(3), sony), O("y.jpg", 600, 400, matcherAt(4), sony)},
         Lands::needsExif},
        {"an original without a hash drops out",
         P("a", 600, 400),
         {O("x.jpg", 600, 400, std::nullopt)},
         Lands::unmatched},
        {"no thumbnail hash yet",
         P("a", 600, 400),
         {O("x.jpg", 600, 400, matcherAt(0))},
         Lands::pending,
         {},
         Confidence::sure,
         std::nullopt},
        {"a photo without a size has no shape", P("a", 0, 400), {O("x.jpg", 600, 400, matcherAt(0))}, Lands::unmatched},
    };
    for (const MatcherCase& c : cases) {
        SCOPED_TRACE(c.name);
        MatcherThumbs thumbs;
        // The entry is written even when it is nullopt, since a missing entry would answer 0 and
        // the pending case would turn into a match.
        thumbs.hashes[c.photo.id] = c.thumb;
        const UnsplashMatcher::Result result = UnsplashMatcher::run({c.photo}, c.originals, thumbs.function());
        const qsizetype total =
            result.matches.size() + result.pending.size() + result.needsExif.size() + result.unmatched.size();
        // The sum over the four lists shows that the photo is neither lost nor listed twice; the
        // switch then checks which list it is in.
        EXPECT_EQ(total, 1);
        switch (c.lands) {
        case Lands::match:
            // ASSERT, because the lines below index the list and must not run when it is empty.
            ASSERT_EQ(result.matches.size(), 1);
            EXPECT_EQ(result.matches[0].path, matcherPath(c.path));
            EXPECT_EQ(result.matches[0].confidence, c.confidence);
            EXPECT_EQ(result.matches[0].photoID, c.photo.id);
            EXPECT_EQ(result.matches[0].views, c.photo.views);
            EXPECT_EQ(result.matches[0].downloads, c.photo.downloads);
            EXPECT_EQ(result.matches[0].uploadedAt, c.photo.uploadedAt);
            break;
        case Lands::pending:
            EXPECT_EQ(result.pending, QList<QString>{c.photo.id});
            break;
        case Lands::needsExif:
            EXPECT_EQ(result.needsExif, QList<QString>{c.photo.id});
            break;
        case Lands::unmatched:
            EXPECT_EQ(result.unmatched, QList<QString>{c.photo.id});
            break;
        }
        // match() has to give the same matches as run() on the same input, without the other three
        // lists.
        EXPECT_EQ(UnsplashMatcher::match({c.photo}, c.originals, thumbs.function()), result.matches);
    }
}

TEST(UnsplashMatcherTest, TheThumbnailHashIsAskedOnlyForPhotosWithCandidates)
{
    MatcherThumbs thumbs;
    const QList<UnsplashMatcher::Original> originals{
        matcherOriginal(QStringLiteral("wide.jpg"), 3000, 1000, matcherAt(0)),
        matcherOriginal(QStringLiteral("nopixels.jpg"), 0, 0, matcherAt(0))};
    QList<UnsplashMatcher::Original> withoutPixels = originals;
    // Clears the size altogether, so the original is neither an exact size nor a shape to compare
    // with.
    withoutPixels[1].pixels.reset();

    // wide.jpg has a ratio of 3, the photos have 1 and 1/3, so neither finds a candidate and no
    // thumbnail is asked for.
    const UnsplashMatcher::Result none = UnsplashMatcher::run(
        {matcherPhoto(QStringLiteral("square"), 1000, 1000), matcherPhoto(QStringLiteral("tall"), 1000, 3000)},
        withoutPixels, thumbs.function());
    EXPECT_EQ(thumbs.asked, 0);
    EXPECT_EQ(none.unmatched, (QList<QString>{QStringLiteral("square"), QStringLiteral("tall")}));

    // An empty library is no error: the photo is unmatched, again without a question.
    const UnsplashMatcher::Result nothing =
        UnsplashMatcher::run({matcherPhoto(QStringLiteral("square"), 1000, 1000)}, {}, thumbs.function());
    EXPECT_EQ(thumbs.asked, 0);
    EXPECT_EQ(nothing.unmatched.size(), 1);

    // 6000 × 2000 has the ratio 3 like wide.jpg, which makes it a candidate by shape. The counter
    // has run since the start of the test, so 1 means this is the first question.
    UnsplashMatcher::run({matcherPhoto(QStringLiteral("wide"), 6000, 2000)}, withoutPixels, thumbs.function());
    EXPECT_EQ(thumbs.asked, 1);
}

TEST(UnsplashMatcherTest, OneOriginalCanBeMatchedBySeveralPhotosInTheirOrder)
{
    MatcherThumbs thumbs;
    // A match doesn't use up the original: p2 has its exact size, and p1 with 300 × 200 shares its
    // ratio of 1.5.
    const QList<UnsplashMatcher::Original> originals{matcherOriginal(QStringLiteral("a.jpg"), 600, 400, matcherAt(1))};
    const UnsplashMatcher::Result result = UnsplashMatcher::run(
        {matcherPhoto(QStringLiteral("p2"), 600, 400), matcherPhoto(QStringLiteral("p1"), 300, 200)}, originals,
        thumbs.function());
    ASSERT_EQ(result.matches.size(), 2);
    // The photos are given as p2, p1, so a result sorted by id would fail here.
    EXPECT_EQ(result.matches[0].photoID, QStringLiteral("p2"));
    EXPECT_EQ(result.matches[0].confidence, Confidence::sure);
    EXPECT_EQ(result.matches[1].photoID, QStringLiteral("p1"));
    EXPECT_EQ(result.matches[1].confidence, Confidence::likely);
}

TEST(UnsplashMatcherTest, OnRandomLibrariesEveryPhotoLandsOnceAndAsTheRuleReadLiterally)
{
    // The fixed seed makes a failing round repeatable, and SCOPED_TRACE names the round.
    QRandomGenerator random(2026);
    // Several sizes share a shape or nearly do: 6000 × 4000, 3000 × 2000 and 7952 × 5304 are all
    // about 1.5, and 1005 × 1000 is close to a square. The two with zeros have no usable shape but
    // can still be equal to an original's size.
    const QList<PixelSize> sizes{{6000, 4000}, {3000, 2000}, {4000, 6000}, {5000, 5000}, {4032, 3024},
                                 {1000, 1000}, {1005, 1000}, {0, 0},       {7952, 5304}, {4000, 0}};
    const QStringList cameras{QStringLiteral("ILCE-7RM5"), QStringLiteral("ILCE-7M4"), QStringLiteral("X-T5")};
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        QList<UnsplashMatcher::Original> originals;
        // Gives 0 to 59 originals, so an empty library can come up too.
        const int originalCount = random.bounded(60);
        for (int i = 0; i < originalCount; ++i) {
            UnsplashMatcher::Original original;
            original.path = matcherPath(QStringLiteral("o%1.jpg").arg(i));
            if (random.bounded(8) != 0)
                original.pixels = sizes[random.bounded(int(sizes.size()))];
            // About one in six has no hash. The others have 0 to 15 bits set, against 0 to 7 in
            // the thumbnails, so distances run from 0 to 15 and fall on both sides of the limit of
            // 10.
            if (random.bounded(6) != 0)
                original.hash = UnsplashHash{matcherAt(random.bounded(16))};
            if (random.bounded(3) != 0)
                original.cameraModel = cameras[random.bounded(int(cameras.size()))];
            originals.append(original);
        }
        QList<UnsplashPhoto> photos;
        std::map<QString, std::optional<UnsplashHash>> hashes;
        for (int i = 0; i < 40; ++i) {
            const PixelSize size = sizes[random.bounded(int(sizes.size()))];
            // The index has two values more than there are cameras; those mean a photo without
            // EXIF, about two in five.
            const int camera = random.bounded(int(cameras.size()) + 2);
            // Six characters shorten both Sony models to "ILCE-7", which fits either, so undecided
            // groups occur. "X-T5" is shorter than that and stays whole.
            photos.append(
                matcherPhoto(QStringLiteral("p%1").arg(i), size.width, size.height,
                             camera < cameras.size() ? std::optional(cameras[camera].left(6)) : std::nullopt));
            hashes[photos.back().id] =
                random.bounded(5) == 0 ? std::nullopt : std::optional(UnsplashHash{matcherAt(random.bounded(8))});
        }
        // Every photo has an entry from the loop above, so operator[] only reads here.
        const auto thumbHash = [&](const UnsplashPhoto& photo) { return hashes[photo.id]; };
        const UnsplashMatcher::Result result = UnsplashMatcher::run(photos, originals, thumbHash);

        std::map<QString, int> seen;
        for (const UnsplashMatch& match : result.matches)
            ++seen[match.photoID];
        for (const QList<QString>* list : {&result.pending, &result.needsExif, &result.unmatched})
            for (const QString& id : *list)
                ++seen[id];
        // The size shows that no photo is missing, the loop below that none is listed twice.
        EXPECT_EQ(seen.size(), size_t(photos.size()));
        for (const auto& [id, count] : seen)
            EXPECT_EQ(count, 1) << id.toStdString();
        // The literal version checks every original for every photo, so a faster search in the
        // matcher can be changed freely as long as this equality holds.
        EXPECT_EQ(result, matcherByTheLetter(photos, originals, thumbHash));
    }
}

TEST(UnsplashMatchTest, TheBadgeAndNumbersNameWhatIsKnown)
{
    UnsplashMatch match;
    EXPECT_EQ(match.badge(), QStringLiteral("Auf Unsplash"));
    // With neither number known there is no text at all, and the badge drops the separator too.
    EXPECT_FALSE(match.numbers());
    match.views = 1;
    match.downloads = 1;
    EXPECT_EQ(match.badge(), QStringLiteral("Auf Unsplash · 1 Aufruf · 1 Download"));
    EXPECT_EQ(match.numbers(), QStringLiteral("1 Aufruf · 1 Download"));
    // 0 is a known number and is shown, in the plural; only an absent one is left out, as the
    // reset below shows.
    match.views = 0;
    match.downloads = 12345;
    EXPECT_EQ(match.numbers(), QStringLiteral("0 Aufrufe · 12.345 Downloads"));
    match.views.reset();
    EXPECT_EQ(match.badge(), QStringLiteral("Auf Unsplash · 12.345 Downloads"));
}

TEST(UnsplashMatchTest, AMatchIsStoredWithTheDateFormOfItsFile)
{
    UnsplashMatch match{
        *RelativePath::make(QStringLiteral("2025/Alpen/DSC_1.jpg")),  QStringLiteral("abc"),          5, std::nullopt,
        QDateTime(QDate(2025, 6, 1), QTime(10, 0), QTimeZone::utc()), UnsplashMatch::Confidence::sure};
    const Json coded = match.toJson(json::DateCoding::iso8601());
    // The absent downloads leave no key behind, not even null, and the upload time follows the
    // date coding passed in.
    EXPECT_EQ(coded, Json::parse(R"({"path":"2025/Alpen/DSC_1.jpg","photoID":"abc","views":5,
                                     "uploadedAt":"2025-06-01T10:00:00Z","confidence":"sure"})"));
    EXPECT_EQ(UnsplashMatch::fromJson(coded, json::DateCoding::iso8601()), match);
    EXPECT_EQ(qHash(UnsplashMatch::fromJson(coded, json::DateCoding::iso8601())), qHash(match));

    // Each of the three copies spoils one field: an unknown confidence, a path that climbs out of
    // the library, a missing photo id. Each is refused with a DecodingError instead of being
    // filled with a default.
    Json unknown = coded;
    unknown["confidence"] = "maybe";
    EXPECT_THROW(UnsplashMatch::fromJson(unknown, json::DateCoding::iso8601()), DecodingError);
    Json outside = coded;
    outside["path"] = "../etc/passwd";
    EXPECT_THROW(UnsplashMatch::fromJson(outside, json::DateCoding::iso8601()), DecodingError);
    Json noID = coded;
    noID.erase("photoID");
    EXPECT_THROW(UnsplashMatch::fromJson(noID, json::DateCoding::iso8601()), DecodingError);
}

TEST(UnsplashSuggestionsTest, NeverPostedMatchesByDownloadsThenViews)
{
    // The path doubles as the photo id, so the order below can be read off the ids.
    const auto M = [](const char* path, std::optional<qint64> views, std::optional<qint64> downloads) {
        return UnsplashMatch{*RelativePath::make(QString::fromLatin1(path)),
                             QString::fromLatin1(path),
                             views,
                             downloads,
                             std::nullopt,
                             UnsplashMatch::Confidence::sure};
    };
    const QList<UnsplashMatch> matches{
        M("a", 10, 5), M("posted", 999, 999), M("b", 50, 5), M("c", 1, 9), M("d", std::nullopt, std::nullopt),
        M("e", 10, 5), M("f", 3, 2)};
    const QSet<RelativePath> posted{*RelativePath::make(QStringLiteral("posted"))};

    QStringList order;
    for (const UnsplashMatch& match : UnsplashSuggestions::unposted(matches, posted, 3))
        order.append(match.photoID);
    // c leads with 9 downloads. b, a and e have 5 each, so views decide: 50 before 10, and a stays
    // ahead of e as in the input. f with 2 and d with none are below the minimum of 3, and
    // "posted" is left out despite its 999.
    EXPECT_EQ(order, (QStringList{QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("e")}));
    // Absent downloads count as 0.
    EXPECT_EQ(UnsplashSuggestions::unposted(matches, posted, 0).size(), 6);

    // The verb changes with the number as well, and 0 takes the plural.
    EXPECT_EQ(UnsplashSuggestions::headline(1), QStringLiteral("1 Foto läuft auf Unsplash, noch nie gepostet"));
    EXPECT_EQ(UnsplashSuggestions::headline(0), QStringLiteral("0 Fotos laufen auf Unsplash, noch nie gepostet"));
    EXPECT_EQ(UnsplashSuggestions::headline(1234),
              QStringLiteral("1.234 Fotos laufen auf Unsplash, noch nie gepostet"));
}

TEST(UnsplashStockStatusTest, HowMuchOfTheMaterialIsOnline)
{
    using Status = UnsplashStockStatus::Status;
    const RelativePath a = *RelativePath::make(QStringLiteral("a.jpg"));
    const RelativePath b = *RelativePath::make(QStringLiteral("b.jpg"));
    const QSet<RelativePath> online{a};
    // No material gives no status, which is different from "submitted", where there is material
    // but none of it is online.
    EXPECT_FALSE(UnsplashStockStatus::status({}, online));
    EXPECT_EQ(UnsplashStockStatus::status({b}, online), Status::submitted());
    EXPECT_EQ(UnsplashStockStatus::status({a, a}, online), Status::accepted());
    // Repetitions count each time.
    EXPECT_EQ(UnsplashStockStatus::status({a, b, a, b, b}, online), Status::partlyAccepted(2, 5));

    EXPECT_EQ(Status::submitted().label(), QStringLiteral("Eingereicht"));
    EXPECT_EQ(Status::accepted().label(), QStringLiteral("Angenommen"));
    // This label writes numbers without a thousands dot, unlike the badge and the headline.
    EXPECT_EQ(Status::partlyAccepted(1200, 3400).label(), QStringLiteral("1200 von 3400 angenommen"));
    EXPECT_NE(qHash(Status::partlyAccepted(1, 2)), qHash(Status::partlyAccepted(1, 3)));
}

TEST(UnsplashOriginalIndexTest, AnEntryHoldsWhileSizeAndModificationTimeAreUnchanged)
{
    // The 789 milliseconds matter: the index compares times to the millisecond, as the touched
    // file below shows.
    const QDateTime modified = QDateTime(QDate(2026, 2, 3), QTime(4, 5, 6, 789), QTimeZone::utc());
    const LibraryFile file{*RelativePath::make(QStringLiteral("2026/DSC_1.ARW")), 1000, modified};
    const UnsplashOriginalIndex::Entry entry{1000, modified, PixelSize{6000, 4000}, QStringLiteral("00ff00ff00ff00ff")};
    UnsplashOriginalIndex index;
    EXPECT_FALSE(index.entry(file));
    // The key comes from the file's path, while the size and time to compare with come from the
    // entry.
    index.store(entry, file);
    EXPECT_EQ(index.entry(file), entry);

    LibraryFile grown = file;
    grown.size = 1001;
    EXPECT_FALSE(index.entry(grown));
    LibraryFile touched = file;
    touched.modified = modified.addMSecs(1);
    EXPECT_FALSE(index.entry(touched));
    // A time missing on one side only doesn't fit, so the entry counts as outdated.
    LibraryFile unknownTime = file;
    unknownTime.modified.reset();
    EXPECT_FALSE(index.entry(unknownTime));

    // Both times absent fit; the entry is stored as given, replacing the old one.
    index.store(UnsplashOriginalIndex::Entry{1000, std::nullopt, std::nullopt, std::nullopt}, unknownTime);
    EXPECT_TRUE(index.entry(unknownTime));
    // The new entry has no time, so the file with its known time no longer fits, although the size
    // is still 1000.
    EXPECT_FALSE(index.entry(file));
    // Both calls used the same path, so the second replaced the first and the index didn't grow.
    EXPECT_EQ(index.entries.size(), 1);
}

TEST(UnsplashOriginalIndexTest, TheFileReadsBackAndADamagedOneGivesAnEmptyIndex)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The Unsplash folder doesn't exist in the fresh temporary directory, so save() has to create
    // it.
    const QString path = dir.filePath(QStringLiteral("Unsplash/originals.json"));
    UnsplashOriginalIndex index;
    // Times are stored as seconds since the start of 2001 in UTC: 1 minute, 40 seconds and 250
    // milliseconds make the 100.25 expected in the file.
    const QDateTime modified = QDateTime(QDate(2001, 1, 1), QTime(0, 1, 40, 250), QTimeZone::utc());
    index.entries.insert(QStringLiteral("Ä/b.jpg"),
                         {42, modified, PixelSize{3, 2}, QStringLiteral("0000000000000001")});
    // Only the size is required; the three absent values leave no keys in the JSON.
    index.entries.insert(QStringLiteral("c.jpg"), {7, std::nullopt, std::nullopt, std::nullopt});
    index.save(path);

    EXPECT_EQ(UnsplashOriginalIndex::load(path), index);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const Json stored = Json::parse(file.readAll().toStdString());
    file.close();
    EXPECT_EQ(stored, Json::parse(R"({"entries":{"Ä/b.jpg":{"size":42,"modified":100.25,"pixels":{"width":3,"height":2},
                                     "hash":"0000000000000001"},"c.jpg":{"size":7}}})"));

    // In order: broken syntax, a list at the top, a list for the entries, no entries, an entry
    // without a size, and a size that is text. One bad entry empties the whole index.
    const char* damaged[] = {"{",
                             "[]",
                             R"({"entries":[]})",
                             R"({})",
                             R"({"entries":{"a":{"modified":1}}})",
                             R"({"entries":{"a":{"size":"many"}}})"};
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        // Truncating removes the previous text, and closing below puts the new one on disk before
        // load() reads it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        EXPECT_EQ(UnsplashOriginalIndex::load(path), UnsplashOriginalIndex());
    }
    // A missing file, as on a first run, gives the same empty index as a damaged one.
    EXPECT_EQ(UnsplashOriginalIndex::load(dir.filePath(QStringLiteral("missing.json"))), UnsplashOriginalIndex());
}

} // namespace kelvast::unsplash
