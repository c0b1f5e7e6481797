#pragma once

// Whether a photo looks like a failed shot, and why: judged from its measured
// image statistics and, where the platform gives one, an aesthetics score;
// and the ordered list of reject suggestions made from many such findings.
// Pure value computations; nothing here marks, moves or deletes a photo.

#include "core/ImageStats.h"
#include "core/Json.h"

#include <QHash>
#include <QHashFunctions>
#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <optional>

namespace kelvast {

/// Why a photo looks failed; the declaration order is the ranking order.
enum class RejectReason { lensCap, overexposed, underexposed, nearlyEmpty, shaken, blurry, misfire };

/// Every reason, in declaration order.
inline constexpr std::array<RejectReason, 7> allRejectReasons{
    RejectReason::lensCap, RejectReason::overexposed, RejectReason::underexposed, RejectReason::nearlyEmpty,
    RejectReason::shaken,  RejectReason::blurry,      RejectReason::misfire};

/// The case name ("lensCap", …).
QString toString(RejectReason reason);
/// The reason of this case name; absent for any other text.
std::optional<RejectReason> rejectReasonFromString(const QString& text);
/// The German name every user text uses ("Objektivdeckel", …).
QString label(RejectReason reason);

inline size_t qHash(RejectReason reason, size_t seed = 0) noexcept
{
    return ::qHash(int(reason), seed);
}

/// Stored as its case name; another text fails to decode.
void to_json(Json& j, RejectReason reason);
void from_json(const Json& j, RejectReason& reason);

/// What the rules look at for one photo.
struct RejectInput {
    ImageStats stats;
    /// The overall aesthetics score, −1 … 1, higher is more pleasing.
    std::optional<float> aesthetics;
    /// Whether the same analysis took the photo for a utility image.
    std::optional<bool> isUtility;

    bool operator==(const RejectInput&) const = default;
};

size_t qHash(const RejectInput& input, size_t seed = 0) noexcept;

/// The limits of the rules; the application always uses the defaults.
struct RejectThresholds {
    double capMaxMean = 0.05;
    double capMaxContrast = 0.04;
    double overMinHighlights = 0.45;
    double overMinMean = 0.92;
    double underMinShadows = 0.7;
    double underMaxMean = 0.1;
    double underMaxHighlights = 0.01;
    double emptyMaxContrast = 0.03;
    double blurMaxSharpness = 0.0006;
    double shakeMaxBalance = 0.45;
    /// A score at or above this skips the emptiness and sharpness tests.
    float aestheticsKeep = 0.25f;
    /// A score at or below this doubles the sharpness limit.
    float aestheticsWeak = -0.5f;
    /// A score at or below this on an otherwise clean photo is a misfire.
    float aestheticsMisfire = -0.7f;

    bool operator==(const RejectThresholds&) const = default;
};

size_t qHash(const RejectThresholds& thresholds, size_t seed = 0) noexcept;

/// One photo offered as a reject.
struct RejectSuggestion {
    /// The library-relative path; also the suggestion's identity.
    QString path;
    /// In declaration order.
    QList<RejectReason> reasons;

    bool operator==(const RejectSuggestion&) const = default;

    const QString& id() const { return path; }
    /// The labels of the reasons, joined with ", ".
    QString label() const;
};

size_t qHash(const RejectSuggestion& suggestion, size_t seed = 0) noexcept;

/// {"path": text, "reasons": [case names]}; both required when read.
void to_json(Json& j, const RejectSuggestion& suggestion);
void from_json(const Json& j, RejectSuggestion& suggestion);

namespace RejectRules {

/// The reasons that apply to the photo, in declaration order; empty for a
/// photo that looks fine.
QList<RejectReason> reasons(const RejectInput& input, const RejectThresholds& thresholds = RejectThresholds());

/// The suggestions among `found` (path → reasons, empty meaning judged and
/// clean): neither rated (any entry in `ratings` counts, whatever its value)
/// nor kept. Ordered by first reason, then by path (NFC, code points).
QList<RejectSuggestion> suggestions(const QHash<QString, QList<RejectReason>>& found,
                                    const QHash<QString, qint64>& ratings, const QSet<QString>& kept);

} // namespace RejectRules
} // namespace kelvast
