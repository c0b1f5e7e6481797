/*
 * Tests the sheet stored as .kelvast/werkbank.json inside a library folder: what its constructor
 * keeps, how it is encoded and decoded, and when a write is skipped. A write answers true only if
 * the file was replaced; unchanged content is skipped until 900 seconds after the stored stamp,
 * and a file that cannot be read counts as absent. The tests that touch files share a fixture with
 * a fresh folder for each, and many start from the same sample sheet and change one thing in it.
 * File contents are checked as text as well as by reading them back.
 */
#include "tasks/WorkbenchExchangeSheet.h"

#include "AssignmentFixtures.h"
#include "TasksTestSupport.h"

#include "files/SafeReader.h"

#include "core/DistantDates.h"
#include "core/PosixError.h"
#include "testsupport/TestHelpers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

#include <sys/stat.h>

using namespace kelvast;
using namespace kelvast::tasks;
using namespace kelvast::tasks::WorkbenchExchange;
using kelvast::tasks::testing::utc;
using kelvast::tasks::testing::uuid;

namespace detail_workbench_sheet_test {

// The caption carries a slash and typographic quotes, so a sheet built from it exercises escaping
// and UTF-8 on its way through the file.
Assignment sheetAssignment(const char* id, const char* title, AssignmentStatus status = AssignmentStatus::planned)
{
    Assignment a(uuid(id), QString::fromUtf8(title), AssignmentFormat::reel, utc(2026, 4, 1, 8));
    a.status = status;
    a.caption = QStringLiteral("Sonnenaufgang / Grat „oben“");
    return a;
}

BrandProfile sheetBrand(const char* id, const char* name, bool archived = false)
{
    BrandProfile b(uuid(id), QString::fromUtf8(name), utc(2026, 1, 5, 10));
    b.archived = archived;
    return b;
}

ContentDraft sheetDraft(const char* id, const char* title)
{
    return ContentDraft(uuid(id), QString::fromUtf8(title), AssignmentFormat::photo, utc(2026, 4, 2, 7));
}

// Dereferences the result unchecked, so it may only be given paths that RelativePath::make
// accepts.
RelativePath linePath(const char* text)
{
    return *RelativePath::make(QString::fromUtf8(text));
}

/// A sheet with something in every list, its dates in whole seconds.
Sheet sampleSheet()
{
    // The constructor is given neither checkedAt nor the pairing check, so the check is set
    // afterwards and checkedAt stays empty. The 𝄞 in a version key needs a surrogate pair in
    // QString and four bytes in UTF-8, which a careless conversion would break.
    Sheet sheet(utc(2026, 5, 1, 8, 30), QStringLiteral("lena@example.com"), true,
                {Entry(sheetAssignment("11111111-1111-1111-1111-111111111111", "Gipfel"), false),
                 Entry(sheetAssignment("22222222-2222-2222-2222-222222222222", "Hütte", AssignmentStatus::posted), true,
                       QStringLiteral("Alpenverein"), QStringLiteral("Kai"))},
                {sheetBrand("33333333-3333-3333-3333-333333333333", "Bergwerk")},
                {sheetDraft("44444444-4444-4444-4444-444444444444", "Nebelmeer")},
                {{QStringLiteral("2026/Alpen/DSC01234.ARW"), 2}, {QStringLiteral("2026/Ö/𝄞.jpg"), 1}},
                {StockLine(linePath("2026/Alpen/DSC01234.ARW"), QStringLiteral("Grat im Morgenlicht"),
                           QUrl(QStringLiteral("https://unsplash.com/photos/grat-abc123")))},
                {QStringLiteral("55555555-5555-5555-5555-555555555555")}, true);
    sheet.pairingCheck = PairingKey::fromCode(QStringLiteral("7K3M9QRTX2WZHJ4P"))->check();
    return sheet;
}

// A missing or unreadable file gives the same empty array as an empty one; the test with links
// below takes it to mean that nothing was planted.
QByteArray sheetFileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void putSheetFile(const QString& path, const QByteArray& bytes)
{
    // Creates the folder as well, because a test may plant a file before any sheet was written. A
    // failed ASSERT leaves only this helper, not the test that called it.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

/// The text of a top-level date of the file.
QString topLevelDate(const QByteArray& file, const char* key)
{
    // The pattern demands a line break and exactly two spaces before the key, so a key of that
    // name deeper in an entry is not taken for the top-level one. A missing key gives an empty
    // string.
    const QRegularExpression pattern(QStringLiteral("\n  \"%1\": \"([^\"]*)\"").arg(QLatin1String(key)));
    return pattern.match(QString::fromUtf8(file)).captured(1);
}

} // namespace detail_workbench_sheet_test

// Gives each test its own temporary folder, removed with the fixture. The library is a subfolder
// of it, so that a test can put things beside the library and see whether they are touched. The
// .kelvast folder is not created here: the first write has to do it.
struct WorkbenchSheetFiles : ::testing::Test {
    QTemporaryDir dir;
    QString library;
    QString file;

    void SetUp() override
    {
        library = dir.filePath(QStringLiteral("Bibliothek"));
        ASSERT_TRUE(QDir().mkpath(library));
        file = library + QStringLiteral("/.kelvast/werkbank.json");
    }
};

TEST_F(WorkbenchSheetFiles, WritesANewSheetAndReadsItBack)
{
    using namespace detail_workbench_sheet_test;
    const Sheet sheet = sampleSheet();
    ASSERT_FALSE(sheet.checkedAt);
    EXPECT_TRUE(writeSheet(sheet, library));
    const QByteArray bytes = sheetFileBytes(file);
    // The stamp of a sheet without checkedAt is its writtenAt.
    EXPECT_EQ(topLevelDate(bytes, "writtenAt"), QStringLiteral("2026-05-01T08:30:00Z"));
    EXPECT_EQ(topLevelDate(bytes, "checkedAt"), QStringLiteral("2026-05-01T08:30:00Z"));
    EXPECT_TRUE(bytes.contains("\"2026/Alpen/DSC01234.ARW\"")); // "/" not escaped
    EXPECT_TRUE(bytes.contains("\"id\": \"11111111-1111-1111-1111-111111111111\""));

    Sheet expected = sheet;
    // The file carries a stamp even though the sheet in memory had none, so the sheet read back
    // differs from the written one in this field alone.
    expected.checkedAt = sheet.writtenAt;
    const auto read = readSheet(library);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, expected);
    // Encoding what was read must give the same bytes, which fails if key order, spacing or date
    // form changed on the way.
    EXPECT_EQ(read->encode(), bytes);
}

TEST_F(WorkbenchSheetFiles, EveryDateIsWrittenInWholeSeconds)
{
    using namespace detail_workbench_sheet_test;
    // An assignment with dates to the millisecond in every place it has one.
    Assignment full = kelvast::tasks::testing::fullAssignment();
    // An archived assignment would be left out by the sheet's constructor, and the entry list
    // would be empty.
    full.archived = false;
    // The 750 ms are cut off, not rounded up: the file must say 08:30:00, not 08:30:01.
    Sheet sheet(utc(2026, 5, 1, 8, 30, 0, 750), QStringLiteral("lena@example.com"), false, {Entry(full, false)}, {}, {},
                {}, {}, {}, false);
    EXPECT_TRUE(writeSheet(sheet, library));
    const QByteArray bytes = sheetFileBytes(file);
    // Looks for seconds with a fraction, as in ":00.750Z", anywhere in the file, so dates nested
    // in the assignment are covered too.
    EXPECT_FALSE(QString::fromUtf8(bytes).contains(QRegularExpression(QStringLiteral(R"(:\d\d\.\d+Z)"))));
    EXPECT_EQ(topLevelDate(bytes, "writtenAt"), QStringLiteral("2026-05-01T08:30:00Z"));
    ASSERT_TRUE(readSheet(library).has_value());
    EXPECT_EQ(readSheet(library)->entries.front().assignment.created, utc(2026, 3, 1, 8, 15, 30));
    // The same content again within the heartbeat is recognised as unchanged.
    sheet.checkedAt = utc(2026, 5, 1, 8, 40);
    EXPECT_FALSE(writeSheet(sheet, library));
}

TEST_F(WorkbenchSheetFiles, UnchangedContentWaitsForTheHeartbeat)
{
    using namespace detail_workbench_sheet_test;
    Sheet old = sampleSheet();
    old.checkedAt = utc(2026, 5, 1, 9, 0); // lastSeen: 09:00
    ASSERT_TRUE(writeSheet(old, library));
    const QByteArray before = sheetFileBytes(file);

    // The caller builds a new sheet with a new writtenAt; the content is the same.
    Sheet again = sampleSheet();
    // writtenAt is not part of the content, so a new value alone must not cause a write.
    again.writtenAt = utc(2026, 5, 1, 9, 20);
    again.checkedAt = utc(2026, 5, 1, 9, 14, 59); // 899 s after lastSeen
    EXPECT_FALSE(writeSheet(again, library));
    EXPECT_EQ(sheetFileBytes(file), before);

    // The limit itself counts as due: 899 s skip, 900 s write. Such a heartbeat write renews only
    // checkedAt; writtenAt keeps the stored 08:30 instead of the 09:20 given here, and so still
    // tells when the content last changed.
    again.checkedAt = utc(2026, 5, 1, 9, 15); // 900 s
    EXPECT_TRUE(writeSheet(again, library));
    const QByteArray after = sheetFileBytes(file);
    EXPECT_EQ(topLevelDate(after, "writtenAt"), QStringLiteral("2026-05-01T08:30:00Z"));
    EXPECT_EQ(topLevelDate(after, "checkedAt"), QStringLiteral("2026-05-01T09:15:00Z"));
    const auto read = readSheet(library);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->writtenAt, utc(2026, 5, 1, 8, 30));
    EXPECT_EQ(read->lastSeen(), utc(2026, 5, 1, 9, 15));
    EXPECT_EQ(read->content(), again.content());

    // Without checkedAt the stamp is writtenAt, and lastSeen is now 09:15.
    Sheet unstamped = sampleSheet();
    unstamped.writtenAt = utc(2026, 5, 1, 9, 29, 59);
    EXPECT_FALSE(writeSheet(unstamped, library));
    unstamped.writtenAt = utc(2026, 5, 1, 9, 30);
    EXPECT_TRUE(writeSheet(unstamped, library));
    EXPECT_EQ(topLevelDate(sheetFileBytes(file), "checkedAt"), QStringLiteral("2026-05-01T09:30:00Z"));
    EXPECT_EQ(topLevelDate(sheetFileBytes(file), "writtenAt"), QStringLiteral("2026-05-01T08:30:00Z"));
}

TEST_F(WorkbenchSheetFiles, AnyChangeOfContentWritesAtOnce)
{
    using namespace detail_workbench_sheet_test;
    const struct {
        const char* name;
        std::function<void(Sheet&)> change;
    } cases[] = {
        {"one more entry",
         [](Sheet& s) {
             s.entries.push_back(Entry(sheetAssignment("66666666-6666-6666-6666-666666666666", "Neu"), false));
         }},
        {"an entry's status", [](Sheet& s) { s.entries[0].assignment.status = AssignmentStatus::review; }},
        {"a version count", [](Sheet& s) { s.versions[QStringLiteral("2026/Alpen/DSC01234.ARW")] = 3; }},
        {"the pairing check",
         [](Sheet& s) { s.pairingCheck = PairingKey::fromCode(QStringLiteral("7K3M9QRTX2WZHJ4Q"))->check(); }},
        {"no pairing check", [](Sheet& s) { s.pairingCheck.reset(); }},
        {"one more applied id",
         [](Sheet& s) { s.appliedInbox.push_back(QStringLiteral("77777777-7777-7777-7777-777777777777")); }},
        {"sharesTeam", [](Sheet& s) { s.sharesTeam = false; }},
        {"a brand's name", [](Sheet& s) { s.brands[0].name = QStringLiteral("Bergwerk 2"); }},
        {"a line's link", [](Sheet& s) { s.unsplash[0].link.reset(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet old = sampleSheet();
        old.checkedAt = utc(2026, 5, 1, 9, 0);
        // From the second case on, the file still holds the change of the case before, so putting
        // the sample back is itself a change of content and is written.
        ASSERT_TRUE(writeSheet(old, library));
        Sheet changed = sampleSheet();
        c.change(changed);
        // Only one second after the stored stamp, so the heartbeat cannot be the reason for the
        // write. Unlike a heartbeat, a change of content takes over the new writtenAt.
        changed.writtenAt = utc(2026, 5, 1, 9, 0, 1);
        EXPECT_TRUE(writeSheet(changed, library));
        const QByteArray bytes = sheetFileBytes(file);
        EXPECT_EQ(topLevelDate(bytes, "writtenAt"), QStringLiteral("2026-05-01T09:00:01Z"));
        const auto read = readSheet(library);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->content(), changed.content());
    }
}

TEST_F(WorkbenchSheetFiles, AnUnusableFileReadsAsNoSheetAndIsReplaced)
{
    using namespace detail_workbench_sheet_test;
    Sheet sheet = sampleSheet();
    sheet.checkedAt = utc(2026, 5, 1, 9, 0);
    const QByteArray good = sheet.encode();
    QByteArray version2 = good;
    // The variants are made by text replacement in the encoded sheet and depend on its exact
    // spacing. If the layout changed, a replacement would find nothing and leave the good bytes;
    // the ASSERT_NE lines below stop the test then.
    version2.replace("\"version\": 1", "\"version\": 2");
    QByteArray noMe = good;
    noMe.replace("\n  \"me\": \"lena@example.com\",", "");
    QByteArray fraction = good;
    fraction.replace("\"writtenAt\": \"2026-05-01T08:30:00Z\"", "\"writtenAt\": \"2026-05-01T08:30:00.500Z\"");
    QByteArray dateOnly = good;
    dateOnly.replace("\"checkedAt\": \"2026-05-01T09:00:00Z\"", "\"checkedAt\": \"2026-05-01\"");
    // Blanks after the JSON keep it valid: one byte over the cap, and exactly at it.
    QByteArray oversized = good;
    // The result is still valid JSON, so only its size can be the ground for refusing it.
    oversized.append(QByteArray(qsizetype(maxSheetBytes) + 1 - good.size(), ' '));
    QByteArray atTheCap = good;
    atTheCap.append(QByteArray(qsizetype(maxSheetBytes) - good.size(), ' '));

    const struct {
        const char* name;
        QByteArray bytes;
        bool readable;
    } cases[] = {
        {"as written", good, true},
        {"exactly 20,000,000 bytes", atTheCap, true},
        {"version 2", version2, false},
        {"20,000,001 bytes", oversized, false},
        {"without me", noMe, false},
        {"fractional seconds", fraction, false},
        {"a date without its time", dateOnly, false},
        {"no JSON", QByteArray("{\"version\": 1,"), false},
        {"empty", QByteArray(), false},
    };
    ASSERT_NE(version2, good);
    ASSERT_NE(noMe, good);
    ASSERT_NE(fraction, good);
    ASSERT_NE(dateOnly, good);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        putSheetFile(file, c.bytes);
        EXPECT_EQ(readSheet(library).has_value(), c.readable);
        // The same content 60 s later: skipped only when the file could be read.
        Sheet again = sheet;
        // The stamp moves from 09:00 to 09:01, far below the heartbeat, so a write here can only
        // come from the stored file being unusable. The file padded to the cap holds the same
        // content and is left as it is.
        again.checkedAt = utc(2026, 5, 1, 9, 1);
        EXPECT_EQ(writeSheet(again, library), !c.readable);
        EXPECT_TRUE(readSheet(library).has_value());
    }
}

TEST_F(WorkbenchSheetFiles, ASheetOverTheCapIsWrittenWholeEveryTime)
{
    using namespace detail_workbench_sheet_test;
    Sheet sheet = sampleSheet();
    // 21 captions of a million characters.
    for (int i = 0; i < 21; ++i) {
        // Each copy gets a new id, so the big entries do not share one. 21 times 1,000,000
        // single-byte letters already exceed the 20,000,000 bytes that are accepted on reading.
        Assignment big = sheet.entries[0].assignment;
        big.id = QUuid::createUuid();
        big.caption = QString(1'000'000, QLatin1Char('x'));
        sheet.entries.push_back(Entry(big, false));
    }
    EXPECT_TRUE(writeSheet(sheet, library));
    EXPECT_GT(QFileInfo(file).size(), maxSheetBytes);
    EXPECT_FALSE(readSheet(library).has_value());
    // The same content 60 s later would normally be skipped. Since the file on disk is too big to
    // be read, there is nothing to compare with and it is written again.
    sheet.checkedAt = utc(2026, 5, 1, 8, 31);
    EXPECT_TRUE(writeSheet(sheet, library));
}

TEST(WorkbenchSheet, MissingOptionalKeysTakeTheirDefaultsAndWrongTypesSpoilTheFile)
{
    // Written without the surrounding braces, so that a case can append one more key before the
    // object is closed.
    const std::string minimal = R"("version": 1, "writtenAt": "2026-05-01T08:30:00+02:00", "me": "lena@example.com",
        "hasWorkSide": false, "entries": [], "brands": [], "drafts": [])";
    const Sheet plain = Sheet::decode(QByteArray::fromStdString("{" + minimal + "}"));
    EXPECT_EQ(plain.writtenAt, utc(2026, 5, 1, 6, 30));
    EXPECT_TRUE(plain.versions.isEmpty());
    EXPECT_TRUE(plain.unsplash.isEmpty());
    EXPECT_TRUE(plain.appliedInbox.isEmpty());
    EXPECT_FALSE(plain.sharesTeam);
    EXPECT_FALSE(plain.checkedAt.has_value());
    EXPECT_FALSE(plain.pairingCheck.has_value());

    // Null counts as a missing key, 3.0 passes as a version count, and an unusable link does not
    // refuse the file. Wrong types, absolute paths and paths that climb out with ".." do. "YWI"
    // fails for its missing padding, while "YWJj" is read though it holds only three bytes:
    // decoding does not check the length of the pairing check.
    const struct {
        const char* extra;
        bool readable;
    } cases[] = {
        {R"("unknown": {"a": [1, 2]})", true},
        {R"("sharesTeam": null, "checkedAt": null)", true},
        {R"("versions": {"2026/a.jpg": 3.0})", true},
        {R"("unsplash": [{"path": "2026/a.jpg", "text": "x", "link": 42}])", true},
        {R"("unsplash": [{"path": "2026/a.jpg", "text": "x", "link": "kein Link"}])", true},
        {R"("sharesTeam": "yes")", false},
        {R"("versions": {"2026/a.jpg": "3"})", false},
        {R"("versions": [])", false},
        {R"("unsplash": [{"path": "/etc/a.jpg", "text": "x"}])", false},
        {R"("unsplash": [{"path": "2026/../../a.jpg", "text": "x"}])", false},
        {R"("unsplash": [{"text": "x"}])", false},
        {R"("appliedInbox": [1])", false},
        {R"("pairingCheck": "kein Base64!")", false},
        {R"("pairingCheck": "YWJj")", true},
        {R"("pairingCheck": "YWI")", false},
        {R"("checkedAt": 1714552200)", false},
        {R"("entries": [{"assignment": {"id": "11111111-1111-1111-1111-111111111111"}}])", false},
        {R"("entries": [{"assignment": {"id": "11111111-1111-1111-1111-111111111111"}, "isTeam": 1}])", false},
        {R"("entries": [{"assignment": {"id": "11111111-1111-1111-1111-111111111111"}, "isTeam": true}])", true},
        {R"("entries": {})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra);
        // A later key of the same name replaces the minimal one.
        const QByteArray bytes = QByteArray::fromStdString("{" + minimal + ", " + c.extra + "}");
        bool readable = true;
        // Only DecodingError counts as a refusal. Any other exception leaves the test and fails
        // it, so decode has to report each of these refusals in this type.
        try {
            Sheet::decode(bytes);
        } catch (const DecodingError&) {
            readable = false;
        }
        EXPECT_EQ(readable, c.readable);
    }
}

TEST(WorkbenchSheet, PortfolioLinksMustBeUnsplashPagesOverHttps)
{
    using detail_workbench_sheet_test::linePath;
    // The scheme must be https and the host unsplash.com or a subdomain, in any letter case. Two
    // look-alikes contain the name, one at the start and one at the end of the host, so neither a
    // prefix nor a plain suffix comparison will do; the dot before the name matters.
    const struct {
        const char* link;
        bool kept;
    } cases[] = {
        {"https://unsplash.com/photos/grat-abc123", true},
        {"https://UNSPLASH.COM/photos/grat-abc123", true},
        {"HTTPS://unsplash.com/photos/grat-abc123", true},
        {"https://images.unsplash.com/photo-1", true},
        {"http://unsplash.com/photos/grat-abc123", false},
        {"https://unsplash.com.evil.example/photos/x", false},
        {"https://notunsplash.com/photos/x", false},
        {"https:///photos/x", false},
        {"kein Link", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        const StockLine line(linePath("2026/a.jpg"), QStringLiteral("Grat"), QUrl(QString::fromUtf8(c.link)));
        EXPECT_EQ(line.link.has_value(), c.kept);
        // Read from a file, a refused link leaves the line without one.
        Json object{{"path", "2026/a.jpg"}, {"text", "Grat"}, {"link", c.link}};
        // The same rule has to hold on the second way in, through decode, and there a refused link
        // must not cost the line its text.
        Json root{{"version", 1},
                  {"writtenAt", "2026-05-01T08:30:00Z"},
                  {"me", "ich"},
                  {"hasWorkSide", false},
                  {"entries", Json::array()},
                  {"brands", Json::array()},
                  {"drafts", Json::array()},
                  {"unsplash", Json::array({object})}};
        const Sheet sheet = Sheet::decode(QByteArray::fromStdString(root.dump()));
        ASSERT_EQ(sheet.unsplash.size(), 1);
        EXPECT_EQ(sheet.unsplash.front().link.has_value(), c.kept);
        EXPECT_EQ(sheet.unsplash.front().text, QStringLiteral("Grat"));
    }
}

TEST(WorkbenchSheet, TheInitializerLeavesOutWhatThePhoneMustNotSee)
{
    using namespace detail_workbench_sheet_test;
    Assignment archived = sheetAssignment("22222222-2222-2222-2222-222222222222", "Alt");
    archived.archived = true;
    ContentDraft accepted = sheetDraft("55555555-5555-5555-5555-555555555555", "Angenommen");
    // accept and reject mark these drafts as decided; only the open one may stay.
    accepted.accept(uuid("66666666-6666-6666-6666-666666666666"), utc(2026, 4, 3));
    ContentDraft rejected = sheetDraft("77777777-7777-7777-7777-777777777777", "Abgelehnt");
    rejected.reject(utc(2026, 4, 3));
    // Each of the three lists mixes what is dropped with what stays. The archived entry stands
    // between A and B, so the checks below also show that the order is kept.
    const Sheet sheet(
        utc(2026, 5, 1), QStringLiteral("ich"), false,
        {Entry(sheetAssignment("11111111-1111-1111-1111-111111111111", "A"), false), Entry(archived, false),
         Entry(sheetAssignment("33333333-3333-3333-3333-333333333333", "B"), true)},
        {sheetBrand("44444444-4444-4444-4444-444444444444", "Alt", true),
         sheetBrand("88888888-8888-8888-8888-888888888888", "Neu")},
        {accepted, sheetDraft("99999999-9999-9999-9999-999999999999", "Offen"), rejected}, {}, {}, {}, true);
    ASSERT_EQ(sheet.entries.size(), 2);
    EXPECT_EQ(sheet.entries[0].assignment.title, QStringLiteral("A"));
    EXPECT_EQ(sheet.entries[1].assignment.title, QStringLiteral("B"));
    EXPECT_EQ(sheet.entries[1].realm(), Realm::work);
    EXPECT_EQ(sheet.entries[0].realm(), Realm::personal);
    ASSERT_EQ(sheet.brands.size(), 1);
    EXPECT_EQ(sheet.brands[0].name, QStringLiteral("Neu"));
    ASSERT_EQ(sheet.drafts.size(), 1);
    EXPECT_EQ(sheet.drafts[0].title, QStringLiteral("Offen"));
    EXPECT_EQ(sheet.version, 1);
    EXPECT_TRUE(sheet.sharesTeam);
    EXPECT_FALSE(sheet.checkedAt.has_value());
    EXPECT_FALSE(sheet.pairingCheck.has_value());
}

TEST(WorkbenchSheet, LookupsAnswerForTheGivenIdsAndPaths)
{
    using namespace detail_workbench_sheet_test;
    Sheet sheet = sampleSheet();
    EXPECT_EQ(sheet.openCount(), 1); // the second entry is posted
    EXPECT_EQ(sheet.entry(uuid("22222222-2222-2222-2222-222222222222"))->assignment.title, QStringLiteral("Hütte"));
    EXPECT_FALSE(sheet.entry(uuid("99999999-9999-9999-9999-999999999999")).has_value());
    EXPECT_FALSE(sheet.brand(std::nullopt).has_value());
    EXPECT_EQ(sheet.brand(uuid("33333333-3333-3333-3333-333333333333"))->name, QStringLiteral("Bergwerk"));
    EXPECT_FALSE(sheet.brand(uuid("99999999-9999-9999-9999-999999999999")).has_value());
    EXPECT_EQ(sheet.versionsOf(linePath("2026/Alpen/DSC01234.ARW")), 2);
    EXPECT_EQ(sheet.versionsOf(linePath("2026/Alpen/DSC09999.ARW")), 0);
    EXPECT_EQ(sheet.unsplashFor(linePath("2026/Alpen/DSC01234.ARW"))->text, QStringLiteral("Grat im Morgenlicht"));
    // Paths are compared with their letter case: "alpen" does not find "Alpen".
    EXPECT_FALSE(sheet.unsplashFor(linePath("2026/alpen/DSC01234.ARW")).has_value());
    EXPECT_EQ(sheet.lastSeen(), sheet.writtenAt);
    sheet.checkedAt = sheet.writtenAt.addSecs(5);
    EXPECT_EQ(sheet.lastSeen(), sheet.writtenAt.addSecs(5));
    // content() sets writtenAt to a fixed value and clears checkedAt, so that two sheets can be
    // compared for content alone; the heartbeat tests above rest on this.
    EXPECT_EQ(sheet.content().writtenAt, distantPast());
    EXPECT_FALSE(sheet.content().checkedAt.has_value());
}

TEST(WorkbenchSheet, PairsOnlyWithTheKeyOfItsCheck)
{
    Sheet sheet = detail_workbench_sheet_test::sampleSheet();
    const PairingKey mine = *PairingKey::fromCode(QStringLiteral("7K3M-9QRT-X2WZ-HJ4P"));
    const PairingKey other = *PairingKey::fromCode(QStringLiteral("7K3M-9QRT-X2WZ-HJ4Q"));
    // There are three answers: true or false when the sheet carries a check, and nullopt when it
    // carries none, so that nothing can be said about the key.
    EXPECT_EQ(sheet.pairs(mine), std::optional<bool>(true));
    EXPECT_EQ(sheet.pairs(other), std::optional<bool>(false));
    // The length is right, yet it is not the check of this key: size alone must not pass.
    sheet.pairingCheck = QByteArray(32, '\x5a');
    EXPECT_EQ(sheet.pairs(mine), std::optional<bool>(false));
    sheet.pairingCheck.reset();
    EXPECT_EQ(sheet.pairs(mine), std::nullopt);
}

TEST_F(WorkbenchSheetFiles, AHostileLibraryNeitherHangsNorLeadsOutside)
{
    using namespace detail_workbench_sheet_test;
    const QString outside = dir.filePath(QStringLiteral("woanders"));
    const Sheet sheet = sampleSheet();
    // The writes column tells whether a sheet gets written. If .kelvast itself is a link, or a
    // folder sits in the file's place, nothing is written. If only the file is a link or a FIFO,
    // it is replaced by a new one. In no case may the first read give a sheet.
    const struct {
        const char* name;
        std::function<void()> arrange;
        bool writes;
    } cases[] = {
        {".kelvast is a link to another folder",
         [&] {
             ASSERT_TRUE(QDir().mkpath(outside));
             putSheetFile(outside + QStringLiteral("/werkbank.json"), sampleSheet().encode());
             ASSERT_TRUE(QFile::link(outside, library + QStringLiteral("/.kelvast")));
         },
         false},
        {"the sheet is a FIFO",
         [&] {
             ASSERT_TRUE(QDir().mkpath(library + QStringLiteral("/.kelvast")));
             // Opening a FIFO for reading normally waits until someone opens it for writing, so a
             // plain open would stall here.
             ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
         },
         true},
        {"the sheet is a link to /dev/zero",
         [&] {
             ASSERT_TRUE(QDir().mkpath(library + QStringLiteral("/.kelvast")));
             // /dev/zero never ends, so reading up to the end of the file would not return.
             ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), file));
         },
         true},
        {"the sheet is a link to a sheet elsewhere",
         [&] {
             ASSERT_TRUE(QDir().mkpath(outside));
             putSheetFile(outside + QStringLiteral("/werkbank.json"), sampleSheet().encode());
             ASSERT_TRUE(QDir().mkpath(library + QStringLiteral("/.kelvast")));
             ASSERT_TRUE(QFile::link(outside + QStringLiteral("/werkbank.json"), file));
         },
         true},
        {"a folder is named werkbank.json", [&] { ASSERT_TRUE(QDir().mkpath(file)); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share the same two places, so both are emptied first; otherwise the links of
        // one case would be in the way of the next.
        QDir(library).removeRecursively();
        QDir(outside).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(library));
        c.arrange();
        const QByteArray outsideBefore = sheetFileBytes(outside + QStringLiteral("/werkbank.json"));

        const auto read = kelvast::testing::readWithoutWaiting({file}, [&] { return readSheet(library); });
        EXPECT_FALSE(read.blocked) << "the read waited on the FIFO";
        EXPECT_FALSE(read.result.has_value());
        bool wrote = false;
        // A refusal may come as false or as an exception; wrote stays false both ways.
        try {
            wrote = writeSheet(sheet, library);
        } catch (const std::exception&) {
        }
        EXPECT_EQ(wrote, c.writes);
        EXPECT_EQ(readSheet(library).has_value(), c.writes);
        if (c.writes) {
            EXPECT_FALSE(QFileInfo(file).isSymLink());
        }
        // Nothing outside the library was touched.
        EXPECT_EQ(sheetFileBytes(outside + QStringLiteral("/werkbank.json")), outsideBefore);
        // A write through a linked folder could leave a new file beside the old one, which
        // comparing the bytes alone would miss. The count is 1 for the planted sheet and 0 when
        // the folder is missing, as entryList is then empty.
        EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
                  outsideBefore.isEmpty() ? 0 : 1);
    }
    EXPECT_TRUE(QFileInfo(file).isDir()); // the last case's folder is still there
}

TEST(WorkbenchSheet, TheDraftSentenceWordsACount)
{
    // Nothing waiting gives no sentence, one draft has its own singular wording, and larger
    // numbers are printed without a thousands separator, as 1000 shows.
    const struct {
        qint64 count;
        std::optional<QString> sentence;
    } cases[] = {
        {0, std::nullopt},
        {1, QStringLiteral("Ein Entwurf wartet.")},
        {2, QStringLiteral("2 Entwürfe warten.")},
        {3, QStringLiteral("3 Entwürfe warten.")},
        {1000, QStringLiteral("1000 Entwürfe warten.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(DraftInbox::sentence(c.count), c.sentence);
    }
}
