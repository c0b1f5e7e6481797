/*
 * Picks the tool best suited to importing media from a list of MCP tool definitions and fills in
 * its arguments, going by the names of tools and properties. find() ranks the tools with
 * importScore(), which first rules out those isDestructive() flags and then looks at the words
 * nameWords() splits from the name. For the chosen tool, acceptsNote() and arguments() read the
 * "properties" of its input schema and match the lowercased property names against the same word
 * lists. Nothing is kept between calls; the constant tables are the only shared data.
 */
#include "mcp/ImportTool.h"

#include "core/Unicode.h"

#include <array>

namespace kelvast::ImportTool {

namespace detail_ImportTool {

// Matched anywhere in the lowercased tool name, so these also hit names without word boundaries,
// such as "batchdelete".
const std::array<QLatin1String, 10> destructiveParts = {
    QLatin1String("delete"),  QLatin1String("remove"),    QLatin1String("trash"),  QLatin1String("erase"),
    QLatin1String("replace"), QLatin1String("overwrite"), QLatin1String("rename"), QLatin1String("relink"),
    QLatin1String("purge"),   QLatin1String("destroy"),
};

// Matched only at the start of a word, because short entries would hit harmless names as
// substrings: "import_asset" contains "set", but neither of its words begins with it. Longer words
// do count, so "import_settings" is treated as destructive.
const std::array<QLatin1String, 33> destructivePrefixes = {
    QLatin1String("delete"),      QLatin1String("remove"),    QLatin1String("trash"),   QLatin1String("erase"),
    QLatin1String("replace"),     QLatin1String("overwrite"), QLatin1String("move"),    QLatin1String("rename"),
    QLatin1String("relink"),      QLatin1String("update"),    QLatin1String("set"),     QLatin1String("clear"),
    QLatin1String("reset"),       QLatin1String("purge"),     QLatin1String("drop"),    QLatin1String("destroy"),
    QLatin1String("wipe"),        QLatin1String("unlink"),    QLatin1String("format"),  QLatin1String("modify"),
    QLatin1String("edit"),        QLatin1String("write"),     QLatin1String("sync"),    QLatin1String("merge"),
    QLatin1String("restore"),     QLatin1String("revert"),    QLatin1String("apply"),   QLatin1String("patch"),
    QLatin1String("put"),         QLatin1String("swap"),      QLatin1String("convert"), QLatin1String("transcode"),
    QLatin1String("consolidate"),
};

const std::array<QLatin1String, 4> noteParts = {QLatin1String("note"), QLatin1String("comment"),
                                                QLatin1String("description"), QLatin1String("memo")};
const std::array<QLatin1String, 4> pathParts = {QLatin1String("path"), QLatin1String("file"), QLatin1String("media"),
                                                QLatin1String("clip")};
const std::array<QLatin1String, 2> nameParts = {QLatin1String("name"), QLatin1String("title")};

template <std::size_t N> bool containsAny(const QString& text, const std::array<QLatin1String, N>& parts)
{
    for (const QLatin1String& part : parts) {
        if (text.contains(part))
            return true;
    }
    return false;
}

template <std::size_t N> bool anyWordBeginsWith(const QStringList& words, const std::array<QLatin1String, N>& prefixes)
{
    for (const QString& word : words) {
        for (const QLatin1String& prefix : prefixes) {
            if (word.startsWith(prefix))
                return true;
        }
    }
    return false;
}

/// The object under "properties" of the tool's input schema, if there is one.
const JSONObject* properties(const MCPToolDefinition& tool)
{
    const JSONValue* found = tool.inputSchema[QStringLiteral("properties")];
    return found ? found->objectValue() : nullptr;
}

bool isArray(const JSONValue& property)
{
    // A property without a "type" counts as no array, so arguments() gives it a single string.
    const JSONValue* type = property[QStringLiteral("type")];
    return type && type->stringValue() == QStringLiteral("array");
}

} // namespace detail_ImportTool

// Splits at characters that are neither letter nor number, and before an uppercase letter that
// follows a lowercase letter or a number. "importMedia_files2" gives "import", "media", "files2".
// A run of capitals stays together with what follows: "importXMLFile" gives "import", "xmlfile".
QStringList nameWords(const QString& name)
{
    QStringList words;
    QString word;
    // What the last character added to `word` was.
    bool lastLowerOrNumber = false;
    const auto finish = [&] {
        if (!word.isEmpty())
            words.append(unicode::lowercase(word));
        word.clear();
        lastLowerOrNumber = false;
    };
    for (const char32_t scalar : name.toUcs4()) {
        // A combining mark belongs to the letter before it ("e" and an
        // acute accent in a decomposed name are one letter).
        if (unicode::isMark(scalar) && !word.isEmpty()) {
            word.append(QString::fromUcs4(&scalar, 1));
            continue;
        }
        const bool number = unicode::isNumber(scalar);
        if (!unicode::isLetter(scalar) && !number) {
            finish();
            continue;
        }
        if (unicode::isUppercase(scalar) && lastLowerOrNumber)
            finish();
        word.append(QString::fromUcs4(&scalar, 1));
        lastLowerOrNumber = unicode::isLowercase(scalar) || number;
    }
    // The last word has no separator after it, so it is added here.
    finish();
    return words;
}

bool isDestructive(const MCPToolDefinition& tool)
{
    if (tool.annotations) {
        const JSONValue* hint = (*tool.annotations)[QStringLiteral("destructiveHint")];
        // The hint can only make a tool destructive. When it is false or absent, the name checks
        // below still decide.
        if (hint && hint->boolValue() == true)
            return true;
    }
    if (detail_ImportTool::containsAny(unicode::lowercase(tool.name), detail_ImportTool::destructiveParts))
        return true;
    return detail_ImportTool::anyWordBeginsWith(nameWords(tool.name), detail_ImportTool::destructivePrefixes);
}

// Returns -1 for a destructive tool, 0 for one that does not import, and otherwise 2 to 6.
// "import_media" scores 3 + 1 = 4, "create_project" 2, and "add_clip" 0.
int importScore(const MCPToolDefinition& tool)
{
    if (isDestructive(tool))
        return -1;
    const QStringList words = nameWords(tool.name);
    const bool imports = detail_ImportTool::anyWordBeginsWith(words, std::array{QLatin1String("import")});
    // "create" must be a whole word, while "project" may be the start of one, as in "projects".
    const bool createsProject = words.contains(QStringLiteral("create"))
        && detail_ImportTool::anyWordBeginsWith(words, std::array{QLatin1String("project")});
    if (!imports && !createsProject)
        return 0;
    int score = 0;
    if (imports)
        score += 3;
    if (createsProject)
        score += 2;
    if (detail_ImportTool::anyWordBeginsWith(
            words, std::array{QLatin1String("media"), QLatin1String("clip"), QLatin1String("file")}))
        score += 1;
    return score;
}

std::optional<MCPToolDefinition> find(const QList<MCPToolDefinition>& tools)
{
    const MCPToolDefinition* best = nullptr;
    // Starting at 0 with a strict comparison leaves out tools scoring 0 or -1, and among equal
    // scores the earliest in the list wins.
    int bestScore = 0;
    for (const MCPToolDefinition& tool : tools) {
        const int score = importScore(tool);
        if (score > bestScore) {
            best = &tool;
            bestScore = score;
        }
    }
    return best ? std::optional<MCPToolDefinition>(*best) : std::nullopt;
}

bool acceptsNote(const MCPToolDefinition& tool)
{
    const JSONObject* properties = detail_ImportTool::properties(tool);
    if (!properties)
        return false;
    for (const auto& [name, schema] : *properties) {
        if (detail_ImportTool::containsAny(unicode::lowercase(name), detail_ImportTool::noteParts))
            return true;
    }
    return false;
}

// Properties that match none of the lists are left out of the result. The order of the tests
// settles names that fit several lists: "clip_description" is a note, not a path, and "filename"
// is a path, not a title.
JSONObject arguments(const MCPToolDefinition& tool, const QStringList& paths, const QString& title,
                     const std::optional<QString>& note)
{
    JSONObject result;
    const JSONObject* properties = detail_ImportTool::properties(tool);
    if (!properties)
        return result;
    for (const auto& [name, schema] : *properties) {
        const QString lowered = unicode::lowercase(name);
        if (detail_ImportTool::containsAny(lowered, detail_ImportTool::noteParts)) {
            // The check sits inside the branch, so a note property left unfilled does not go on to
            // receive a path or the title.
            if (note && !note->isEmpty() && !detail_ImportTool::isArray(schema))
                result.insert(name, *note);
        } else if (detail_ImportTool::containsAny(lowered, detail_ImportTool::pathParts)) {
            if (detail_ImportTool::isArray(schema)) {
                JSONValue::Array list;
                for (const QString& path : paths)
                    list.emplace_back(path);
                result.insert(name, std::move(list));
            } else {
                // A property that is no array holds one string, so of several paths just the first
                // is passed, and an empty string when there are none.
                result.insert(name, paths.isEmpty() ? QString() : paths.first());
            }
        } else if (detail_ImportTool::containsAny(lowered, detail_ImportTool::nameParts)) {
            result.insert(name, title);
        }
    }
    return result;
}

} // namespace kelvast::ImportTool
