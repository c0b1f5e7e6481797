#include "core/EditVerdict.h"

namespace kelvast {

QString EditVerdict::label() const
{
    switch (kind) {
    case Kind::original:
        return QStringLiteral("Original");
    case Kind::edited:
        return tool ? kelvast::label(*tool) : QStringLiteral("bearbeitet");
    case Kind::unclear:
        return QStringLiteral("unklar");
    }
    return {};
}

void to_json(Json& j, const EditVerdict& verdict)
{
    j = Json::object();
    switch (verdict.kind) {
    case EditVerdict::Kind::original:
        j["original"] = Json::object();
        break;
    case EditVerdict::Kind::edited: {
        Json inner = Json::object();
        if (verdict.tool)
            inner["_0"] = *verdict.tool;
        j["edited"] = std::move(inner);
        break;
    }
    case EditVerdict::Kind::unclear:
        j["unclear"] = Json::object();
        break;
    }
}

void from_json(const Json& j, EditVerdict& verdict)
{
    if (!j.is_object())
        throw DecodingError(QStringLiteral("Objekt erwartet"));
    // Keys other than the three cases are ignored; of those exactly one must be there.
    const char* found = nullptr;
    int count = 0;
    for (const char* key : {"original", "edited", "unclear"}) {
        if (j.contains(key)) {
            found = key;
            ++count;
        }
    }
    if (count != 1)
        throw DecodingError(QStringLiteral("Invalid number of keys found, expected one."));
    const Json& inner = j.at(found);
    if (!inner.is_object())
        throw DecodingError(QStringLiteral("Objekt erwartet: ") + QString::fromUtf8(found));
    const std::string_view key(found);
    if (key == "original") {
        verdict = EditVerdict::original();
    } else if (key == "unclear") {
        verdict = EditVerdict::unclear();
    } else {
        std::optional<EditingTool> tool;
        if (const Json* raw = json::optionalMember(inner, "_0"))
            tool = raw->get<EditingTool>();
        verdict = EditVerdict::edited(tool);
    }
}

} // namespace kelvast
