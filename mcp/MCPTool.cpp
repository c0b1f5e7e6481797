#include "mcp/MCPTool.h"

namespace kelvast {

namespace detail_mcptool {

// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks or blanks),
// or nothing.
std::optional<QByteArray> strictBase64(const QString& text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    qsizetype padding = 0;
    while (padding < 2 && padding < text.size() && text.at(text.size() - 1 - padding) == QLatin1Char('='))
        ++padding;
    for (qsizetype i = 0; i < text.size() - padding; ++i) {
        const char16_t c = text.at(i).unicode();
        const bool inAlphabet =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
        if (!inAlphabet)
            return std::nullopt;
    }
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(),
                                                  QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return std::move(*decoded);
}

// The block as one of the known kinds, when it is a well-formed one.
std::optional<MCPContent> knownBlock(const JSONValue& block)
{
    const JSONValue* type = block["type"];
    if (!type)
        return std::nullopt;
    const auto kind = type->stringValue();
    if (kind == QLatin1String("text")) {
        const JSONValue* text = block["text"];
        if (const auto value = text ? text->stringValue() : std::nullopt)
            return MCPContent::text(*value);
        return std::nullopt;
    }
    if (kind == QLatin1String("image")) {
        const JSONValue* data = block["data"];
        const JSONValue* mimeType = block["mimeType"];
        const auto encoded = data ? data->stringValue() : std::nullopt;
        const auto mime = mimeType ? mimeType->stringValue() : std::nullopt;
        if (!encoded || !mime)
            return std::nullopt;
        if (auto bytes = strictBase64(*encoded))
            return MCPContent::image(std::move(*bytes), *mime);
    }
    return std::nullopt;
}

} // namespace detail_mcptool

// ---- MCPToolDefinition -----------------------------------------------------

size_t qHash(const MCPToolDefinition& definition, size_t seed)
{
    size_t h = qHashMulti(seed, definition.name);
    h = qHash(definition.title, h);
    h = qHash(definition.description, h);
    h = definition.inputSchema.hash(h);
    return qHash(definition.annotations, h);
}

void to_json(Json& json, const MCPToolDefinition& definition)
{
    json = Json::object();
    json["name"] = definition.name;
    if (definition.title)
        json["title"] = *definition.title;
    if (definition.description)
        json["description"] = *definition.description;
    json["inputSchema"] = definition.inputSchema;
    if (definition.annotations)
        json["annotations"] = *definition.annotations;
}

void from_json(const Json& json, MCPToolDefinition& definition)
{
    json::requireObject(json);
    MCPToolDefinition read;
    read.name = json::required(json, "name").get<QString>();
    if (const Json* title = json::optionalMember(json, "title"))
        read.title = title->get<QString>();
    if (const Json* description = json::optionalMember(json, "description"))
        read.description = description->get<QString>();
    if (const Json* schema = json::optionalMember(json, "inputSchema"))
        read.inputSchema = schema->get<JSONValue>();
    else
        read.inputSchema = JSONValue::Object{{"type", "object"}};
    if (const Json* annotations = json::optionalMember(json, "annotations")) {
        try {
            read.annotations = annotations->get<JSONValue>();
        } catch (const DecodingError&) {
            // Hints that cannot be read are no hints; the tool still reads.
        }
    }
    definition = std::move(read);
}

// ---- MCPContent ------------------------------------------------------------

size_t qHash(const MCPContent& content, size_t seed)
{
    const size_t h = qHashMulti(seed, int(content.value.index()));
    if (const auto* text = std::get_if<MCPContent::Text>(&content.value))
        return qHashMulti(h, text->text);
    if (const auto* image = std::get_if<MCPContent::Image>(&content.value))
        return qHashMulti(h, image->data, image->mimeType);
    return std::get<MCPContent::Other>(content.value).value.hash(h);
}

void to_json(Json& json, const MCPContent& content)
{
    if (const auto* text = std::get_if<MCPContent::Text>(&content.value)) {
        json = Json::object();
        json["type"] = "text";
        json["text"] = text->text;
    } else if (const auto* image = std::get_if<MCPContent::Image>(&content.value)) {
        json = Json::object();
        json["type"] = "image";
        json["data"] = image->data.toBase64().toStdString();
        json["mimeType"] = image->mimeType;
    } else {
        json = std::get<MCPContent::Other>(content.value).value;
    }
}

void from_json(const Json& json, MCPContent& content)
{
    JSONValue block = json.get<JSONValue>();
    if (auto known = detail_mcptool::knownBlock(block))
        content = std::move(*known);
    else
        content = MCPContent::other(std::move(block));
}

// ---- MCPToolResult ---------------------------------------------------------

size_t qHash(const MCPToolResult& result, size_t seed)
{
    size_t h = qHashMulti(seed, result.isError);
    for (const MCPContent& block : result.content)
        h = qHash(block, h);
    return h;
}

void to_json(Json& json, const MCPToolResult& result)
{
    json = Json::object();
    Json content = Json::array();
    for (const MCPContent& block : result.content)
        content.push_back(block);
    json["content"] = std::move(content);
    json["isError"] = result.isError;
}

void from_json(const Json& json, MCPToolResult& result)
{
    json::requireObject(json);
    MCPToolResult read;
    if (const Json* content = json::optionalMember(json, "content")) {
        if (!content->is_array())
            throw DecodingError(QStringLiteral("Liste erwartet: content"));
        for (const Json& block : *content)
            read.content.push_back(block.get<MCPContent>());
    }
    if (const Json* isError = json::optionalMember(json, "isError")) {
        if (!isError->is_boolean())
            throw DecodingError(QStringLiteral("Wahrheitswert erwartet: isError"));
        read.isError = isError->get<bool>();
    }
    result = std::move(read);
}

} // namespace kelvast
