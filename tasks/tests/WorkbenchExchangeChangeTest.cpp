/*
 * Pins down how workbench changes travel as JSON, how they compare and hash, and the checksum and
 * length rules for page texts. Most tests take a table of cases through the same path: a change is
 * written with the form writer, parsed back and compared, or hand-written JSON is read and the
 * outcome checked. Three fixed ids serve the tables, while a generator supplies varied changes for
 * the round trip. Each test builds its own data, so no order between them matters. Expected
 * strings are spelled out literally, so a changed key, spelling or message fails here instead of
 * being carried along.
 */
#include "tasks/WorkbenchExchangeChange.h"

#include "tasks/WorkbenchExchangeForm.h"

#include "TasksTestSupport.h"

#include "core/Unicode.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QRegularExpression>

#include <string>

using namespace kelvast;
using namespace kelvast::tasks;
using namespace kelvast::tasks::WorkbenchExchange;
using kelvast::tasks::testing::utc;
using kelvast::tasks::testing::uuid;

namespace detail_workbench_change_test {

// Three different ids, so a swapped assignment, page or draft shows up in a comparison. They are
// in upper case because the written form is expected that way, and each holds hex letters, so a
// lower-case copy really differs.
constexpr char assignmentText[] = "0F8FAD5B-D9CB-469F-A165-70867728950E";
constexpr char pageText[] = "7C9E6679-7425-40DE-944B-E07FC1F90AE7";
constexpr char draftText[] = "16FD2706-8BAF-433B-82EB-8C7FADA847DA";

// Goes through the exchange's own writer so the tests see its real layout, including the space
// after each colon. Comparisons with a compact string therefore have to reparse these bytes first.
QByteArray encodedChange(const Change& change)
{
    team::TeamJsonWriter writer = WorkbenchExchange::form::writer();
    writeJson(writer, change);
    return writer.take();
}

QByteArray encodedChange(const InboxChange& change)
{
    team::TeamJsonWriter writer = WorkbenchExchange::form::writer();
    writeJson(writer, change);
    return writer.take();
}

/// Reads a change from JSON text; the error's text when it fails.
std::variant<Change, QString> readChangeText(const std::string& text)
{
    // Parsing and reading share the try block, but only DecodingError becomes a result. Any other
    // exception leaves the helper and fails the calling test, so it can't pass for an ordinary
    // refusal.
    try {
        return Change::read(Json::parse(text));
    } catch (const DecodingError& error) {
        return error.detail();
    }
}

/// Random changes of every kind, with texts that need escaping.
class RandomChanges {
public:
    // The seed fixes the sequence of kinds, times, flags and texts. The ids come from
    // QUuid::createUuid() and differ on each run, so a failure can't be replayed byte for byte
    // from the seed alone.
    explicit RandomChanges(quint32 seed) : m_random(seed) {}

    InboxChange next()
    {
        // Steps are whole seconds, because times with a fraction are refused on reading and could
        // not round-trip. The range of 400,000,000 seconds is about 12.7 years, so times reach
        // into September 2038, past the end of signed 32-bit Unix time in January of that year.
        const QDateTime at = utc(2026, 1, 1, 0).addSecs(qint64(m_random.bounded(400'000'000)));
        return InboxChange{QUuid::createUuid(), at, Change{kind()}};
    }

private:
    Change::Kind kind()
    {
        // bounded(6) yields 0 to 5, so default stands for 5 alone. A further kind needs both a
        // higher bound and its own case, or it is never drawn.
        switch (m_random.bounded(6)) {
        case 0:
            return Change::Status{QUuid::createUuid(), status(),
                                  maybe() ? std::optional<AssignmentStatus>(status()) : std::nullopt};
        case 1:
            return Change::Accept{QUuid::createUuid()};
        case 2:
            // The page kind is picked with a literal bound of 9, which must not exceed the size of
            // allPageKinds; entries past the ninth would never be drawn. The base is a checksum of
            // another random text, since the round trip needs only a well-formed value, not one
            // that matches the page.
            return Change::Page{QUuid::createUuid(),
                                QUuid::createUuid(),
                                allPageKinds[m_random.bounded(9)],
                                text(),
                                text(),
                                maybe() ? std::optional<QString>(checksum(text())) : std::nullopt};
        case 3:
            return Change::Task{QUuid::createUuid(),
                                QUuid::createUuid(),
                                qint64(m_random.bounded(10'000)),
                                text(),
                                maybe(),
                                maybe() ? std::optional<QString>(checksum(text())) : std::nullopt};
        case 4:
            return Change::AcceptDraft{QUuid::createUuid(), QUuid::createUuid()};
        default:
            return Change::RejectDraft{QUuid::createUuid()};
        }
    }
    // As with the page kinds, the literal 6 has to stay within allAssignmentStatuses and grow with
    // it for new statuses to be covered.
    AssignmentStatus status() { return allAssignmentStatuses[m_random.bounded(6)]; }
    bool maybe() { return m_random.bounded(2) == 1; }
    // Joins zero to seven pieces, so empty texts occur too. Quote, backslash, newline and tab must
    // be escaped in JSON, and the emoji needs a surrogate pair in UTF-16. One letter is composed
    // and another is decomposed, so normalising in either direction would alter some texts and
    // break the round trip.
    QString text()
    {
        static const QStringList pieces{QStringLiteral("- [ ] Gipfel"),
                                        QStringLiteral("\n"),
                                        QStringLiteral("\""),
                                        QStringLiteral("\\"),
                                        QStringLiteral("ä"),
                                        QStringLiteral("🌄"),
                                        QStringLiteral("/"),
                                        QStringLiteral("\t"),
                                        QStringLiteral("e\u0301"),
                                        QStringLiteral(" ")};
        QString result;
        // The count is drawn once, when the loop starts; counting down keeps the bound from being
        // drawn again on each pass.
        for (int i = m_random.bounded(8); i > 0; --i)
            result += pieces[m_random.bounded(int(pieces.size()))];
        return result;
    }

    QRandomGenerator m_random;
};

} // namespace detail_workbench_change_test

// Separates two ways to fail: a wrong number of known keys, which has its own message, and a
// single known key with an unusable value, which must report something else. Key names are
// case-sensitive, so "Status" counts as no key at all, while null or an array under "status"
// passes the count and fails afterwards.
TEST(WorkbenchChange, ExactlyOneKeyMustNameAKind)
{
    using namespace detail_workbench_change_test;
    // These fragments leave out the outer braces so that one object can hold either of them, or
    // both.
    const std::string status = std::string(R"("status": {"assignment": ")") + assignmentText + R"(", "to": "review"})";
    const std::string accept = std::string(R"("accept": {"assignment": ")") + assignmentText + R"("})";
    const QString invalid = QStringLiteral("Invalid number of keys found, expected one.");
    const struct {
        std::string text;
        bool decodes;
        // Matters only where decodes is false; it tells whether the error must be exactly the key
        // count message.
        bool keyCountError;
    } cases[] = {
        {"{" + status + "}", true, false},
        {"{" + status + ", \"note\": 1}", true, false}, // keys that name no kind are not counted
        {"{" + status + ", " + accept + "}", false, true},
        {"{}", false, true},
        {R"({"Status": {}})", false, true},
        {R"({"status": null})", false, false},
        {R"({"status": []})", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto read = readChangeText(c.text);
        EXPECT_EQ(std::holds_alternative<Change>(read), c.decodes);
        if (!c.decodes) {
            EXPECT_EQ(std::get<QString>(read) == invalid, c.keyCountError) << std::get<QString>(read).toStdString();
        }
    }
    // Ties the public function to the literal text, so the wording can't drift in both places
    // unnoticed.
    EXPECT_EQ(invalidKeyCountMessage(), invalid);
}

// Checks each kind in three steps: the written JSON, reading it back, and reading it with
// lower-case ids. An absent optional is left out rather than written as null, as the status
// without from shows. The expected keys are in alphabetical order, so acceptDraft lists the
// assignment first although the struct takes the draft first. The sole id of rejectDraft sits
// under "_0".
TEST(WorkbenchChange, EachKindHasItsOneKeyForm)
{
    using namespace detail_workbench_change_test;
    const QUuid a = uuid(assignmentText);
    const QUuid p = uuid(pageText);
    const QUuid d = uuid(draftText);
    const std::string A = assignmentText;
    const std::string P = pageText;
    const std::string D = draftText;
    const struct {
        const char* name;
        Change change;
        std::string compact;
    } cases[] = {
        {"status without from", Change{Change::Status{a, AssignmentStatus::readyToPost, std::nullopt}},
         R"({"status":{"assignment":")" + A + R"(","to":"readyToPost"}})"},
        {"status with from", Change{Change::Status{a, AssignmentStatus::inProgress, AssignmentStatus::planned}},
         R"({"status":{"assignment":")" + A + R"(","from":"planned","to":"inProgress"}})"},
        {"accept", Change{Change::Accept{a}}, R"({"accept":{"assignment":")" + A + R"("}})"},
        {"page",
         Change{Change::Page{a, p, PageKind::shotlist, QStringLiteral("Shotlist"), QStringLiteral("- [x] A\n"),
                             checksum(QStringLiteral("- [ ] A\n"))}},
         R"({"page":{"assignment":")" + A + R"(","base":")" + checksum(QStringLiteral("- [ ] A\n")).toStdString()
             + R"(","kind":"shotlist","page":")" + P + R"(","text":"- [x] A\n","title":"Shotlist"}})"},
        {"task without base", Change{Change::Task{a, p, 3, QStringLiteral("Gipfelkreuz"), true, std::nullopt}},
         R"({"task":{"assignment":")" + A + R"(","done":true,"item":"Gipfelkreuz","line":3,"page":")" + P + R"("}})"},
        {"acceptDraft", Change{Change::AcceptDraft{d, a}},
         R"({"acceptDraft":{"assignment":")" + A + R"(","draft":")" + D + R"("}})"},
        {"rejectDraft", Change{Change::RejectDraft{d}}, R"({"rejectDraft":{"_0":")" + D + R"("}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = encodedChange(c.change);
        // Reparsing and compacting removes the writer's spacing, so this compares keys, values and
        // their order but not the layout.
        EXPECT_EQ(json::compact(json::parse(bytes)).toStdString(), c.compact);
        EXPECT_EQ(Change::read(json::parse(bytes)), c.change);
        // Readers take ids in lower case too.
        QString lower = QString::fromStdString(c.compact);
        // Replaces all three ids whatever the case contains; an id that does not occur changes
        // nothing.
        for (const char* id : {assignmentText, pageText, draftText})
            lower.replace(QLatin1String(id), QString::fromLatin1(id).toLower());
        // Makes sure the replacement took effect. Otherwise the next check would only repeat the
        // upper-case reading.
        ASSERT_NE(lower.toStdString(), c.compact);
        EXPECT_EQ(Change::read(Json::parse(lower.toStdString())), c.change);
    }
}

// Shows where reading is lenient and where it is strict. Unknown extra fields are ignored and
// optional ones may be missing, but an optional field that is present must be valid: a base of 5
// or an unknown from status fails the whole change. Numbers and booleans are not accepted as
// strings, so a line of "2" is refused where 2 is read.
TEST(WorkbenchChange, WrongFieldsMakeTheChangeUndecodable)
{
    using namespace detail_workbench_change_test;
    const std::string A = assignmentText;
    const std::string P = pageText;
    // Holds the page fields that stay valid throughout, so the page cases differ only in kind and
    // base.
    const std::string pageFields = R"("page": ")" + P + R"(", "title": "T", "text": "x")";
    const struct {
        std::string text;
        bool decodes;
    } cases[] = {
        {R"({"status": {"assignment": ")" + A + R"(", "to": "review", "extra": 1}})", true},
        {R"({"status": {"assignment": ")" + A + R"(", "to": "Review"}})", false},
        {R"({"status": {"assignment": ")" + A + R"(", "to": "review", "from": "Idea"}})", false},
        {R"({"status": {"assignment": ")" + A + R"("}})", false},
        {R"({"status": {"assignment": "keine-id", "to": "review"}})", false},
        {R"({"accept": {"assignment": 17}})", false},
        {R"({"page": {"assignment": ")" + A + R"(", "kind": "notes", )" + pageFields + "}}", true},
        {R"({"page": {"assignment": ")" + A + R"(", "kind": "seite", )" + pageFields + "}}", false},
        {R"({"page": {"assignment": ")" + A + R"(", )" + pageFields + "}}", false},
        {R"({"page": {"assignment": ")" + A + R"(", "kind": "notes", "base": 5, )" + pageFields + "}}", false},
        {R"({"task": {"assignment": ")" + A + R"(", "page": ")" + P + R"(", "line": 2, "item": "i", "done": false}})",
         true},
        {R"({"task": {"assignment": ")" + A + R"(", "page": ")" + P + R"(", "line": "2", "item": "i", "done": false}})",
         false},
        {R"({"task": {"assignment": ")" + A + R"(", "page": ")" + P + R"(", "line": 2, "item": "i", "done": "false"}})",
         false},
        {R"({"acceptDraft": {"draft": ")" + A + R"("}})", false},
        {R"({"rejectDraft": {"draft": ")" + A + R"("}})", false},
        {R"({"rejectDraft": ")" + A + R"("})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(std::holds_alternative<Change>(readChangeText(c.text)), c.decodes);
    }
}

// Each change answers to exactly one of the two lookups. An accepted draft carries an assignment
// id as well, yet it must be found by its draft only and return no assignment. Page and task
// changes also hold a page id, which must not be returned in place of the assignment.
TEST(WorkbenchChange, LookupsNameTheAssignmentOrTheDraft)
{
    using namespace detail_workbench_change_test;
    const QUuid a = uuid(assignmentText);
    const QUuid p = uuid(pageText);
    const QUuid d = uuid(draftText);
    const struct {
        const char* name;
        Change change;
        std::optional<QUuid> assignment;
        std::optional<QUuid> draft;
    } cases[] = {
        {"status", Change{Change::Status{a, AssignmentStatus::review, std::nullopt}}, a, std::nullopt},
        {"accept", Change{Change::Accept{a}}, a, std::nullopt},
        {"page", Change{Change::Page{a, p, PageKind::notes, {}, {}, std::nullopt}}, a, std::nullopt},
        {"task", Change{Change::Task{a, p, 0, {}, false, std::nullopt}}, a, std::nullopt},
        {"acceptDraft", Change{Change::AcceptDraft{d, a}}, std::nullopt, d},
        {"rejectDraft", Change{Change::RejectDraft{d}}, std::nullopt, d},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.change.assignmentID(), c.assignment);
        EXPECT_EQ(c.change.draftID(), c.draft);
    }
}

TEST(WorkbenchChange, InboxChangesRoundTripAndCompareAllFields)
{
    using namespace detail_workbench_change_test;
    RandomChanges random(68);
    for (int i = 0; i < 300; ++i) {
        const InboxChange change = random.next();
        const QByteArray bytes = encodedChange(change);
        const InboxChange read = InboxChange::read(json::parse(bytes));
        // Stops at the first mismatch and prints the JSON, which is needed to rebuild the case
        // because the ids are not seeded.
        ASSERT_EQ(read, change) << bytes.toStdString();
        // Equal changes must hash alike, or hashed containers would miss them.
        EXPECT_EQ(qHash(read), qHash(change));
        // Writing again must give identical bytes, which also catches output that varies between
        // two equal values.
        EXPECT_EQ(encodedChange(read), bytes);
    }

    const InboxChange one{uuid(draftText), utc(2026, 5, 1, 8, 30), Change{Change::RejectDraft{uuid(draftText)}}};
    InboxChange later = one;
    // Only the time differs, by one second, so equality that looked at id and change alone would
    // fail here.
    later.at = later.at.addSecs(1);
    EXPECT_NE(one, later);
    // Searches the raw bytes, so the space after the colon counts. The time must be in UTC, end in
    // Z and have no fraction.
    EXPECT_EQ(QString::fromUtf8(encodedChange(one)).contains(QStringLiteral("\"at\": \"2026-05-01T08:30:00Z\"")), true);

    const std::string change = R"("change": {"accept": {"assignment": ")" + std::string(assignmentText) + R"("}})";
    const std::string id = R"("id": ")" + std::string(draftText) + R"(")";
    // Id, time and change are all required, while the unknown "device" is ignored. An offset is
    // converted: 10:30 at +02:00 is the same instant as 08:30Z. A fraction such as .250 makes the
    // entry undecodable instead of being rounded.
    const struct {
        std::string text;
        bool decodes;
    } cases[] = {
        {"{" + id + R"(, "at": "2026-05-01T08:30:00Z", )" + change + R"(, "device": "iPhone"})", true},
        {"{" + id + R"(, "at": "2026-05-01T10:30:00+02:00", )" + change + "}", true},
        {"{" + id + R"(, "at": "2026-05-01T08:30:00.250Z", )" + change + "}", false},
        {"{" + id + ", " + change + "}", false},
        {"{" + id + R"(, "at": "2026-05-01T08:30:00Z"})", false},
        {R"({"at": "2026-05-01T08:30:00Z", )" + change + "}", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        bool decodes = true;
        try {
            // The time is compared only if reading succeeds, so all decodable cases must describe
            // the same instant.
            EXPECT_EQ(InboxChange::read(Json::parse(c.text)).at, utc(2026, 5, 1, 8, 30));
        } catch (const DecodingError&) {
            decodes = false;
        }
        EXPECT_EQ(decodes, c.decodes);
    }
}

// Expects 40 lower-case hex digits, that is 160 bits, for any text, including an empty one.
// Nothing may be trimmed or normalised before hashing: a trailing newline changes the result, and
// so does the way an accent is stored.
TEST(WorkbenchChange, TheChecksumIsTheQuickXorHashOfTheExactBytes)
{
    const QRegularExpression hex(QStringLiteral("^[0-9a-f]{40}$"));
    const QString texts[] = {QString(), QStringLiteral("Gipfel"), QStringLiteral("Gipfel\n"),
                             QStringLiteral("Caf\u00e9"), QStringLiteral("Cafe\u0301")};
    for (const QString& text : texts)
        EXPECT_TRUE(hex.match(checksum(text)).hasMatch()) << checksum(text).toStdString();
    EXPECT_EQ(checksum(QString()), QString(40, QLatin1Char('0')));
    EXPECT_EQ(checksum(QStringLiteral("Gipfel")), checksum(QStringLiteral("Gipfel")));
    EXPECT_NE(checksum(QStringLiteral("Gipfel")), checksum(QStringLiteral("Gipfel\n")));
    // Both look the same on screen, but the composed form is 5 bytes in UTF-8 and the decomposed
    // one 6.
    EXPECT_NE(checksum(QStringLiteral("Caf\u00e9")), checksum(QStringLiteral("Cafe\u0301")));
}

// The limit counts what a reader sees as one character. With the 100,000 given in the case names,
// that many thumbs take 800,000 UTF-8 bytes and still fit, while 100,001 plain letters of one byte
// each do not. The limit itself is allowed, and so is an empty text.
TEST(WorkbenchChange, PageTextsAreLimitedInCharactersNotBytes)
{
    // A thumbs-up with a skin tone: one character, eight UTF-8 bytes.
    const QString thumb = QStringLiteral("\U0001F44D\U0001F3FD");
    // The table relies on one thumb counting as one character; if that fails, the test stops here,
    // as the repeated texts would have other lengths than their names say.
    ASSERT_EQ(unicode::graphemeCount(thumb), 1);
    const struct {
        const char* name;
        QString text;
        bool fits;
    } cases[] = {
        {"100,000 characters", thumb.repeated(maxPageCharacters), true},
        {"100,001 characters", thumb.repeated(maxPageCharacters + 1), false},
        {"100,001 plain letters", QString(maxPageCharacters + 1, QLatin1Char('a')), false},
        {"100,000 accented letters, decomposed", QStringLiteral("e\u0301").repeated(maxPageCharacters), true},
        {"empty", QString(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fitsPageLimit(c.text), c.fits);
    }
}
