#include "workflow/AestheticScore.h"

#include "files/ImageAnalyzer.h"

#include <algorithm>
#include <cmath>

namespace kelvast::AestheticScore {

namespace {

// Sharpness is the variance of the Laplacian on luma from 0 to 1: a smooth
// or heavily blurred picture lies near 1e-5, fine detail at 1e-2 and more.
// Its decimal logarithm is mapped linearly from [-5, -1] onto [0, 1].
constexpr double sharpnessFloor = -5;
constexpr double sharpnessSpan = 4;

constexpr double sharpnessWeight = 0.6;
constexpr double exposureWeight = 0.4;
constexpr double clipWeight = 0.5;

} // namespace

std::optional<float> score(const ImageStats& stats)
{
    for (const double value : {stats.meanLuminance, stats.shadowClip, stats.highlightClip, stats.sharpness})
        if (!std::isfinite(value))
            return std::nullopt;
    const double sharp =
        std::clamp((std::log10(std::max(stats.sharpness, 0.0) + 1e-6) - sharpnessFloor) / sharpnessSpan, 0.0, 1.0);
    const double exposure = 1 - std::clamp(2 * std::abs(stats.meanLuminance - 0.5), 0.0, 1.0);
    const double clipped = std::clamp(stats.shadowClip + stats.highlightClip, 0.0, 1.0);
    const double quality = sharpnessWeight * sharp + exposureWeight * exposure - clipWeight * clipped;
    return float(std::clamp(2 * quality - 1, -1.0, 1.0));
}

std::optional<float> score(const QImage& image)
{
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return std::nullopt;
    // The fast halvings first: what is left for the gray grid is at most
    // one smooth step.
    const std::optional<GrayImage> gray =
        ImageAnalyzer::grayscale(ImageAnalyzer::fitted(image, analysisSide), analysisSide);
    if (!gray || gray->pixels.empty())
        return std::nullopt;
    return score(ImageAnalyzer::stats(*gray));
}

} // namespace kelvast::AestheticScore
