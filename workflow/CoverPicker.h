#pragma once

// The cover of a video clip: the moments at which frames are sampled, and
// from the scores measured on them the best still for the cover and the best
// moment for the first second of a reel. Decodes no video itself.

#include "core/Json.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

namespace kelvast {

/// The measurements of one sampled frame.
struct FrameScore {
    /// Position in the clip, in seconds.
    double second = 0;
    /// Overall aesthetic score in −1 ... 1; absent when the analysis gave none.
    std::optional<float> aesthetics;
    /// Sharpness on any non-negative scale; only its ratio to the clip's
    /// sharpest frame counts.
    double sharpness = 0;
    /// Mean luminance, 0 (black) to 1 (white).
    double brightness = 0;
    /// Difference to the frame sampled before, on any non-negative scale;
    /// absent for the first frame.
    std::optional<double> motion;

    bool operator==(const FrameScore&) const = default;
};

size_t qHash(const FrameScore& score, size_t seed = 0) noexcept;

struct CoverSuggestion {
    /// The clip's path or file key, as given to `pick`.
    QString clip;
    /// The second of the proposed cover frame.
    double coverSecond = 0;
    /// The second at which the reel should start.
    double openingSecond = 0;
    /// The clip's duration in seconds, as given to `pick`.
    double duration = 0;

    bool operator==(const CoverSuggestion&) const = default;

    /// "DJI_0042.MP4: Cover bei 1:23, erste Sekunde ab 0:12" (the last path
    /// component of the clip).
    QString note() const;
};

size_t qHash(const CoverSuggestion& suggestion, size_t seed = 0) noexcept;

/// {"clip", "coverSecond", "openingSecond", "duration"}, all required.
void to_json(Json& j, const CoverSuggestion& suggestion);
void from_json(const Json& j, CoverSuggestion& suggestion);

namespace Timecode {

/// Minutes, ":" and two-digit seconds, rounded down to whole seconds; the
/// minutes unpadded and without hours (4500 gives "75:00"). Values below 1,
/// and values that are not finite, give "0:00".
QString label(double seconds);

} // namespace Timecode

namespace CoverPicker {

inline constexpr int maxSamples = 24;

/// The centres of n equal slices of the clip, n being its whole seconds
/// within 1 ... 24, ascending. Empty for a duration that is not positive or
/// not finite.
QList<double> sampleTimes(double duration);

/// The cover (the sharpest, best-looking frame among the bright enough
/// ones) and the opening (in the first third, favouring motion); absent for
/// no frames. Frames darker than 0.06 count only when all are.
std::optional<CoverSuggestion> pick(const QString& clip, double duration, const QList<FrameScore>& frames);

} // namespace CoverPicker

} // namespace kelvast
