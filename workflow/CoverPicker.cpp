#include "workflow/CoverPicker.h"

#include "core/KelvastError.h"
#include "core/OptionalHash.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace kelvast {

namespace detail_coverpicker {

constexpr double minimumBrightness = 0.06;

/// The last component of a path; trailing slashes do not count.
QString lastPathComponent(const QString& path)
{
    qsizetype end = path.size();
    while (end > 1 && path.at(end - 1) == QLatin1Char('/'))
        --end;
    const QString trimmed = path.left(end);
    if (trimmed == QLatin1String("/"))
        return trimmed;
    return trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
}

struct Scales {
    double maxSharpness = 0;
    double maxMotion = 0;
};

double coverScore(const FrameScore& frame, const Scales& scales)
{
    const double sharp = scales.maxSharpness > 0 ? frame.sharpness / scales.maxSharpness : 0.0;
    if (!frame.aesthetics)
        return sharp;
    return 0.3 * sharp + 0.7 * (double(*frame.aesthetics) + 1) / 2;
}

double openingScore(const FrameScore& frame, const Scales& scales)
{
    const double move = scales.maxMotion > 0 && frame.motion ? *frame.motion / scales.maxMotion : 0.0;
    return 0.5 * move + 0.5 * coverScore(frame, scales);
}

/// The frame with the highest score; equal scores go to the smaller second.
template <typename Score> const FrameScore& best(const QList<const FrameScore*>& frames, Score&& score)
{
    const FrameScore* winner = frames.front();
    double winnerScore = score(*winner);
    for (const FrameScore* frame : frames) {
        const double s = score(*frame);
        if (s > winnerScore || (s == winnerScore && frame->second < winner->second)) {
            winner = frame;
            winnerScore = s;
        }
    }
    return *winner;
}

} // namespace detail_coverpicker

size_t qHash(const FrameScore& score, size_t seed) noexcept
{
    seed = qHashMulti(seed, score.second);
    seed = hashOptional(score.aesthetics, seed);
    seed = qHashMulti(seed, score.sharpness, score.brightness);
    return hashOptional(score.motion, seed);
}

QString CoverSuggestion::note() const
{
    return detail_coverpicker::lastPathComponent(clip) + QStringLiteral(": Cover bei ") + Timecode::label(coverSecond)
        + QStringLiteral(", erste Sekunde ab ") + Timecode::label(openingSecond);
}

size_t qHash(const CoverSuggestion& suggestion, size_t seed) noexcept
{
    return qHashMulti(seed, suggestion.clip, suggestion.coverSecond, suggestion.openingSecond, suggestion.duration);
}

void to_json(Json& j, const CoverSuggestion& suggestion)
{
    j = Json{{"clip", suggestion.clip},
             {"coverSecond", suggestion.coverSecond},
             {"openingSecond", suggestion.openingSecond},
             {"duration", suggestion.duration}};
}

void from_json(const Json& j, CoverSuggestion& suggestion)
{
    CoverSuggestion read;
    read.clip = json::required(j, "clip").get<QString>();
    read.coverSecond = json::requiredNumber(j, "coverSecond");
    read.openingSecond = json::requiredNumber(j, "openingSecond");
    read.duration = json::requiredNumber(j, "duration");
    suggestion = std::move(read);
}

namespace Timecode {

QString label(double seconds)
{
    // Whole seconds are kept as a double: converting a value beyond the
    // integer range (or not finite) to an integer is undefined.
    if (!std::isfinite(seconds))
        return QStringLiteral("0:00");
    const double whole = std::floor(seconds);
    if (whole < 1)
        return QStringLiteral("0:00");
    const double minutes = std::floor(whole / 60);
    const int rest = int(std::fmod(whole, 60.0));
    return QLocale::c().toString(minutes, 'f', 0) + QLatin1Char(':')
        + QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
}

} // namespace Timecode

namespace CoverPicker {

QList<double> sampleTimes(double duration)
{
    if (!(duration > 0) || !std::isfinite(duration))
        return {};
    const double slices = std::floor(duration / std::max(duration / maxSamples, 1.0));
    const int count = int(std::clamp(slices, 1.0, double(maxSamples)));
    const double step = duration / count;
    QList<double> times;
    times.reserve(count);
    for (int i = 0; i < count; ++i)
        times.append((i + 0.5) * step);
    return times;
}

std::optional<CoverSuggestion> pick(const QString& clip, double duration, const QList<FrameScore>& frames)
{
    using namespace detail_coverpicker;
    if (frames.isEmpty())
        return std::nullopt;

    Scales scales;
    bool firstSharpness = true;
    for (const FrameScore& frame : frames) {
        if (firstSharpness || frame.sharpness > scales.maxSharpness)
            scales.maxSharpness = frame.sharpness;
        firstSharpness = false;
        if (frame.motion && *frame.motion > scales.maxMotion)
            scales.maxMotion = *frame.motion;
    }

    QList<const FrameScore*> candidates;
    for (const FrameScore& frame : frames)
        if (frame.brightness >= minimumBrightness)
            candidates.append(&frame);
    if (candidates.isEmpty()) // dark clips still get a cover
        for (const FrameScore& frame : frames)
            candidates.append(&frame);

    const FrameScore& cover = best(candidates, [&](const FrameScore& f) { return coverScore(f, scales); });

    QList<const FrameScore*> window;
    for (const FrameScore* frame : candidates)
        if (frame->second <= duration / 3)
            window.append(frame);

    double openingSecond = 0;
    if (!window.isEmpty()) {
        openingSecond = best(window, [&](const FrameScore& f) { return openingScore(f, scales); }).second;
    } else {
        openingSecond = candidates.front()->second;
        for (const FrameScore* frame : candidates)
            openingSecond = std::min(openingSecond, frame->second);
    }
    return CoverSuggestion{clip, cover.second, openingSecond, duration};
}

} // namespace CoverPicker

} // namespace kelvast
