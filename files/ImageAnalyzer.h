#pragma once

// Small numbers about pictures: a thumbnail of a picture file, a gray value
// grid of a picture, the six image statistics of a grid and how different
// two grids are. Blocking and free of shared state.
//
// Gray values: every picture is first composed over black (a transparent
// pixel counts as black), scaled with Qt's smooth scaler (area averaging
// when shrinking), and each pixel turned into its luma
//     Y = 0.299·R + 0.587·G + 0.114·B
// on the stored (gamma-encoded) 8-bit values, rounded to a byte and divided
// by 255. The perceptual hash and the subject finder use the same rule.

#include "core/ImageStats.h"
#include "files/GrayImage.h"

#include <QImage>
#include <QString>

#include <optional>

namespace kelvast {

class ImageAnalyzer {
public:
    /// The edge length in pixels at which pictures are analysed.
    static constexpr int analysisSide = 512;

    /// A small upright picture of the file, its longest side at most
    /// `maxPixel`; a preview stored in the file is used when there is one.
    /// Null when the file cannot be read as a picture.
    static QImage thumbnail(const QString& path, int maxPixel);

    /// The picture scaled down (never up) so that its longer side is at most
    /// `side`, keeping its aspect ratio and its device pixel ratio. Each whole
    /// halving averages 2×2 pixels, which is what the smooth scaler does at
    /// an exact half, only much faster; what remains after the halvings goes
    /// through the smooth scaler. Null for a null picture or side ≤ 0.
    static QImage fitted(const QImage& image, int side);

    /// The gray grid of a picture, scaled down (never up) so that its longer
    /// side is at most `maxSide`. Absent for an empty picture or maxSide ≤ 0.
    static std::optional<GrayImage> grayscale(const QImage& image, int maxSide);

    /// thumbnail(path, 512), its gray grid at 512, then stats().
    static std::optional<ImageStats> stats(const QString& path);
    /// The six statistics of a grid with at least one pixel.
    static ImageStats stats(const GrayImage& gray);

    /// Mean absolute difference of two grids of the same size (0 identical,
    /// 1 as different as can be); absent when the sizes differ.
    static std::optional<double> difference(const GrayImage& a, const GrayImage& b);

    /// The gray bytes of a picture stretched to exactly width × height
    /// (the shared conversion described above). Empty on failure.
    static std::vector<unsigned char> grayBytes(const QImage& image, int width, int height);
};

} // namespace kelvast
