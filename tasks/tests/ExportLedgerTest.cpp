/*
 * Builds small ledgers of exports from literals and checks how they record, offer and serialise
 * them. Entries are told apart by content hash and by place, that is root plus path, and the tests
 * follow both through record and unplanned. The latter filters by posting start, by a never-post
 * list and by the posts passed in, then sorts what is left. Each test owns its ledger, but within
 * a test the steps build on the entries left by the steps before.
 */
#include "tasks/ExportLedger.h"
#include "tasks/Assignment.h"

#include "TasksTestSupport.h"

#include "core/KelvastError.h"

#include <gtest/gtest.h>

namespace kelvast::tasks {

using testing::parse;
using testing::utc;

namespace {

// The path must be a valid relative one, since the optional from strict is dereferenced unchecked.
// It is read as UTF-8 because one test passes an umlaut, while root and hash are plain Latin-1
// text. The root is taken as given and not run through rootID.
ExportLedger::Entry entry(const char* root, const char* path, const char* hash, const QDateTime& seen,
                          std::optional<QString> adventure = std::nullopt)
{
    ExportLedger::Entry e;
    e.ref =
        ExportRef{QString::fromLatin1(root), *RelativePath::strict(QString::fromUtf8(path)), QString::fromLatin1(hash)};
    e.firstSeen = seen;
    e.adventureID = std::move(adventure);
    return e;
}

// All items share one root and the path x.jpg, so a post can be matched to a ledger entry here
// only by its content hash.
Assignment postUsing(const QStringList& hashes)
{
    Assignment a(QUuid::createUuid(), QStringLiteral("Post"), AssignmentFormat::carousel, utc(2026, 1, 1));
    PostPage page;
    for (const QString& hash : hashes)
        page.items << PostItem{
            ExportRef{QStringLiteral("library"), *RelativePath::strict(QStringLiteral("x.jpg")), hash}, PostFocus()};
    a.postPages = {page};
    return a;
}

// Keeps the order of the entries, so one comparison checks both selection and sorting. The view
// returned by unplanned converts to the list this takes.
QStringList hashes(const QList<ExportLedger::Entry>& entries)
{
    QStringList result;
    for (const auto& e : entries)
        result << e.ref.contentHash;
    return result;
}

} // namespace

TEST(ExportLedger, RootIdentifiers)
{
    // The literal pins the derivation itself: another algorithm could satisfy the comparisons
    // below and still give known folders new identifiers.
    EXPECT_EQ(ExportLedger::rootID(QStringLiteral("/")), QStringLiteral("8a5edab28263"));
    const QString plain = ExportLedger::rootID(QStringLiteral("/home/lena/Exporte"));
    EXPECT_EQ(plain.size(), 12);
    EXPECT_EQ(plain, plain.toLower());
    // A trailing slash, a "." segment and a doubled slash do not change the identifier, but letter
    // case does, as the last check shows.
    EXPECT_EQ(ExportLedger::rootID(QStringLiteral("/home/lena/Exporte/")), plain);
    EXPECT_EQ(ExportLedger::rootID(QStringLiteral("/home/lena/./Exporte//")), plain);
    EXPECT_NE(ExportLedger::rootID(QStringLiteral("/home/lena/exporte")), plain);
}

TEST(ExportLedger, RecordingKeepsTheFirstSightingOfAContent)
{
    ExportLedger ledger;
    const auto first = entry("aaaaaaaaaaaa", "a.jpg", "h1", utc(2026, 3, 1));
    ledger.record(first);
    // A known hash is ignored under a new path and also under a new root, so the entry of 1 March
    // stays alone.
    ledger.record(entry("aaaaaaaaaaaa", "kopie.jpg", "h1", utc(2026, 3, 2)));
    ledger.record(entry("bbbbbbbbbbbb", "a.jpg", "h1", utc(2026, 3, 3)));
    EXPECT_EQ(ledger.entries, QList<ExportLedger::Entry>{first});

    const auto second = entry("aaaaaaaaaaaa", "b.jpg", "h2", utc(2026, 3, 4));
    // New content at a.jpg drops the h1 entry of that place and is appended at the end, not put in
    // the old slot. The order is therefore h2, h3.
    const auto replacement = entry("aaaaaaaaaaaa", "a.jpg", "h3", utc(2026, 3, 5));
    ledger.record(second);
    ledger.record(replacement);
    EXPECT_EQ(ledger.entries, (QList<ExportLedger::Entry>{second, replacement}));
    // The same path in another folder is another place.
    ledger.record(entry("library", "b.jpg", "h4", utc(2026, 3, 6)));
    EXPECT_EQ(ledger.entries.size(), 3);
}

TEST(ExportLedger, UnplannedExports)
{
    const QDateTime since = utc(2026, 3, 1, 12);
    ExportLedger ledger;
    // The list is sorted neither by time nor by adventure, so the expected order must come from
    // unplanned.
    ledger.entries = {
        entry("library", "early.jpg", "early", since.addSecs(-1)),
        entry("library", "alpen-2.jpg", "alpen-2", since.addSecs(300), QStringLiteral("2026/Alpen")),
        entry("library", "loose.jpg", "loose", since),
        entry("library", "rom-2.jpg", "rom-2", since.addSecs(200), QStringLiteral("2025/Rom")),
        entry("library", "alpen-1.jpg", "alpen-1", since.addSecs(100), QStringLiteral("2026/Alpen")),
        entry("library", "rom-1.jpg", "rom-1", since.addSecs(100), QStringLiteral("2025/Rom")),
        entry("library", "rom-tie.jpg", "rom-tie", since.addSecs(100), QStringLiteral("2025/Rom")),
        entry("library", "never.jpg", "never", since.addSecs(50)),
        entry("library", "used.jpg", "used", since.addSecs(50)),
        entry("library", "deleted-post.jpg", "deleted-post", since.addSecs(400)),
    };
    ledger.neverPost = {QStringLiteral("never")};
    // Setting deletedAt frees the content again: this hash is offered, while "used" in the live
    // post is held back.
    Assignment deleted = postUsing({QStringLiteral("deleted-post")});
    deleted.deletedAt = utc(2026, 3, 2);
    const QList<Assignment> posts{postUsing({QStringLiteral("used")}), deleted};

    EXPECT_TRUE(ledger.unplanned(posts).isEmpty()) << "nothing is offered before posting starts";
    ledger.postingSince = since;
    // Adventures come in order of their ID, 2025/Rom before 2026/Alpen, each sorted by first
    // sighting, and entries without one follow. Thus "loose" at offset 0 comes after "alpen-2" at
    // 300. The two Rom entries at 100 keep their ledger order. The start is inclusive: "loose" at
    // exactly that time is in, "early" one second before is out.
    EXPECT_EQ(hashes(ledger.unplanned(posts)),
              (QStringList{QStringLiteral("rom-1"), QStringLiteral("rom-tie"), QStringLiteral("rom-2"),
                           QStringLiteral("alpen-1"), QStringLiteral("alpen-2"), QStringLiteral("loose"),
                           QStringLiteral("deleted-post")}));
    EXPECT_EQ(ledger.unplanned(posts).first(), ledger.entries[5]);
}

TEST(ExportLedger, OfferedEntriesStayAsOfferedWhenTheLedgerChanges)
{
    const QDateTime since = utc(2026, 3, 1, 12);
    ExportLedger ledger;
    ledger.postingSince = since;
    ledger.record(entry("library", "b.jpg", "b", since.addSecs(20)));
    ledger.record(entry("library", "a.jpg", "a", since.addSecs(10)));
    const ExportLedger::EntryView offered = ledger.unplanned({});
    const QList<ExportLedger::Entry> before = offered;

    // This removes "a" and appends "a2", which leaves "b" at index 0. The next line therefore
    // alters the entry that was offered last.
    ledger.record(entry("library", "a.jpg", "a2", since.addSecs(5)));
    ledger.entries[0].adventureID = QStringLiteral("2026/Alpen");

    ASSERT_EQ(offered.size(), 2);
    EXPECT_EQ(hashes(offered), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(offered.toList(), before);
    EXPECT_FALSE(offered.last().adventureID) << "a later change of the ledger is not seen";
    QStringList walked;
    for (const ExportLedger::Entry& e : offered)
        walked << e.ref.contentHash;
    EXPECT_EQ(walked, hashes(before));
    // A new call sees both changes: "b" now has an adventure and precedes "a2", although it was
    // first seen 15 seconds later.
    EXPECT_EQ(hashes(ledger.unplanned({})), (QStringList{QStringLiteral("b"), QStringLiteral("a2")}));
}

TEST(ExportLedger, JsonIsStrict)
{
    ExportLedger ledger;
    auto full = entry("8a5edab28263", "Ü/a.mov", "h1", utc(2026, 3, 1, 9, 30), QStringLiteral("2026/Alpen"));
    full.original = *RelativePath::strict(QStringLiteral("2026/Alpen/C0042.MP4"));
    full.pixelWidth = 1080;
    full.pixelHeight = 1920;
    full.captureDate = utc(2026, 2, 27, 7);
    full.rating = 4;
    full.duration = 12.5;
    ledger.entries = {full, entry("library", "b.jpg", "h2", utc(2026, 3, 2))};
    ledger.neverPost = {QStringLiteral("x"), QStringLiteral("y")};
    ledger.postingSince = utc(2026, 2, 15);
    const Json written = ledger;
    EXPECT_EQ(written.get<ExportLedger>(), ledger);
    // 15 February 2026 is 9176 days after the reference date, which makes 792,806,400 seconds. The
    // remaining 32,400 are nine hours, the time of day utc supplies when no hour is passed.
    EXPECT_EQ(written["postingSince"], 792'838'800.0) << "seconds since 2001-01-01";
    // Unset optional values leave no key at all, not even a null.
    EXPECT_EQ(written["entries"][1],
              parse(R"({"ref":{"root":"library","path":"b.jpg","contentHash":"h2"},)"
                    R"("firstSeen":794134800.0})"));
    const ExportLedger empty = parse(R"({"entries":[],"neverPost":[]})").get<ExportLedger>();
    EXPECT_EQ(empty, ExportLedger());
    EXPECT_EQ(Json(ExportLedger()), parse(R"({"entries":[],"neverPost":[]})"));

    // The text stops before the closing brace, so that a row can append one more member to an
    // otherwise valid entry.
    const std::string ref = R"("ref":{"root":"library","path":"b.jpg","contentHash":"h2"},"firstSeen":1)";
    // Each row breaks a single rule, so a missing exception points to the check named in it.
    const struct {
        const char* what;
        std::string json;
    } bad[] = {
        {"no entries", R"({"neverPost":[]})"},
        {"no never-post list", R"({"entries":[]})"},
        {"never-post of numbers", R"({"entries":[],"neverPost":[1]})"},
        {"posting since as text", R"({"entries":[],"neverPost":[],"postingSince":"2026"})"},
        {"entry without first sighting",
         R"({"entries":[{"ref":{"root":"l","path":"b.jpg","contentHash":"h"}}],)"
         R"("neverPost":[]})"},
        {"width as text", R"({"entries":[{)" + ref + R"(,"pixelWidth":"1080"}],"neverPost":[]})"},
        {"fractional rating", R"({"entries":[{)" + ref + R"(,"rating":3.5}],"neverPost":[]})"},
        {"duration as text", R"({"entries":[{)" + ref + R"(,"duration":"12"}],"neverPost":[]})"},
        {"adventure as number", R"({"entries":[{)" + ref + R"(,"adventureID":7}],"neverPost":[]})"},
        {"unsafe original", R"({"entries":[{)" + ref + R"(,"original":"../x.jpg"}],"neverPost":[]})"},
        {"unsafe ref",
         R"({"entries":[{"ref":{"root":"l","path":"/x.jpg","contentHash":"h"},"firstSeen":1}],)"
         R"("neverPost":[]})"},
    };
    for (const auto& b : bad)
        EXPECT_THROW(parse(b.json).get<ExportLedger>(), DecodingError) << b.what;
    // Null counts as an absent optional value. This also shows that the spliced entry text is
    // itself acceptable.
    EXPECT_NO_THROW(parse(R"({"entries":[{)" + ref + R"(,"rating":null}],"neverPost":[]})").get<ExportLedger>());
}

} // namespace kelvast::tasks
