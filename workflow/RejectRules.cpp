#include "workflow/RejectRules.h"

#include "core/Unicode.h"

#include <QStringList>

#include <algorithm>

namespace kelvast {

namespace detail_rejectrules {

struct ReasonName {
    RejectReason reason;
    const char* name;
    const char* label;
};

// Labels as UTF-8 literals; the table follows the declaration order.
constexpr ReasonName reasonNames[] = {
    {RejectReason::lensCap, "lensCap", "Objektivdeckel"},
    {RejectReason::overexposed, "overexposed", "überbelichtet"},
    {RejectReason::underexposed, "underexposed", "unterbelichtet"},
    {RejectReason::nearlyEmpty, "nearlyEmpty", "fast leer"},
    {RejectReason::shaken, "shaken", "verwackelt"},
    {RejectReason::blurry, "blurry", "unscharf"},
    {RejectReason::misfire, "misfire", "Fehlauslöser"},
};

const ReasonName& entry(RejectReason reason)
{
    return reasonNames[int(reason)];
}

/// The position in the ranking order; after every reason for none.
int rank(const QList<RejectReason>& reasons)
{
    return reasons.isEmpty() ? int(allRejectReasons.size()) : int(reasons.first());
}

} // namespace detail_rejectrules

QString toString(RejectReason reason)
{
    return QString::fromLatin1(detail_rejectrules::entry(reason).name);
}

std::optional<RejectReason> rejectReasonFromString(const QString& text)
{
    for (const auto& named : detail_rejectrules::reasonNames)
        if (text == QLatin1String(named.name))
            return named.reason;
    return std::nullopt;
}

QString label(RejectReason reason)
{
    return QString::fromUtf8(detail_rejectrules::entry(reason).label);
}

void to_json(Json& j, RejectReason reason)
{
    j = toString(reason);
}

void from_json(const Json& j, RejectReason& reason)
{
    const auto found = rejectReasonFromString(j.get<QString>());
    if (!found)
        throw DecodingError(QStringLiteral("Unbekannter Ablehnungsgrund: %1").arg(j.get<QString>()));
    reason = *found;
}

size_t qHash(const RejectInput& input, size_t seed) noexcept
{
    // An absent value hashes apart from every present one.
    return qHashMulti(seed, input.stats, input.aesthetics.has_value(), input.aesthetics.value_or(0.0f),
                      input.isUtility.has_value(), input.isUtility.value_or(false));
}

size_t qHash(const RejectThresholds& t, size_t seed) noexcept
{
    return qHashMulti(seed, t.capMaxMean, t.capMaxContrast, t.overMinHighlights, t.overMinMean, t.underMinShadows,
                      t.underMaxMean, t.underMaxHighlights, t.emptyMaxContrast, t.blurMaxSharpness, t.shakeMaxBalance,
                      t.aestheticsKeep, t.aestheticsWeak, t.aestheticsMisfire);
}

QString RejectSuggestion::label() const
{
    QStringList labels;
    labels.reserve(reasons.size());
    for (RejectReason reason : reasons)
        labels.append(kelvast::label(reason));
    return labels.join(QStringLiteral(", "));
}

size_t qHash(const RejectSuggestion& suggestion, size_t seed) noexcept
{
    return qHashMulti(seed, suggestion.path, suggestion.reasons);
}

void to_json(Json& j, const RejectSuggestion& suggestion)
{
    Json reasons = Json::array();
    for (RejectReason reason : suggestion.reasons)
        reasons.push_back(toString(reason));
    j = Json{{"path", suggestion.path}, {"reasons", reasons}};
}

void from_json(const Json& j, RejectSuggestion& suggestion)
{
    json::requireObject(j);
    const Json& reasons = json::required(j, "reasons");
    if (!reasons.is_array())
        throw DecodingError(QStringLiteral("„reasons“ ist keine Liste"));
    RejectSuggestion decoded;
    decoded.path = json::required(j, "path").get<QString>();
    for (const Json& reason : reasons)
        decoded.reasons.append(reason.get<RejectReason>());
    suggestion = std::move(decoded);
}

namespace RejectRules {

QList<RejectReason> reasons(const RejectInput& input, const RejectThresholds& t)
{
    // Every test is written in the direction of its limit, so that a NaN
    // measure (for which every comparison is false) triggers nothing.
    const ImageStats& s = input.stats;
    if (s.meanLuminance <= t.capMaxMean && s.contrast <= t.capMaxContrast)
        return {RejectReason::lensCap};

    QList<RejectReason> found;
    if (s.highlightClip >= t.overMinHighlights || s.meanLuminance >= t.overMinMean)
        found.append(RejectReason::overexposed);
    if (s.shadowClip >= t.underMinShadows && s.meanLuminance <= t.underMaxMean
        && s.highlightClip <= t.underMaxHighlights)
        found.append(RejectReason::underexposed);

    const bool utility = input.isUtility.value_or(false);
    std::optional<double> limit;
    if (!input.aesthetics)
        limit = utility ? 2 * t.blurMaxSharpness : t.blurMaxSharpness;
    else if (!(*input.aesthetics >= t.aestheticsKeep)) // a NaN score goes on to the tests
        limit = (*input.aesthetics <= t.aestheticsWeak || utility) ? 2 * t.blurMaxSharpness : t.blurMaxSharpness;
    if (limit) {
        if (s.contrast <= t.emptyMaxContrast) {
            if (found.isEmpty())
                found.append(RejectReason::nearlyEmpty);
        } else if (s.sharpness < *limit) {
            found.append(s.edgeBalance <= t.shakeMaxBalance ? RejectReason::shaken : RejectReason::blurry);
        }
    }

    if (input.aesthetics && found.isEmpty() && *input.aesthetics <= t.aestheticsMisfire)
        found.append(RejectReason::misfire);

    std::stable_sort(found.begin(), found.end(), [](RejectReason a, RejectReason b) { return int(a) < int(b); });
    return found;
}

QList<RejectSuggestion> suggestions(const QHash<QString, QList<RejectReason>>& found,
                                    const QHash<QString, qint64>& ratings, const QSet<QString>& kept)
{
    struct Ranked {
        RejectSuggestion suggestion;
        int rank;
        QString key; // the path in NFC, compared by scalar value
    };
    std::vector<Ranked> ranked;
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        if (it->isEmpty() || ratings.contains(it.key()) || kept.contains(it.key()))
            continue;
        const QString& path = it.key();
        ranked.push_back({RejectSuggestion{path, *it}, detail_rejectrules::rank(*it),
                          unicode::isNfc(path) ? path : unicode::nfc(path)});
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        if (const int order = unicode::compareScalars(a.key, b.key))
            return order < 0;
        // Canonical twins: their own texts decide, so the order never
        // depends on the map's.
        return unicode::compareScalars(a.suggestion.path, b.suggestion.path) < 0;
    });
    QList<RejectSuggestion> result;
    result.reserve(qsizetype(ranked.size()));
    for (Ranked& entry : ranked)
        result.append(std::move(entry.suggestion));
    return result;
}

} // namespace RejectRules
} // namespace kelvast
