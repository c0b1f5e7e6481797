#include "library/EditedVersionIndex.h"

#include "core/EditedDetector.h"
#include "core/GermanFormat.h"

#include <algorithm>
#include <cstdint>

namespace kelvast {

Json EditedVersion::toJson() const
{
    Json j{{"path", path}, {"verdict", verdict}};
    if (original)
        j["original"] = *original;
    if (confidence)
        j["confidence"] = *confidence;
    return j;
}

EditedVersion EditedVersion::fromJson(const Json& value)
{
    try {
        EditedVersion v;
        v.path = json::required(value, "path").get<RelativePath>();
        v.verdict = json::required(value, "verdict").get<EditVerdict>();
        if (const Json* o = json::optionalMember(value, "original"))
            v.original = o->get<RelativePath>();
        if (const Json* c = json::optionalMember(value, "confidence"))
            v.confidence = c->get<MatchConfidence>();
        return v;
    } catch (const nlohmann::json::exception& error) {
        throw DecodingError(QString::fromUtf8(error.what()));
    }
}

EditedVersionIndex::EditedVersionIndex(const QList<EditedVersion>& list)
{
    for (const EditedVersion& v : list) {
        if (!m_records.contains(v.path))
            m_records.insert(v.path, v);
        if (v.isEdited() && v.original)
            m_byOriginal[*v.original].push_back(v);
    }
    for (auto& versions : m_byOriginal)
        std::stable_sort(versions.begin(), versions.end(),
                         [](const EditedVersion& a, const EditedVersion& b) { return a.path < b.path; });
}

const EditedVersionIndex& EditedVersionIndex::empty()
{
    static const EditedVersionIndex index;
    return index;
}

std::optional<EditedVersion> EditedVersionIndex::record(const RelativePath& path) const
{
    auto it = m_records.constFind(path);
    if (it == m_records.constEnd())
        return std::nullopt;
    return *it;
}

bool EditedVersionIndex::isEdited(const RelativePath& path) const
{
    auto it = m_records.constFind(path);
    return it != m_records.constEnd() && it->isEdited();
}

QSet<RelativePath> EditedVersionIndex::editedPaths() const
{
    QSet<RelativePath> paths;
    for (const EditedVersion& v : m_records)
        if (v.isEdited())
            paths.insert(v.path);
    return paths;
}

QList<RelativePath> EditedVersionIndex::originalsWithVersions() const
{
    QList<RelativePath> keys = m_byOriginal.keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

QList<EditedVersion> EditedVersionIndex::unmatched() const
{
    QList<EditedVersion> list;
    for (const EditedVersion& v : m_records)
        if (v.isEdited() && !v.original)
            list.push_back(v);
    std::sort(list.begin(), list.end(), [](const EditedVersion& a, const EditedVersion& b) { return a.path < b.path; });
    return list;
}

QList<EditedVersion> EditedVersionIndex::versions(const RelativePath& path) const
{
    return m_byOriginal.value(path);
}

QHash<RelativePath, QList<EditedVersion>> EditedVersionIndex::versions(const QList<RelativePath>& paths) const
{
    QHash<RelativePath, QList<EditedVersion>> result;
    for (const RelativePath& p : paths) {
        auto it = m_byOriginal.constFind(p);
        if (it != m_byOriginal.constEnd())
            result.insert(p, *it);
    }
    return result;
}

std::optional<RelativePath> EditedVersionIndex::original(const RelativePath& path) const
{
    auto it = m_records.constFind(path);
    if (it == m_records.constEnd())
        return std::nullopt;
    if (it->isEdited())
        return it->original;
    return path;
}

QList<RelativePath> EditedVersionIndex::family(const RelativePath& path) const
{
    auto it = m_records.constFind(path);
    if (it == m_records.constEnd())
        return {path};
    if (it->isEdited() && !it->original)
        return {path};
    const RelativePath anchor = it->isEdited() ? *it->original : path;
    const QList<EditedVersion> list = m_byOriginal.value(anchor);
    if (list.isEmpty() && anchor == path)
        return {path};
    QList<RelativePath> result{anchor};
    for (const EditedVersion& v : list)
        result.push_back(v.path);
    return result;
}

QString EditedVersionIndex::versionsLabel(qint64 count)
{
    if (count == 0)
        return QString();
    if (count == 1)
        return QStringLiteral("1 Fassung");
    return GermanFormat::number(count) + QStringLiteral(" Fassungen");
}

namespace EditedVersionBuilder {

QList<EditedVersion> records(const QList<Input>& inputs, const QList<OriginalCandidate>& originals)
{
    QList<EditVerdict> verdicts;
    verdicts.reserve(inputs.size());
    QList<OriginalCandidate> candidates = originals;
    for (const Input& input : inputs) {
        const EditVerdict verdict = EditedDetector::verdict(input.signals_);
        verdicts.push_back(verdict);
        if (!verdict.isEdited())
            candidates.push_back(OriginalCandidate{input.path, input.signals_.captured, input.signals_.cameraSerial,
                                                   input.signals_.documentID, input.hash});
    }
    QList<EditedVersion> result;
    result.reserve(inputs.size());
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        EditedVersion v{inputs[i].path, verdicts[i], std::nullopt, std::nullopt};
        if (verdicts[i].isEdited()) {
            const std::optional<VersionMatch> match =
                VersionMatcher::match(VersionCandidate{inputs[i].path, inputs[i].signals_, inputs[i].hash}, candidates);
            if (match) {
                v.original = match->original;
                v.confidence = match->confidence;
            }
        }
        result.push_back(v);
    }
    return result;
}

} // namespace EditedVersionBuilder

std::optional<EditedLedger::Entry> EditedLedger::entry(const RelativePath& path, qint64 size,
                                                       const std::optional<QDateTime>& modified) const
{
    auto it = entries.constFind(path.string());
    if (it == entries.constEnd() || it->size != size)
        return std::nullopt;
    if (bool(it->modified) != bool(modified))
        return std::nullopt;
    if (modified && *it->modified != json::secondsSince1970(*modified))
        return std::nullopt;
    return *it;
}

void EditedLedger::set(const EditSignals& clues, const std::optional<PerceptualHash>& hash, const RelativePath& path,
                       qint64 size, const std::optional<QDateTime>& modified)
{
    entries.insert(
        path.string(),
        Entry{size, modified ? std::optional<double>(json::secondsSince1970(*modified)) : std::nullopt, clues, hash});
}

void EditedLedger::prune(const QSet<RelativePath>& keep)
{
    QSet<QString> texts;
    for (const RelativePath& p : keep)
        texts.insert(p.string());
    entries.removeIf([&texts](const QHash<QString, Entry>::iterator it) { return !texts.contains(it.key()); });
}

QByteArray EditedLedger::encode() const
{
    Json map = Json::object();
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        Json e{{"size", it->size}, {"signals", it->signals_}};
        if (it->modified)
            e["modified"] = *it->modified;
        if (it->hash)
            e["hash"] = *it->hash;
        map[it.key().toStdString()] = e;
    }
    return json::compact(Json{{"entries", map}});
}

EditedLedger EditedLedger::decode(const QByteArray& bytes)
{
    const Json value = json::parse(bytes);
    try {
        const Json& map = json::required(value, "entries");
        if (!map.is_object())
            throw DecodingError(QStringLiteral("Objekt erwartet: entries"));
        EditedLedger ledger;
        for (auto it = map.begin(); it != map.end(); ++it) {
            const Json& e = it.value();
            const Json& size = json::required(e, "size");
            if (!size.is_number_integer()
                || (size.is_number_unsigned() && size.get<std::uint64_t>() > std::uint64_t(INT64_MAX)))
                throw DecodingError(QStringLiteral("Ganze Zahl erwartet: size"));
            Entry entry;
            entry.size = size.get<qint64>();
            if (const Json* m = json::optionalMember(e, "modified")) {
                if (!m->is_number())
                    throw DecodingError(QStringLiteral("Zahl erwartet: modified"));
                entry.modified = m->get<double>();
            }
            entry.signals_ = json::required(e, "signals").get<EditSignals>();
            if (const Json* h = json::optionalMember(e, "hash"))
                entry.hash = h->get<PerceptualHash>();
            ledger.entries.insert(QString::fromStdString(it.key()), entry);
        }
        return ledger;
    } catch (const nlohmann::json::exception& error) {
        throw DecodingError(QString::fromUtf8(error.what()));
    }
}

} // namespace kelvast
