#include "workflow/ExportMatcher.h"

#include "core/Unicode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace kelvast {
namespace export_matcher_test {

using ExportMatcher::Candidate;
using ExportMatcher::Result;

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

QStringList list(std::initializer_list<const char*> texts)
{
    QStringList result;
    for (const char* text : texts)
        result.append(utf8(text));
    return result;
}

QUuid uuid(int n)
{
    return QUuid(uint(n), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

Candidate candidate(int n, const char* title, std::initializer_list<const char*> items)
{
    return Candidate{uuid(n), utf8(title), list(items)};
}

// The rules as written: every candidate in turn, every item in turn.
Result plainMatch(const QStringList& exports, const QList<Candidate>& candidates)
{
    Result result;
    QList<QPair<QUuid, QString>> taken;
    for (const QString& exported : exports) {
        const QString stem = ExportMatcher::stem(exported);
        const QString slug = ExportMatcher::slug(stem);
        bool placed = false;
        for (const Candidate& c : candidates) {
            bool accepts = false;
            for (const QString& item : c.items) {
                const QString itemStem = ExportMatcher::stem(item);
                if (!itemStem.isEmpty() && (itemStem == stem || ExportMatcher::continues(stem, itemStem))) {
                    accepts = true;
                    break;
                }
            }
            const QString titleSlug = ExportMatcher::slug(c.title);
            if (!accepts && !titleSlug.isEmpty())
                accepts = slug == titleSlug || slug.startsWith(titleSlug + QLatin1Char('-'));
            if (accepts) {
                result.assigned[c.id].append(exported);
                placed = true;
                break;
            }
        }
        if (!placed)
            result.unmatched.append(exported);
    }
    const auto byFoldedText = [](const QString& a, const QString& b) {
        return unicode::compareCodePoints(unicode::caseFold(a), unicode::caseFold(b)) < 0;
    };
    for (QStringList& l : result.assigned)
        std::stable_sort(l.begin(), l.end(), byFoldedText);
    std::stable_sort(result.unmatched.begin(), result.unmatched.end(), byFoldedText);
    return result;
}

TEST(ExportMatcherTest, NormalForms)
{
    struct Row {
        const char* text;
        const char* stem;
        const char* slug;
    };
    const Row rows[] = {
        {"DCIM/IMG_0042.ARW", "img_0042", "img-0042"},
        {"Bali/IMG_0042-Edit.jpg", "img_0042-edit", "img-0042-edit"},
        {"/Users/x/Exporte/Sonnenaufgang am Batur-2.jpg", "sonnenaufgang am batur-2", "sonnenaufgang-am-batur-2"},
        {"Ordner/", "ordner", "ordner"},
        {".hidden", ".hidden", "hidden"},
        {"archive.tar.gz", "archive.tar", "archive-tar"},
        {"", "", ""},
        {"STRASSE.JPG", "strasse", "strasse"},
        {"Caf\x65\xCC\x81.jpg", "caf\xC3\xA9", "caf\xC3\xA9"},
        {"\xC3\x9F"
         "ucher.png",
         "\xC3\x9F"
         "ucher",
         "\xC3\x9F"
         "ucher"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ExportMatcher::stem(utf8(row.text)), utf8(row.stem)) << row.text;
        EXPECT_EQ(ExportMatcher::slug(ExportMatcher::stem(utf8(row.text))), utf8(row.slug)) << row.text;
    }
    EXPECT_EQ(ExportMatcher::slug(QStringLiteral("Sonnenaufgang am Batur!")), QStringLiteral("sonnenaufgang-am-batur"));
    EXPECT_EQ(ExportMatcher::slug(QStringLiteral("!!! ...")), QString());
}

TEST(ExportMatcherTest, NamedCases)
{
    const QList<Candidate> one{candidate(1, "Sonnenaufgang am Batur", {"DCIM/IMG_0042.ARW", "DCIM/IMG_0050.ARW"})};
    struct Row {
        const char* exported;
        bool taken;
    };
    const Row rows[] = {
        {"Bali/IMG_0042-Edit.jpg", true},
        {"IMG_0042.jpg", true},
        {"IMG_0042 (2).jpg", true},
        {"IMG_0042_bearbeitet.tif", true},
        {"img_0042.final.jpg", true},
        {"IMG_00421.jpg", false},
        {"IMG_004.jpg", false},
        {"Sonnenaufgang am Batur-2.jpg", true},
        {"Sonnenaufgang am Batur.jpg", true},
        {"sonnenaufgang_am_batur (3).jpg", true},
        {"Sonnenaufgang am Baturs.jpg", false},
        {"Sonnenaufgang am.jpg", false},
        {"IMG_0042-\xCC\x81.jpg", false},
    };
    for (const Row& row : rows) {
        const Result result = ExportMatcher::match({utf8(row.exported)}, one);
        EXPECT_EQ(result.assigned.contains(uuid(1)), row.taken) << row.exported;
        EXPECT_EQ(result.unmatched.isEmpty(), row.taken) << row.exported;
    }
}

TEST(ExportMatcherTest, FirstCandidateWinsAndListsAreSorted)
{
    const QList<Candidate> candidates{
        candidate(1, "!!! ---", {"A/IMG_1.ARW"}),
        candidate(2, "Reise", {"IMG_1.ARW", "IMG_2.ARW"}),
        candidate(3, "Reise nach Bali", {"IMG_2.ARW", "IMG_3.ARW", "", "leer/"}),
    };
    const QStringList exports = list({"c.JPG", "IMG_2-Edit.jpg", "b.jpg", "IMG_1.jpg", "A.jpg", "Reise nach Bali 4.jpg",
                                      "IMG_3.jpg", "-x.jpg", "!!!.jpg", "a.jpg"});
    const Result result = ExportMatcher::match(exports, candidates);
    Result expected;
    // The punctuation title matches nothing; items still do.
    expected.assigned[uuid(1)] = list({"IMG_1.jpg"});
    // The earlier candidate takes what both accept; "Reise nach Bali" begins with "reise-".
    expected.assigned[uuid(2)] = list({"IMG_2-Edit.jpg", "Reise nach Bali 4.jpg"});
    expected.assigned[uuid(3)] = list({"IMG_3.jpg"});
    // An empty item takes nothing; case-insensitive order, equal texts keep theirs.
    expected.unmatched = list({"!!!.jpg", "-x.jpg", "A.jpg", "a.jpg", "b.jpg", "c.JPG"});
    EXPECT_EQ(result, expected);
    EXPECT_EQ(result, plainMatch(exports, candidates));
    EXPECT_EQ(qHash(result), qHash(expected));

    EXPECT_EQ(ExportMatcher::match(list({"b.jpg", "A.jpg", "c.JPG"}), {candidate(9, "x", {"A", "b", "c"})}).assigned,
              (QHash<QUuid, QStringList>{{uuid(9), list({"A.jpg", "b.jpg", "c.JPG"})}}));

    // No candidates: everything unmatched, sorted.
    const Result none = ExportMatcher::match(list({"b.jpg", "A.jpg", "c.JPG"}), {});
    EXPECT_TRUE(none.assigned.isEmpty());
    EXPECT_EQ(none.unmatched, list({"A.jpg", "b.jpg", "c.JPG"}));
    EXPECT_EQ(ExportMatcher::match({}, candidates), Result{});
}

TEST(ExportMatcherTest, IndexedMatchEqualsThePlainRules)
{
    // Names from a small alphabet of pieces, so that stems, prefixes,
    // separators, letter case, composed and decomposed accents, "ß" and
    // titles collide often.
    const QStringList pieces = list({"img",
                                     "IMG",
                                     "_",
                                     "-",
                                     " ",
                                     "(",
                                     ")",
                                     ".",
                                     "0042",
                                     "0042",
                                     "1",
                                     "edit",
                                     "Bali",
                                     "bali",
                                     "caf\xC3\xA9",
                                     "cafe\xCC\x81",
                                     "\xCC\x81",
                                     "Stra\xC3\x9F"
                                     "e",
                                     "STRASSE",
                                     "!",
                                     "/",
                                     "am",
                                     "Batur",
                                     "\xC4\xB0",
                                     "i\xCC\x87"});
    const QStringList extensions = list({".jpg", ".ARW", ".tar.gz", "", "."});
    std::mt19937 random(19);
    const auto pick = [&](const QStringList& from) { return from[qsizetype(random() % from.size())]; };
    const auto name = [&](int most) {
        QString text;
        const int count = 1 + int(random() % unsigned(most));
        for (int i = 0; i < count; ++i)
            text += pick(pieces);
        return text;
    };

    for (int round = 0; round < 300; ++round) {
        QList<Candidate> candidates;
        const int candidateCount = int(random() % 6);
        for (int c = 0; c < candidateCount; ++c) {
            Candidate candidate{uuid(int(random() % 4)), name(4), {}};
            const int items = int(random() % 4);
            for (int i = 0; i < items; ++i)
                candidate.items.append(name(3) + pick(extensions));
            candidates.append(candidate);
        }
        QStringList exports;
        const int exportCount = int(random() % 12);
        for (int e = 0; e < exportCount; ++e) {
            // Often an item or a title with something after it.
            QString base = name(3);
            if (!candidates.isEmpty() && random() % 2) {
                const Candidate& c = candidates[qsizetype(random() % candidates.size())];
                base = c.items.isEmpty() || random() % 3 == 0 ? c.title : ExportMatcher::stem(c.items.first());
                if (random() % 2)
                    base = base.toUpper();
            }
            exports.append(base + (random() % 2 ? name(2) : QString()) + pick(extensions));
        }
        ASSERT_EQ(ExportMatcher::match(exports, candidates), plainMatch(exports, candidates))
            << "round " << round << ": " << exports.join(QLatin1Char('|')).toStdString();
    }
}

} // namespace export_matcher_test
} // namespace kelvast
