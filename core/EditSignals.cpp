#include "core/EditSignals.h"

#include "core/Unicode.h"

namespace kelvast {

namespace detail_editsignals {

size_t hashOptional(const std::optional<QString>& value, size_t seed)
{
    return value ? qHashMulti(seed, 1, unicode::nfc(*value)) : qHashMulti(seed, 0);
}

bool equalOptional(const std::optional<QString>& a, const std::optional<QString>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || unicode::canonicallyEqual(*a, *b);
}

void writeOptional(Json& j, const char* key, const std::optional<QString>& value)
{
    if (value)
        j[key] = *value;
}

std::optional<QString> readOptional(const Json& j, const char* key)
{
    if (const Json* value = json::optionalMember(j, key)) {
        if (!value->is_string())
            throw DecodingError(QStringLiteral("Text erwartet: ") + QString::fromUtf8(key));
        return value->get<QString>();
    }
    return std::nullopt;
}

} // namespace detail_editsignals

bool EditSignals::operator==(const EditSignals& other) const
{
    using detail_editsignals::equalOptional;
    if (!unicode::canonicallyEqual(fileName, other.fileName) || captured != other.captured
        || !equalOptional(software, other.software) || !equalOptional(creatorTool, other.creatorTool)
        || !equalOptional(derivedFrom, other.derivedFrom) || !equalOptional(documentID, other.documentID)
        || !equalOptional(originalDocumentID, other.originalDocumentID)
        || !equalOptional(originalFileName, other.originalFileName) || !equalOptional(cameraSerial, other.cameraSerial)
        || encoders.size() != other.encoders.size())
        return false;
    for (qsizetype i = 0; i < encoders.size(); ++i) {
        if (!unicode::canonicallyEqual(encoders[i], other.encoders[i]))
            return false;
    }
    return true;
}

QStringList EditSignals::toolHints() const
{
    QStringList hints;
    hints.reserve(encoders.size() + 2);
    if (creatorTool)
        hints.push_back(*creatorTool);
    if (software)
        hints.push_back(*software);
    hints.append(encoders);
    return hints;
}

size_t qHash(const EditSignals& clues, size_t seed) noexcept
{
    using detail_editsignals::hashOptional;
    size_t h = qHashMulti(seed, unicode::nfc(clues.fileName), clues.captured.has_value(),
                          clues.captured ? *clues.captured : QDateTime());
    h = hashOptional(clues.software, h);
    h = hashOptional(clues.creatorTool, h);
    h = hashOptional(clues.derivedFrom, h);
    h = hashOptional(clues.documentID, h);
    h = hashOptional(clues.originalDocumentID, h);
    h = hashOptional(clues.originalFileName, h);
    h = hashOptional(clues.cameraSerial, h);
    for (const QString& encoder : clues.encoders)
        h = qHashMulti(h, unicode::nfc(encoder));
    return h;
}

Json EditSignals::toJson(const json::DateCoding& dates) const
{
    using detail_editsignals::writeOptional;
    const EditSignals& clues = *this;
    Json j = Json::object();
    j["fileName"] = clues.fileName;
    if (clues.captured)
        j["captured"] = dates.encode(*clues.captured);
    writeOptional(j, "software", clues.software);
    writeOptional(j, "creatorTool", clues.creatorTool);
    writeOptional(j, "derivedFrom", clues.derivedFrom);
    writeOptional(j, "documentID", clues.documentID);
    writeOptional(j, "originalDocumentID", clues.originalDocumentID);
    writeOptional(j, "originalFileName", clues.originalFileName);
    writeOptional(j, "cameraSerial", clues.cameraSerial);
    j["encoders"] = clues.encoders;
    return j;
}

EditSignals EditSignals::fromJson(const Json& j, const json::DateCoding& dates)
{
    using detail_editsignals::readOptional;
    EditSignals result;
    const Json& fileName = json::required(j, "fileName");
    if (!fileName.is_string())
        throw DecodingError(QStringLiteral("Text erwartet: fileName"));
    result.fileName = fileName.get<QString>();
    if (const Json* captured = json::optionalMember(j, "captured"))
        result.captured = dates.decode(*captured);
    result.software = readOptional(j, "software");
    result.creatorTool = readOptional(j, "creatorTool");
    result.derivedFrom = readOptional(j, "derivedFrom");
    result.documentID = readOptional(j, "documentID");
    result.originalDocumentID = readOptional(j, "originalDocumentID");
    result.originalFileName = readOptional(j, "originalFileName");
    result.cameraSerial = readOptional(j, "cameraSerial");
    const Json& encoders = json::required(j, "encoders");
    if (!encoders.is_array())
        throw DecodingError(QStringLiteral("Liste erwartet: encoders"));
    for (const Json& encoder : encoders) {
        if (!encoder.is_string())
            throw DecodingError(QStringLiteral("Text erwartet: encoders"));
        result.encoders.push_back(encoder.get<QString>());
    }
    return result;
}

void to_json(Json& j, const EditSignals& clues)
{
    j = clues.toJson(json::DateCoding::secondsSince2001());
}

void from_json(const Json& j, EditSignals& clues)
{
    clues = EditSignals::fromJson(j, json::DateCoding::secondsSince2001());
}

} // namespace kelvast
