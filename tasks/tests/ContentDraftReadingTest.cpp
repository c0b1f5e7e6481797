// The draft file is read from the parser's events; these tests hold that
// reading to the one through a document tree (`ContentDraft::read` over the
// parsed JSON) for awkward documents: every draft and every error must be
// the same.

#include "tasks/ContentDraft.h"

#include "team/TeamCodec.h"

#include "TasksTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kelvast::tasks {

namespace detail_content_draft_reading_test {

struct DraftReadingOutcome {
    std::optional<ContentDraft> draft;
    std::optional<QString> error;
};

DraftReadingOutcome treeReading(const QByteArray& bytes)
{
    try {
        return {ContentDraft::read(team::codec::parse(bytes)), std::nullopt};
    } catch (const DecodingError& error) {
        return {std::nullopt, error.detail()};
    }
}

DraftReadingOutcome eventReading(const QByteArray& bytes)
{
    try {
        return {ContentDraft::decode(bytes), std::nullopt};
    } catch (const DecodingError& error) {
        return {std::nullopt, error.detail()};
    }
}

/// Both readings of `document` agree; returns the tree's outcome.
DraftReadingOutcome expectSameReading(const std::string& document)
{
    SCOPED_TRACE(document);
    const QByteArray bytes = QByteArray::fromStdString(document);
    const DraftReadingOutcome tree = treeReading(bytes);
    const DraftReadingOutcome events = eventReading(bytes);
    EXPECT_EQ(tree.error, events.error);
    EXPECT_EQ(tree.draft.has_value(), events.draft.has_value());
    if (tree.draft && events.draft) {
        EXPECT_TRUE(*tree.draft == *events.draft);
        EXPECT_EQ(tree.draft->title, events.draft->title);
        EXPECT_EQ(tree.draft->material, events.draft->material);
        EXPECT_EQ(tree.draft->created, events.draft->created);
    }
    return tree;
}

const char* const id = "\"id\":\"9B2C1E40-5D6A-4C2B-8F11-7A0E3D4C5B6A\"";

/// A complete draft file as the program writes it.
std::string fullDraft()
{
    ContentDraft d(testing::uuid("9B2C1E40-5D6A-4C2B-8F11-7A0E3D4C5B6A"), QStringLiteral("Grat"),
                   AssignmentFormat::carousel, testing::utc(2026, 3, 1, 9));
    d.platform = Platform::instagram;
    d.brandID = testing::uuid("3F2504E0-4F89-11D3-9A0C-0305E82C3301");
    d.adventureID = QStringLiteral("2026/Alpen");
    d.templateID = QStringLiteral("karussell");
    d.pillar = QStringLiteral("Abenteuer");
    d.hook = QStringLiteral("Um 5 Uhr los");
    d.body = QStringLiteral("Erst der Aufstieg");
    d.caption = QStringLiteral("Der Grat #alpen");
    d.material = {*RelativePath::strict(QStringLiteral("2026/Alpen/a.jpg")),
                  *RelativePath::strict(QStringLiteral("2026/Alpen/b.jpg"))};
    d.reason = QStringLiteral("Noch kein Beitrag");
    d.origin = DraftOrigin::person;
    d.originName = QStringLiteral("Lena");
    d.accept(testing::uuid("6B29FC40-CA47-1067-B31D-00DD010662DA"), testing::utc(2026, 3, 2, 10));
    return d.encode().toStdString();
}

} // namespace detail_content_draft_reading_test

TEST(ContentDraftReading, WholeDocumentsReadAsTheTreeReadsThem)
{
    using namespace detail_content_draft_reading_test;
    const std::string idOnly = std::string("{") + id;
    const std::vector<std::string> documents = {
        // No JSON at all, or JSON with something wrong in it.
        "",
        "   ",
        "{",
        "{\"id\":1",
        idOnly + "} x",
        idOnly + "}/* note */",
        idOnly + ",}",
        "[1,]",
        "nul",
        idOnly + ",\"title\":\"\xff\"}",
        idOnly + ",\"title\":\"\\ud800\"}",
        idOnly + ",\"title\":\"a\tb\"}",
        idOnly + ",\"schemaVersion\":1e999}",
        idOnly + ",\"title\":\"x\" \"body\":\"y\"}",
        // JSON, but no object.
        "[]",
        "null",
        "3",
        "true",
        "\"9B2C1E40-5D6A-4C2B-8F11-7A0E3D4C5B6A\"",
        std::string("[{") + id + "}]",
        std::string("[[{") + id + "}],{\"title\":\"x\"}]",
        // The id: missing, mistyped, malformed, in other forms, twice.
        "{}",
        "{\"title\":\"x\"}",
        "{\"x\":{\"id\":\"9B2C1E40-5D6A-4C2B-8F11-7A0E3D4C5B6A\"}}",
        "{\"id\":null}",
        "{\"id\":42}",
        "{\"id\":[\"9B2C1E40-5D6A-4C2B-8F11-7A0E3D4C5B6A\"]}",
        "{\"id\":{\"id\":\"9B2C1E40-5D6A-4C2B-8F11-7A0E3D4C5B6A\"}}",
        "{\"id\":\"\"}",
        "{\"id\":\"kaputt\"}",
        "{\"id\":\"9b2c1e40-5d6a-4c2b-8f11-7a0e3d4c5b6a\"}",
        "{\"id\":\"{9B2C1E40-5D6A-4C2B-8F11-7A0E3D4C5B6A}\"}",
        "{\"id\":\"9B2C1E40-5D6A-4C2B-8F11-7A0E3D4C5B6AX\"}",
        "{\"id\":\"9B2C1E40X5D6A-4C2B-8F11-7A0E3D4C5B6A\"}",
        "{\"id\":\"00000000-0000-0000-0000-000000000000\"}",
        "{\"id\":\"\\u0039B2C1E40-5D6A-4C2B-8F11-7A0E3D4C5B6A\"}",
        "{\"\\u0069d\":\"9B2C1E40-5D6A-4C2B-8F11-7A0E3D4C5B6A\"}",
        "{\"id\":\"9B2C1E40-5D6A-4C2B-8F11-7A0E3D4C5B6\xc3\xa4\"}",
        std::string("{") + id + ",\"id\":\"kaputt\"}",
        std::string("{\"id\":\"kaputt\",") + id + "}",
        std::string("{\"id\":7,") + id + ",\"title\":\"x\"}",
        std::string("{") + id + ",\"id\":null}",
        // Keys the draft does not know, with values of every kind.
        idOnly + ",\"\":1,\"Title\":\"gross\",\"title \":\"x\",\"extra\":{\"title\":\"innen\",\"id\":5}}",
        idOnly
            + ",\"deep\":[[[[{\"a\":[{\"b\":[]}]}]]]],\"n\":-0.0,\"u\":18446744073709551616,\"i\":-"
              "9223372036854775809}",
        idOnly + ",\"title\\u0000\":\"nul\",\"ti\\u0074le\":\"escaped key\"}",
        // Text values with escapes and characters beyond the first plane.
        idOnly + ",\"title\":\"Gr\\u00fcn \\ud83c\\udfd4\\ufe0f \\\"zitiert\\\" \\\\ \\/ \\b\\f\\n\\r\\t\"}",
        idOnly + ",\"title\":\"a\\u0000b\",\"body\":\"\xe2\x80\xae\",\"hook\":\"\"}",
        // Material: every element read on its own.
        idOnly
            + ",\"material\":[\"2026/a.jpg\",null,3,true,[\"2026/b.jpg\"],{\"p\":\"2026/c.jpg\"},\"\",\"/abs\","
              "\"../up\",\"2026//d.jpg/\",\"2026/\\u0007e.jpg\",\"2026/f.jpg\"]}",
        idOnly + ",\"material\":[\"2026/a.jpg\"],\"material\":\"2026/b.jpg\"}",
        idOnly + ",\"material\":\"2026/b.jpg\",\"material\":[\"2026/a.jpg\"]}",
        idOnly + ",\"material\":[\"2026/a.jpg\"],\"material\":[\"2026/b.jpg\"]}",
        idOnly + ",\"material\":[\"2026/a.jpg\"],\"material\":{\"0\":\"2026/b.jpg\"}}",
        idOnly + ",\"material\":[\"2026/a.jpg\"],\"material\":null}",
        idOnly + ",\"material\":[[],[[\"x\"]],\"2026/g.jpg\"]}",
        // Later equal keys win, whatever the earlier ones held.
        idOnly + ",\"title\":\"erst\",\"title\":\"dann\"}",
        idOnly + ",\"title\":\"erst\",\"title\":5}",
        idOnly + ",\"state\":\"rejected\",\"state\":null,\"decided\":\"2026-02-01T10:00:00Z\"}",
        idOnly + ",\"format\":\"reel\",\"format\":[\"story\"]}",
        idOnly + ",\"created\":\"2026-02-01T10:00:00Z\",\"created\":\"gestern\"}",
        idOnly + ",\"brandID\":\"3F2504E0-4F89-11D3-9A0C-0305E82C3301\",\"brandID\":{}}",
        // Dates in other forms, out of range, or no dates.
        idOnly + ",\"created\":\"2026-02-01T10:00:00.123Z\",\"decided\":\"2026-02-01T12:00:00+02:00\"}",
        idOnly + ",\"created\":\"2026-02-30T10:00:00Z\",\"decided\":\"2026-02-01\"}",
        idOnly + ",\"created\":1767225600,\"decided\":\"9999-12-31T23:59:59Z\"}",
        idOnly + ",\"created\":\"0001-01-01T00:00:00Z\",\"decided\":\"-2026-02-01T10:00:00Z\"}",
        // Raw values in the wrong letter case or unknown.
        idOnly + ",\"format\":\"Reel\",\"origin\":\"CLAUDE\",\"state\":\"Rejected\",\"platform\":\"instagram \"}",
        idOnly + ",\"adventureID\":\"2026//Alpen/\",\"templateID\":\"\",\"pillar\":null,\"originName\":3}",
        idOnly + ",\"adventureID\":\"/2026\",\"assignmentID\":\"00000000-0000-0000-0000-000000000000\"}",
        // Numbers out of every range in known members.
        idOnly + ",\"title\":1e308,\"hook\":-1e-400,\"schemaVersion\":99999999999999999999999}",
    };
    for (const std::string& document : documents)
        expectSameReading(document);

    // The table holds accepted and refused documents alike.
    EXPECT_TRUE(expectSameReading(fullDraft()).draft.has_value());
    EXPECT_EQ(expectSameReading("{\"id\":\"kaputt\"}").error, QStringLiteral("Keine UUID: kaputt"));
    EXPECT_EQ(expectSameReading("{\"id\":1").error, QStringLiteral("Kein JSON"));
}

TEST(ContentDraftReading, EveryMemberWithEveryKindOfValue)
{
    using namespace detail_content_draft_reading_test;
    // Each member of a complete file replaced by each of these values, and
    // the same value once more before and once more after the original.
    const std::vector<std::string> values = {
        "null",
        "true",
        "0",
        "-1.5",
        "18446744073709551615",
        "\"\"",
        "\"  \"",
        "\"kaputt\"",
        "\"open\"",
        "\"rejected\"",
        "\"story\"",
        "\"youtube\"",
        "\"archive\"",
        "\"2026/Alpen\"",
        "\"../Alpen\"",
        "\"3F2504E0-4F89-11D3-9A0C-0305E82C3301\"",
        "\"3f2504e0-4f89-11d3-9a0c-0305e82c3301\"",
        "\"2026-05-01T08:30:00Z\"",
        "\"2026-05-01T08:30:00.250Z\"",
        "[]",
        "[\"2026/x.jpg\"]",
        "{}",
        "{\"title\":\"innen\"}",
    };
    const std::string full = fullDraft();
    const std::vector<std::string> keys = {"id",          "title",        "format",  "platform", "brandID",
                                           "adventureID", "templateID",   "pillar",  "hook",     "body",
                                           "caption",     "material",     "reason",  "origin",   "originName",
                                           "state",       "assignmentID", "created", "decided",  "schemaVersion"};
    int accepted = 0;
    for (const std::string& key : keys) {
        const std::string quoted = "\"" + key + "\": ";
        const size_t at = full.find(quoted);
        ASSERT_NE(at, std::string::npos) << key;
        // The original value runs up to the comma or brace that ends it.
        size_t end = at + quoted.size();
        int depth = 0;
        bool inText = false;
        for (; end < full.size(); ++end) {
            const char c = full[end];
            if (inText) {
                if (c == '\\')
                    ++end;
                else if (c == '"')
                    inText = false;
            } else if (c == '"') {
                inText = true;
            } else if (c == '[' || c == '{') {
                ++depth;
            } else if (c == ']' || c == '}') {
                if (depth == 0)
                    break;
                --depth;
            } else if (c == ',' && depth == 0) {
                break;
            }
        }
        const std::string original = full.substr(at, end - at);
        for (const std::string& value : values) {
            const std::string member = quoted + value;
            for (const std::string& replacement : {member, member + "," + original, original + "," + member}) {
                std::string document = full;
                document.replace(at, end - at, replacement);
                if (expectSameReading(document).draft)
                    ++accepted;
            }
        }
    }
    // Both outcomes occur: most documents are drafts, an unreadable id is not.
    EXPECT_GT(accepted, 0);
    EXPECT_LT(accepted, int(keys.size() * values.size() * 3));
}

} // namespace kelvast::tasks
