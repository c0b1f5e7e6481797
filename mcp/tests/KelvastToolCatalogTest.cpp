/*
 * Pins down the tool catalog that the MCP server announces: names, order, titles, schemas, texts
 * and the rewriting of calls under earlier names. The helpers at the top look up a tool by name
 * and walk into its schema; a missing tool or path fails the test but yields an empty value, so
 * the test goes on. One test sends tools/list through the server core and compares the result with
 * a checked-in file, while the others read KelvastToolCatalog directly. A change to the catalog
 * may therefore touch several places here: the golden file, the table of rows, the counts and the
 * groups of shared properties.
 */
#include "mcp/KelvastToolCatalog.h"

#include "core/PlatformWords.h"
#include "mcp/MCPServerCore.h"

#include <gtest/gtest.h>

#include "testsupport/TestPaths.h"
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace kelvast {
namespace detail_KelvastToolCatalogTest {

using Object = JSONValue::Object;
using Array = JSONValue::Array;

// Searches the catalog by name and returns a reference into it, not a copy. An unknown name fails
// the running test but still yields an object, because the fatal gtest macros return void and
// cannot be used in a function with a result.
const Object& schemaOf(const QString& tool)
{
    // Static, because the returned reference points into this list and has to outlive the call;
    // with a plain local list it would dangle.
    static const QList<MCPToolDefinition> tools = KelvastToolCatalog::all();
    for (const MCPToolDefinition& definition : tools)
        if (definition.name == tool)
            return *definition.inputSchema.objectValue();
    ADD_FAILURE() << "no tool " << tool.toStdString();
    // Static for the same reason: the caller goes on using the reference after the failure is
    // noted.
    static const Object none;
    return none;
}

/// The properties of a tool's schema.
Object propertiesOf(const QString& tool)
{
    // A schema without properties, such as the bare {"type":"object"}, gives an empty object and
    // no failure, so callers can test for emptiness.
    const JSONValue* properties = schemaOf(tool).find(QStringLiteral("properties"));
    return properties && properties->objectValue() ? *properties->objectValue() : Object{};
}

/// A value below a tool's schema: "pages/items/properties/margin".
JSONValue at(const QString& tool, const QString& path)
{
    // Starts from a copy of the whole schema and narrows it by one key per step. For rate and
    // "properties/rating" the value is first the schema, then its properties, then
    // {"maximum":5,"minimum":-1,"type":"integer"}. An "items" in the path is the schema keyword,
    // not an index.
    JSONValue value = schemaOf(tool);
    for (const QString& key : path.split(QLatin1Char('/'))) {
        const JSONValue* member = value[key];
        if (!member) {
            // The message gives the whole path, not the key at which it broke.
            ADD_FAILURE() << tool.toStdString() << ": no " << path.toStdString();
            return {};
        }
        JSONValue inner = *member; // a copy first: `member` lies inside `value`
        value = std::move(inner);
    }
    return value;
}

// The names under "required", sorted, or an empty list when the schema has no such member. An
// entry that is no string becomes an empty string, which no row of the table below expects.
QStringList requiredOf(const QString& tool)
{
    QStringList names;
    if (const JSONValue* required = schemaOf(tool).find(QStringLiteral("required")))
        for (const JSONValue& name : *required->arrayValue())
            names << name.stringValue().value_or(QString());
    // Takes the catalog's own order out of the comparison. In return the table has to list its
    // names alphabetically, for example assignee before assignment.
    names.sort();
    return names;
}

// ---- The list as "tools/list" announces it ----------------------------------

TEST(KelvastToolCatalog, ToolsListAnswerMatchesTheCheckedInText)
{
    // Through the server core, as the assistant receives it.
    const MCPServerCore core(QStringLiteral("kelvast"), QStringLiteral("1"), KelvastToolCatalog::instructions(),
                             QStringLiteral("k"), KelvastToolCatalog::all(), {});
    // The header carries the same key "k" that the core was built with. Any status other than 200
    // ends the test before the body is dereferenced.
    const auto answer =
        core.handle(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})", QStringLiteral("Bearer k"), std::nullopt);
    ASSERT_EQ(answer.status, 200);
    // The envelope with "jsonrpc" and "id" is left out; the golden file holds the result alone. As
    // the result is parsed and written again, that file has to be in the form that jsonString()
    // writes.
    const QString listed = (*JSONValue::parse(*answer.body)[QStringLiteral("result")]).jsonString();

    QFile golden(kelvast::testing::sourcePath(KELVAST_TEST_DATA "/tools-list.json"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    QByteArray expected = golden.readAll();
    // The file may end in one line break, which the answer does not have. A second one would count
    // as a difference.
    if (expected.endsWith('\n'))
        expected.chop(1);
    if (listed.toUtf8() != expected) {
        // The answer goes to the working directory with the closing line break that the comparison
        // allows for, so after an intended change it can be copied over the golden file as it is.
        // Whether it could be opened has no bearing on the verdict: FAIL() follows either way.
        QFile actual(QDir::current().filePath(QStringLiteral("tools-list.actual.json")));
        if (actual.open(QIODevice::WriteOnly | QIODevice::Truncate))
            actual.write(listed.toUtf8() + '\n');
        FAIL() << "the tools/list answer differs from mcp/tests/data/tools-list.json; it is written to "
               << actual.fileName().toStdString();
    }
}

TEST(KelvastToolCatalog, ToolsInOrderWithTitlesAndRequiredArguments)
{
    // One expected tool. An empty `required` stands for no mandatory arguments, not for no
    // arguments: list_assignments requires none and yet takes a format and an adventure.
    struct Row {
        const char* name;
        const char* title;
        QStringList required;
    };
    // In catalog order, because rows and tools are compared index by index. A new tool needs its
    // row at the same position.
    const Row rows[] = {
        {"status", "Stand", {}},
        {"list_adventures", "Abenteuer", {}},
        {"browse", "Aufnahmen ansehen", {"id"}},
        {"rate", "Bewerten", {"id", "path", "rating"}},
        {"open", "Öffnen", {"id"}},
        {"handoff", "Übergeben", {"assignment"}},
        {"request_backup", "Sichern anfragen", {}},
        {"list_collections", "Sammlungen", {}},
        {"collection_items", "Inhalt einer Sammlung", {"collection"}},
        {"create_collection", "Sammlung anlegen", {"name"}},
        {"add_to_collection", "Zu Sammlung hinzufügen", {"collection"}},
        {"create_adventure", "Abenteuer anlegen", {"title"}},
        {"list_assignments", "Aufträge", {}},
        {"create_assignment", "Auftrag anlegen", {"title"}},
        {"set_assignment_status", "Stand eines Auftrags", {"assignment", "status"}},
        {"assign_assignment", "Auftrag zuweisen", {"assignee", "assignment"}},
        {"schedule_assignment", "Posttermin", {"assignment", "post_at"}},
        {"add_shot_request", "Shot-Wunsch", {"text"}},
        {"list_assignment_templates", "Auftrags-Vorlagen", {}},
        {"get_assignment", "Ein Auftrag", {"assignment"}},
        {"write_assignment_page", "Seite schreiben", {"assignment", "page", "text"}},
        {"update_assignment", "Auftrag ändern", {"assignment"}},
        {"list_brands", "Marken", {}},
        {"get_brand", "Markenwissen", {"brand"}},
        {"get_adventure_notes", "Wissen am Abenteuer", {"adventure"}},
        {"propose_drafts", "Ideen vorschlagen", {"drafts"}},
        {"list_drafts", "Entwürfe", {}},
        {"get_draft", "Ein Entwurf", {"draft"}},
        {"update_draft", "Entwurf verfeinern", {"draft"}},
        {"accept_draft", "Entwurf annehmen", {"draft"}},
        {"list_unplanned_exports", "Neue Exporte", {}},
        {"create_post", "Post planen", {"brand", "format", "pages", "post_at"}},
        {"update_post", "Post ändern", {"post"}},
        {"get_post_plan", "Postplan", {"brand"}},
        {"skip_exports", "Nicht posten", {"refs"}},
    };
    const QList<MCPToolDefinition> tools = KelvastToolCatalog::all();
    // Fatal, because the loop indexes `rows` by the position in `tools` and would read past the
    // array if the catalog were the longer one.
    ASSERT_EQ(tools.size(), qsizetype(std::size(rows)));
    for (qsizetype i = 0; i < tools.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(tools[i].name, QLatin1String(row.name));
        // Titles hold umlauts and are decoded as UTF-8. The names are plain ASCII, for which
        // Latin-1 gives the same text.
        EXPECT_EQ(tools[i].title, QString::fromUtf8(row.title));
        EXPECT_EQ(requiredOf(tools[i].name), row.required);
        // The description is optional in the type but not in this catalog: it has to be there and
        // hold text. Annotations are the reverse, and one set on any tool fails here.
        EXPECT_TRUE(tools[i].description && !tools[i].description->isEmpty());
        EXPECT_FALSE(tools[i].annotations);
    }
    // Every read joins the same lists again.
    EXPECT_EQ(KelvastToolCatalog::all(), tools);
}

TEST(KelvastToolCatalog, NamesAreUniqueAndApartFromTheEarlierNames)
{
    // Lower-case words joined by single underscores: create_post matches, while Create_post,
    // create__post, post_ and post2 do not.
    const QRegularExpression shape(QStringLiteral("^[a-z]+(_[a-z]+)*$"));
    QSet<QString> names;
    for (const MCPToolDefinition& tool : KelvastToolCatalog::all()) {
        EXPECT_TRUE(shape.match(tool.name).hasMatch()) << tool.name.toStdString();
        // Has to come before the insert; after it each name would find itself.
        EXPECT_FALSE(names.contains(tool.name)) << tool.name.toStdString();
        names.insert(tool.name);
    }
    // 35 is the number of rows in the table above and 11 the number of earlier names, so both
    // counts move with the catalog.
    EXPECT_EQ(names.size(), 35);
    EXPECT_EQ(KelvastToolCatalog::aliases().size(), 11);
    // The key is the earlier name, the value the current one. As a value has to be a current name
    // and a key must not be one, an alias can never lead to another alias, and a single look-up is
    // enough. The loop calls aliases() anew for each bound, so it needs the same container back
    // each time.
    for (auto it = KelvastToolCatalog::aliases().cbegin(); it != KelvastToolCatalog::aliases().cend(); ++it) {
        EXPECT_FALSE(names.contains(it.key())) << it.key().toStdString();
        EXPECT_TRUE(names.contains(it.value())) << it.value().toStdString();
    }
}

// ---- Schemas -------------------------------------------------------------------

TEST(KelvastToolCatalog, ToolsWithoutArgumentsHaveTheBareObjectSchema)
{
    // Tools that take no arguments at all. Being without required arguments is not enough to stand
    // here: list_drafts requires nothing either, but must announce properties.
    const QStringList bare{"status",           "list_adventures",           "request_backup",
                           "list_collections", "list_assignment_templates", "list_brands"};
    for (const MCPToolDefinition& tool : KelvastToolCatalog::all()) {
        SCOPED_TRACE(tool.name.toStdString());
        // The bare schema is compared as text, so even an empty "properties" member would fail. A
        // tool outside the list must have at least one property, which catches one that has lost
        // its arguments.
        if (bare.contains(tool.name))
            EXPECT_EQ(tool.inputSchema.jsonString(), QStringLiteral(R"({"type":"object"})"));
        else
            EXPECT_FALSE(propertiesOf(tool.name).isEmpty());
    }
}

/// Walks a schema and reports what the catalog's schemas may not hold.
void checkSchema(const JSONValue& schema, const QString& where, QStringList& faults)
{
    // A keyword outside this set is reported, so another one, say "default", has to be entered
    // here before the catalog can use it.
    static const QSet<QString> keywords{"type",    "properties", "required", "items",      "enum",
                                        "minimum", "maximum",    "maxItems", "description"};
    static const QSet<QString> types{"object", "string", "integer", "number", "boolean", "array"};
    // Ends the walk of this branch, as there are no members to look at. A wrong keyword or type is
    // merely noted and the walk goes on, so one run can report several faults of a schema.
    const Object* object = schema.objectValue();
    if (!object) {
        faults << where + QStringLiteral(": not an object");
        return;
    }
    for (const auto& [key, value] : *object)
        if (!keywords.contains(key))
            faults << where + QStringLiteral(": keyword ") + key;
    // Stays empty when "type" is missing or is no string. The checks of "properties" and "items"
    // below rely on that: an empty optional equals neither "object" nor "array".
    const auto type = schema[QStringLiteral("type")] ? schema[QStringLiteral("type")]->stringValue() : std::nullopt;
    if (!type || !types.contains(*type))
        faults << where + QStringLiteral(": type");
    // A bound may be absent, but where it stands it has to read as an integer, even if the type is
    // "number": 15 passes, 0.5 is reported.
    for (const char* bound : {"minimum", "maximum", "maxItems"})
        if (const JSONValue* value = object->find(QLatin1String(bound)); value && !value->intValue())
            faults << where + QStringLiteral(": ") + QLatin1String(bound) + QStringLiteral(" is no integer");
    // An enum needs at least one value, and the values have to be strings. Each wrong value is a
    // fault of its own, so [1,2] gives two.
    if (const JSONValue* values = object->find(QStringLiteral("enum"))) {
        const Array* list = values->arrayValue();
        if (!list || list->empty())
            faults << where + QStringLiteral(": enum");
        else
            for (const JSONValue& value : *list)
                if (!value.stringValue())
                    faults << where + QStringLiteral(": enum value ") + value.jsonString();
    }
    // A description may be left out, but not be empty or anything other than a string.
    if (const JSONValue* description = object->find(QStringLiteral("description"));
        description && (!description->stringValue() || description->stringValue()->isEmpty()))
        faults << where + QStringLiteral(": description");
    // Kept outside its own check because the one for "required" looks its names up here.
    const JSONValue* properties = object->find(QStringLiteral("properties"));
    // Properties go only with the type "object" and may not be empty: an object without any leaves
    // the member out. When this check fails the members are not walked, so faults inside them stay
    // unreported until the block itself is right.
    if (properties) {
        if (type != QLatin1String("object") || !properties->objectValue() || properties->objectValue()->isEmpty())
            faults << where + QStringLiteral(": properties");
        else
            for (const auto& [name, property] : *properties->objectValue())
                checkSchema(property, where + QLatin1Char('/') + name, faults);
    }
    // An empty list is a fault as well; an object with nothing mandatory leaves the member out.
    // The names are looked up in the properties of this same object, since a nested object is
    // checked with its own list when the walk reaches it.
    if (const JSONValue* required = object->find(QStringLiteral("required"))) {
        const Array* names = required->arrayValue();
        if (!names || names->empty())
            faults << where + QStringLiteral(": empty or broken required");
        else
            for (const JSONValue& name : *names)
                if (!properties || !name.stringValue() || !(*properties)[*name.stringValue()])
                    faults << where + QStringLiteral(": required ") + name.jsonString()
                            + QStringLiteral(" is no property");
    }
    const JSONValue* items = object->find(QStringLiteral("items"));
    // Compares two truths, so both directions are covered: an array without items is a fault, and
    // so are items on any other type.
    if ((type == QLatin1String("array")) != (items != nullptr))
        faults << where + QStringLiteral(": items");
    // Array levels show up as "[]" in the path. The x of a user tag in create_post is reported
    // under "create_post/pages/[]/user_tags/[]/x".
    if (items)
        checkSchema(*items, where + QStringLiteral("/[]"), faults);
}

TEST(KelvastToolCatalog, SchemasUseOnlyTheAllowedKeywordsAndTypes)
{
    // Collected over the whole catalog and asserted once, so that one run shows the faults of all
    // tools together.
    QStringList faults;
    for (const MCPToolDefinition& tool : KelvastToolCatalog::all()) {
        checkSchema(tool.inputSchema, tool.name, faults);
        if (tool.inputSchema[QStringLiteral("type")]->stringValue() != QLatin1String("object"))
            faults << tool.name + QStringLiteral(": top level is no object");
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();

    // The walk itself finds what it should.
    QStringList found;
    // A schema with six deliberate faults: the keyword "default", the required "a" that is no
    // property, the minimum 0.5 of "m", the enum value 1 of "e", the missing items of "l" and the
    // type "null" of "n". Without this check a walk that found nothing would look like a clean
    // catalog.
    checkSchema(JSONValue::parse(R"({"type":"object","default":1,"required":["a"],
        "properties":{"m":{"type":"number","minimum":0.5},"e":{"type":"string","enum":[1]},
                      "l":{"type":"array"},"n":{"type":"null"}}})"),
                QStringLiteral("t"), found);
    EXPECT_EQ(found.size(), 6) << found.join(QLatin1Char('\n')).toStdString();
}

TEST(KelvastToolCatalog, BoundsAreWrittenAsIntegers)
{
    // The type is "number", yet the bounds have to come out as 15 and 0, not as 15.0 and 0.0.
    // Comparing the text shows that; comparing numbers might not.
    EXPECT_EQ(at(QStringLiteral("create_post"), QStringLiteral("properties/style/properties/margin")).jsonString(),
              QStringLiteral(R"({"description":"Rand und Abstand in Prozent der Seitenbreite","maximum":15,)"
                             R"("minimum":0,"type":"number"})"));
    EXPECT_EQ(at(QStringLiteral("create_post"),
                 QStringLiteral("properties/pages/items/properties/user_tags/items/properties/x"))
                  .jsonString(),
              QStringLiteral(R"({"maximum":1,"minimum":0,"type":"number"})"));
    // Both ends belong to the range, which leaves seven ratings from -1 to 5.
    EXPECT_EQ(at(QStringLiteral("rate"), QStringLiteral("properties/rating")).jsonString(),
              QStringLiteral(R"({"maximum":5,"minimum":-1,"type":"integer"})"));
}

TEST(KelvastToolCatalog, UpdatePostIsThePostDefinitionWithThreeMore)
{
    const Object created = propertiesOf(QStringLiteral("create_post"));
    const Object updated = propertiesOf(QStringLiteral("update_post"));
    // 11 taken over and the three named below make 14. With the look-ups in between, the counts
    // leave no room for a further property in update_post.
    EXPECT_EQ(created.size(), 11);
    EXPECT_EQ(updated.size(), 14);
    for (const auto& [name, property] : created) {
        // Fatal, because the next line dereferences the result of the same look-up.
        ASSERT_TRUE(updated.find(name)) << name.toStdString();
        EXPECT_EQ(*updated.find(name), property) << name.toStdString();
    }
    for (const char* added : {"post", "merge_into", "split_pages"})
        EXPECT_TRUE(updated.contains(QLatin1String(added))) << added;
    // Entries start at 1, so a 0 lies outside the schema.
    EXPECT_EQ(at(QStringLiteral("update_post"), QStringLiteral("properties/split_pages")).jsonString(),
              QStringLiteral(R"({"items":{"minimum":1,"type":"integer"},"type":"array"})"));
}

TEST(KelvastToolCatalog, SharedPropertiesAreOneDefinitionAndTheLookAlikesDiffer)
{
    // Each group: places that hold one shared definition.
    const QList<QStringList> groups{
        {"browse:properties/id", "rate:properties/id", "open:properties/id", "create_collection:properties/adventure",
         "list_assignments:properties/adventure", "list_unplanned_exports:properties/adventure"},
        {"handoff:properties/assignment", "set_assignment_status:properties/assignment",
         "assign_assignment:properties/assignment", "schedule_assignment:properties/assignment",
         "add_shot_request:properties/assignment", "get_assignment:properties/assignment",
         "write_assignment_page:properties/assignment", "update_assignment:properties/assignment"},
        {"create_assignment:properties/due", "create_assignment:properties/post_at", "assign_assignment:properties/due",
         "schedule_assignment:properties/post_at", "update_assignment:properties/due",
         "update_assignment:properties/post_at"},
        {"get_brand:properties/brand", "propose_drafts:properties/brand", "create_post:properties/brand",
         "update_post:properties/brand"},
        {"get_draft:properties/draft", "update_draft:properties/draft", "accept_draft:properties/draft"},
        {"create_assignment:properties/format", "update_assignment:properties/format", "update_draft:properties/format",
         "propose_drafts:properties/drafts/items/properties/format"},
        {"create_post:properties/pages/items/properties/refs", "skip_exports:properties/refs"},
        {"create_post:properties/pages/items/properties/layout", "create_post:properties/style/properties/layout"},
        {"create_post:properties/pages/items/properties/background",
         "create_post:properties/style/properties/background"},
        {"create_post:properties/pages/items/properties/margin", "create_post:properties/style/properties/margin"},
    };
    // Splits "rate:properties/id" into the tool "rate" and the path "properties/id" and looks them
    // up with at().
    auto value = [](const QString& place) {
        const QStringList parts = place.split(QLatin1Char(':'));
        return at(parts[0], parts[1]);
    };
    // Each place is compared with the first of its group. Two missing places would compare equal
    // as empty values, but at() has by then failed the test for each of them.
    for (const QStringList& group : groups)
        for (const QString& place : group)
            EXPECT_EQ(value(place), value(group.first())) << place.toStdString();

    // Equality within a group does not say what the definition holds. The text of one member is
    // therefore fixed here and covers the other five places of the first group.
    EXPECT_EQ(value(QStringLiteral("browse:properties/id")).jsonString(),
              QStringLiteral(R"({"description":"Abenteuer-ID, z. B. 2026/Alpen","type":"string"})"));
    // Photo comes first here, reel in list_assignments below. The eight values are the same, but
    // the written arrays differ in order, so merging the two definitions would change one of the
    // schemas.
    EXPECT_EQ(value(QStringLiteral("create_assignment:properties/format")).jsonString(),
              QStringLiteral(R"({"enum":["photo","carousel","reel","story","youtube","podcast","stock","delivery"],)"
                             R"("type":"string"})"));
    // The three look-alikes.
    EXPECT_EQ(value(QStringLiteral("list_assignments:properties/format")).jsonString(),
              QStringLiteral(R"({"enum":["reel","carousel","story","photo","youtube","podcast","stock","delivery"],)"
                             R"("type":"string"})"));
    // Lacks the example that the shared id carries, and get_adventure_notes below has a different
    // one. Neither place can join the first group.
    EXPECT_EQ(value(QStringLiteral("create_assignment:properties/adventure")).jsonString(),
              QStringLiteral(R"({"description":"Abenteuer-ID","type":"string"})"));
    EXPECT_EQ(value(QStringLiteral("get_adventure_notes:properties/adventure")).jsonString(),
              QStringLiteral(R"({"description":"Abenteuer-ID, z. B. 2026/Japan","type":"string"})"));
}

// ---- Texts -----------------------------------------------------------------------

TEST(KelvastToolCatalog, RateDescriptionNamesTheBudget)
{
    // The two constants and the sentence checked below belong together: 20 ratings and 300
    // seconds, which are 5 minutes. Changing a constant alone breaks this test, as does changing
    // the text alone.
    EXPECT_EQ(KelvastToolCatalog::rateLimit, 20);
    EXPECT_EQ(KelvastToolCatalog::rateWindow.count(), 300.0);
    // Without the count the loop would pass silently if no tool were named "rate" any more.
    int rated = 0;
    for (const MCPToolDefinition& tool : KelvastToolCatalog::all()) {
        if (tool.name != QLatin1String("rate"))
            continue;
        ++rated;
        // The expected ending begins with a blank, so the sentence has to follow other text.
        EXPECT_TRUE(tool.description->endsWith(
            QStringLiteral(" Mehr als 20 Bewertungen in 5 Minuten brauchen Zustimmung im Fenster von Quorvel.")))
            << tool.description->toStdString();
    }
    EXPECT_EQ(rated, 1);
}

TEST(KelvastToolCatalog, InstructionsAreSevenParagraphsInThisSystemsWords)
{
    const QString& text = KelvastToolCatalog::instructions();
    // Six breaks separate seven paragraphs. The checks below complete this: the text ends in a
    // sentence rather than a break, and no two breaks are adjacent, so none of the seven is empty.
    EXPECT_EQ(text.count(QLatin1Char('\n')), 6);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Kelvast sichert Fotos und Videos geprüft (Karte → SSD → ")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("list_unplanned_exports zeigt Videos mit Dauer.")));
    EXPECT_FALSE(text.contains(QLatin1String("\n\n")));

    // No Mac word of the platform table is left; its words stand in their place.
    for (const auto& [mac, here] : PlatformWords::table()) {
        // The table is read as pairs of a Mac word and its word for this system; pairs whose first
        // part does not contain "Mac" are passed over.
        if (!mac.contains(QLatin1String("Mac")))
            continue;
        // escape() makes the entry count literally, and the word boundaries keep "Mac" from
        // matching inside a longer word such as "Macro".
        const QRegularExpression word(QStringLiteral("\\b") + QRegularExpression::escape(mac) + QStringLiteral("\\b"));
        EXPECT_FALSE(text.contains(word)) << mac.toStdString();
    }
    // The two words differ by system, so the expected sentences are put together from the table
    // rather than written out.
    const QString onThisComputer = PlatformWords::word(QStringLiteral("diesem Mac"));
    const QString computer = PlatformWords::word(QStringLiteral("Mac"));
    EXPECT_TRUE(text.contains(QStringLiteral("solo auf ") + onThisComputer + QStringLiteral(" oder in einem")));
    EXPECT_TRUE(text.contains(QStringLiteral("Zur Uhrzeit meldet sich der ") + computer
                              + QStringLiteral(", der Mensch wählt")));

    // The literal text is 5,245 bytes (5,144 characters) with the two Mac
    // words; the platform words change only their length.
    const auto utf8 = [](const QString& s) { return qsizetype(s.toUtf8().size()); };
    // Takes the 10 and 3 bytes of the two Mac words off and adds those of the words in use: 5245 -
    // 13 = 5232 plus their UTF-8 length. Any other edit to the instructions means new numbers here
    // and in the next check.
    EXPECT_EQ(utf8(text),
              5245 - utf8(QStringLiteral("diesem Mac")) - utf8(QStringLiteral("Mac")) + utf8(onThisComputer)
                  + utf8(computer));
    // size() counts UTF-16 units, not bytes, so umlauts and arrows weigh one each. With words of
    // 14 and 8 units, for instance, the result would be 5144 - 13 + 22 = 5153.
    EXPECT_EQ(text.size(), 5144 - 10 - 3 + onThisComputer.size() + computer.size());
}

// ---- Earlier names -----------------------------------------------------------------

TEST(KelvastToolCatalog, ResolveAliasRewritesEarlierCalls)
{
    // One call as a client sends it and the call it has to become. The earlier arguments stay
    // beside the new ones, so an expected object repeats them unless a rule overwrites the value,
    // as my_tasks does by turning "mine":false into true.
    struct Case {
        const char* name;
        const char* arguments;
        const char* expectedName;
        const char* expectedArguments;
    };
    // The order of the rewriting steps shows in the results. For add_to_folder with folder "F" and
    // collection "C", "from" has to take "C" before "collection" becomes "F"; the other way round
    // both would be "F". Each of the 11 earlier names has at least one row.
    const Case cases[] = {
        // Current names are never rewritten, whatever their arguments hold.
        {"status", "{}", "status", "{}"},
        {"create_collection", R"({"folder":"F","post":"P","at":"1"})", "create_collection",
         R"({"folder":"F","post":"P","at":"1"})"},
        {"gibt_es_nicht", R"({"id":1})", "gibt_es_nicht", R"({"id":1})"},
        // list_posts: adventure always from id.
        {"list_posts", R"({"id":"2026/Alpen"})", "list_assignments", R"({"id":"2026/Alpen","adventure":"2026/Alpen"})"},
        {"list_posts", R"({"id":"2026/Alpen","adventure":"2025/Nord"})", "list_assignments",
         R"({"id":"2026/Alpen","adventure":"2026/Alpen"})"},
        {"list_posts", "{}", "list_assignments", "{}"},
        {"list_team_posts", R"({"mine":false})", "list_assignments", R"({"mine":false})"},
        // plan_post: adventure from id only where none is given.
        {"plan_post", R"({"id":"2026/Alpen","adventure":"2025/Nord"})", "create_assignment",
         R"({"id":"2026/Alpen","adventure":"2025/Nord"})"},
        {"plan_post", R"({"id":"2026/Alpen","title":"T"})", "create_assignment",
         R"({"id":"2026/Alpen","title":"T","adventure":"2026/Alpen"})"},
        // Values are copied whatever their kind.
        {"plan_post", R"({"id":[1,{"a":null}]})", "create_assignment",
         R"({"id":[1,{"a":null}],"adventure":[1,{"a":null}]})"},
        {"my_tasks", R"({"mine":false})", "list_assignments", R"({"mine":true})"},
        {"my_tasks", "{}", "list_assignments", R"({"mine":true})"},
        {"plan_adventure", R"({"dry_run":false,"title":"Lofoten"})", "create_adventure",
         R"({"dry_run":true,"title":"Lofoten"})"},
        // add_to_folder: from takes the collection given, collection the folder.
        {"add_to_folder", R"({"folder":"F","collection":"C"})", "add_to_collection",
         R"({"folder":"F","collection":"F","from":"C"})"},
        {"add_to_folder", R"({"collection":"C","from":"alt"})", "add_to_collection",
         R"({"collection":"C","from":"C"})"},
        {"add_to_folder", R"({"folder":"F","paths":["a.jpg"]})", "add_to_collection",
         R"({"folder":"F","collection":"F","paths":["a.jpg"]})"},
        {"create_folder", R"({"folder":"F","collection":"C"})", "create_collection",
         R"({"folder":"F","collection":"F"})"},
        {"list_folders", "{}", "list_collections", "{}"},
        // post → assignment; scheduled before at; a given post_at stays.
        {"schedule_team_post", R"({"post":"P","at":"2026-11-14"})", "schedule_assignment",
         R"({"post":"P","at":"2026-11-14","assignment":"P","post_at":"2026-11-14"})"},
        {"schedule_team_post", R"({"scheduled":"S","at":"A"})", "schedule_assignment",
         R"({"scheduled":"S","at":"A","post_at":"S"})"},
        {"schedule_team_post", R"({"post_at":"X","scheduled":"S","at":"A"})", "schedule_assignment",
         R"({"post_at":"X","scheduled":"S","at":"A"})"},
        {"set_post_status", R"({"post":"P","assignment":"A","status":"posted"})", "set_assignment_status",
         R"({"post":"P","assignment":"A","status":"posted"})"},
        {"assign_post", R"({"post":null,"assignee":"ich"})", "assign_assignment",
         R"({"post":null,"assignee":"ich","assignment":null})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.arguments);
        // The parsed arguments are a temporary that lives until the end of this statement, long
        // enough for the call.
        const auto [name, arguments] =
            KelvastToolCatalog::resolveAlias(QLatin1String(c.name), *JSONValue::parse(c.arguments).objectValue());
        EXPECT_EQ(name, QLatin1String(c.expectedName));
        // The expected JSON is parsed and written by the same writer as the result, so the spacing
        // used in the table does not matter.
        EXPECT_EQ(JSONValue(arguments).jsonString(), JSONValue::parse(c.expectedArguments).jsonString());
    }
}

} // namespace detail_KelvastToolCatalogTest
} // namespace kelvast
