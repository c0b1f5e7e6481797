// Card names that no library path can carry faithfully: names equal but
// for their Unicode form (NFC and NFD "é"), names that are not UTF-8 and
// names with a control character. Each blocks the card as a name clash;
// none is matched, copied under a merged name or counted as checked. The card import runs
// for real: scan, check against the library listing, plan, verified copies,
// rescan and the release judgement.

#include "files/LibraryScanner.h"
#include "files/Posix.h"
#include "files/VerifiedCopier.h"
#include "files/VolumeCheck.h"
#include "ingest/CardReleaseBook.h"
#include "ingest/CardReport.h"
#include "ingest/CardSafety.h"
#include "ingest/CardScanner.h"
#include "ingest/ImportCheck.h"
#include "ingest/ImportPlanner.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

using namespace kelvast;
namespace faults = kelvast::posix::faults;

namespace {

// "é.JPG" in its two Unicode forms; NFD ("e" + U+0301) comes first in byte order.
const std::string kDecomposed = "e\xcc\x81.JPG";
const std::string kComposed = "\xc3\xa9.JPG";

class CardNamesTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    faults::Scope faultScope;
    QString card;
    QString library;

    void SetUp() override
    {
        card = dir.filePath(QStringLiteral("card"));
        library = dir.filePath(QStringLiteral("library"));
        ASSERT_TRUE(QDir().mkpath(card + QStringLiteral("/DCIM/100TEST")));
        ASSERT_TRUE(QDir().mkpath(library));
    }
    // Names that are not UTF-8 cannot be removed through Qt.
    void TearDown() override { std::filesystem::remove_all(dir.path().toStdString()); }

    void cardFile(const std::string& name, const QByteArray& bytes) const
    {
        const std::string full = QFile::encodeName(card).toStdString() + "/DCIM/100TEST/" + name;
        const int fd = ::open(full.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
        ::close(fd);
    }
    static QString text(const std::string& name) { return QStringLiteral("DCIM/100TEST/") + QString::fromUtf8(name); }

    // One import as the card road runs it: the verified copies of the plan.
    // Answers the card items that arrived.
    QList<CardItem> import(const CameraCard& scanned) const
    {
        const QList<LibraryFile> listed = LibraryScanner::scan(library);
        const QList<ImportCheckResult> results = ImportCheck::check(scanned.items, listed, {});
        const ImportPlan plan =
            ImportPlanner::plan(results, *RelativePath::make(QStringLiteral("2026/Alpen")), {}, listed, {});
        const ChosenFolder target{library, VolumeCheck::identityOf(library).value_or(QString())};
        QList<CardItem> arrived;
        for (const ImportStep& step : plan.steps) {
            const auto to = step.destination.url(library);
            EXPECT_TRUE(to) << step.destination.string().toStdString();
            if (!to)
                continue;
            try {
                VerifiedCopier::copy(card + QLatin1Char('/') + step.item.path.string(), *to, target);
                arrived.append(step.item);
            } catch (const KelvastError&) {
            }
        }
        return arrived;
    }

    // The judgement after an import: the card scanned again, checked against
    // the library as listed now, every library file held twice.
    struct Judgement {
        CardSafety::Verdict verdict;
        CardSafety::ReleaseCheck check;
        CardReleaseBook::Change change;
    };
    Judgement judge(const VerifiedCardCopies& copies, const CameraCard& scanned) const
    {
        const QList<LibraryFile> listed = LibraryScanner::scan(library);
        const QList<ImportCheckResult> results = ImportCheck::check(scanned.items, listed, {});
        QHash<RelativePath, qint64> held;
        for (const LibraryFile& file : listed)
            held.insert(file.path, 2);
        const CardSafety::Copies twice = held;
        const CardSafety::Contents contents = copies.contentChecks(scanned.items);
        CardReleaseBook book;
        const CardSafety::ReleaseCheck check = CardSafety::releaseCheck(results, twice, contents);
        return {CardSafety::verdict(results, twice, contents), check,
                book.update(CardIdentity::make(QStringLiteral("UUID-1"), QStringLiteral("Karte"), scanned.items), check,
                            QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC))};
    }

    // Every name below the library, as bytes.
    QList<QByteArray> libraryNames() const
    {
        QList<QByteArray> names;
        QDirIterator it(library, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            names << QFile::encodeName(it.fileName());
        }
        return names;
    }
};

TEST_F(CardNamesTest, NamesNoLibraryPathCanCarryAreNameClashesWithTheirSizes)
{
    cardFile("DSC0001.JPG", "fine");
    cardFile(kDecomposed, "first");
    cardFile(kComposed, "second");
    cardFile("IMG\xff.JPG", "not utf-8");
    cardFile("bad\nname.JPG", "control");
    cardFile("tab\tname.JPG", "control!");
    cardFile("empty.JPG", "");

    const auto scanned = CardScanner::scan(card);
    ASSERT_TRUE(scanned);
    EXPECT_TRUE(scanned->unreadable.isEmpty());
    QStringList clashes;
    for (const RelativePath& p : scanned->nameClashes)
        clashes << p.string();
    std::sort(clashes.begin(), clashes.end());
    const QHash<QString, qint64> refused{
        {text(kComposed), 6},
        {QStringLiteral("DCIM/100TEST/IMG") + QChar(0xFFFD) + QStringLiteral(".JPG"), 9},
        {QStringLiteral("DCIM/100TEST/bad\nname.JPG"), 7},
        {QStringLiteral("DCIM/100TEST/tab\tname.JPG"), 8}};
    QStringList expected = refused.keys();
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(clashes, expected);
    int blocked = 0;
    for (const CardItem& item : scanned->items) {
        const bool isRefused = refused.contains(item.path.string());
        EXPECT_EQ(item.isBlocked, isRefused) << item.path.string().toStdString();
        if (isRefused) {
            EXPECT_EQ(item.size, refused.value(item.path.string())) << item.path.string().toStdString();
        }
        blocked += item.isBlocked ? 1 : 0;
    }
    EXPECT_EQ(blocked, 4);
    EXPECT_EQ(scanned->items.size(), 7);

    // The library listing refuses the same twin and the same undecodable name
    // by the same rule.
    const LibraryScanner::Scan listing = LibraryScanner::scanChecked(card);
    EXPECT_EQ(listing.problems,
              (QStringList{card + QStringLiteral("/DCIM/100TEST/IMG") + QChar(0xFFFD)
                               + QStringLiteral(".JPG: Der Name ist kein gültiger UTF-8-Text und wurde nicht gelesen."),
                           card + QLatin1Char('/') + text(kComposed) + QStringLiteral(": Der Name gleicht „")
                               + QString::fromUtf8(kDecomposed)
                               + QStringLiteral("“ bis auf die Unicode-Form und wurde nicht gelesen.")}));

    // Nothing of the refused names is planned, copied or lands in the library.
    const QList<CardItem> arrived = import(*scanned);
    QStringList arrivedNames;
    for (const CardItem& item : arrived)
        arrivedNames << item.path.string();
    EXPECT_EQ(arrivedNames,
              (QStringList{QStringLiteral("DCIM/100TEST/DSC0001.JPG"), QStringLiteral("DCIM/100TEST/empty.JPG"),
                           text(kDecomposed)}));
    for (const QByteArray& name : libraryNames()) {
        for (const char c : name)
            EXPECT_GE((unsigned char)c, 0x20) << name.toStdString();
    }
    EXPECT_EQ(judge(VerifiedCardCopies{}.recording(arrived), *scanned).verdict.which,
              CardSafety::Verdict::Case::missing);

    // The report: each refused name a name clash with its own size, the rest
    // in the library and on the backup; the summary counts every card file.
    const QList<LibraryFile> listed = LibraryScanner::scan(library);
    CardReport::Input input;
    input.card = *scanned;
    input.identity = CardIdentity::make(QStringLiteral("UUID-1"), QStringLiteral("Karte"), scanned->items);
    input.results = ImportCheck::check(scanned->items, listed, {});
    // What the card session holds after the import: every copy it proved.
    for (const CardItem& item : arrived)
        input.contents.insert(item.path, CardSafety::ContentCheck::identical);
    QSet<Fingerprint> backup;
    for (const LibraryFile& file : listed) {
        const Fingerprint print(file.size, QStringLiteral("digest-") + file.path.string());
        input.fingerprints.insert(file.path, print);
        // The empty file never reaches the backup: nothing to copy.
        if (file.size > 0)
            backup.insert(print);
    }
    input.backup = backup;
    for (const CardItem& item : arrived)
        input.copied.insert(item.path);
    input.libraryName = QStringLiteral("Bibliothek");
    const CardReport report = CardReport::make(input);
    ASSERT_EQ(report.rows.size(), scanned->items.size());
    for (const CardReport::Row& row : report.rows) {
        if (row.cardPath == text(kDecomposed)) {
            // The spelling that was let through is the file that was copied:
            // it reads as secured, under its own library path.
            EXPECT_EQ(row.outcome, CardReport::Outcome::copied);
            EXPECT_EQ(row.size, 5);
            EXPECT_EQ(row.libraryPath, QStringLiteral("2026/Alpen/fotos/100TEST/") + QString::fromUtf8(kDecomposed));
            EXPECT_TRUE(row.isSecured());
        } else if (refused.contains(row.cardPath)) {
            EXPECT_EQ(row.outcome, CardReport::Outcome::nameClash) << row.cardPath.toStdString();
            EXPECT_EQ(row.size, refused.value(row.cardPath)) << row.cardPath.toStdString();
        } else {
            EXPECT_TRUE(row.isSecured()) << row.cardPath.toStdString();
        }
    }
    EXPECT_EQ(report.secured().size() + report.onlyOnCard().size(), report.rows.size());
    EXPECT_EQ(report.summary(),
              QStringLiteral("3 von 7 Dateien liegen geprüft an zwei Orten. 4 liegen nur auf der Karte."));
    EXPECT_EQ(report.remainderSentence(),
              QStringLiteral("4 Dateien heißen wie andere Aufnahmen in der Bibliothek und bleiben auf der Karte."));
}

// The twin card: "é.JPG" twice, equal in size, different in content.
struct TwinCase {
    const char* name;
    bool composedUnreadable;
};

void PrintTo(const TwinCase& c, std::ostream* os)
{
    *os << c.name;
}

struct TwinCardTest : CardNamesTest, ::testing::WithParamInterface<TwinCase> {};

TEST_P(TwinCardTest, ACardWithTwinNamesIsNeverFree)
{
    cardFile(kDecomposed, QByteArray(5000, 'd'));
    cardFile(kComposed, QByteArray(5000, 'c'));
    if (GetParam().composedUnreadable)
        faults::add(faults::fail(faults::Call::open, EACCES).always().onPath(kComposed));

    const auto first = CardScanner::scan(card);
    ASSERT_TRUE(first);
    const QList<CardItem> arrived = import(*first);
    const VerifiedCardCopies copies = VerifiedCardCopies{}.recording(arrived);

    // The twin is never copied, whether it could be read or not: only the
    // first spelling arrives, under its own name.
    QStringList arrivedNames;
    for (const CardItem& item : arrived)
        arrivedNames << item.path.string();
    EXPECT_EQ(arrivedNames, QStringList{text(kDecomposed)});
    QList<QByteArray> files;
    for (const QByteArray& name : libraryNames())
        if (name.endsWith(".JPG"))
            files << name;
    EXPECT_EQ(files, QList<QByteArray>{QByteArray::fromStdString(kDecomposed)});

    const auto again = CardScanner::scan(card);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->nameClashes, QList<RelativePath>{*RelativePath::make(text(kComposed))});
    const Judgement judgement = judge(copies, *again);
    EXPECT_EQ(judgement.verdict, CardSafety::Verdict::missing(1));
    EXPECT_NE(judgement.check, CardSafety::ReleaseCheck::release);
    EXPECT_NE(judgement.change.which, CardReleaseBook::Change::Case::released);

    // Even a record that vouches for both spellings frees nothing.
    const VerifiedCardCopies both = copies.recording(again->items);
    const CardSafety::Contents contents = both.contentChecks(again->items);
    EXPECT_TRUE(contents.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Twins, TwinCardTest,
                         ::testing::Values(TwinCase{"BothReadable", false}, TwinCase{"ComposedUnreadable", true}),
                         [](const ::testing::TestParamInfo<TwinCase>& info) { return std::string(info.param.name); });

} // namespace
