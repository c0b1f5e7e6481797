#include "files/GrayImage.h"

#include <stdexcept>

namespace kelvast {

GrayImage::GrayImage(int width_, int height_, std::vector<float> pixels_)
    : width(width_), height(height_), pixels(std::move(pixels_))
{
    if (width < 0 || height < 0 || pixels.size() != size_t(width) * size_t(height))
        throw std::invalid_argument("GrayImage: pixel count does not match width × height");
}

size_t qHash(const GrayImage& image, size_t seed) noexcept
{
    seed = qHashMulti(seed, image.width, image.height);
    return qHashRange(image.pixels.begin(), image.pixels.end(), seed);
}

} // namespace kelvast
