/*
 * Checks how assignment records are built, read from JSON, written back and compared, together
 * with the status words, column labels and error sentences around them. Most tests walk a table of
 * cases, with a trace or the key naming the row that failed. Reading is expected to be lenient:
 * without a usable id or an outer object it throws, while other damage costs an element, a list or
 * a key and leaves the rest as it was. Writing is expected to be exact, down to the bytes. The
 * fixture from testing::fullAssignment() and the file assignment-full.json describe the same
 * record and must be changed together, since several tests compare one against the other.
 */
#include "tasks/Assignment.h"

#include "AssignmentFixtures.h"
#include "TasksTestSupport.h"

#include "team/TeamCodec.h"

#include "core/KelvastError.h"
#include "core/UsageMode.h"

#include <QFile>

#include <gtest/gtest.h>

#include "testsupport/TestPaths.h"
#include <functional>

namespace kelvast::tasks {

namespace assignment_test {

// Holds the member without its braces, so that read() can put more keys behind it. The same id
// belongs to the full fixture.
const std::string idKey = R"("id":"0F8FAD5B-D9CB-469F-A165-70867728950E")";

// Wraps the id and `rest` into one object. `rest` is either empty or starts with a comma:
// `,"status":"done"` becomes an object with the two keys id and status.
Assignment read(const std::string& rest)
{
    return Assignment::read(testing::parse("{" + idKey + rest + "}"));
}

// A file that can't be opened gives an empty array instead of a failure here. Callers that compare
// bytes assert on isEmpty() first, so a missing data file shows up as that and not as a wrong
// record.
QByteArray dataFile(const char* name)
{
    QFile file(kelvast::testing::sourcePath(KELVAST_TEST_DATA "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The value a record gets for `created` when its file has no usable date: midnight UTC on the
// first day of year 1, written as 0001-01-01T00:00:00.000Z.
QDateTime distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc());
}

/// A profile whose word for posted is none of the status words.
ModeProfile profile()
{
    // One word of the solo profile is swapped. The built-in label is "Gepostet", so a label
    // "Online" in the tests can come only from the profile.
    ModeProfile p = ModeProfile::forMode(UsageMode::solo);
    p.words.posted = QStringLiteral("Online");
    return p;
}

} // namespace assignment_test

using testing::parse;
using testing::path;
using testing::utc;

// A record made from id, title, format and date alone starts as an idea, with its lists empty and
// its optional values unset. What is expected here is the ground from which the later tests set
// single fields.
TEST(Assignment, NewRecord)
{
    const QUuid id = QUuid::createUuid();
    const Assignment a(id, QStringLiteral("Gipfel: Sonnenaufgang?"), AssignmentFormat::photo, utc(2026, 3, 1));
    EXPECT_EQ(a.id, id);
    // The folder name is derived from the title, with characters such as ':' and '?' each replaced
    // by '-'. Here both occur, one inside the title and one at its end.
    EXPECT_EQ(a.folder, QStringLiteral("Gipfel- Sonnenaufgang-"));
    EXPECT_EQ(a.status, AssignmentStatus::idea);
    EXPECT_TRUE(a.briefing.isEmpty());
    EXPECT_FALSE(a.archived || a.isDeleted() || a.isReleased() || a.isNewerSchema() || a.usesPageDesign());
    EXPECT_TRUE(a.material.isEmpty() && a.steps.isEmpty() && a.waitsFor().isEmpty() && a.versions.isEmpty()
                && a.activity.isEmpty() && a.exports.isEmpty() && a.pages.isEmpty() && a.postPages.isEmpty());
    EXPECT_FALSE(a.length || a.due || a.postAt || a.assignee || a.adventureID || a.teamPostID || a.templateID
                 || a.postedAt || a.deletedAt || a.projectID || a.acceptedBy() || a.acceptedAt() || a.platform
                 || a.brandID || a.pillar() || a.client() || a.postOptions || a.release);
    // A record doesn't carry the highest number the program knows. The number follows the content,
    // and a plain photo needs only 1, although currentSchema is 5.
    EXPECT_EQ(a.schemaVersion(), 1);
    EXPECT_EQ(Assignment::currentSchema, 5);
}

// The id is the one key a file must have. This pins the default of the other fields and the exact
// text such a record is written as.
TEST(Assignment, IdOnlyFileAndItsRewrite)
{
    const Assignment a = assignment_test::read("");
    EXPECT_EQ(a.title, QString());
    EXPECT_EQ(a.format, AssignmentFormat::reel);
    EXPECT_EQ(a.status, AssignmentStatus::idea);
    EXPECT_EQ(a.created, assignment_test::distantPast());
    // An empty title gives no folder name to derive, so the fixed word steps in.
    EXPECT_EQ(a.folder, QStringLiteral("Post"));
    EXPECT_EQ(a.schemaVersion(), 1);
    EXPECT_FALSE(a.isNewerSchema());
    // Built with the defaults by hand, the record must equal the one read, which also shows that
    // reading leaves no trace of which keys were missing.
    Assignment expected(a.id, QString(), AssignmentFormat::reel, assignment_test::distantPast());
    EXPECT_EQ(a, expected);

    // The text is compared byte for byte: keys in alphabetical order, two spaces of indent, empty
    // lists as [], milliseconds with three digits and no line break at the end. Optional keys that
    // are unset don't appear, not even as null.
    EXPECT_EQ(a.encode(), QByteArray(R"({
  "activity": [],
  "archived": false,
  "briefing": {
    "crops": [],
    "mood": "",
    "notes": ""
  },
  "created": "0001-01-01T00:00:00.000Z",
  "folder": "Post",
  "format": "reel",
  "id": "0F8FAD5B-D9CB-469F-A165-70867728950E",
  "material": [],
  "schemaVersion": 1,
  "status": "idea",
  "steps": [],
  "title": "",
  "versions": [],
  "waitsFor": []
})"));
}

// The id has to be a string in the plain 8-4-4-4-12 form. Missing, null, a number, a cut-off id
// and one in braces are refused, and so is a document that is an array or a bare string.
TEST(Assignment, OnlyABadIdOrNoObjectFails)
{
    for (const std::string& bad : {std::string("{}"), std::string(R"({"id":null})"), std::string(R"({"id":7})"),
                                   std::string(R"({"id":"0F8FAD5B-D9CB-469F-A165"})"),
                                   std::string(R"({"id":"{0F8FAD5B-D9CB-469F-A165-70867728950E}"})"), std::string("[]"),
                                   std::string(R"("x")")}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(Assignment::read(parse(bad)), DecodingError);
    }
    // Text that isn't complete JSON must come out as the same error type, so callers of decode()
    // need to catch only one.
    EXPECT_THROW(Assignment::decode("{\"id\":"), DecodingError);
    // Hex digits may be lower case in the file. Both spellings give the same id.
    EXPECT_EQ(Assignment::read(parse(R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e"})")).id,
              testing::uuid("0F8FAD5B-D9CB-469F-A165-70867728950E"));
}

// Every key of the file: missing, null, of another type and damaged, each
// time that key alone takes its default and every other field reads as in
// the untouched file.
TEST(Assignment, EachKeyFallsBackAlone)
{
    const Json untouched = parse(assignment_test::dataFile("assignment-full.json").toStdString());
    const Assignment original = Assignment::read(untouched);
    // The rest of the test measures against this record, so it stops here if the data file and the
    // fixture have drifted apart.
    ASSERT_EQ(original, testing::fullAssignment());

    // A valid step and a valid activity entry are paired with a broken one below. For these two
    // lists one broken entry empties the whole list, whereas material, exports and versions drop
    // just the broken entries.
    const Json goodStep = untouched["steps"][0];
    const Json goodActivity = untouched["activity"][0];
    using Check = std::function<bool(const Assignment&)>;
    // Each row names a key, damaged values for it and a test for its default. Some values have the
    // right type but break a finer rule: "2026-02-30T10:00:00Z" names a day that doesn't exist,
    // "Carousel" differs from a known word by its capital letter, and "../a.jpg" climbs out of its
    // root. The default of `folder` isn't fixed but comes from the title of the same file.
    const struct {
        const char* key;
        std::vector<Json> bad; // besides missing and null
        Check isDefault;
    } cases[] = {
        {"title", {5, Json::array({"Gipfel"})}, [](const Assignment& a) { return a.title.isEmpty(); }},
        {"format", {"Carousel", "done", 1}, [](const Assignment& a) { return a.format == AssignmentFormat::reel; }},
        {"length", {Json{{"seconds", 1.5}}, Json{{"items", "5"}}, 90}, [](const Assignment& a) { return !a.length; }},
        {"due", {"morgen", "2026-02-30T10:00:00Z", 1773000000}, [](const Assignment& a) { return !a.due; }},
        {"postAt", {"2026-03-05 14:30", true}, [](const Assignment& a) { return !a.postAt; }},
        {"assignee", {" \n ", 4}, [](const Assignment& a) { return !a.assignee; }},
        {"status", {"Posted", "done", 2}, [](const Assignment& a) { return a.status == AssignmentStatus::idea; }},
        {"briefing", {"warm", Json::array()}, [](const Assignment& a) { return a.briefing == Briefing(); }},
        {"material",
         {Json::array({7, "../a.jpg", "/b.jpg", "a\u0001.jpg"}), "2026/a.jpg"},
         [](const Assignment& a) { return a.material.isEmpty(); }},
        {"adventureID", {"../Alpen", "/2026/Alpen", 3}, [](const Assignment& a) { return !a.adventureID; }},
        {"steps", {Json::array({goodStep, 5}), goodStep}, [](const Assignment& a) { return a.steps.isEmpty(); }},
        {"waitsFor",
         {Json::array({Json::object(), Json{{"assignment", "x"}}}), Json{{"shotRequest", "x"}}},
         [](const Assignment& a) { return a.waitsFor().isEmpty(); }},
        {"versions",
         {Json::array({Json{{"number", 1}, {"file", "a/b.jpg"}}, 3}), "v1"},
         [](const Assignment& a) { return a.versions.isEmpty(); }},
        {"folder",
         {5, Json::object()},
         [](const Assignment& a) { return a.folder == QStringLiteral("Gipfel- Sonnenaufgang"); }},
        {"teamPostID", {"E3B0C442", 5}, [](const Assignment& a) { return !a.teamPostID; }},
        {"templateID", {5, Json::array()}, [](const Assignment& a) { return !a.templateID; }},
        {"created", {"2026-03-01", 0}, [](const Assignment& a) { return a.created == assignment_test::distantPast(); }},
        {"postedAt", {"gestern", Json::object()}, [](const Assignment& a) { return !a.postedAt; }},
        {"archived", {"true", 1}, [](const Assignment& a) { return !a.archived; }},
        {"deletedAt", {"2026-04-01T25:00:00Z", false}, [](const Assignment& a) { return !a.deletedAt; }},
        {"projectID", {"kein-projekt", 1}, [](const Assignment& a) { return !a.projectID; }},
        {"activity",
         {Json::array({goodActivity, Json{{"who", "a"}}}), goodActivity},
         [](const Assignment& a) { return a.activity.isEmpty(); }},
        {"caption", {5, Json::array({"x"})}, [](const Assignment& a) { return a.caption.isEmpty(); }},
        {"exports",
         {Json::array({"../x.jpg", false}), "x.jpg"},
         [](const Assignment& a) { return a.exports.isEmpty(); }},
        {"client", {" \t ", 5}, [](const Assignment& a) { return !a.client(); }},
        {"pages", {Json::array({5, "seite"}), Json::object()}, [](const Assignment& a) { return a.pages.isEmpty(); }},
        {"acceptedBy", {5, Json::array()}, [](const Assignment& a) { return !a.acceptedBy(); }},
        {"acceptedAt", {"2026-03-02T08:00", 5}, [](const Assignment& a) { return !a.acceptedAt(); }},
        {"platform", {"Instagram", "myspace", 0}, [](const Assignment& a) { return !a.platform; }},
        {"brandID", {"6FA459EA-EE8A-3CA4-894E", 5}, [](const Assignment& a) { return !a.brandID; }},
        {"pillar", {"   ", 5}, [](const Assignment& a) { return !a.pillar(); }},
        {"postPages",
         {Json::array({Json{{"layout", "fill"}}, 5}), Json::object()},
         [](const Assignment& a) { return a.postPages.isEmpty(); }},
        {"postOptions", {"square", Json::array()}, [](const Assignment& a) { return !a.postOptions; }},
        {"release", {Json{{"state", "running"}}, "running"}, [](const Assignment& a) { return !a.release; }},
        {"schemaVersion", {"6", 5, 0, 6.5}, [](const Assignment& a) { return !a.isNewerSchema(); }},
    };

    // What stands in the file apart from `key`; the schema number is derived
    // from the content, so it is compared only through `isDefault`.
    const auto rest = [](const Assignment& a, const char* key) {
        Json j = a.toJson();
        // Erasing a key that isn't there does nothing, which matters because an optional field
        // that fell back to unset is not written at all.
        j.erase(key);
        j.erase("schemaVersion");
        return j;
    };
    // The row for schemaVersion tests that a record is not newer, so its starting point has to be
    // one that is. 7 lies above currentSchema, which is 5.
    const Json newer = [&] {
        Json j = untouched;
        j["schemaVersion"] = 7;
        return j;
    }();
    ASSERT_EQ(Assignment::read(newer).schemaVersion(), 7);
    for (const auto& c : cases) {
        // A key absent from the full file would make the damaged variants meaningless, so a row
        // for a new key also needs that key in the data file.
        ASSERT_TRUE(untouched.contains(c.key)) << c.key;
        const Json& base = std::string(c.key) == "schemaVersion" ? newer : untouched;
        // The starting value must differ from the default. Otherwise the row would pass even if
        // the reader ignored the key entirely.
        ASSERT_FALSE(c.isDefault(Assignment::read(base))) << c.key;
        std::vector<Json> variants;
        Json missing = base;
        missing.erase(c.key);
        variants.push_back(missing);
        // An explicit null is a separate case from a missing key, since the key is found and its
        // value has to be rejected.
        Json null = base;
        null[c.key] = nullptr;
        variants.push_back(null);
        for (const Json& value : c.bad) {
            Json damaged = base;
            damaged[c.key] = value;
            variants.push_back(damaged);
        }
        for (const Json& variant : variants) {
            SCOPED_TRACE(std::string(c.key) + " = " + (variant.contains(c.key) ? variant[c.key].dump() : "missing"));
            const Assignment read = Assignment::read(variant);
            EXPECT_TRUE(c.isDefault(read));
            // The second half of the promise: the other keys are written just as for the undamaged
            // record. A damaged title, for example, must leave the stored folder name alone,
            // although a missing folder would be derived from the title.
            EXPECT_EQ(rest(read, c.key), rest(original, c.key));
        }
    }
}

// A number in the file counts only if it is a whole number above 5; then the record is newer and
// keeps it. Anything else is ignored and the number is worked out from the content, which for this
// bare record gives 1. That is why even "5" reads as 1.
TEST(Assignment, SchemaNumbersInFiles)
{
    // 6.0 counts as a whole number, the string "6" does not. The last two rows stand on either
    // side of the largest qint64: 9223372036854775807 is kept, and one more no longer fits and is
    // treated as if the key were missing.
    const struct {
        const char* value;
        bool newer;
        qint64 schema;
    } cases[] = {
        {"null", false, 1},
        {"0", false, 1},
        {"5", false, 1},
        {"\"6\"", false, 1},
        {"-3", false, 1},
        {"6", true, 6},
        {"6.0", true, 6},
        {"42", true, 42},
        {"9223372036854775807", true, 9223372036854775807},
        {"9223372036854775808", false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const Assignment a = assignment_test::read(std::string(R"(,"schemaVersion":)") + c.value);
        EXPECT_EQ(a.isNewerSchema(), c.newer);
        EXPECT_EQ(a.schemaVersion(), c.schema);
        EXPECT_EQ(a.toJson()["schemaVersion"], c.schema) << "a newer file keeps its own number";
    }
    const Assignment absent = assignment_test::read("");
    EXPECT_FALSE(absent.isNewerSchema());
    // The number takes part in the comparison of errors and is also put into the sentence, where 6
    // becomes "Format 6".
    const AssignmentError refusal =
        AssignmentError::newerSchema(assignment_test::read(R"(,"schemaVersion":6)").schemaVersion());
    EXPECT_EQ(refusal, AssignmentError::newerSchema(6));
    EXPECT_EQ(refusal.message(),
              QStringLiteral("Eine neuere Fassung von Quorvel hat den Auftrag gespeichert (Format 6). "
                             "Aktualisiere Quorvel, dann lässt er sich öffnen."));
}

// Finer rules than falling back to a default: which spellings are accepted, how accepted values
// are tidied, and which entries of a list survive. Each row is read on its own, so the rows may
// stand in any order.
TEST(Assignment, ReadingRulesOfSingleKeys)
{
    using A = Assignment;
    using Check = std::function<bool(const A&)>;
    // Blank text is not treated alike everywhere. A blank assignee or client reads as unset, but a
    // blank acceptedBy reads as an empty string that is present, so the record still counts as
    // accepted, just without a name. Addresses are trimmed and put in lower case; pillar is only
    // trimmed.
    const struct {
        std::string rest;
        Check check;
    } cases[] = {
        {R"(,"status":"done")", [](const A& a) { return a.status == AssignmentStatus::idea; }},
        {R"(,"status":"readyToPost")", [](const A& a) { return a.status == AssignmentStatus::readyToPost; }},
        {R"(,"format":"Podcast")", [](const A& a) { return a.format == AssignmentFormat::reel; }},
        {R"(,"format":"stock")", [](const A& a) { return a.format == AssignmentFormat::stock; }},
        {R"(,"platform":"applePodcasts")", [](const A& a) { return a.platform == Platform::applePodcasts; }},
        {R"(,"platform":"ApplePodcasts")", [](const A& a) { return !a.platform; }},
        {R"(,"material":["2026/Alpen/a.jpg",7,"/2026/b.jpg","../c.jpg","2026//Alpen/./d.jpg"])",
         [](const A& a) {
             // Of five entries two remain, in their old order: the number, the absolute path and
             // the one starting with ".." are dropped. The second survivor loses its double slash
             // and its "." part. A ".." is refused and not resolved, as the exports row shows with
             // "a/../b.jpg".
             return a.material == QList<RelativePath>{path("2026/Alpen/a.jpg"), path("2026/Alpen/d.jpg")}
             && a.material[1].string() == QStringLiteral("2026/Alpen/d.jpg");
         }},
        {R"(,"exports":["bearbeitet//x.jpg","a/../b.jpg"])",
         [](const A& a) { return a.exports == QList<RelativePath>{path("bearbeitet/x.jpg")}; }},
        {R"(,"adventureID":"2026//Alpen/")", [](const A& a) { return a.adventureID == QStringLiteral("2026/Alpen"); }},
        {R"(,"versions":[{"number":3,"file":"c.jpg"},{"number":1,"file":"a.jpg"},{"number":2,"file":"b.jpg"}])",
         [](const A& a) {
             // The file lists 3, 1, 2; reading sorts by number, so code using the list may rely on
             // rising order.
             return a.versions.size() == 3 && a.versions[0].number == 1 && a.versions[1].number == 2
                 && a.versions[2].number == 3;
         }},
        {R"(,"versions":[{"number":2,"file":"x.jpg"},{"number":1,"file":"a.jpg"},{"number":2,"file":"y.jpg"}])",
         [](const A& a) {
             // Two versions may share a number. Both stay, and the sort keeps their order from the
             // file: 2 (x), 1 (a), 2 (y) becomes a, x, y.
             return a.versions.size() == 3 && a.versions[1].file == QStringLiteral("x.jpg")
                 && a.versions[2].file == QStringLiteral("y.jpg");
         }},
        {R"(,"versions":[{"number":1,"file":"a.jpg"},{"number":2},{"number":3,"file":"c.jpg"}])",
         [](const A& a) { return a.versions.size() == 2 && a.versions[1].number == 3; }},
        {R"(,"steps":[{"title":"a"},{"title":"b"}])", [](const A& a) { return a.steps.size() == 2; }},
        {R"(,"assignee":"   ")", [](const A& a) { return !a.assignee; }},
        {R"(,"assignee":"  Lena.Berg@Example.COM \n")",
         [](const A& a) { return a.assignee == QStringLiteral("lena.berg@example.com"); }},
        {R"(,"acceptedBy":"   ")", [](const A& a) { return a.acceptedBy() == QString(); }},
        {R"(,"acceptedBy":"\tKai@X.de\n")", [](const A& a) { return a.acceptedBy() == QStringLiteral("kai@x.de"); }},
        {R"(,"pillar":" Berge \t","client":"  ")",
         [](const A& a) { return a.pillar() == QStringLiteral("Berge") && !a.client(); }},
        {R"(,"title":"Gipfel?")", [](const A& a) { return a.folder == QStringLiteral("Gipfel-"); }},
        {R"(,"title":"Gipfel","folder":"Sommer: Alpen?")",
         [](const A& a) { return a.folder == QStringLiteral("Sommer- Alpen-"); }},
        {R"(,"due":"2026-03-05T14:30:00Z","postAt":"2026-03-05T14:30:00","created":"2026-03-05T14:30:00.123Z")",
         [](const A& a) {
             // A time needs its zone. `postAt` lacks the Z and is dropped, while `due` without and
             // `created` with a fraction of a second are both read.
             return a.due == utc(2026, 3, 5, 14, 30) && !a.postAt && a.created == utc(2026, 3, 5, 14, 30, 0, 123);
         }},
        {R"(,"unknown":{"x":1},"briefing":{"mood":"m","extra":2})",
         [](const A& a) { return a.briefing.mood == QStringLiteral("m"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rest);
        EXPECT_TRUE(c.check(assignment_test::read(c.rest)));
    }
}

// The writer leaves out what is unset or empty for some keys and always writes others. Both sets
// are compared exactly, so a key added to the writer fails here until it is entered in the right
// list.
TEST(Assignment, KeysWrittenOnlyWhenSetOrNotEmpty)
{
    Assignment a(testing::uuid("0F8FAD5B-D9CB-469F-A165-70867728950E"), QStringLiteral("T"), AssignmentFormat::photo,
                 utc(2026, 3, 1));
    const auto keys = [](const Assignment& record) {
        std::set<std::string> result;
        const Json j = record.toJson();
        for (const auto& [key, value] : j.items())
            result.insert(key);
        return result;
    };
    // These keys stand in even the plainest record, where several of them hold just an empty list.
    const std::set<std::string> always{"schemaVersion", "id",       "title",    "format",   "status",
                                       "briefing",      "material", "steps",    "waitsFor", "versions",
                                       "folder",        "created",  "archived", "activity"};
    EXPECT_EQ(keys(a), always);
    const Assignment full = testing::fullAssignment();
    // Adding the optional keys gives what the full fixture must write. That works only while the
    // fixture fills each of them, so a new optional field has to be set there too.
    std::set<std::string> all = always;
    for (const char* key :
         {"length",      "due",       "postAt",  "assignee",   "adventureID", "teamPostID", "templateID", "postedAt",
          "deletedAt",   "projectID", "client",  "acceptedBy", "acceptedAt",  "platform",   "brandID",    "pillar",
          "postOptions", "release",   "caption", "exports",    "pages",       "postPages"})
        all.insert(key);
    EXPECT_EQ(keys(full), all);
    const Json j = full.toJson();
    // Ids are written in upper case without braces, unlike QUuid's own text form, which is lower
    // case and in braces by default.
    EXPECT_EQ(j["id"], "0F8FAD5B-D9CB-469F-A165-70867728950E");
    EXPECT_EQ(j["projectID"], "9B2D4F6A-1C3E-4A5B-8D7F-0E1F2A3B4C5D");
    EXPECT_EQ(j["material"], Json::array({"2026/Alpen/DSC01234.ARW", "2026/Alpen/C0042.MP4"}));
    EXPECT_EQ(j["platform"], "instagram");
    EXPECT_EQ(j["status"], "review");
    EXPECT_EQ(j["created"], "2026-03-01T08:15:30.125Z");
}

// Both setters trim the text and store nothing when no text remains, so a blank pillar or client
// can't exist in the record.
TEST(Assignment, PillarAndClientSetters)
{
    // One record serves all rows on purpose. After the first row has stored "Berge", the blank row
    // must clear it again, which shows that blank input unsets the value and isn't merely ignored.
    Assignment a;
    // Trimming takes spaces, tabs and wide or non-breaking spaces, but not line breaks: "Berge\n"
    // is stored as it is. Reading an assignee from a file differs in this and drops a line break
    // as well.
    const struct {
        std::optional<QString> given;
        std::optional<QString> stored;
    } cases[] = {
        {QStringLiteral(" \tBerge  "), QStringLiteral("Berge")},
        {QStringLiteral("   "), std::nullopt},
        {QString(), std::nullopt},
        {std::nullopt, std::nullopt},
        {QStringLiteral("Berge\n"), QStringLiteral("Berge\n")},
        {QStringLiteral("\u3000Städte\u00A0"), QStringLiteral("Städte")},
    };
    for (const auto& c : cases) {
        a.setPillar(c.given);
        a.setClient(c.given);
        EXPECT_EQ(a.pillar(), c.stored);
        EXPECT_EQ(a.client(), c.stored);
    }
}

// The number written is the highest that any part of the content asks for. Client, caption and
// exports ask for 2; the formats youtube, podcast and stock as well as pages, platform, brand and
// pillar for 3; plain post pages, post options and a release for 4; designed pages for 5.
TEST(Assignment, StoredSchemaFollowsTheContent)
{
    using F = AssignmentFormat;
    // Shared by the rows with post pages, whose functions hold a reference to it. It must
    // therefore outlive the loop over the table.
    const PostItem item{ExportRef{QStringLiteral("library"), path("a.jpg"), QStringLiteral("h")}, PostFocus()};
    using Change = std::function<void(Assignment&)>;
    const struct {
        const char* name;
        F format;
        Change change;
        qint64 schema;
    } cases[] = {
        {"photo", F::photo, [](Assignment&) {}, 1},
        {"carousel", F::carousel, [](Assignment&) {}, 1},
        {"reel", F::reel, [](Assignment&) {}, 1},
        {"story", F::story, [](Assignment&) {}, 1},
        {"delivery", F::delivery, [](Assignment&) {}, 1},
        {"youtube", F::youtube, [](Assignment&) {}, 3},
        {"podcast", F::podcast, [](Assignment&) {}, 3},
        {"stock", F::stock, [](Assignment&) {}, 3},
        {"client", F::photo, [](Assignment& a) { a.setClient(QStringLiteral("Kunde A")); }, 2},
        {"caption", F::photo, [](Assignment& a) { a.caption = QStringLiteral("x"); }, 2},
        {"export", F::photo, [](Assignment& a) { a.exports << path("x.jpg"); }, 2},
        {"caption and page", F::photo,
         [](Assignment& a) {
             // A caption alone asks for 2 and a page for 3. Together they give 3, not the number
             // of whichever was set first.
             a.caption = QStringLiteral("x");
             a.pages << AssignmentPage(QUuid::createUuid(), PageKind::notes, std::nullopt, {}, {});
         },
         3},
        {"platform", F::photo, [](Assignment& a) { a.platform = Platform::instagram; }, 3},
        {"brand", F::photo, [](Assignment& a) { a.brandID = QUuid::createUuid(); }, 3},
        {"pillar", F::photo, [](Assignment& a) { a.setPillar(QStringLiteral("Berge")); }, 3},
        {"post page", F::photo, [&item](Assignment& a) { a.postPages << PostPage({item}, PostLayoutKind::fill); }, 4},
        {"plain post options", F::photo,
         [](Assignment& a) { a.postOptions = PostOptions(QStringLiteral("Wien"), {}, PostAspect::portrait); }, 4},
        {"release", F::photo,
         [](Assignment& a) { a.release = PostRelease{QUuid::createUuid(), {}, {}, PostJobState::failed, {}, {}, {}}; },
         4},
        {"grid", F::photo, [&item](Assignment& a) { a.postPages << PostPage({item}, PostLayoutKind::grid); }, 5},
        {"margin", F::photo,
         [&item](Assignment& a) { a.postPages << PostPage({item}, PostLayoutKind::fill, PostBackground::white, 0.05); },
         5},
        {"background", F::photo,
         [&item](Assignment& a) { a.postPages << PostPage({item}, PostLayoutKind::fill, PostBackground::black); }, 5},
        {"user tag", F::photo,
         [&item](Assignment& a) {
             // White background and a margin of 0 keep the effects of the rows above out of play,
             // so the 5 comes from the tag.
             a.postPages << PostPage({item}, PostLayoutKind::fill, PostBackground::white, 0, 2, std::nullopt,
                                     {PostUserTag(QStringLiteral("lena"), 0.5, 0.5)});
         },
         5},
        {"square", F::photo, [](Assignment& a) { a.postOptions = PostOptions(std::nullopt, {}, PostAspect::square); },
         5},
        {"collaborator", F::photo,
         [](Assignment& a) {
             // Portrait is chosen because a square post asks for 5 by itself and would hide
             // whether the collaborator does.
             a.postOptions = PostOptions(std::nullopt, {QStringLiteral("kai")}, PostAspect::portrait);
         },
         5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Assignment a(QUuid::createUuid(), QStringLiteral("T"), c.format, utc(2026, 3, 1));
        c.change(a);
        EXPECT_EQ(a.storedSchema(), c.schema);
        // For a record that isn't newer, the number shown and the number derived from the content
        // agree. They part only when a file brought a number above 5.
        EXPECT_EQ(a.schemaVersion(), c.schema);
        EXPECT_EQ(a.usesPageDesign(), c.schema == 5);
        EXPECT_EQ(a.toJson()["schemaVersion"], c.schema);
    }
    // Accepting is kept by the record; it comes in through a file here.
    EXPECT_EQ(assignment_test::read(R"(,"format":"photo","acceptedBy":"")").storedSchema(), 3);
    // Losing the feature lowers the number again.
    Assignment a(QUuid::createUuid(), QStringLiteral("T"), F::photo, utc(2026, 3, 1));
    // The number is worked out from the present content and doesn't remember an earlier peak: 2
    // with the caption, 1 once it is cleared.
    a.caption = QStringLiteral("x");
    EXPECT_EQ(a.storedSchema(), 2);
    a.caption.clear();
    EXPECT_EQ(a.storedSchema(), 1);
}

// Ties isReleased() to the state of the release, then changes one part of the full record at a
// time to show that equality notices it.
TEST(Assignment, ReleaseAndEquality)
{
    Assignment a(QUuid::createUuid(), QStringLiteral("T"), AssignmentFormat::photo, utc(2026, 3, 1));
    EXPECT_FALSE(a.isReleased());
    // Having a release doesn't settle the matter; its state does, with isActive() as the
    // yardstick. Going through the whole list of states keeps the two functions in step.
    for (PostJobState state : allPostJobStates) {
        a.release = PostRelease{QUuid::createUuid(), QStringLiteral("a"), utc(2026, 3, 1), state, {}, {}, {}};
        EXPECT_EQ(a.isReleased(), isActive(state)) << toString(state).toStdString();
    }

    const Assignment full = testing::fullAssignment();
    Assignment other = full;
    EXPECT_EQ(other, full);
    // Equal records must hash equal, or they would get lost in a QHash or QSet.
    EXPECT_EQ(qHash(other), qHash(full));
    other.activity[1].what = QStringLiteral("Version v2 abgenommen");
    EXPECT_NE(other, full);
    // Unequal records may share a hash by the general rule, so this asks for more: it shows that
    // the text of an activity entry goes into the hash.
    EXPECT_NE(qHash(other), qHash(full));
    other = full;
    other.release->state = PostJobState::failed;
    EXPECT_NE(other, full);
    Json j = full.toJson();
    j["pillar"] = "Seen";
    EXPECT_NE(Assignment::read(j), full);
    j = full.toJson();
    // A number above 5 is part of the record and counts in comparison, even though the content is
    // otherwise the same.
    j["schemaVersion"] = 6;
    EXPECT_NE(Assignment::read(j), full);
    j = full.toJson();
    j["waitsFor"] = Json::array();
    EXPECT_NE(Assignment::read(j), full);
}

// Pins the order of the statuses, their words in files, their labels and which of them exist
// without a team. The words in files are English and fixed, separate from the German labels.
TEST(AssignmentStatus, Flow)
{
    using S = AssignmentStatus;
    const struct {
        S status;
        const char* text;
        QString label;
        bool solo;
    } cases[] = {
        {S::idea, "idea", QStringLiteral("Idee"), true},
        {S::planned, "planned", QStringLiteral("Geplant"), true},
        {S::inProgress, "inProgress", QStringLiteral("In Arbeit"), true},
        {S::review, "review", QStringLiteral("Zur Abnahme"), false},
        {S::readyToPost, "readyToPost", QStringLiteral("Fertig"), true},
        {S::posted, "posted", QStringLiteral("Gepostet"), true},
    };
    // A status added to the enum's list but not to this table stops the test here, before the loop
    // compares the two by index.
    ASSERT_EQ(std::size(cases), allAssignmentStatuses.size());
    // Collected in table order, so the comparisons after the loop check the order of the solo list
    // as well as its members.
    QList<S> solo;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(allAssignmentStatuses[i], c.status);
        EXPECT_EQ(toString(c.status), QLatin1String(c.text));
        EXPECT_EQ(assignmentStatusFromString(QLatin1String(c.text)), c.status);
        EXPECT_EQ(label(c.status), c.label);
        EXPECT_EQ(isOpen(c.status), c.status != S::posted);
        if (c.solo)
            solo << c.status;
        if (i > 0) {
            // Comparing neighbours is enough to fix the whole order, as the comparison carries
            // over from one pair to the next.
            EXPECT_LT(cases[i - 1].status, c.status);
        }
    }
    EXPECT_FALSE(assignmentStatusFromString(QStringLiteral("Posted")));
    EXPECT_EQ(soloStatuses(), solo);
    EXPECT_EQ(availableStatuses(false), solo);
    EXPECT_EQ(availableStatuses(true).size(), 6);
    EXPECT_EQ(availableStatuses(true), teamStatuses());
    EXPECT_LT(S::review, S::readyToPost);
}

// A column takes a format's own word for posted only when all its records share that format. Mixed
// and empty columns fall back to the word of the profile.
TEST(AssignmentStatus, ColumnLabels)
{
    using F = AssignmentFormat;
    const ModeProfile profile = assignment_test::profile();
    // Stock and delivery each have a word of their own, yet a column holding both shows "Online",
    // because neither word would fit all its records. Photo has none, so it shows the profile's
    // word even alone.
    const struct {
        QList<F> formats;
        QString posted;
    } cases[] = {
        {{F::podcast}, QStringLiteral("Veröffentlicht")},
        {{F::podcast, F::podcast}, QStringLiteral("Veröffentlicht")},
        {{F::stock}, QStringLiteral("Eingereicht")},
        {{F::delivery}, QStringLiteral("Abgegeben")},
        {{F::photo}, QStringLiteral("Online")},
        {{F::photo, F::reel, F::youtube}, QStringLiteral("Online")},
        {{}, QStringLiteral("Online")},
        {{F::photo, F::podcast}, QStringLiteral("Online")},
        {{F::stock, F::delivery}, QStringLiteral("Online")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(columnLabel(AssignmentStatus::posted, c.formats, profile), c.posted);
        // Only the word for posted depends on formats and profile. Review reads the same in each
        // of these columns.
        EXPECT_EQ(columnLabel(AssignmentStatus::review, c.formats, profile), QStringLiteral("Zur Abnahme"));
    }
    // A single record follows the same rule without a column around it: delivery has its own word,
    // story takes the profile's, and readyToPost keeps its usual label even for a podcast.
    EXPECT_EQ(label(AssignmentStatus::posted, F::delivery, profile), QStringLiteral("Abgegeben"));
    EXPECT_EQ(label(AssignmentStatus::posted, F::story, profile), QStringLiteral("Online"));
    EXPECT_EQ(label(AssignmentStatus::readyToPost, F::podcast, profile), QStringLiteral("Fertig"));
}

// The sentences are shown to people and are compared in full, so a change of wording has to be
// made here as well.
TEST(AssignmentError, SentencesAndEquality)
{
    using S = AssignmentStatus;
    // 12345 stands next to 12 to show that no thousands separator is inserted. The transition
    // sentence uses the built-in labels of the statuses, not their words in files.
    const struct {
        AssignmentError error;
        QString sentence;
    } cases[] = {
        {AssignmentError::invalidTransition(S::posted, S::idea),
         QStringLiteral("Von \u201EGepostet\u201C geht es nicht direkt zu \u201EIdee\u201C.")},
        {AssignmentError::needsVersion(), QStringLiteral("Zur Abnahme braucht es eine Version im Bearbeitet-Ordner.")},
        {AssignmentError::needsApprovedVersion(),
         QStringLiteral("Erst eine Version abnehmen, dann ist der Auftrag fertig.")},
        {AssignmentError::reviewOnlyInTeam(), QStringLiteral("Abnahme gibt es nur im Team.")},
        {AssignmentError::versionNotFound(12), QStringLiteral("Version 12 gibt es nicht.")},
        {AssignmentError::versionNotFound(12345), QStringLiteral("Version 12345 gibt es nicht.")},
        {AssignmentError::newerSchema(7),
         QStringLiteral("Eine neuere Fassung von Quorvel hat den Auftrag gespeichert (Format 7). Aktualisiere Quorvel, "
                        "dann lässt er sich öffnen.")},
        {AssignmentError::notFound(QUuid::createUuid()), QStringLiteral("Den Auftrag gibt es nicht (mehr).")},
        {AssignmentError::templateNotFound(QStringLiteral("Reise")),
         QStringLiteral("Keine Vorlage \u201EReise\u201C.")},
        {AssignmentError::postLocked(), QStringLiteral("Erst die Freigabe zurücknehmen.")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.errorDescription(), c.sentence);
        EXPECT_EQ(c.error.message(), c.sentence);
        // what() carries the same sentence as UTF-8. A narrower encoding would lose the umlauts
        // and the quotation marks.
        EXPECT_EQ(QString::fromUtf8(c.error.what()), c.sentence);
    }

    const QUuid id = QUuid::createUuid();
    EXPECT_EQ(AssignmentError::notFound(id), AssignmentError::notFound(id));
    EXPECT_EQ(qHash(AssignmentError::notFound(id)), qHash(AssignmentError::notFound(id)));
    EXPECT_NE(AssignmentError::notFound(id), AssignmentError::notFound(QUuid::createUuid()));
    // Both errors carry the number 6, so only the kind tells them apart; equality and hash must
    // both take it in.
    EXPECT_NE(AssignmentError::versionNotFound(6), AssignmentError::newerSchema(6));
    EXPECT_NE(qHash(AssignmentError::versionNotFound(6)), qHash(AssignmentError::newerSchema(6)));
    // The two statuses have a direction. Swapping them makes a different error.
    EXPECT_NE(AssignmentError::invalidTransition(S::idea, S::posted),
              AssignmentError::invalidTransition(S::posted, S::idea));
    EXPECT_EQ(AssignmentError::postLocked(), AssignmentError::postLocked());

    // The error crosses a thrown boundary intact.
    try {
        AssignmentError::versionNotFound(3).raise();
        // Reached only if raise() returns without throwing, which would otherwise let the test
        // pass without checking anything.
        ADD_FAILURE();
    } catch (const KelvastError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Version 3 gibt es nicht."));
        // clone() hands over a new object that the caller owns. It is used when Qt carries an
        // exception to another thread, so the copy must keep its real type and its number, which
        // the cast and the comparison check.
        std::unique_ptr<QException> copy(error.clone());
        EXPECT_EQ(*dynamic_cast<AssignmentError*>(copy.get()), AssignmentError::versionNotFound(3));
    }
}

// Guards the file format itself: reading the stored file and writing it again must not move a
// single byte. The record built in code must give the same bytes, so the result doesn't depend on
// anything kept from reading.
TEST(AssignmentFile, FullRecordIsByteIdenticalAfterReadAndWrite)
{
    const QByteArray golden = assignment_test::dataFile("assignment-full.json");
    ASSERT_FALSE(golden.isEmpty());
    const Assignment read = Assignment::decode(golden);
    EXPECT_EQ(read, testing::fullAssignment());
    EXPECT_EQ(read.encode(), golden);
    EXPECT_EQ(testing::fullAssignment().encode(), golden);
    // The team codec is a second way in and out. It has to agree with the record's own functions
    // to the byte.
    EXPECT_EQ(team::codec::encode(read), golden);
    EXPECT_EQ(team::codec::decode<Assignment>(golden), read);
}

// Keys the reader doesn't know are skipped without an error, and they are gone after the next
// write. The result equals the plain full record both as a value and as bytes.
TEST(AssignmentFile, UnknownKeysAreNotWrittenBack)
{
    const QByteArray withUnknownKeys = assignment_test::dataFile("assignment-unknown-keys.json");
    ASSERT_FALSE(withUnknownKeys.isEmpty());
    // Makes sure the data file really holds an unknown key; without one the test would pass and
    // show nothing.
    ASSERT_TRUE(withUnknownKeys.contains("\"reactions\""));
    const Assignment read = Assignment::decode(withUnknownKeys);
    // The same record as the full file, which holds none of those keys.
    EXPECT_EQ(read, testing::fullAssignment());
    EXPECT_EQ(read.encode(), assignment_test::dataFile("assignment-full.json"));
}

// Runs 400 generated records through writing and reading, to reach combinations that the tables
// don't list. Each must come back equal, with the same hash, and give the same bytes when written
// again.
TEST(AssignmentFile, RandomRecordsReadBackEqual)
{
    // The generator gets the same argument in each run, and the checks on bytes and equality print
    // the record's text, so a failure can be looked into afterwards.
    testing::RandomAssignments random(2029);
    int newer = 0, released = 0;
    for (int i = 0; i < 400; ++i) {
        const Assignment a = random.next();
        newer += a.isNewerSchema();
        released += a.release.has_value();
        const QByteArray bytes = a.encode();
        // The writer's bytes are nlohmann's pretty form of the same tree.
        ASSERT_EQ(bytes, team::codec::encodeJson(json::parse(bytes))) << bytes.toStdString();
        const Assignment back = Assignment::decode(bytes);
        ASSERT_EQ(back, a) << bytes.toStdString();
        ASSERT_EQ(qHash(back), qHash(a));
        ASSERT_EQ(back.encode(), bytes);
    }
    // The generator has to produce some newer and some released records. If a change to it stopped
    // doing so, the loop would still pass but leave those paths untried.
    EXPECT_GT(newer, 0);
    EXPECT_GT(released, 0);
}

} // namespace kelvast::tasks
