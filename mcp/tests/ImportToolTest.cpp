#include "mcp/ImportTool.h"

#include <gtest/gtest.h>

namespace kelvast {
namespace detail_ImportToolTest {

using Object = JSONValue::Object;

MCPToolDefinition tool(const QString& name, JSONValue schema = Object{},
                       std::optional<JSONValue> annotations = std::nullopt)
{
    MCPToolDefinition definition;
    definition.name = name;
    definition.inputSchema = std::move(schema);
    definition.annotations = std::move(annotations);
    return definition;
}

/// An input schema whose "properties" are `properties`.
JSONValue schema(Object properties)
{
    return Object{{QStringLiteral("type"), "object"}, {QStringLiteral("properties"), std::move(properties)}};
}

JSONValue typed(const char* type)
{
    return Object{{QStringLiteral("type"), type}};
}

TEST(ImportTool, NameWords)
{
    const std::vector<std::pair<QString, QStringList>> cases = {
        {"importMedia", {"import", "media"}},
        {"create_project_from_clips", {"create", "project", "from", "clips"}},
        {"JPEGImport", {"jpegimport"}},
        {"mp4Import", {"mp4", "import"}},
        {"import-media.v2 now", {"import", "media", "v2", "now"}},
        {"__a__", {"a"}},
        {"", {}},
        // Letters and numbers of any script; Greek has cases, Japanese none.
        {"ΕισαγωγήΜέσων", {"εισαγωγή", "μέσων"}},
        {"読み込み_メディア", {"読み込み", "メディア"}},
        // A Roman numeral is a number, and an uppercase letter after it starts a word.
        {"stepⅣImport", {"step", "ⅳ", "import"}},
        // A decomposed accent stays in its word.
        {"Me\u0301dia_import", {"me\u0301dia", "import"}},
        // Beyond the Basic Multilingual Plane (mathematical bold capitals).
        {"x\U0001D400\U0001D401", {"x", "\U0001D400\U0001D401"}},
    };
    for (const auto& [name, words] : cases) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(ImportTool::nameWords(name), words);
    }
}

TEST(ImportTool, DestructiveToolsAndScores)
{
    const JSONValue destructive = Object{{QStringLiteral("destructiveHint"), true}};
    const JSONValue harmless = Object{{QStringLiteral("destructiveHint"), false}};
    struct Case {
        MCPToolDefinition tool;
        bool destructive;
        int score;
    };
    const std::vector<Case> cases = {
        {tool("import", Object{}, destructive), true, -1},
        {tool("import", Object{}, harmless), false, 3},
        {tool("import"), false, 3},
        // A hint that is not the Boolean true, or annotations that are no object, say nothing.
        {tool("import", Object{}, Object{{QStringLiteral("destructiveHint"), "true"}}), false, 3},
        {tool("import", Object{}, JSONValue::Array{true}), false, 3},
        // Substrings anywhere in the name …
        {tool("replace_media_import"), true, -1},
        {tool("importAndDelete"), true, -1},
        {tool("IMPORT_TRASHED"), true, -1},
        {tool("importunrelinked"), true, -1},
        // … and word prefixes.
        {tool("import_and_update"), true, -1},
        {tool("edits_import"), true, -1},
        {tool("settings_import"), true, -1},
        {tool("moveImport"), true, -1},
        {tool("import_put"), true, -1},
        {tool("consolidateMedia"), true, -1},
        // "reset" only as a word's beginning: "preset" is harmless.
        {tool("import_preset"), false, 3},
        {tool("list_projects"), false, 0},
        {tool("get_status"), false, 0},
        {tool("import_media"), false, 4},
        {tool("importFiles"), false, 4},
        {tool("importClip"), false, 4},
        {tool("create_project"), false, 2},
        {tool("create_projects_from_media"), false, 3},
        {tool("create_project_and_import_media"), false, 6},
        // "create" must be a whole word, "import" a word's beginning.
        {tool("created_project"), false, 0},
        {tool("reimport_media"), false, 0},
        {tool("importer"), false, 3},
        {tool("JPEGImport"), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool.name.toStdString()
                     + (c.tool.annotations ? " " + c.tool.annotations->jsonString().toStdString() : ""));
        EXPECT_EQ(ImportTool::isDestructive(c.tool), c.destructive);
        EXPECT_EQ(ImportTool::importScore(c.tool), c.score);
    }
}

TEST(ImportTool, FindTakesTheHighestScoreListedFirst)
{
    struct Case {
        QStringList names;
        std::optional<QString> found;
    };
    const std::vector<Case> cases = {
        {{"list_projects", "create_project_from_media", "import_media"}, "import_media"},
        {{"import_files", "import_media"}, "import_files"},
        {{"import_media", "import_files"}, "import_media"},
        {{"replace_media_import", "import_and_update", "edits_import", "create_project"}, "create_project"},
        {{"list_projects", "get_status"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.join(',').toStdString());
        QList<MCPToolDefinition> tools;
        for (const QString& name : c.names)
            tools.append(tool(name));
        const std::optional<MCPToolDefinition> found = ImportTool::find(tools);
        EXPECT_EQ(found ? std::optional<QString>(found->name) : std::nullopt, c.found);
    }
    // A destructive hint rules a tool out whatever its name.
    EXPECT_FALSE(ImportTool::find({tool("import", Object{}, Object{{QStringLiteral("destructiveHint"), true}})}));
}

TEST(ImportTool, ArgumentsFollowThePropertyNames)
{
    const QStringList paths = {"/home/ina/Filme/a.mov", "/home/ina/Filme/b.mov"};
    const QString title = QStringLiteral("Gletscher");
    struct Case {
        const char* what;
        JSONValue schema;
        QStringList paths;
        std::optional<QString> note;
        JSONObject expected;
    };
    const JSONValue full = schema(Object{{QStringLiteral("file_paths"), typed("array")},
                                         {QStringLiteral("project_name"), typed("string")},
                                         {QStringLiteral("notes"), typed("string")},
                                         {QStringLiteral("required_flag"), typed("boolean")}});
    const std::vector<Case> cases = {
        {"paths as array, title, note", full, paths, QStringLiteral("Titelbild: b.mov"),
         JSONObject{{QStringLiteral("file_paths"), JSONValue::Array{paths[0], paths[1]}},
                    {QStringLiteral("project_name"), title},
                    {QStringLiteral("notes"), "Titelbild: b.mov"}}},
        {"no note", full, paths, std::nullopt,
         JSONObject{{QStringLiteral("file_paths"), JSONValue::Array{paths[0], paths[1]}},
                    {QStringLiteral("project_name"), title}}},
        {"an empty note", full, paths, QString(),
         JSONObject{{QStringLiteral("file_paths"), JSONValue::Array{paths[0], paths[1]}},
                    {QStringLiteral("project_name"), title}}},
        {"no paths for an array",
         full,
         {},
         std::nullopt,
         JSONObject{{QStringLiteral("file_paths"), JSONValue::Array{}}, {QStringLiteral("project_name"), title}}},
        {"a path without type and no paths",
         schema(Object{{QStringLiteral("filename"), Object{}}}),
         {},
         std::nullopt,
         JSONObject{{QStringLiteral("filename"), ""}}},
        {"a single path takes the first", schema(Object{{QStringLiteral("MediaPath"), typed("string")}}), paths,
         std::nullopt, JSONObject{{QStringLiteral("MediaPath"), paths[0]}}},
        {"a note property wins over a path", schema(Object{{QStringLiteral("filename_note"), typed("string")}}), paths,
         QStringLiteral("n"), JSONObject{{QStringLiteral("filename_note"), "n"}}},
        {"a note list is left out", schema(Object{{QStringLiteral("comments"), typed("array")}}), paths,
         QStringLiteral("n"), JSONObject{}},
        {"a path wins over a name", schema(Object{{QStringLiteral("file_name"), typed("string")}}), paths, std::nullopt,
         JSONObject{{QStringLiteral("file_name"), paths[0]}}},
        {"a title property in capitals", schema(Object{{QStringLiteral("Title"), typed("string")}}), paths,
         std::nullopt, JSONObject{{QStringLiteral("Title"), title}}},
        {"no properties object", Object{{QStringLiteral("type"), "object"}}, paths, QStringLiteral("n"), JSONObject{}},
        {"properties that are no object", Object{{QStringLiteral("properties"), JSONValue::Array{}}}, paths,
         QStringLiteral("n"), JSONObject{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ImportTool::arguments(tool("import_media", c.schema), c.paths, title, c.note), c.expected);
    }
    EXPECT_EQ(ImportTool::arguments(tool("import", schema(Object{{QStringLiteral("title"), Object{}}})), paths,
                                    QString(), std::nullopt),
              (JSONObject{{QStringLiteral("title"), ""}}));
}

TEST(ImportTool, AcceptsNote)
{
    struct Case {
        const char* what;
        JSONValue schema;
        bool accepts;
    };
    const std::vector<Case> cases = {
        {"a note of type array", schema(Object{{QStringLiteral("notes"), typed("array")}}), true},
        {"a memo in capitals", schema(Object{{QStringLiteral("PROJECT_MEMO"), Object{}}}), true},
        {"a description", schema(Object{{QStringLiteral("description"), typed("string")}}), true},
        {"paths and title only",
         schema(Object{{QStringLiteral("paths"), typed("array")}, {QStringLiteral("title"), typed("string")}}), false},
        {"no properties", Object{{QStringLiteral("type"), "object"}}, false},
        {"a schema that is no object", JSONValue(true), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ImportTool::acceptsNote(tool("import_media", c.schema)), c.accepts);
    }
}

} // namespace detail_ImportToolTest
} // namespace kelvast
