#pragma once

// A gray value picture held in memory: values from 0 (black) to 1 (white),
// row after row from the top, each row from left to right.

#include <QHashFunctions>

#include <vector>

namespace kelvast {

struct GrayImage {
    int width = 0;
    int height = 0;
    std::vector<float> pixels;

    GrayImage() = default;
    /// `pixels` must hold exactly width × height values; anything else is a
    /// programming error and throws std::invalid_argument.
    GrayImage(int width, int height, std::vector<float> pixels);

    float at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }

    bool operator==(const GrayImage&) const = default;
};

size_t qHash(const GrayImage& image, size_t seed = 0) noexcept;

} // namespace kelvast
