// The organize cloud check: what stands between the library's order and
// its mirror folder in OneDrive, the verdict and sentence derived from it,
// the groups of files that exist only in OneDrive and their notes, and the
// proposed moves, which never lose or replace a file.

#include "KelvastCloud/OrganizeCloudCheck.h"

#include "core/RelativePath.h"
#include "core/Unicode.h"

#include <QCryptographicHash>
#include <QUuid>

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace kelvast {

using namespace OrganizeCloudCheck;

namespace detail_OrganizeCloudCheckTest {

// Name of the mirror folder in these tests. drive() puts it before each mirror path, while the
// moves, groups and old folders expected below are relative to it. Notes are the exception: their
// folder and source carry the name, as in "Bibliothek/2024/Alpen".
const QString mirrorFolder = QStringLiteral("Bibliothek");

// Builds a fingerprint from a short tag: the hash is the SHA-1 of the tag alone, and the size is
// given separately. Equal tags with equal sizes stand for equal content. The default size is why
// so many expected byte counts below are multiples of 100.
Fingerprint content(const char* tag, qint64 size = 100)
{
    return Fingerprint(
        size, QString::fromLatin1(QCryptographicHash::hash(QByteArray(tag), QCryptographicHash::Sha1).toHex()));
}

// The result of make is dereferenced without a test, so the text has to be a path that make
// accepts.
RelativePath checkPath(const QString& text)
{
    return *RelativePath::make(text);
}

// Reads the literal as UTF-8, which the umlauts, the sharp s and the Kelvin sign in the spelling
// tests need.
RelativePath checkPath(const char* text)
{
    return checkPath(QString::fromUtf8(text));
}

// Keeps the cases below readable as path and content pairs. The paths are taken as given, so the
// same helper serves for library paths, mirror-relative paths and paths from the root of the
// drive.
Listing listing(std::initializer_list<std::pair<const char*, Fingerprint>> entries)
{
    Listing result;
    for (const auto& [text, fingerprint] : entries)
        result.insert(checkPath(text), fingerprint);
    return result;
}

/// A drive holding `mirror` below the mirror folder and `outside` next to it.
RemoteInventory drive(const Listing& mirror, const Listing& outside = {}, QStringList unhashed = {})
{
    // Three kinds of input end up in two lists. `mirror` and `unhashed` are relative to the mirror
    // folder and get its name in front; `outside` already starts at the root of the drive.
    // Unhashed files have no fingerprint, so they go to withoutHash and not into the inventory.
    RemoteInventory result;
    for (auto it = mirror.cbegin(); it != mirror.cend(); ++it)
        result.inventory.insert(checkPath(mirrorFolder + QLatin1Char('/') + it.key().string()), it.value());
    for (auto it = outside.cbegin(); it != outside.cend(); ++it)
        result.inventory.insert(it.key(), it.value());
    for (const QString& text : unhashed)
        result.withoutHash.append(checkPath(mirrorFolder + QLatin1Char('/') + text));
    return result;
}

// Calls check without a ready-made plan, so the uploads come from comparing the two sides. The
// defaults stand for an empty relocation queue, an unknown quota and an unknown listing time; a
// test passes just the part it is about.
Summary checked(const Listing& library, const RemoteInventory& remote, const CloudRelocationQueue& queue = {},
                std::optional<DriveQuota> quota = std::nullopt, std::optional<QDateTime> listedAt = std::nullopt)
{
    return check(library, remote, mirrorFolder, std::nullopt, queue, quota, listedAt);
}

CloudRelocation::Move move(const char* from, const char* to)
{
    return {QString::fromUtf8(from), QString::fromUtf8(to)};
}

// A moment on one fixed day. Only the order of the hours matters to the tests, and UTC keeps that
// order independent of the time zone of the machine.
QDateTime at(int hour)
{
    return QDateTime(QDate(2026, 5, 1), QTime(hour, 0), Qt::UTC);
}

// A queued relocation without a report, which makes it count as pending. A test that needs a
// finished job sets the report afterwards.
CloudRelocation job(int hour, QList<CloudRelocation::Move> moves)
{
    return CloudRelocation(QUuid::createUuid(), at(hour), mirrorFolder, std::move(moves));
}

// Expected group with defaults that match a single file from content(): one file, 100 bytes. The
// parameters are ordered by how often the cases set them, so the state comes before the counts
// here but after them in CloudOnly.
CloudOnly record(const char* groupPath, std::optional<QString> place, CloudOnly::State state, qint64 files = 1,
                 qint64 bytes = 100, bool inLibrary = false, bool hasNote = false)
{
    return {QString::fromUtf8(groupPath), std::move(place), files, bytes, state, inLibrary, hasNote};
}

/// Every text of the summary by its identity, so that spellings of one path
/// compare equal.
Summary byIdentity(Summary summary)
{
    // Replaces a text by its identity in place. The mirror name is not touched, because check
    // receives the same mirrorFolder in each comparison.
    const auto id = [](QString& text) { text = RelativePath::identity(text); };
    for (Folder& folder : summary.uploads)
        id(folder.path);
    for (OldFolder& folder : summary.oldFolders)
        id(folder.path);
    for (CloudOnly& group : summary.cloudOnly) {
        id(group.path);
        // A group without a place in the order has nothing to convert.
        if (group.place)
            id(*group.place);
    }
    for (CloudRelocation::Move& step : summary.moves) {
        id(step.from);
        id(step.to);
    }
    // Uploads of equal size are ordered by path, and the order of two paths can change once they
    // are replaced by their identities. Sorting again by size, then by identity, removes that
    // difference. The other lists are not sorted again, so their order has to agree between
    // spellings by itself.
    std::sort(summary.uploads.begin(), summary.uploads.end(), [](const Folder& a, const Folder& b) {
        return a.bytes != b.bytes ? a.bytes > b.bytes : a.path < b.path;
    });
    return summary;
}

} // namespace detail_OrganizeCloudCheckTest

using namespace detail_OrganizeCloudCheckTest;

// GoogleTest finds PrintTo by argument-dependent lookup when it prints a failed comparison, so the
// function stands in kelvast and not in the detail namespace. A failed move list then reads as
// paths instead of raw bytes.
void PrintTo(const CloudRelocation::Move& step, std::ostream* out)
{
    *out << qPrintable(step.from) << " -> " << qPrintable(step.to);
}

// MARK: - The verdict

TEST(OrganizeCloudCheckTest, EmptyLibraryAndMirrorHaveTheSameOrder)
{
    const Summary summary = checked({}, {});
    EXPECT_EQ(summary.mirror, mirrorFolder);
    EXPECT_EQ(summary.uploadFiles, 0);
    EXPECT_TRUE(summary.uploads.isEmpty());
    EXPECT_TRUE(summary.oldFolders.isEmpty());
    EXPECT_TRUE(summary.moves.isEmpty());
    EXPECT_TRUE(summary.cloudOnly.isEmpty());
    EXPECT_FALSE(summary.free.has_value());
    // Without a quota the free space is unknown, and fits() then has no value instead of saying
    // yes or no. An unknown answer does not hold back the ready verdict below.
    EXPECT_FALSE(summary.fits().has_value());
    EXPECT_FALSE(summary.trashHelps());
    EXPECT_TRUE(summary.isSameStructure());
    EXPECT_EQ(summary.openSteps(), 0);
    EXPECT_EQ(summary.readiness(), (Readiness{Readiness::Kind::ready, 0}));
    EXPECT_EQ(summary.preflight(), QStringLiteral("OneDrive hat die gleiche Ordnung wie die Bibliothek."));
}

// Sets the fields of a default Summary by hand and never calls check, so it covers the derivation
// of verdict and sentence alone. The order of the rules is pending moves, outdated listing,
// missing space, proposed moves, leftovers, ready. Several cases fulfil more than one rule, to
// show which one comes first.
TEST(OrganizeCloudCheckTest, ReadinessAndSentenceTakeTheFirstRuleThatHolds)
{
    using Kind = Readiness::Kind;
    struct Case {
        const char* name;
        // Changes a fresh Summary into the situation of the case; what it leaves alone keeps its
        // default.
        std::function<void(Summary&)> setUp;
        Readiness readiness;
        const char* preflight;
    };
    // The verdict uses only the length of the list, so n copies of one move are enough.
    const auto moves = [](qsizetype n) { return QList<CloudRelocation::Move>(n, move("A/x.jpg", "B/x.jpg")); };
    // The numbers after the path are the files, the bytes and the files that the library has at
    // another place.
    const auto old = [](qsizetype n) { return QList<OldFolder>(n, OldFolder{QStringLiteral("Alt"), 1, 1, 0}); };
    const Case cases[] = {
        {"three open moves",
         [](Summary& s) { s.pendingMoves = 3; },
         {Kind::waitsForMoves, 3},
         "OneDrive zieht noch 3 Umzüge nach."},
        {"one open move",
         [](Summary& s) { s.pendingMoves = 1; },
         {Kind::waitsForMoves, 1},
         "OneDrive zieht noch 1 Umzug nach."},
        {"many open moves",
         [](Summary& s) {
             // Outdated and out of space as well, yet the pending moves decide. The number also
             // shows the German thousands separator: 1200 becomes "1.200".
             s.pendingMoves = 1200;
             s.isOutdated = true;
             s.free = 0;
             s.uploadBytes = 5;
         },
         {Kind::waitsForMoves, 1200},
         "OneDrive zieht noch 1.200 Umzüge nach."},
        {"outdated before no space",
         [](Summary& s) {
             // Five bytes are missing too, but a count based on an old listing says little, so the
             // outdated rule comes first. Its amount stays 0.
             s.isOutdated = true;
             s.free = 0;
             s.uploadBytes = 5;
         },
         {Kind::outdated, 0},
         "OneDrive ist umgezogen. Neu vergleichen, dann steht hier der Stand."},
        {"no space before moves",
         [&](Summary& s) {
             // The amount is what is missing and not what is to be uploaded: 1,500,000,100 minus
             // 100 free gives 1,500,000,000, shown as 1,5 GB in decimal units. The two proposed
             // moves do not get a say before the space is there.
             s.free = 100;
             s.uploadBytes = 1'500'000'100;
             s.moves = moves(2);
         },
         {Kind::noSpace, 1'500'000'000},
         "In OneDrive fehlen 1,5 GB Platz."},
        {"one step",
         [&](Summary& s) {
             // One move and one old folder make one step, not two: old folders do not add to the
             // number.
             s.moves = moves(1);
             s.oldFolders = old(1);
         },
         {Kind::movesFirst, 1},
         "Erst ordnen: 1 Schritt offen."},
        {"two steps", [&](Summary& s) { s.moves = moves(2); }, {Kind::movesFirst, 2}, "Erst ordnen: 2 Schritte offen."},
        {"one old folder",
         [&](Summary& s) {
             // Without a proposed move, an old folder no longer holds back the upload. The
             // sentence counts the folder, not the two misplaced files.
             s.oldFolders = old(1);
             s.misplaced = 2;
         },
         {Kind::leftovers, 0},
         "Hochladen geht an den richtigen Platz. 1 Ordner liegt in OneDrive noch in alter Ordnung."},
        {"two old folders",
         [&](Summary& s) { s.oldFolders = old(2); },
         {Kind::leftovers, 0},
         "Hochladen geht an den richtigen Platz. 2 Ordner liegen in OneDrive noch in alter Ordnung."},
        {"one blocked file",
         [](Summary& s) {
             // With no old folder the sentence names the blocked files: 1 of the 3 misplaced ones.
             s.misplaced = 3;
             s.blocked = 1;
         },
         {Kind::leftovers, 0},
         "Hochladen geht an den richtigen Platz. 1 Datei liegt in OneDrive an anderem Platz."},
        {"blocked files",
         [](Summary& s) {
             s.misplaced = 2;
             s.blocked = 2;
         },
         {Kind::leftovers, 0},
         "Hochladen geht an den richtigen Platz. 2 Dateien liegen in OneDrive an anderem Platz."},
        {"uploads that fit",
         [](Summary& s) {
             // Uploads exactly as large as the free space still fit, so this is the upper bound of
             // the ready verdict.
             s.uploadBytes = 1'500'000;
             s.free = 1'500'000;
         },
         {Kind::ready, 0},
         "OneDrive hat die gleiche Ordnung. Noch 1,5 MB hochzuladen."},
        {"nothing to do", [](Summary&) {}, {Kind::ready, 0}, "OneDrive hat die gleiche Ordnung wie die Bibliothek."},
    };
    for (const Case& c : cases) {
        // A new Summary for each case, so that no field carries over from the case before.
        Summary summary;
        c.setUp(summary);
        EXPECT_EQ(summary.readiness(), c.readiness) << c.name;
        EXPECT_EQ(summary.preflight(), QString::fromUtf8(c.preflight)) << c.name;
    }
}

// Follows a quota of total, used and trash through check. Free is total minus used but not below
// zero: 1000 with 1200 used gives 0. The verdict then carries the missing bytes, with 600 used 500
// - 400 = 100.
TEST(OrganizeCloudCheckTest, QuotaDecidesWhetherUploadsFit)
{
    struct Case {
        std::optional<DriveQuota> quota;
        std::optional<qint64> free;
        qint64 trash;
        std::optional<bool> fits;
        // Whether emptying the trash would close the gap. With 100 bytes missing, a trash of 100
        // is just enough and one of 99 is not. When the upload fits already, as with 500 free, the
        // answer is no even though the trash holds 7 bytes.
        bool trashHelps;
        Readiness readiness;
    };
    using Kind = Readiness::Kind;
    // One upload of 500 bytes.
    const Case cases[] = {
        {std::nullopt, std::nullopt, 0, std::nullopt, false, {Kind::ready, 0}},
        {DriveQuota{1000, 1200, 0}, 0, 0, false, false, {Kind::noSpace, 500}},
        {DriveQuota{1000, 1200, 600}, 0, 600, false, true, {Kind::noSpace, 500}},
        {DriveQuota{1000, 600, 100}, 400, 100, false, true, {Kind::noSpace, 100}},
        {DriveQuota{1000, 600, 99}, 400, 99, false, false, {Kind::noSpace, 100}},
        {DriveQuota{1000, 500, 7}, 500, 7, true, false, {Kind::ready, 0}},
    };
    const Listing library = listing({{"2024/Alpen/a.jpg", content("a", 500)}});
    for (const Case& c : cases) {
        const Summary summary = checked(library, {}, {}, c.quota);
        // Names the case by its used bytes in a failure message; two cases with the same usage
        // share the label.
        const QString label = c.quota ? QString::number(c.quota->used) : QStringLiteral("no quota");
        EXPECT_EQ(summary.uploadBytes, 500);
        EXPECT_EQ(summary.free, c.free) << qPrintable(label);
        EXPECT_EQ(summary.trash, c.trash) << qPrintable(label);
        EXPECT_EQ(summary.fits(), c.fits) << qPrintable(label);
        EXPECT_EQ(summary.trashHelps(), c.trashHelps) << qPrintable(label);
        EXPECT_EQ(summary.readiness(), c.readiness) << qPrintable(label);
    }
}

// MARK: - Uploads

TEST(OrganizeCloudCheckTest, UploadFolderLabels)
{
    // The file name is dropped and the first folders are kept in their own spelling: three below a
    // first folder "projekte" in any letter case, otherwise two. So
    // "Projekte/Kunde/Job/Schnitt/a.mov" gives "Projekte/Kunde/Job", but "2024/Reise/Tag1/a.jpg"
    // gives "2024/Reise". Shorter paths keep what they have, and a file at the root gives an empty
    // label.
    const std::pair<const char*, const char*> cases[] = {
        {"projekte/Kunde/Job/a.mov", "projekte/Kunde/Job"},
        {"Projekte/Kunde/Job/Schnitt/a.mov", "Projekte/Kunde/Job"},
        {"PROJEKTE/Kunde/a.mov", "PROJEKTE/Kunde"},
        {"2024/Reise/Tag1/a.jpg", "2024/Reise"},
        {"2024/a.jpg", "2024"},
        {"a.jpg", ""},
        {"", ""},
    };
    for (const auto& [destination, label] : cases)
        EXPECT_EQ(uploadFolder(QString::fromUtf8(destination)), QString::fromUtf8(label)) << destination;
}

TEST(OrganizeCloudCheckTest, UploadsAreGroupedLargestFirstAndHeldBackByPendingMoves)
{
    // Five of the seven files are uploads, 100 + 50 + 150 + 150 + 10 = 460 bytes. f.jpg is in
    // place, and g.jpg counts as elsewhere because its content already lies in the drive beside
    // the mirror folder.
    const Listing library = listing({
        {"2024/Reise/Tag1/a.jpg", content("a", 100)},
        {"2024/Reise/b.jpg", content("b", 50)},
        {"2023/X/c.jpg", content("c", 150)},
        {"d.jpg", content("d", 150)},
        {"2022/Y/e.jpg", content("e", 10)},
        {"2022/Y/f.jpg", content("f", 20)}, // already in place
        {"2022/Y/g.jpg", content("g", 30)}, // content outside the mirror
    });
    const RemoteInventory remote =
        drive(listing({{"2022/Y/f.jpg", content("f", 20)}}), listing({{"Archiv/g.jpg", content("g", 30)}}));
    CloudRelocationQueue queue;
    // This pending move takes the folder 2024/Reise, where a.jpg and b.jpg would land, so those
    // two uploads are held back. They still count in the upload totals.
    queue.jobs.append(job(9, {move("2024/Reise", "2024/Reise neu")}));
    const Summary summary = checked(library, remote, queue);
    // Three folders have 150 bytes each, so the path decides among them: the empty label of the
    // root comes first, then 2023/X, then 2024/Reise. The smallest folder is last, although its
    // path would sort earlier.
    const QList<Folder> expected{
        {QString(), 1, 150},
        {QStringLiteral("2023/X"), 1, 150},
        {QStringLiteral("2024/Reise"), 2, 150},
        {QStringLiteral("2022/Y"), 1, 10},
    };
    EXPECT_EQ(summary.uploads, expected);
    EXPECT_EQ(summary.uploadFiles, 5);
    EXPECT_EQ(summary.uploadBytes, 460);
    EXPECT_EQ(summary.heldBack, 2);
    EXPECT_EQ(summary.elsewhere, 1);
    EXPECT_EQ(summary.elsewhereBytes, 30);
    EXPECT_EQ(summary.pendingMoves, 1);
    // As long as a relocation is pending, no further moves are proposed.
    EXPECT_TRUE(summary.moves.isEmpty());

    // A plan made elsewhere is taken as it is; copies back are no uploads.
    SyncPlan plan;
    // Of the two transfers, the one from the local side is an upload and the one from the remote
    // side is a copy back. Library and drive are the same as above, but the uploads come from the
    // plan alone: 7 bytes instead of 460.
    plan.transfers.append({Side::local, checkPath("x/y/z/a.jpg"), checkPath("x/y/z/a.jpg"), content("a", 7)});
    plan.transfers.append({Side::remote, checkPath("r.jpg"), checkPath("r.jpg"), content("r", 9)});
    const Summary given = check(library, remote, mirrorFolder, plan, {}, std::nullopt, std::nullopt);
    EXPECT_EQ(given.uploads, (QList<Folder>{{QStringLiteral("x/y"), 1, 7}}));
    EXPECT_EQ(given.uploadBytes, 7);
    EXPECT_EQ(given.heldBack, 0);
}

// MARK: - Relocations

TEST(OrganizeCloudCheckTest, RelocationsStopTheMoveListAndMakeTheListingOutdated)
{
    // A misplaced file and a cloud-only group that could move.
    const Listing library = listing({{"2024/Alpen/a.jpg", content("a")}});
    // Alt holds nothing but the misplaced a.jpg, so it can become 2024/Alpen as a whole. The
    // second file exists only in OneDrive; its place drops the folder between the year and the
    // group, which turns 2024/Import/Meer into 2024/Meer.
    const RemoteInventory remote =
        drive(listing({{"Alt/a.jpg", content("a")}, {"2024/Import/Meer/m.jpg", content("m")}}));
    // The old folder moves whole, and so does the group.
    EXPECT_EQ(checked(library, remote).moves,
              (QList<CloudRelocation::Move>{move("Alt", "2024/Alpen"), move("2024/Import/Meer", "2024/Meer")}));

    CloudRelocationQueue finished;
    finished.jobs.append(job(10, {move("x", "y")}));
    // The report is what makes a job finished. It no longer counts as pending, and instead its
    // time is compared with the time of the listing.
    finished.jobs.last().report = CloudRelocation::Report{1, {}};
    struct Case {
        const char* name;
        std::optional<QDateTime> listedAt;
        bool outdated;
    };
    // The listing has to be strictly later than the finished job at 10 to count as current; one
    // from the same moment may still show the files at their old paths. An unknown listing time is
    // not treated as outdated.
    const Case cases[] = {
        {"listed before", at(9), true},
        {"listed at the same time", at(10), true},
        {"listed after", at(11), false},
        {"unknown listing time", std::nullopt, false},
    };
    for (const Case& c : cases) {
        const Summary summary = checked(library, remote, finished, std::nullopt, c.listedAt);
        EXPECT_EQ(summary.isOutdated, c.outdated) << c.name;
        // An outdated listing withholds both the moves and the notes, since both would rest on
        // paths that may have changed. In the current cases neither list is empty: the library
        // lacks 2024/Meer, so that group gets a note.
        EXPECT_EQ(summary.moves.isEmpty(), c.outdated) << c.name;
        EXPECT_EQ(summary.notes().isEmpty(), c.outdated) << c.name;
        EXPECT_EQ(summary.pendingMoves, 0);
    }

    // Starts from the finished job, so index 0 is done and indices 1 to 3 are pending. They hold 2
    // + 1 + 1 = 4 moves: the count is in moves, not jobs.
    CloudRelocationQueue pending = finished;
    pending.jobs.append(job(11, {move("a", "b"), move("c", "d")}));
    pending.jobs.append(job(12, {move("e", "f")}));
    pending.jobs.append(job(13, {move("g", "h")}));
    // Two pending jobs report a problem, and the one earlier in the queue is shown.
    pending.jobs[2].problem = QStringLiteral("Erstes Problem");
    pending.jobs[3].problem = QStringLiteral("Zweites Problem");
    // Listed at 12, after the finished job at 10, so what empties the move list here is the
    // pending jobs. The open steps are then the four pending moves, even though the drive still
    // has an old folder.
    const Summary waiting = checked(library, remote, pending, std::nullopt, at(12));
    EXPECT_EQ(waiting.pendingMoves, 4);
    EXPECT_EQ(waiting.relocationProblem, QStringLiteral("Erstes Problem"));
    EXPECT_TRUE(waiting.moves.isEmpty());
    EXPECT_EQ(waiting.openSteps(), 4);
    EXPECT_FALSE(waiting.isSameStructure());
    EXPECT_EQ(waiting.readiness(), (Readiness{Readiness::Kind::waitsForMoves, 4}));
}

// MARK: - Placement of library files

TEST(OrganizeCloudCheckTest, FilesWhoseContentLiesElsewhereInTheMirror)
{
    struct Case {
        const char* name;
        Listing library;
        Listing mirror;
        Listing outside;
        // A misplaced file has its content at another path of the mirror. It is blocked when its
        // own path there is taken and no move can help. Elsewhere counts files whose content lies
        // in the drive but not in the visible part of the mirror.
        qint64 misplaced, blocked, elsewhere, elsewhereBytes;
        QList<CloudRelocation::Move> moves;
    };
    // Each copy in the mirror serves one library file at most: with three files and two copies,
    // two are misplaced. A spare copy is left alone when its content is already in place for
    // another library file. When L/x.jpg is taken and L/z.jpg wants the same content, the single
    // copy goes to L/z.jpg and nothing stays blocked. A path with a folder starting with a dot is
    // not part of the mirror, so content found only there counts as elsewhere.
    const Case cases[] = {
        {"empty file and partial copy count nowhere",
         listing({{"L/leer.jpg", content("leer", 0)},
                  {"L/a.jpg.brevlin-partial", content("a")},
                  {"L/b.jpg.brevlin-partial", content("b")}}),
         listing({{"L/leer.jpg.alt", content("leer", 0)}, {"M/a.jpg", content("a")}}),
         listing({{"Archiv/b.jpg", content("b")}}),
         0,
         0,
         0,
         0,
         {}},
        {"own place taken by other content",
         listing({{"L/x.jpg", content("c1")}}),
         listing({{"L/x.jpg", content("c2")}, {"L/y.jpg", content("c1")}}),
         {},
         1,
         1,
         0,
         0,
         {}},
        {"own place taken by a folder",
         listing({{"L/x", content("c1")}}),
         listing({{"L/x/inner.jpg", content("c2")}, {"L/y.jpg", content("c1")}}),
         {},
         1,
         1,
         0,
         0,
         {}},
        {"a blocked count falls away when the content moves for another file",
         listing({{"L/x.jpg", content("c1")}, {"L/z.jpg", content("c1")}}),
         listing({{"L/x.jpg", content("c2")}, {"L/y.jpg", content("c1")}}),
         {},
         1,
         0,
         0,
         0,
         {move("L/y.jpg", "L/z.jpg")}},
        {"another library file with this content is in place",
         listing({{"L/a.jpg", content("c1")}, {"L/b.jpg", content("c1")}}),
         listing({{"L/a.jpg", content("c1")}, {"L/c.jpg", content("c1")}}),
         {},
         0,
         0,
         0,
         0,
         {}},
        {"each copy once, a third file finds none",
         listing({{"L/a.jpg", content("c1")}, {"L/b.jpg", content("c1")}, {"L/c.jpg", content("c1")}}),
         listing({{"L/1.jpg", content("c1")}, {"L/2.jpg", content("c1")}}),
         {},
         2,
         0,
         0,
         0,
         {move("L/1.jpg", "L/a.jpg"), move("L/2.jpg", "L/b.jpg")}},
        // The content comes from B/y.jpg, so B moves whole (A/x.jpg would
        // have moved alone).
        {"a name match by identity wins over order",
         listing({{"L/y.JPG", content("c1")}}),
         listing({{"A/x.jpg", content("c1")}, {"B/y.jpg", content("c1")}}),
         {},
         1,
         0,
         0,
         0,
         {move("B", "L")}},
        {"content only outside the mirror",
         listing({{"L/z.jpg", content("c5", 250)}}),
         {},
         listing({{"Archiv/z.jpg", content("c5", 250)}}),
         0,
         0,
         1,
         250,
         {}},
        {"hidden mirror paths count nowhere",
         listing({{"L/x.jpg", content("c1")}}),
         listing({{"L/.thumbs/x.jpg", content("c1")}, {".Papierkorb/y.jpg", content("c1")}}),
         {},
         0,
         0,
         1,
         100,
         {}},
    };
    for (const Case& c : cases) {
        // Each case gets a hidden file without a hash on top. It has to stay out of the count of
        // unchecked files, which is why that count is 0 throughout.
        const Summary summary = checked(c.library, drive(c.mirror, c.outside, {QStringLiteral(".hidden/u.jpg")}));
        EXPECT_EQ(summary.misplaced, c.misplaced) << c.name;
        EXPECT_EQ(summary.blocked, c.blocked) << c.name;
        EXPECT_EQ(summary.elsewhere, c.elsewhere) << c.name;
        EXPECT_EQ(summary.elsewhereBytes, c.elsewhereBytes) << c.name;
        EXPECT_EQ(summary.moves, c.moves) << c.name;
        EXPECT_EQ(summary.unchecked, 0) << c.name;
    }
}

// MARK: - Old folders and the move list

TEST(OrganizeCloudCheckTest, OldFolderRootIsTheTopmostFolderTheLibraryLacks)
{
    struct Case {
        const char* name;
        Listing library;
        // Topmost folder that the library lacks, then the files below it, their bytes, and how
        // many of them the library has at another place.
        QList<OldFolder> expected;
    };
    // Alt and alt are one folder by identity. Its hashed files have 10 + 20 + 30 = 60 bytes, and
    // the two unhashed ones added below raise the count to 5 files without adding bytes. oben.jpg
    // lies at the root of the mirror and belongs to no folder.
    const Listing mirror = listing({
        {"Alt/2019/x.jpg", content("x", 10)},
        {"Alt/2019/Tag/y.jpg", content("y", 20)},
        {"alt/2019/z.jpg", content("z", 30)},
        {"oben.jpg", content("o", 40)},
    });
    // The root moves down as the library gains folders. Without Alt it is Alt itself; a library
    // folder ALT matches by identity and leaves Alt/2019 as the first missing level; with
    // Alt/2019/Tag present too, nothing is old.
    const Case cases[] = {
        {"no library folder Alt", listing({{"2024/a.jpg", content("x", 10)}}), {{QStringLiteral("Alt"), 5, 60, 1}}},
        {"a library folder Alt without 2019",
         listing({{"ALT/a.jpg", content("y", 20)}}),
         {{QStringLiteral("Alt/2019"), 5, 60, 1}}},
        {"the library has every folder",
         listing({{"Alt/2019/Tag/a.jpg", content("a")}, {"Alt/2019/b.jpg", content("b")}}),
         {}},
    };
    for (const Case& c : cases) {
        const Summary summary =
            checked(c.library,
                    drive(mirror, {}, {QStringLiteral("Alt/2019/ohne.jpg"), QStringLiteral("Alt/2019/Tag/ohne.mov")}));
        EXPECT_EQ(summary.oldFolders, c.expected) << c.name;
        // Files without a hash are counted wherever they lie in the visible mirror, also in the
        // last case, where no old folder is reported.
        EXPECT_EQ(summary.unchecked, 2) << c.name;
    }
}

// A folder moves whole when what lies below it keeps its relative paths under one target, and the
// highest such folder is taken. Otherwise each file the library has elsewhere moves by itself.
TEST(OrganizeCloudCheckTest, OneFolderMoveOrOneMovePerFile)
{
    struct Case {
        const char* name;
        Listing library;
        Listing mirror;
        QList<CloudRelocation::Move> moves;
    };
    // Reisen moves as a whole to 2024 when both its files go there, but with parts for 2024 and
    // 2023 the move goes one level down. A renamed file, a split over two folders or a target
    // around the old folder rules out a folder move. A file without a hash does too, as it would
    // be carried along without its content being known. Single moves out of folders the library
    // has come after those out of old folders.
    const Case cases[] = {
        {"whole old folders into one library folder each",
         listing({{"2024/Island/a.jpg", content("a")},
                  {"2024/Island/Tag 1/b.jpg", content("b")},
                  {"2023/Meer/c.jpg", content("c")}}),
         listing({{"Reisen/Island/a.jpg", content("a")},
                  {"Reisen/Island/Tag 1/b.jpg", content("b")},
                  {"Reisen/Meer/c.jpg", content("c")}}),
         {move("Reisen/Island", "2024/Island"), move("Reisen/Meer", "2023/Meer")}},
        {"an old folder whose parts all go below one folder moves whole",
         listing({{"2024/Island/a.jpg", content("a")}, {"2024/Island/Tag 1/b.jpg", content("b")}}),
         listing({{"Reisen/Island/a.jpg", content("a")}, {"Reisen/Island/Tag 1/b.jpg", content("b")}}),
         {move("Reisen", "2024")}},
        {"the target is an ancestor of the old folder",
         listing({{"2024/Island/a.jpg", content("a")},
                  {"2024/Island/b.jpg", content("b")},
                  {"2024/Island/c.jpg", content("c")}}),
         listing({{"2024/Island/Alt/a.jpg", content("a")},
                  {"2024/Island/Alt/b.jpg", content("b")},
                  {"2024/Island/c.jpg", content("c")}}),
         {move("2024/Island/Alt/a.jpg", "2024/Island/a.jpg"), move("2024/Island/Alt/b.jpg", "2024/Island/b.jpg")}},
        {"files renamed in the library move singly",
         listing({{"2024/Island/a1.jpg", content("a")}, {"2024/Island/b.jpg", content("b")}}),
         listing({{"Reisen/Island/a.jpg", content("a")}, {"Reisen/Island/b.jpg", content("b")}}),
         {move("Reisen/Island/a.jpg", "2024/Island/a1.jpg"), move("Reisen/Island/b.jpg", "2024/Island/b.jpg")}},
        {"files split over two library folders move singly, outside files after the old folders",
         listing({{"2024/Island/a.jpg", content("a")},
                  {"2024/Meer/b.jpg", content("b")},
                  {"2024/Meer/c.jpg", content("c")}}),
         listing({{"Reisen/Island/a.jpg", content("a")},
                  {"Reisen/Island/b.jpg", content("b")},
                  {"2024/Island/c.jpg", content("c")}}),
         {move("Reisen/Island/a.jpg", "2024/Island/a.jpg"), move("Reisen/Island/b.jpg", "2024/Meer/b.jpg"),
          move("2024/Island/c.jpg", "2024/Meer/c.jpg")}},
        {"a file without a hash keeps its folder",
         listing({{"2024/Island/a.jpg", content("a")}}),
         listing({{"Reisen/Island/a.jpg", content("a")}}),
         {move("Reisen/Island/a.jpg", "2024/Island/a.jpg")}},
    };
    for (const Case& c : cases) {
        // The unhashed file is chosen by the start of the case name. If that case is renamed, the
        // file is missing and Reisen no longer has a reason to stay, so the expected single move
        // would not match.
        const QStringList unhashed = QString::fromUtf8(c.name).startsWith(QLatin1String("a file without"))
            ? QStringList{QStringLiteral("Reisen/Island/ohne.mov")}
            : QStringList{};
        const Summary summary = checked(c.library, drive(c.mirror, {}, unhashed));
        EXPECT_EQ(summary.moves, c.moves) << c.name;
        // The number in the verdict is the length of the move list. The old folders that most
        // cases also have do not raise it.
        EXPECT_EQ(summary.readiness(), (Readiness{Readiness::Kind::movesFirst, qint64(c.moves.size())})) << c.name;
    }
}

// MARK: - Files only in OneDrive

TEST(OrganizeCloudCheckTest, CloudOnlyGroupsAndTheirStates)
{
    using State = CloudOnly::State;
    struct Case {
        const char* name;
        Listing library;
        Listing mirror;
        // Expected in the order of their paths, which matters when two groups want the same name:
        // the earlier one claims it. A library file with the same path or the same content keeps a
        // file out of the groups.
        QList<CloudOnly> groups;
        // A group moves as a folder if nothing else lies in it. In the case with Sonst/a.jpg, the
        // library has the content of 2024/Import/Alpen/a.jpg, so that file is not part of the
        // group and the other two move one by one.
        QList<CloudRelocation::Move> moves;
        // The sentences of the groups, in the same order as the groups.
        QStringList status;
    };
    // The common place of most cases. Groups such as 2024/Import/Alpen, 2024/Reisen/Alpen and
    // 2024/Unsortiert/Alpen belong there: the year and the last folder stay, the folder between
    // them falls away.
    const QString alpen = QStringLiteral("2024/Alpen");
    // One taken name keeps a group where it is, with its free files. In the case with four files
    // two collide: y.jpg meets a library folder of that name, and a.jpg/z.jpg needs a folder where
    // the library has a file. Names compare by identity, so X.JPG meets x.jpg. Between groups,
    // Import claims x.jpg and Unsortiert stays, w.jpg included, while Reisen brings another name
    // and still moves. A place that contains the group's own folder gives no move. A note file
    // alone sets hasNote, not inLibrary.
    const Case cases[] = {
        {"content or path the library has is never cloud-only",
         listing({{"2024/Alpen/a.jpg", content("a")}, {"2024/Alpen/b.jpg", content("b1")}}),
         listing({{"Alt/x.jpg", content("a")}, {"2024/Alpen/b.jpg", content("b2")}}),
         {},
         {},
         {}},
        {"outside every group",
         {},
         listing({{"Fotos/Alt/x.jpg", content("x")},
                  {"Fotos/Alt/Tag/y.jpg", content("y")},
                  {"Fotos/z.jpg", content("z", 7)}}),
         {record("Fotos/Alt", std::nullopt, State::unplaced(), 2, 200),
          record("Fotos/z.jpg", std::nullopt, State::unplaced(), 1, 7)},
         {},
         {QStringLiteral("liegt nur in OneDrive, ohne Platz in der Ordnung"),
          QStringLiteral("liegt nur in OneDrive, ohne Platz in der Ordnung")}},
        {"placed, the library folder has the note",
         listing({{"2024/Alpen/Nur in OneDrive.txt", content("note")}}),
         listing({{"2024/Alpen/x.jpg", content("x")}}),
         {record("2024/Alpen", alpen, State::placed(), 1, 100, false, true)},
         {},
         {QStringLiteral("liegt nur in OneDrive, Ordner mit Notiz angelegt")}},
        {"placed, the library folder has other files",
         listing({{"2024/alpen/a.jpg", content("a")}}),
         listing({{"2024/Alpen/x.jpg", content("x")}}),
         {record("2024/Alpen", QStringLiteral("2024/alpen"), State::placed(), 1, 100, true)},
         {},
         {QStringLiteral("Ordner in der Bibliothek, diese Dateien nur in OneDrive")}},
        {"placed, the library lacks the folder",
         {},
         listing({{"2024/Alpen/x.jpg", content("x")}}),
         {record("2024/Alpen", alpen, State::placed())},
         {},
         {QStringLiteral("liegt nur in OneDrive, Ordnen legt den Ordner mit Notiz an")}},
        {"a whole group moves as one folder",
         listing({{"2024/Alpen/a.jpg", content("a")}}),
         listing({{"2024/Import/Alpen/x.jpg", content("x")}, {"2024/Import/Alpen/Tag/y.jpg", content("y")}}),
         {record("2024/Import/Alpen", alpen, State::moves(), 2, 200, true)},
         {move("2024/Import/Alpen", "2024/Alpen")},
         {QStringLiteral("zieht in OneDrive nach 2024/Alpen, zum Ordner in der Bibliothek")}},
        {"a group beside files the library has moves file by file",
         listing({{"2024/Alpen/Nur in OneDrive.txt", content("note")}, {"Sonst/a.jpg", content("a")}}),
         listing({{"2024/Import/Alpen/y.jpg", content("y")},
                  {"2024/Import/Alpen/a.jpg", content("a")},
                  {"2024/Import/Alpen/Tag/x.jpg", content("x")}}),
         {record("2024/Import/Alpen", alpen, State::moves(), 2, 200, false, true)},
         {move("2024/Import/Alpen/Tag/x.jpg", "2024/Alpen/Tag/x.jpg"),
          move("2024/Import/Alpen/y.jpg", "2024/Alpen/y.jpg")},
         {QStringLiteral("zieht in OneDrive nach 2024/Alpen, Ordner mit Notiz angelegt")}},
        {"a group whose place is taken",
         listing({{"2024/Alpen/a.jpg", content("a")}, {"2024/Alpen/y.jpg/b.jpg", content("b")}}),
         listing({{"2024/Import/Alpen/x.jpg", content("x")},
                  {"2024/Import/Alpen/y.jpg", content("y")},
                  {"2024/Import/Alpen/a.jpg/z.jpg", content("z")},
                  {"2024/Import/Alpen/frei.jpg", content("f")}}),
         {record("2024/Import/Alpen", alpen, State::occupied(2), 4, 400, true)},
         {},
         {QStringLiteral("bleibt, wo es ist: In 2024/Alpen liegt schon 2 Dateien mit demselben Namen")}},
        {"one taken name",
         listing({{"2024/Alpen/x.jpg", content("a")}}),
         listing({{"2024/Import/Alpen/X.JPG", content("x")}}),
         {record("2024/Import/Alpen", alpen, State::occupied(1), 1, 100, true)},
         {},
         {QStringLiteral("bleibt, wo es ist: In 2024/Alpen liegt schon 1 Datei mit demselben Namen")}},
        {"two groups with one place: the first claims the names",
         listing({{"2024/Alpen/a.jpg", content("a")}}),
         listing({{"2024/Import/Alpen/x.jpg", content("x1")},
                  {"2024/Unsortiert/Alpen/x.jpg", content("x2")},
                  {"2024/Unsortiert/Alpen/w.jpg", content("w")},
                  {"2024/Reisen/Alpen/v.jpg", content("v")}}),
         {record("2024/Import/Alpen", alpen, State::moves(), 1, 100, true),
          record("2024/Reisen/Alpen", alpen, State::moves(), 1, 100, true),
          record("2024/Unsortiert/Alpen", alpen, State::occupied(1), 2, 200, true)},
         {move("2024/Import/Alpen", "2024/Alpen"), move("2024/Reisen/Alpen", "2024/Alpen")},
         {QStringLiteral("zieht in OneDrive nach 2024/Alpen, zum Ordner in der Bibliothek"),
          QStringLiteral("zieht in OneDrive nach 2024/Alpen, zum Ordner in der Bibliothek"),
          QStringLiteral("bleibt, wo es ist: In 2024/Alpen liegt schon 1 Datei mit demselben Namen")}},
        {"a place around the group's folder",
         {},
         listing({{"2024/Import/Import/x.jpg", content("x")}}),
         {record("2024/Import/Import", QStringLiteral("2024/Import"), State::unplaced())},
         {},
         {QStringLiteral("liegt nur in OneDrive, ohne Platz in der Ordnung")}},
    };
    for (const Case& c : cases) {
        // Called directly and not through check, so the mirror paths carry no mirror folder name.
        // The empty last argument means that there are no files without a hash.
        const auto [groups, moves] = cloudOnlyGroups(c.library, c.mirror, {});
        EXPECT_EQ(groups, c.groups) << c.name;
        EXPECT_EQ(moves, c.moves) << c.name;
        QStringList status;
        for (const CloudOnly& group : groups)
            status << group.status();
        EXPECT_EQ(status, c.status) << c.name;
    }
}

TEST(OrganizeCloudCheckTest, FilesWithoutHashJoinTheirGroupWithoutBytes)
{
    // clip.mov adds a file but no bytes to its group, hence 2 files and 40 bytes, and it does not
    // stop the group from moving as a folder. The other unhashed path is one the library has, so
    // it joins no group.
    const auto [groups, moves] = cloudOnlyGroups(
        listing({{"2024/Alpen/a.jpg", content("a")}}), listing({{"2024/Import/Alpen/x.jpg", content("x", 40)}}),
        {checkPath("2024/Import/Alpen/clip.mov"), checkPath("2024/Alpen/a.jpg")});
    // An assertion that ends the test, because first() needs a list that is not empty.
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups.first().files, 2);
    EXPECT_EQ(groups.first().bytes, 40);
    EXPECT_EQ(moves, (QList<CloudRelocation::Move>{move("2024/Import/Alpen", "2024/Alpen")}));
}

TEST(OrganizeCloudCheckTest, NeedsNoteAndMergedNotes)
{
    using State = CloudOnly::State;
    Summary summary;
    summary.mirror = mirrorFolder;
    // Groups that lie at their place or move there need a note, unless the library folder already
    // has files or a note. Meer has files, See has a note, and the occupied and the unplaced group
    // have no folder to put one in.
    summary.cloudOnly = {
        record("2024/Alpen", QStringLiteral("2024/Alpen"), State::placed(), 2, 20),
        record("2024/Import/Alpen", QStringLiteral("2024/ALPEN"), State::moves(), 3, 30),
        record("2024/Reisen/Alpen", QStringLiteral("2024/Alpen"), State::moves(), 4, 40),
        record("2024/Meer", QStringLiteral("2024/Meer"), State::placed(), 5, 50, true),
        record("2024/See", QStringLiteral("2024/See"), State::placed(), 5, 50, false, true),
        record("2024/Import/See", QStringLiteral("2024/Berg"), State::occupied(1), 6, 60),
        record("Fotos/Alt", std::nullopt, State::unplaced(), 7, 70),
        record("2023/Import/Wald", QStringLiteral("2023/Wald"), State::moves(), 8, 80),
    };
    std::vector<bool> needs;
    for (const CloudOnly& group : summary.cloudOnly)
        needs.push_back(group.needsNote());
    EXPECT_EQ(needs, (std::vector<bool>{true, true, true, false, false, false, false, true}));

    // One note per place, compared by identity, so 2024/ALPEN joins 2024/Alpen: 2 + 3 + 4 = 9
    // files and 20 + 30 + 40 = 90 bytes. The spelling is that of the first group, and the source
    // is the first group that moves, Import/Alpen and not Reisen/Alpen. Notes follow the order of
    // their first groups, so 2023/Wald is second.
    const QList<OrganizeCloudOnly::Note> expected{
        {QStringLiteral("2024/Alpen"), QStringLiteral("Bibliothek/2024/Alpen"),
         QStringLiteral("Bibliothek/2024/Import/Alpen"), 9, 90},
        {QStringLiteral("2023/Wald"), QStringLiteral("Bibliothek/2023/Wald"),
         QStringLiteral("Bibliothek/2023/Import/Wald"), 8, 80},
    };
    EXPECT_EQ(summary.notes(), expected);

    summary.isOutdated = true;
    EXPECT_TRUE(summary.notes().isEmpty());
}

TEST(OrganizeCloudCheckTest, PlacedCloudOnlyPlacesAreNoOldFolders)
{
    // 2024/Alpen lies only in OneDrive, at its place: no old folder, a note.
    const Summary summary =
        checked(listing({{"2024/Meer/a.jpg", content("a")}}),
                drive(listing({{"2024/Meer/a.jpg", content("a")}, {"2024/Alpen/Tag 1/x.jpg", content("x")}})));
    // The library has no folder 2024/Alpen, which alone would make it an old folder. As the place
    // of a cloud-only group it is exempt and does not disturb the equal structure.
    EXPECT_TRUE(summary.oldFolders.isEmpty());
    EXPECT_TRUE(summary.isSameStructure());
    EXPECT_EQ(summary.readiness(), (Readiness{Readiness::Kind::ready, 0}));
    // The note has no source folder, because the group already lies at its place and nothing
    // moves.
    EXPECT_EQ(summary.notes(),
              (QList<OrganizeCloudOnly::Note>{
                  {QStringLiteral("2024/Alpen"), QStringLiteral("Bibliothek/2024/Alpen"), std::nullopt, 1, 100}}));
}

// MARK: - Identity and equality

TEST(OrganizeCloudCheckTest, SpellingsOfOnePathGiveOneSummary)
{
    // A library in composed form and its mirror: in place, misplaced, an
    // old folder, a cloud-only group and an upload.
    const Listing library = listing({
        {"2024/Café/a.jpg", content("a")},
        {"2024/Café/Straße/b.jpg", content("b")},
        {"2024/Café/c.jpg", content("c")},
        {"2024/Ölberg/d.jpg", content("d")},
    });
    const Listing mirror = listing({
        {"2024/Café/a.jpg", content("a")},
        {"Früher/Café/Straße/b.jpg", content("b")},
        {"Früher/Café/c.jpg", content("c")},
        {"2024/Import/Ölberg/e.jpg", content("e")},
    });
    // Rebuilds a listing with each path passed through `spell`; the fingerprints stay the same, so
    // a different summary can only come from the spelling.
    const auto spelled = [](const Listing& source, const std::function<QString(const QString&)>& spell) {
        Listing result;
        for (auto it = source.cbegin(); it != source.cend(); ++it)
            result.insert(checkPath(spell(it.key().string())), it.value());
        return result;
    };
    // Decomposing splits é and Ö into a letter and a combining mark. Upper case can turn the sharp
    // s into SS, which changes the length of a path, so neither a plain comparison nor one by
    // letter case would be enough.
    const std::pair<const char*, std::function<QString(const QString&)>> spellings[] = {
        {"as written", [](const QString& text) { return text; }},
        {"decomposed", [](const QString& text) { return unicode::nfd(text); }},
        {"upper case", [](const QString& text) { return unicode::uppercase(text); }},
        {"lower case, decomposed", [](const QString& text) { return unicode::nfd(unicode::lowercase(text)); }},
    };
    // Checks first that the reference has something of each kind. The old folders are Früher and
    // 2024/Import, the group is 2024/Import/Ölberg, the upload is d.jpg, and there is one move for
    // the old files and one for the group.
    const Summary reference = byIdentity(checked(library, drive(mirror)));
    EXPECT_EQ(reference.moves.size(), 2);
    EXPECT_EQ(reference.oldFolders.size(), 2);
    EXPECT_EQ(reference.cloudOnly.size(), 1);
    EXPECT_EQ(reference.uploadFiles, 1);
    for (const auto& [name, spell] : spellings) {
        // Respells one side at a time. With both sides respelled alike, their texts would match
        // even without identities.
        EXPECT_EQ(byIdentity(checked(library, drive(spelled(mirror, spell)))), reference) << "mirror " << name;
        EXPECT_EQ(byIdentity(checked(spelled(library, spell), drive(mirror))), reference) << "library " << name;
    }
}

TEST(OrganizeCloudCheckTest, PathsSpelledApartOnEachSideMeetByIdentity)
{
    // Plain ASCII paths in other letter cases, and paths whose folded form
    // is plain ASCII (Kelvin sign, sharp s), meet the library's spelling.
    const Listing library = listing({
        {"2024/Reise/Tag 1/IMG_1.jpg", content("a")},
        {"2024/Reise/Tag 1/IMG_2.jpg", content("b")},
        {"2024/Kiel/c.jpg", content("c")},
        {"2024/Strasse/d.jpg", content("d")},
        {"2024/Kiel/Hafen/f.jpg", content("f")},
    });
    // Gives one file for each path through the check: in place, misplaced below Alt, a group to be
    // moved, and a group at its place, Hafen/g.jpg. The library's f.jpg is missing here and
    // becomes the upload.
    const Listing asWritten = listing({
        {"2024/Reise/Tag 1/IMG_1.jpg", content("a")},
        {"Alt/Reise/IMG_2.jpg", content("b")},
        {"2024/Kiel/c.jpg", content("c")},
        {"2024/Strasse/d.jpg", content("d")},
        {"2024/Import/Kiel/e.jpg", content("e")},
        {"2024/Kiel/Hafen/g.jpg", content("g")},
    });
    // The same files in the same order, with other spellings. The Kelvin sign folds to a plain k,
    // so that folder is still Kiel, and STRAßE folds to the same text as Strasse.
    const Listing respelled = listing({
        {"2024/REISE/tag 1/img_1.JPG", content("a")},
        {"ALT/reise/Img_2.jpg", content("b")},
        {"2024/\u212Aiel/C.jpg", content("c")},
        {"2024/STRAßE/d.jpg", content("d")},
        {"2024/IMPORT/kiel/E.jpg", content("e")},
        {"2024/kiel/HAFEN/g.jpg", content("g")},
    });
    const Summary reference = byIdentity(checked(library, drive(asWritten)));
    EXPECT_EQ(reference.misplaced, 1);
    EXPECT_EQ(reference.oldFolders.size(), 2);
    EXPECT_EQ(reference.cloudOnly.size(), 2);
    EXPECT_EQ(reference.uploadFiles, 1);
    EXPECT_EQ(byIdentity(checked(library, drive(respelled))), reference);
    // Swaps the roles, so the unusual spellings are now on the library side and the library's
    // listing is the mirror. Both results are taken by identity, because their texts follow the
    // differing library spellings.
    EXPECT_EQ(byIdentity(checked(respelled, drive(library))), byIdentity(checked(asWritten, drive(library))));
}

TEST(OrganizeCloudCheckTest, OfTwoSpellingsOfTheMirrorFolderTheFirstInTextOrderCounts)
{
    // "BIBLIOTHEK" sorts before "Bibliothek": its file is the mirror's, and
    // the other one's content lies elsewhere in the drive.
    const Listing library = listing({{"2024/a.jpg", content("a")}});
    // Built by hand because drive() writes one spelling of the mirror folder only.
    RemoteInventory remote;
    remote.inventory.insert(checkPath("Bibliothek/2024/a.jpg"), content("a"));
    remote.inventory.insert(checkPath("BIBLIOTHEK/2024/a.jpg"), content("x"));
    const Summary summary = checked(library, remote);
    EXPECT_EQ(summary.elsewhere, 1);
    // Nothing to upload, although the mirror holds other content at this path: the content of
    // a.jpg is already in the drive, in the folder that does not count as the mirror. The file
    // with content "x" is not cloud-only, since the library has its path.
    EXPECT_EQ(summary.uploadFiles, 0);
    EXPECT_EQ(summary.misplaced, 0);
    EXPECT_TRUE(summary.cloudOnly.isEmpty());

    // With the first spelling gone, the other one is taken as the mirror. The same file that was
    // elsewhere is now in place.
    remote.inventory.remove(checkPath("BIBLIOTHEK/2024/a.jpg"));
    const Summary inPlace = checked(library, remote);
    EXPECT_EQ(inPlace.elsewhere, 0);
    EXPECT_TRUE(inPlace.isSameStructure());
}

TEST(OrganizeCloudCheckTest, AFileWithoutHashAtAHashedFilesPathNeverMoves)
{
    // The mirror folder in two letter cases: one spelling lists "Alt/a.jpg"
    // with its hash, the other without. Only the hashed file moves, once.
    const Listing library = listing({{"2024/a.jpg", content("a")}});
    RemoteInventory remote;
    remote.inventory.insert(checkPath("Bibliothek/Alt/a.jpg"), content("a"));
    // b.jpg is unknown to the library, so Alt does not consist of misplaced files alone, and a.jpg
    // has to move by itself.
    remote.inventory.insert(checkPath("Bibliothek/Alt/b.jpg"), content("b"));
    remote.withoutHash.append(checkPath("BIBLIOTHEK/Alt/a.jpg"));
    const Summary summary = checked(library, remote);
    EXPECT_EQ(summary.misplaced, 1);
    EXPECT_EQ(summary.unchecked, 1);
    // Counts the moves that start at this path instead of just looking for one. A second step for
    // the unhashed entry would find the file gone or take the wrong one.
    const qsizetype fromA = std::count_if(summary.moves.cbegin(), summary.moves.cend(),
                                          [](const auto& step) { return step.from == QStringLiteral("Alt/a.jpg"); });
    EXPECT_EQ(fromA, 1);
    EXPECT_TRUE(summary.moves.contains(move("Alt/a.jpg", "2024/a.jpg")));
}

TEST(OrganizeCloudCheckTest, TheSameInputsInAnotherOrderGiveAnEqualSummary)
{
    // Vectors keep the order of insertion under control, so that build() can fill the listings
    // forwards or backwards from the same entries.
    std::vector<std::pair<RelativePath, Fingerprint>> libraryEntries;
    std::vector<std::pair<RelativePath, Fingerprint>> driveEntries;
    for (int i = 0; i < 300; ++i) {
        const QByteArray tag = QByteArray::number(i);
        const QString name = QStringLiteral("%1/Reise %2/IMG_%3.jpg").arg(2020 + i % 5).arg(i % 7).arg(i);
        libraryEntries.emplace_back(checkPath(name), content(tag.constData(), 100 + i));
        // Splits the 300 files into thirds: remainder 0 lies in place, remainder 1 in one of four
        // old folders, and remainder 2 is missing in the drive and becomes an upload. The running
        // number in the name keeps the paths apart.
        if (i % 3 == 0)
            driveEntries.emplace_back(checkPath(QStringLiteral("Bibliothek/") + name),
                                      content(tag.constData(), 100 + i));
        else if (i % 3 == 1)
            driveEntries.emplace_back(checkPath(QStringLiteral("Bibliothek/Alt %1/IMG_%2.jpg").arg(i % 4).arg(i)),
                                      content(tag.constData(), 100 + i));
        // Adds 28 files that exist only in OneDrive, for i = 0, 11, 22 up to 297. Their tags start
        // with "cloud", so their content matches no library file.
        if (i % 11 == 0)
            driveEntries.emplace_back(
                checkPath(QStringLiteral("Bibliothek/%1/Nur Cloud %2/x%3.jpg").arg(2020 + i % 5).arg(i % 2).arg(i)),
                content(("cloud" + tag).constData()));
    }
    // Changes the order of insertion and the reserved size. Both can change the order in which the
    // containers are walked, and the summary must not depend on that.
    const auto build = [&](bool reversed, qsizetype reserve) {
        Listing library;
        RemoteInventory remote;
        library.reserve(reserve);
        remote.inventory.reserve(reserve);
        auto l = libraryEntries;
        auto d = driveEntries;
        if (reversed) {
            std::reverse(l.begin(), l.end());
            std::reverse(d.begin(), d.end());
        }
        for (const auto& [key, value] : l)
            library.insert(key, value);
        for (const auto& [key, value] : d)
            remote.inventory.insert(key, value);
        return checked(library, remote);
    };
    const Summary first = build(false, 0);
    // Three lists have to hold something, or the comparisons below would hold for empty summaries
    // too.
    EXPECT_FALSE(first.moves.isEmpty());
    EXPECT_FALSE(first.cloudOnly.isEmpty());
    EXPECT_FALSE(first.uploads.isEmpty());
    EXPECT_EQ(build(true, 5000), first);
    // The same order of insertion as the reference, with only the reserved size changed.
    EXPECT_EQ(build(false, 100'000), first);
}

// MARK: - Moves never lose or replace a file

namespace detail_OrganizeCloudCheckTest {

/// A drive below the mirror folder as the relocation replays moves: a
/// missing source is skipped, a folder merges into an existing one, a taken
/// name is never replaced.
struct ModelDrive {
    /// Path → content tag; unhashed files carry an empty tag.
    std::map<QString, QString> files;

    // Finds a file by identity. The map is sorted by the text as written, so a lookup by key would
    // miss other spellings, and the whole map is searched instead. `id` has to be an identity
    // already.
    std::optional<std::map<QString, QString>::iterator> fileAt(const QString& id)
    {
        for (auto it = files.begin(); it != files.end(); ++it)
            if (RelativePath::identity(it->first) == id)
                return it;
        return std::nullopt;
    }

    // Folders are not stored; one exists as long as a file lies below it. The added slash keeps
    // "L/x" from matching "L/xy.jpg".
    bool isFolder(const QString& id) const
    {
        for (const auto& entry : files)
            if (RelativePath::identity(entry.first).startsWith(id + QLatin1Char('/')))
                return true;
        return false;
    }

    /// Whether a file may land at `to`: no file or folder there, no file
    /// where one of its folders should be.
    bool isFree(const QString& to)
    {
        const QString id = RelativePath::identity(to);
        if (fileAt(id) || isFolder(id))
            return false;
        // Looks at each folder above the target: for "a/b/c.jpg" these are "a" and "a/b". The loop
        // ends when indexOf finds no further slash and returns -1.
        for (qsizetype slash = id.indexOf(QLatin1Char('/')); slash > 0; slash = id.indexOf(QLatin1Char('/'), slash + 1))
            if (fileAt(id.left(slash)))
                return false;
        return true;
    }

    /// Returns how many files were moved.
    int apply(const CloudRelocation::Move& step)
    {
        const QString from = RelativePath::identity(step.from);
        // A file at the source path is tried first; without one the step is read as a folder move.
        // If nothing lies there at all, the folder branch collects nothing and returns 0.
        if (const auto file = fileAt(from)) {
            if (!isFree(step.to))
                return 0;
            // The tag is copied before the erase, which makes the iterator invalid.
            const QString tag = (*file)->second;
            files.erase(*file);
            files.emplace(step.to, tag);
            return 1;
        }
        int moved = 0;
        // Collected as copies first, because the loop below erases and inserts in the map it would
        // otherwise be walking.
        std::vector<std::pair<QString, QString>> below;
        for (const auto& entry : files)
            if (RelativePath::identity(entry.first).startsWith(from + QLatin1Char('/')))
                below.push_back(entry);
        for (const auto& [source, tag] : below) {
            // Keeps the file's own spelling below the folder: with "Reisen" to "2024",
            // "Reisen/Island/a.jpg" becomes "2024/Island/a.jpg". Cutting by the length of
            // step.from needs the folder to be equally long in both spellings, which holds for the
            // plain ASCII names used in this test.
            const QString target = step.to + source.mid(step.from.size());
            // Looks at the current state, with the files this step has already moved, so two
            // sources cannot end up at one name.
            if (!isFree(target))
                continue; // the file stays where it was
            files.erase(source);
            files.emplace(target, tag);
            ++moved;
        }
        return moved;
    }
};

} // namespace detail_OrganizeCloudCheckTest

TEST(OrganizeCloudCheckTest, ProposedMovesNeverLoseOrReplaceAFileAndLeavePlacedFilesAlone)
{
    // Twelve fixed seeds give random but repeatable libraries and drives. For each one the
    // proposed moves are carried out on the model, and the files before and after are compared.
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 random(seed);
        // A number from 0 to n - 1, so n has to be above zero.
        const auto pick = [&](int n) { return int(random() % unsigned(n)); };
        Listing library;
        ModelDrive model;
        // The first fingerprint of a tag stays, because emplace does not overwrite. Files that
        // share a tag therefore share their size too, even though a new size is drawn each time.
        std::map<QString, Fingerprint> contents; // tag → fingerprint
        QStringList outside; // tags lying in the drive beside the mirror folder
        const QStringList trips{QStringLiteral("Alpen"), QStringLiteral("Meer"), QStringLiteral("Wald"),
                                QStringLiteral("Stadt")};
        for (int i = 0; i < 60; ++i) {
            const QString year = QString::number(2022 + pick(3));
            const QString trip = trips.at(pick(trips.size()));
            const QString day = pick(2) ? QStringLiteral("/Tag %1").arg(pick(3)) : QString();
            // Only 40 names for 60 files, so the same path can come up twice. The later file then
            // replaces the earlier one in the library, while the earlier content may stay in the
            // drive.
            const QString name = QStringLiteral("IMG_%1.jpg").arg(pick(40));
            const QString file = year + QLatin1Char('/') + trip + day + QLatin1Char('/') + name;
            // Some recordings share one content.
            const QString tag = pick(8) == 0 ? QStringLiteral("gleich%1").arg(pick(3)) : QStringLiteral("c%1").arg(i);
            contents.emplace(tag, content(tag.toUtf8().constData(), 100 + pick(1000)));
            library.insert(checkPath(file), contents.at(tag));
            QString place;
            // Two of six outcomes put the file at its own place; one each regroups it, moves it
            // singly, puts it outside the mirror or leaves it out of the drive.
            switch (pick(6)) {
            case 0:
            case 1:
                place = file;
                break;
            case 2: // regrouped under an older order, names kept
                // Swaps year and trip below Alt and writes the trip in capitals half of the time,
                // so that one old folder turns up in two letter cases.
                place = QStringLiteral("Alt/") + (pick(2) ? trip.toUpper() : trip) + QLatin1Char('/') + year + day
                    + QLatin1Char('/') + name;
                break;
            case 3: // moved singly, sometimes renamed
                place = QStringLiteral("Lose/") + (pick(2) ? name : QStringLiteral("x%1.jpg").arg(i));
                break;
            case 4: // only outside the mirror
                outside << tag;
                break;
            default: // not in OneDrive
                break;
            }
            // The drive has to start in a possible state: no two files with one identity, and no
            // file where a folder is needed. The library keeps its entry, so the file is simply
            // missing in the drive at that place.
            if (!place.isEmpty() && !model.isFree(place))
                continue;
            if (!place.isEmpty())
                model.files.emplace(place, tag);
        }
        // Files only in OneDrive, some without a hash.
        for (int i = 0; i < 12; ++i) {
            // Import folders below a year have a place in the order and can move; those below
            // Fremd have none and stay.
            const QString folder = pick(2) ? QStringLiteral("2023/Import/%1").arg(trips.at(pick(trips.size())))
                                           : QStringLiteral("Fremd/%1").arg(pick(3));
            const QString file = folder + QStringLiteral("/nur_%1.jpg").arg(i);
            if (!model.isFree(file))
                continue;
            // About a quarter gets an empty tag, the model's sign for a file without a hash.
            if (pick(4) == 0) {
                model.files.emplace(file, QString());
            } else {
                const QString tag = QStringLiteral("wolke%1").arg(i);
                contents.emplace(tag, content(tag.toUtf8().constData()));
                model.files.emplace(file, tag);
            }
        }
        // Reads the model anew at each call, so the same function gives the listing before and
        // after the moves. The files outside are numbered by their position, which gives repeated
        // tags a path each.
        const auto remote = [&]() {
            RemoteInventory result;
            for (const auto& [file, tag] : model.files)
                if (tag.isEmpty())
                    result.withoutHash.append(checkPath(mirrorFolder + QLatin1Char('/') + file));
                else
                    result.inventory.insert(checkPath(mirrorFolder + QLatin1Char('/') + file), contents.at(tag));
            for (qsizetype i = 0; i < outside.size(); ++i)
                result.inventory.insert(checkPath(QStringLiteral("Archiv/%1.jpg").arg(i)), contents.at(outside.at(i)));
            std::sort(result.withoutHash.begin(), result.withoutHash.end());
            return result;
        };
        // The library files that lie in the model at their own path with their own content. The
        // empty tag is ruled out before the lookup, because `contents` has no entry for it and
        // at() would throw.
        const auto inPlace = [&]() {
            QSet<QString> result;
            for (auto it = library.cbegin(); it != library.cend(); ++it)
                if (const auto file = model.fileAt(it.key().identity());
                    file && !(*file)->second.isEmpty() && contents.at((*file)->second) == it.value())
                    result.insert(it.key().identity());
            return result;
        };

        const Summary first = checked(library, remote());
        // A multiset, because tags repeat: a plain set would not notice if one of two equal copies
        // were lost.
        const std::multiset<QString> before = [&] {
            std::multiset<QString> tags;
            for (const auto& entry : model.files)
                tags.insert(entry.second);
            return tags;
        }();
        const QSet<QString> placedBefore = inPlace();
        int moved = 0;
        // Carried out in the order of the list, since an earlier move can take the name or the
        // source of a later one.
        for (const CloudRelocation::Move& step : first.moves)
            moved += model.apply(step);
        std::multiset<QString> after;
        for (const auto& entry : model.files)
            after.insert(entry.second);
        EXPECT_EQ(after, before) << "seed " << seed; // nothing lost, nothing replaced
        const QSet<QString> placedAfter = inPlace();
        // Tests for a subset: what lay in place before still does, and more may have joined.
        EXPECT_TRUE(placedAfter.contains(placedBefore)) << "seed " << seed;
        // More misplaced than blocked files means that at least one can move, so the number of
        // files in place has to grow.
        if (first.misplaced > first.blocked) {
            EXPECT_GT(placedAfter.size(), placedBefore.size()) << "seed " << seed;
        }
        // Without this, an empty move list would pass the checks for lost and replaced files.
        EXPECT_GT(moved, 0) << "seed " << seed;

        // A second check on the changed drive, as after a new listing. It may propose further
        // moves, but it must not find more misplaced files than the first.
        const Summary second = checked(library, remote());
        EXPECT_LE(second.misplaced, first.misplaced) << "seed " << seed;
        for (const CloudRelocation::Move& step : second.moves) {
            const QString from = RelativePath::identity(step.from);
            EXPECT_FALSE(placedAfter.contains(from)) << "seed " << seed << ": " << qPrintable(step.from);
            // A step could also carry off a placed file by moving a folder above it, so the source
            // is compared as a folder prefix as well as a file path.
            for (const QString& placed : placedAfter)
                EXPECT_FALSE(placed.startsWith(from + QLatin1Char('/')))
                    << "seed " << seed << ": " << qPrintable(step.from) << " holds " << qPrintable(placed);
        }
    }
}

} // namespace kelvast
