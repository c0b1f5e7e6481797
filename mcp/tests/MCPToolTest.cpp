#include "mcp/MCPTool.h"

#include "mcp/tests/RecordCoding.h"

#include <gtest/gtest.h>

#include <QSet>

#include <limits>

namespace kelvast {
namespace {

using testing::readAs;
using testing::written;
using Object = JSONValue::Object;
using Array = JSONValue::Array;

// ---- Definitions -----------------------------------------------------------

TEST(MCPToolDefinitions, OnlyANameReadsWithTheObjectSchema)
{
    const auto definition = readAs<MCPToolDefinition>(R"({"name": "suche_medien"})");
    EXPECT_EQ(definition.name, QStringLiteral("suche_medien"));
    EXPECT_FALSE(definition.title);
    EXPECT_FALSE(definition.description);
    EXPECT_FALSE(definition.annotations);
    EXPECT_EQ(definition.inputSchema, JSONValue(Object{{"type", "object"}}));
    EXPECT_EQ(written(definition), QStringLiteral(R"({"inputSchema":{"type":"object"},"name":"suche_medien"})"));
}

TEST(MCPToolDefinitions, EveryFieldRoundTrips)
{
    const MCPToolDefinition definition{
        QStringLiteral("plane_post"),
        QStringLiteral("Post planen"),
        QStringLiteral("Legt einen Post für eine Marke an."),
        Object{{"type", "object"},
               {"required", Array{"marke"}},
               {"properties", Object{{"marke", Object{{"type", "string"}}}}}},
        Object{{"readOnlyHint", false}, {"destructiveHint", false}},
    };
    EXPECT_EQ(written(definition),
              QStringLiteral(
                  R"({"annotations":{"destructiveHint":false,"readOnlyHint":false},)"
                  R"("description":"Legt einen Post für eine Marke an.",)"
                  R"("inputSchema":{"properties":{"marke":{"type":"string"}},"required":["marke"],"type":"object"},)"
                  R"("name":"plane_post","title":"Post planen"})"));
    EXPECT_EQ(JSONValue::encode(definition).decode<MCPToolDefinition>(), definition);
    EXPECT_EQ(qHash(JSONValue::encode(definition).decode<MCPToolDefinition>()), qHash(definition));
}

TEST(MCPToolDefinitions, NameTitleDescriptionAndSchemaMustBeReadable)
{
    const char* broken[] = {
        R"({})",
        R"({"name": 3})",
        R"({"name": null})",
        R"({"name": "x", "title": 1})",
        R"({"name": "x", "description": ["a"]})",
        R"("x")",
    };
    for (const char* text : broken)
        EXPECT_THROW(readAs<MCPToolDefinition>(text), DecodingError) << text;
    // Null where something optional stands counts as absent.
    const auto nulls =
        readAs<MCPToolDefinition>(R"({"name": "x", "title": null, "inputSchema": null, "annotations": null})");
    EXPECT_FALSE(nulls.title);
    EXPECT_EQ(nulls.inputSchema, JSONValue(Object{{"type", "object"}}));
    EXPECT_FALSE(nulls.annotations);
}

TEST(MCPToolDefinitions, UnreadableAnnotationsCountAsAbsent)
{
    Json json = {{"name", "x"}, {"annotations", {{"weight", std::numeric_limits<double>::infinity()}}}};
    MCPToolDefinition definition;
    ASSERT_NO_THROW(definition = json.get<MCPToolDefinition>());
    EXPECT_EQ(definition.name, QStringLiteral("x"));
    EXPECT_FALSE(definition.annotations);
    // An unreadable schema is an error of the definition.
    json = {{"name", "x"}, {"inputSchema", std::numeric_limits<double>::quiet_NaN()}};
    EXPECT_THROW(json.get<MCPToolDefinition>(), DecodingError);
}

// ---- Content blocks --------------------------------------------------------

struct BlockCase {
    const char* text;
    enum { text_, image, other } kind;
};

TEST(MCPContentBlocks, WellFormedTextAndImageBlocksAreKnownTheRestKeptWhole)
{
    const BlockCase cases[] = {
        {R"({"type": "text", "text": "Hallo"})", BlockCase::text_},
        {R"({"type": "text", "text": ""})", BlockCase::text_},
        {R"({"type": "image", "data": "QUJD", "mimeType": "image/png"})", BlockCase::image},
        {R"({"type": "image", "data": "QUI=", "mimeType": "image/png"})", BlockCase::image},
        {R"({"type": "image", "data": "", "mimeType": "image/png"})", BlockCase::image},
        {R"({"type": "text"})", BlockCase::other},
        {R"({"type": "text", "text": 5})", BlockCase::other},
        {R"({"type": "Text", "text": "x"})", BlockCase::other},
        {R"({"text": "x"})", BlockCase::other},
        {R"({"type": "image", "data": "QUI", "mimeType": "image/png"})", BlockCase::other}, // no padding
        {R"({"type": "image", "data": "QU-_", "mimeType": "image/png"})", BlockCase::other}, // URL alphabet
        {R"({"type": "image", "data": "QUJD\n", "mimeType": "image/png"})", BlockCase::other}, // line break
        {R"({"type": "image", "data": "QQ=A", "mimeType": "image/png"})", BlockCase::other}, // "=" inside
        {R"({"type": "image", "data": "Q===", "mimeType": "image/png"})", BlockCase::other},
        {R"({"type": "image", "data": "QUJD"})", BlockCase::other},
        {R"({"type": "image", "data": "QUJD", "mimeType": null})", BlockCase::other},
        {R"({"type": "resource", "resource": {"uri": "file:///a", "text": "x"}})", BlockCase::other},
        {R"("nur Text")", BlockCase::other},
        {R"([1, 2])", BlockCase::other},
        {R"(null)", BlockCase::other},
    };
    for (const BlockCase& c : cases) {
        const QByteArray text(c.text);
        const auto block = readAs<MCPContent>(text);
        EXPECT_EQ(int(block.value.index()), int(c.kind)) << c.text;
        if (c.kind == BlockCase::other) {
            // Written back exactly as it came, member for member.
            EXPECT_EQ(JSONValue::encode(block), JSONValue::parse(text)) << c.text;
        }
    }
    EXPECT_EQ(readAs<MCPContent>(R"({"type": "image", "data": "QUI=", "mimeType": "image/png", "extra": 1})"),
              MCPContent::image("AB", QStringLiteral("image/png")));
}

TEST(MCPContentBlocks, ImagesRoundTripTheirBytes)
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes += char(i);
    for (const QByteArray& data : {bytes, QByteArray(), QByteArray("a"), QByteArray("ab")}) {
        const MCPContent image = MCPContent::image(data, QStringLiteral("image/jpeg"));
        const JSONValue value = JSONValue::encode(image);
        EXPECT_EQ(value[QStringLiteral("data")]->stringValue(), QString::fromLatin1(data.toBase64()));
        EXPECT_EQ(value.decode<MCPContent>(), image);
    }
    EXPECT_EQ(written(MCPContent::text(QStringLiteral("Füße"))), QStringLiteral(R"({"text":"Füße","type":"text"})"));
    EXPECT_NE(MCPContent::image("a", QStringLiteral("image/png")), MCPContent::image("b", QStringLiteral("image/png")));
    EXPECT_NE(MCPContent::text(QStringLiteral("x")),
              MCPContent::other(JSONValue(Object{{"type", "text"}, {"text", "x"}})));
}

// ---- Results ---------------------------------------------------------------

TEST(MCPToolResults, EmptyObjectReadsAsNoContentAndNoError)
{
    const auto result = readAs<MCPToolResult>("{}");
    EXPECT_TRUE(result.content.isEmpty());
    EXPECT_FALSE(result.isError);
    EXPECT_EQ(written(result), QStringLiteral(R"({"content":[],"isError":false})"));
}

TEST(MCPToolResults, ContentAndErrorFlagRoundTrip)
{
    const MCPToolResult result{{MCPContent::text(QStringLiteral("Datei nicht gefunden.")),
                                MCPContent::image("\x89PNG", QStringLiteral("image/png")),
                                MCPContent::other(JSONValue(Object{{"type", "audio"}, {"data", "AAAA"}}))},
                               true};
    EXPECT_EQ(written(result),
              QStringLiteral(R"({"content":[{"text":"Datei nicht gefunden.","type":"text"},)"
                             R"({"data":"iVBORw==","mimeType":"image/png","type":"image"},)"
                             R"({"data":"AAAA","type":"audio"}],"isError":true})"));
    EXPECT_EQ(JSONValue::encode(result).decode<MCPToolResult>(), result);
    const QSet<MCPToolResult> set{result, JSONValue::encode(result).decode<MCPToolResult>(), MCPToolResult{}};
    EXPECT_EQ(set.size(), 2);
}

TEST(MCPToolResults, FailOnlyOnMistypedContentOrFlag)
{
    const auto nulls = readAs<MCPToolResult>(R"({"content": null, "isError": null, "structuredContent": {}})");
    EXPECT_TRUE(nulls.content.isEmpty());
    EXPECT_FALSE(nulls.isError);
    for (const char* text :
         {R"({"content": {}})", R"({"content": "x"})", R"({"isError": "true"})", R"({"isError": 1})", R"([])"})
        EXPECT_THROW(readAs<MCPToolResult>(text), DecodingError) << text;
}

} // namespace
} // namespace kelvast
