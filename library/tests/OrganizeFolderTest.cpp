#include "library/OrganizeFolder.h"
#include "library/OrganizeLayout.h"
#include "library/OrganizeName.h"
#include "library/OrganizeTemplate.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTimeZone>

#include <cstdlib>
#include <latch>
#include <random>
#include <thread>
#include <vector>

using namespace kelvast;

namespace {

QDateTime utc(int year, int month, int day, int hour = 12, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
}

OrganizeFolder folderWith(std::initializer_list<std::pair<OrganizeKind, int>> counts, const QString& path = {})
{
    OrganizeFolder folder(path);
    for (const auto& [kind, n] : counts)
        for (int i = 0; i < n; ++i)
            folder.add(kind, 10, std::nullopt);
    return folder;
}

} // namespace

TEST(OrganizeNameTest, YearInName)
{
    const struct {
        const char* name;
        std::optional<int> year;
    } cases[] = {
        {"IMG_1989", std::nullopt},
        {"DSC_2101", std::nullopt},
        {"Reise 2100", 2100},
        {"1990", 1990},
        {"1989", std::nullopt},
        {"Japan 2026-11", 2026},
        {"20261103_Japan", 2026},
        {"2026-11-03 Japan", 2026},
        {"202611", std::nullopt},
        {"12026", std::nullopt},
        {"26", std::nullopt},
        {"IMG_0001 2024", 2024}, // "0001" is no year, the next run is
        {"19991231 und 2005", 1999},
        {"", std::nullopt},
        {"Japan", std::nullopt},
        // Numeric characters that are not ASCII digits separate nothing and
        // never parse: full-width and Arabic-Indic digits, a Roman numeral.
        {"\xEF\xBC\x92\xEF\xBC\x90\xEF\xBC\x92\xEF\xBC\x96", std::nullopt}, // "２０２６"
        {"\xD9\xA2\xD9\xA0\xD9\xA2\xD9\xA6", std::nullopt}, // Arabic-Indic 2026
        {"2026\xE2\x85\xAB", std::nullopt}, // "2026Ⅻ": a run of five
        {"\xE2\x85\xAB 2026", 2026},
        {"\xEF\xBC\x92\xEF\xBC\x90\xEF\xBC\x92\xEF\xBC\x96 2025", 2025},
        // A run of eight counts by its first four, whatever the rest is.
        {"2026\xEF\xBC\x91\xEF\xBC\x91\xEF\xBC\x90\xEF\xBC\x93", 2026},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OrganizeName::year(QString::fromUtf8(c.name)), c.year) << c.name;
}

TEST(OrganizeNameTest, TitleFromName)
{
    const struct {
        const char* name;
        const char* title;
    } cases[] = {
        {"2026-11-03 Japan", "Japan"},
        {"2026_Lofoten_Tour", "Lofoten Tour"},
        {"2026", "Ohne Namen"},
        {"2026-11-03", "Ohne Namen"},
        {"", "Ohne Namen"},
        {"Japan", "Japan"},
        {"  Japan\t", "Japan"},
        {"2026 Japan_", "Japan "}, // "_" becomes a space after trimming
        {"2026 -_. Japan 2", "Japan 2"},
        {"2026\tJapan", "Japan"}, // the tab is not dropped, but trimmed
        {"2026 \nJapan", "\nJapan"}, // line breaks are not trimmed
        {"\xEF\xBC\x92\xEF\xBC\x90 Kyoto", "Kyoto"}, // full-width numerals are dropped
        {"\xE2\x85\xAB Akt", "Akt"}, // so is a Roman numeral
        {"#1 Japan", "#1 Japan"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OrganizeName::title(QString::fromUtf8(c.name)), QString::fromUtf8(c.title)) << c.name;
}

TEST(OrganizeFolderTest, AddCountsEveryEntryAndOnlyCountedYears)
{
    OrganizeFolder folder(QStringLiteral("Reise"));
    folder.add(OrganizeKind::photo, 100, std::nullopt);
    EXPECT_EQ(folder.counts.value(OrganizeKind::photo), 1);
    EXPECT_EQ(folder.bytes.value(OrganizeKind::photo), 100);
    EXPECT_TRUE(folder.years.isEmpty());
    EXPECT_FALSE(folder.first);

    // 1990 counts the file but no year; so does an invalid date.
    folder.add(OrganizeKind::photo, 50, utc(1990, 6, 1));
    folder.add(OrganizeKind::photo, 0, QDateTime());
    EXPECT_EQ(folder.counts.value(OrganizeKind::photo), 3);
    EXPECT_EQ(folder.bytes.value(OrganizeKind::photo), 150);
    EXPECT_TRUE(folder.years.isEmpty());
    EXPECT_FALSE(folder.first);

    // 31 December 2025, 23:30 UTC is already 2026 in Berlin.
    folder.add(OrganizeKind::video, 1000, utc(2025, 12, 31, 23, 30));
    EXPECT_EQ(folder.years, (QMap<int, int>{{2026, 1}}));
    EXPECT_EQ(folder.first, utc(2025, 12, 31, 23, 30));

    // 31 December 1990, 23:30 UTC is the first half hour of 1991 in Berlin;
    // half an hour earlier is still 1990.
    folder.add(OrganizeKind::video, 1, utc(1990, 12, 31, 22, 59));
    folder.add(OrganizeKind::video, 1, utc(1990, 12, 31, 23, 30));
    EXPECT_EQ(folder.years, (QMap<int, int>{{1991, 1}, {2026, 1}}));
    EXPECT_EQ(folder.first, utc(1990, 12, 31, 23, 30));

    // A later date leaves `first`; summer time keeps the year.
    folder.add(OrganizeKind::video, 1, utc(2026, 7, 1));
    folder.add(OrganizeKind::video, 1, utc(2240, 5, 1)); // beyond the years worked out in advance
    EXPECT_EQ(folder.years, (QMap<int, int>{{1991, 1}, {2026, 2}, {2240, 1}}));
    EXPECT_EQ(folder.first, utc(1990, 12, 31, 23, 30));

    EXPECT_EQ(folder.totalFiles(), 8);
    EXPECT_EQ(folder.totalBytes(), 1154);
    EXPECT_EQ(folder.count({OrganizeKind::photo, OrganizeKind::photo}), 6);
    EXPECT_EQ(folder.count({OrganizeKind::audio}), 0);
    EXPECT_EQ(folder.count({}), 0);
}

TEST(OrganizeFolderTest, ByteSumsStopAtTheEndOfTheRange)
{
    OrganizeFolder folder;
    folder.add(OrganizeKind::video, std::numeric_limits<qint64>::max(), std::nullopt);
    folder.add(OrganizeKind::video, 5, std::nullopt);
    folder.add(OrganizeKind::photo, 5, std::nullopt);
    EXPECT_EQ(folder.bytes.value(OrganizeKind::video), std::numeric_limits<qint64>::max());
    EXPECT_EQ(folder.totalBytes(), std::numeric_limits<qint64>::max());
}

TEST(OrganizeFolderTest, NameTitleAndYear)
{
    EXPECT_EQ(OrganizeFolder().name(), QString());
    EXPECT_EQ(OrganizeFolder().title(), QStringLiteral("Lose Dateien"));
    EXPECT_EQ(OrganizeFolder(QStringLiteral("Fotos/2026/2026-11-03 Japan")).name(), QStringLiteral("2026-11-03 Japan"));
    EXPECT_EQ(OrganizeFolder(QStringLiteral("Fotos/2026/2026-11-03 Japan")).title(), QStringLiteral("Japan"));
    EXPECT_EQ(OrganizeFolder(QStringLiteral("Fotos/2026/")).name(), QStringLiteral("2026"));
    EXPECT_EQ(OrganizeFolder(QStringLiteral("Fotos/2026")).title(), QStringLiteral("Ohne Namen"));

    // The path wins over the files' dates, the nearest component first.
    OrganizeFolder silvester(QStringLiteral("2025/Silvester Japan"));
    for (int i = 0; i < 3; ++i)
        silvester.add(OrganizeKind::photo, 1, utc(2026, 1, 1));
    EXPECT_EQ(silvester.year(), 2025);
    EXPECT_EQ(OrganizeFolder(QStringLiteral("2024/Japan 2025")).year(), 2025);

    // Otherwise the year with the most files; the earlier among equals.
    OrganizeFolder reise(QStringLiteral("Reise"));
    for (int i = 0; i < 3; ++i) {
        reise.add(OrganizeKind::photo, 1, utc(2024, 5, 1));
        reise.add(OrganizeKind::photo, 1, utc(2023, 5, 1));
    }
    EXPECT_EQ(reise.year(), 2023);
    reise.add(OrganizeKind::photo, 1, utc(2024, 6, 1));
    EXPECT_EQ(reise.year(), 2024);
    EXPECT_EQ(OrganizeFolder(QStringLiteral("Reise")).year(), std::nullopt);
}

TEST(OrganizeFolderTest, MainContent)
{
    using K = OrganizeKind;
    using M = OrganizeFolder::Main;
    const struct {
        const char* what;
        OrganizeFolder folder;
        M main;
    } cases[] = {
        {"catalog and photos", folderWith({{K::lightroomCatalog, 1}, {K::photo, 500}}), M::lightroom},
        {"catalog before project", folderWith({{K::lightroomCatalog, 1}, {K::davinciProject, 1}}), M::lightroom},
        {"project", folderWith({{K::davinciProject, 1}, {K::video, 50}}), M::davinci},
        {"archive", folderWith({{K::davinciArchive, 1}}), M::davinci},
        {"sidecars and proxies", folderWith({{K::sidecar, 4}, {K::proxy, 2}}), M::empty},
        {"caches and previews", folderWith({{K::davinciCache, 1}, {K::lightroomPreviews, 1}}), M::empty},
        {"nothing", OrganizeFolder(), M::empty},
        {"PDF files", folderWith({{K::document, 3}}), M::other},
        {"sidecar and audio", folderWith({{K::sidecar, 3}, {K::audio, 1}}), M::other},
        {"photos only", folderWith({{K::photo, 2}, {K::rawPhoto, 1}}), M::photos},
        {"videos only", folderWith({{K::video, 2}}), M::video},
        {"8 raw, 2 videos", folderWith({{K::rawPhoto, 8}, {K::video, 2}}), M::photos},
        {"7 photos, 3 videos", folderWith({{K::photo, 7}, {K::video, 3}}), M::mixed},
        {"3 photos, 7 videos", folderWith({{K::photo, 3}, {K::video, 7}}), M::mixed},
        {"2 photos, 8 videos", folderWith({{K::photo, 2}, {K::video, 8}}), M::video},
        {"5 and 5", folderWith({{K::photo, 5}, {K::video, 5}}), M::mixed},
        {"71 and 29", folderWith({{K::photo, 71}, {K::video, 29}}), M::photos},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.folder.main(), c.main) << c.what;
}

TEST(OrganizeFolderTest, GroupOfPath)
{
    const struct {
        const char* path;
        int prefix;
        const char* group;
    } cases[] = {
        {"Fotos/2026/2026-11-03 Japan/IMG_1.jpg", 0, "Fotos/2026/2026-11-03 Japan"},
        {"Reisen/Japan/DCIM/IMG_1.jpg", 0, "Reisen"},
        {"2026/Japan/IMG.jpg", 0, "2026/Japan"},
        {"IMG.jpg", 0, ""},
        {"", 0, ""},
        {"/", 0, ""},
        {"Fotos/IMG.jpg", 0, "Fotos"},
        {"2026/2026-05/IMG.jpg", 0, "2026/2026-05"},
        // Area names are skipped whatever their case.
        {"BIBLIOTHEK/Projects/Japan/A/IMG.jpg", 0, "BIBLIOTHEK/Projects/Japan"},
        {"Fotos/2026 Japan/Tag 1/IMG.jpg", 0, "Fotos/2026 Japan"},
        {"Fotos/2026/2026-11-03/Tag 1/IMG.jpg", 0, "Fotos/2026/2026-11-03/Tag 1"},
        // Doubled and outer "/" are no parts.
        {"/Reisen//Japan/DCIM/IMG_1.jpg", 0, "Reisen"},
        // The fixed part is kept whatever it holds.
        {"Kunde/Reisen/Japan/IMG.jpg", 1, "Kunde/Reisen"},
        {"Kunde/Reisen/Japan/IMG.jpg", 2, "Kunde/Reisen/Japan"},
        {"Kunde/Reisen/Japan/IMG.jpg", 3, "Kunde/Reisen/Japan"},
        {"Kunde/Reisen/Japan/IMG.jpg", 9, "Kunde/Reisen/Japan"},
        {"Kunde/Reisen/Japan/IMG.jpg", std::numeric_limits<int>::max(), "Kunde/Reisen/Japan"},
        {"Reisen/Japan/IMG.jpg", -3, "Reisen"},
        // A folder considered whole gets a dummy last component.
        {"Reisen/Japan/DCIM/x", 0, "Reisen"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OrganizeFolder::group(QString::fromUtf8(c.path), c.prefix), QString::fromUtf8(c.group))
            << c.path << " prefix " << c.prefix;
}

TEST(OrganizeFolderTest, GroupIsAPrefixOfTheParentForRandomPaths)
{
    const QStringList pool{
        QStringLiteral("Fotos"),     QStringLiteral("2026"),       QStringLiteral("2026-11-03 Japan"),
        QStringLiteral("2025-01"),   QStringLiteral("Bibliothek"), QStringLiteral("projects"),
        QStringLiteral("Reise"),     QStringLiteral("DCIM"),       QStringLiteral("IMG_0001.JPG"),
        QStringLiteral(""),          QStringLiteral("Café"),       QStringLiteral("20261103"),
        QStringLiteral("2026_Tour"), QStringLiteral("Lightroom"),  QStringLiteral("x"),
    };
    std::mt19937 random(20261103);
    for (int round = 0; round < 5000; ++round) {
        QStringList pieces;
        const int length = int(random() % 8);
        for (int i = 0; i < length; ++i)
            pieces << pool[qsizetype(random() % std::uint32_t(pool.size()))];
        QString path = pieces.join(QLatin1Char('/'));
        if (random() % 4 == 0)
            path.prepend(QLatin1Char('/'));
        const int prefix = int(random() % 6);

        const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        const QString parent = QStringList(parts.mid(0, std::max<qsizetype>(parts.size() - 1, 0))).join(u'/');
        const QString group = OrganizeFolder::group(path, prefix);
        const qsizetype groupParts = group.split(QLatin1Char('/'), Qt::SkipEmptyParts).size();
        EXPECT_TRUE(group.isEmpty() || group == parent || parent.startsWith(group + QLatin1Char('/')))
            << qPrintable(path) << " -> " << qPrintable(group);
        EXPECT_LT(groupParts, std::max<qsizetype>(parts.size(), 1)) << qPrintable(path);
        EXPECT_GE(groupParts, std::min<qsizetype>(prefix, std::max<qsizetype>(parts.size() - 1, 0)))
            << qPrintable(path) << " prefix " << prefix;
    }
}

TEST(OrganizeFolderTest, EqualityAndHashCoverEveryField)
{
    OrganizeFolder a(QStringLiteral("Reise"));
    a.add(OrganizeKind::photo, 5, utc(2024, 1, 5));
    OrganizeFolder b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.first = utc(2020, 1, 1);
    EXPECT_NE(a, b);
    b = a;
    b.add(OrganizeKind::photo, 0, std::nullopt);
    EXPECT_NE(a, b);
    b = a;
    b.years[2030] = 0;
    EXPECT_NE(a, b);
}

// The tables, sets and the calendar are built on first use; eight threads
// that use them at the same moment in a fresh process see what one thread
// sees afterwards.
namespace {

QStringList firstUseResults()
{
    QStringList out;
    const char* names[] = {"IMG_0001.JPG", "Screenshot.png", "A.lrcat", "Katalog.lrcat.zip", "C0001.MP4",
                           "x.flac",       "notes.md",       "R.ARW",   "pexels-1.jpg",      "Café.NEF"};
    for (const char* name : names)
        out << toString(*organizekind::classify(QString::fromUtf8(name), false));
    out << toString(organizekind::classify(QStringLiteral("CacheClip"), true).value_or(OrganizeKind::other));
    OrganizeFolder folder(QStringLiteral("Reise"));
    folder.add(OrganizeKind::photo, 1, utc(2025, 12, 31, 23, 30));
    folder.add(OrganizeKind::photo, 1, utc(1990, 12, 31, 23, 30));
    folder.add(OrganizeKind::photo, 1, utc(2013, 3, 31, 1, 30));
    for (auto it = folder.years.cbegin(); it != folder.years.cend(); ++it)
        out << QString::number(it.key()) + QLatin1Char(':') + QString::number(it.value());
    out << OrganizeFolder::group(QStringLiteral("Fotos/2026/Japan/a.jpg"), 0);
    for (const OrganizeTemplate& t : OrganizeTemplate::all())
        out << t.title << t.audience() << t.rules().last().path << t.guide.last().text;
    out << OrganizeLayout(OrganizeTemplate::ID::ssd, QStringLiteral("Fotos")).tree();
    return out;
}

// Runs the first use on eight threads at once, then once more alone; ends
// the process with 0 when every thread saw the same.
[[noreturn]] void useFirstFromEightThreads()
{
    std::vector<QStringList> results(8);
    std::latch start(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&results, &start, i] {
            start.arrive_and_wait();
            results[std::size_t(i)] = firstUseResults();
        });
    for (std::thread& t : threads)
        t.join();
    const QStringList alone = firstUseResults();
    bool same = alone.size() > 20;
    for (const QStringList& r : results)
        same = same && r == alone;
    std::_Exit(same ? 0 : 1);
}

} // namespace

TEST(OrganizeFirstUseTest, EightThreadsAtOnceSeeWhatOneThreadSees)
{
    // A fresh process (not a fork of this one), so nothing is built yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(useFirstFromEightThreads(), ::testing::ExitedWithCode(0), "");
}
