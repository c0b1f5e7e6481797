#pragma once

// Places an edited version beside the recording it was made from. The
// criteria run from the most telling clue to the weakest; the first one that
// finds a candidate decides and sets how sure the match is.

#include "core/EditSignals.h"
#include "core/Json.h"
#include "core/PerceptualHash.h"
#include "core/RelativePath.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace kelvast {

/// The edited version to be placed.
struct VersionCandidate {
    RelativePath path;
    /// Its edit clues (`signals` is a macro of Qt, hence the underscore).
    EditSignals signals_;
    /// Perceptual hash of its picture.
    std::optional<PerceptualHash> hash;

    bool operator==(const VersionCandidate&) const = default;
};

size_t qHash(const VersionCandidate& version, size_t seed = 0) noexcept;

/// One original the version may belong to.
struct OriginalCandidate {
    RelativePath path;
    std::optional<QDateTime> captured;
    std::optional<QString> cameraSerial;
    /// Its XMP document identifier.
    std::optional<QString> documentID;
    std::optional<PerceptualHash> hash;

    /// Texts compare by canonical equivalence; letter case counts.
    bool operator==(const OriginalCandidate& other) const;
};

size_t qHash(const OriginalCandidate& original, size_t seed = 0) noexcept;

/// `likely` sorts before `certain`.
enum class MatchConfidence { likely, certain };

/// Raw value: "likely", "certain".
QString toString(MatchConfidence confidence);
/// Exactly one of the raw values, else absent.
std::optional<MatchConfidence> matchConfidenceFromString(const QString& text);
/// "wahrscheinlich", "sicher".
QString label(MatchConfidence confidence);

inline size_t qHash(MatchConfidence confidence, size_t seed = 0) noexcept
{
    return ::qHash(int(confidence), seed);
}

/// Stored as the raw value.
void to_json(Json& j, MatchConfidence confidence);
void from_json(const Json& j, MatchConfidence& confidence);

struct VersionMatch {
    /// Path of the chosen original.
    RelativePath original;
    MatchConfidence confidence = MatchConfidence::likely;

    bool operator==(const VersionMatch&) const = default;
};

inline size_t qHash(const VersionMatch& match, size_t seed = 0) noexcept
{
    return qHashMulti(seed, match.original, match.confidence);
}

namespace VersionMatcher {

/// Two capture times at most this many seconds apart are the same moment.
inline constexpr double sameMoment = 2.0;
/// Two capture times at most this many seconds apart confirm a picture match.
inline constexpr double nearMoment = 120.0;

/// Originals with their names folded for comparison once and looked up by
/// folded name, for matching many versions against the same list (folding a
/// name costs far more than comparing folded names, and a lookup spares
/// comparing every version with every original). Keeps a reference to
/// `originals`, which must outlive it and stay unchanged.
class Originals {
public:
    explicit Originals(const QList<OriginalCandidate>& originals);
    const QList<OriginalCandidate>& list() const { return m_list; }
    /// The positions of the originals whose folded file name, or stem, is
    /// `key`, ascending.
    std::vector<qsizetype> withName(const QString& key) const { return positions(m_byName, key); }
    std::vector<qsizetype> withStem(const QString& key) const { return positions(m_byStem, key); }

private:
    /// Folded keys with the positions of their originals, sorted by key, then position.
    using Keys = std::vector<std::pair<QString, qsizetype>>;
    static std::vector<qsizetype> positions(const Keys& keys, const QString& key);

    const QList<OriginalCandidate>& m_list;
    Keys m_byName;
    Keys m_byStem;
};

/// The original `version` belongs to, or absent. The order of `originals`
/// decides ties. Originals whose camera serial contradicts the version's are
/// never chosen. Criteria in order: the recorded original file name, the
/// document identifier, the name stem without version suffix, the same
/// moment from the same camera, the picture (at most 10 differing bits).
std::optional<VersionMatch> match(const VersionCandidate& version, const QList<OriginalCandidate>& originals);
/// The same, against originals whose names are folded already.
std::optional<VersionMatch> matchPrepared(const VersionCandidate& version, const Originals& originals);

} // namespace VersionMatcher
} // namespace kelvast
