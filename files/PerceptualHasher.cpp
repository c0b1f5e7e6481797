#include "files/PerceptualHasher.h"

#include "core/MediaKind.h"
#include "files/ImageAnalyzer.h"
#include "files/VideoFrameSampler.h"

#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace kelvast {

std::optional<PerceptualHash> PerceptualHasher::hash(const QImage& image)
{
    const auto bytes = ImageAnalyzer::grayBytes(image, PerceptualHash::width, PerceptualHash::height);
    if (bytes.empty())
        return std::nullopt;
    std::vector<float> gray(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        gray[i] = float(bytes[i]) / 255.0f;
    return PerceptualHash::dHash(gray, PerceptualHash::width, PerceptualHash::height);
}

std::optional<PerceptualHash> PerceptualHasher::hash(const QString& path)
{
    const auto kind = mediakind::fromFileExtension(QFileInfo(path).suffix());
    if (kind == MediaKind::photo) {
        const QImage small = ImageAnalyzer::thumbnail(path, 64);
        if (small.isNull())
            return std::nullopt;
        return hash(small);
    }
    if (kind == MediaKind::video) {
        const auto length = VideoFrameSampler::duration(path);
        if (!length)
            return std::nullopt;
        const double at = std::min(*length * 0.5, 1.0);
        const auto frames = VideoFrameSampler::frames(path, {at}, 64);
        if (frames.isEmpty())
            return std::nullopt;
        return hash(frames.front().image);
    }
    return std::nullopt;
}

} // namespace kelvast
