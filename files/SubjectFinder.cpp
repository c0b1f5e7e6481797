/*
 * Finds the part of a picture whose colour stands out and returns it as one rectangle. The image
 * overload of `subject` runs `salientObjects`, which goes from pixels to Lab channels, smoothed
 * channels, colour distances, a threshold and a flood fill, then passes the boxes to the list
 * overload. Boxes travel between the two with y upwards and are flipped back before they are
 * joined. `salientObjects` answers absent for a failed analysis and an empty list when nothing
 * stood out; `subject` answers absent for both.
 */
#include "files/SubjectFinder.h"

#include "files/ImageAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kelvast {

namespace detail_subjectfinder {

constexpr int side = 64;

struct Lab {
    double l = 0, a = 0, b = 0;
};

// Undoes the sRGB gamma of a channel from 0 to 255, since the matrix in `toLab` holds only for
// linear light. Channels up to 10 take the straight part (10 / 255 = 0.039), 11 and above the
// power curve.
double linear(double channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Both branches give 6/29 at t = 216/24389, so the curve has no jump there. At t = 0 the straight
// part gives 16/116, which `toLab` turns into lightness 0 for black.
double labCurve(double t)
{
    return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0;
}

// sRGB (D65) to CIE L*a*b*.
Lab toLab(QRgb pixel)
{
    const double r = linear(qRed(pixel)), g = linear(qGreen(pixel)), b = linear(qBlue(pixel));
    // Dividing X and Z by the white point's values (its Y is 1) brings white to about 1 on all
    // three axes, so greys get a and b near 0.
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    const double fx = labCurve(x), fy = labCurve(y), fz = labCurve(z);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

// `values` holds side × side cells row by row, and `sigma` must be above 0, as the exponent
// divides by it. A sigma of 1 gives radius 3, so seven weights.
std::vector<double> gaussianBlur(const std::vector<double>& values, double sigma)
{
    const int radius = int(std::ceil(sigma * 3));
    std::vector<double> kernel(size_t(2 * radius + 1));
    double total = 0;
    for (int i = -radius; i <= radius; ++i) {
        kernel[size_t(i + radius)] = std::exp(-(i * i) / (2 * sigma * sigma));
        total += kernel[size_t(i + radius)];
    }
    for (double& k : kernel)
        k /= total;
    auto pass = [&](const std::vector<double>& in, bool horizontal) {
        std::vector<double> out(in.size());
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                double sum = 0, weight = 0;
                for (int i = -radius; i <= radius; ++i) {
                    const int xx = horizontal ? x + i : x;
                    const int yy = horizontal ? y : y + i;
                    if (xx < 0 || xx >= side || yy < 0 || yy >= side)
                        continue;
                    sum += in[size_t(yy * side + xx)] * kernel[size_t(i + radius)];
                    weight += kernel[size_t(i + radius)];
                }
                // Cells beyond the edge are skipped, so the sum is divided by the weights really
                // used; otherwise borders would fade towards 0 and look salient. At x = 0 only the
                // offsets 0 to 3 count.
                out[size_t(y * side + x)] = sum / weight;
            }
        }
        return out;
    };
    // A Gaussian separates into a row pass and a column pass: 7 + 7 reads per cell at radius 3
    // instead of 49.
    return pass(pass(values, true), false);
}

} // namespace detail_subjectfinder

std::optional<QList<UnitRect>> SubjectFinder::salientObjects(const QImage& image)
{
    using namespace detail_subjectfinder;
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return std::nullopt;
    // Premultiplied pixels match the `QRgb` cast below. Alpha itself is never read, so fully
    // transparent areas count as black.
    QImage grid = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (grid.isNull())
        return std::nullopt;
    // Stretching to a square gives each cell 1/64 of the width and of the height, so cell numbers
    // divided by `side` are unit coordinates whatever the picture's shape.
    grid = grid.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (grid.width() != side || grid.height() != side)
        return std::nullopt;

    std::vector<double> channels[3];
    for (auto& channel : channels)
        channel.resize(size_t(side * side));
    double mean[3] = {0, 0, 0};
    for (int y = 0; y < side; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(grid.constScanLine(y));
        for (int x = 0; x < side; ++x) {
            const Lab lab = toLab(row[x]);
            const size_t i = size_t(y * side + x);
            channels[0][i] = lab.l;
            channels[1][i] = lab.a;
            channels[2][i] = lab.b;
            // Summed from the unsmoothed values, so this has to happen before the blur replaces
            // the channels.
            mean[0] += lab.l;
            mean[1] += lab.a;
            mean[2] += lab.b;
        }
    }
    for (double& m : mean)
        m /= double(side * side);

    // How far each (slightly smoothed) cell lies from the picture's mean colour.
    for (auto& channel : channels)
        channel = gaussianBlur(channel, 1.0);
    std::vector<double> saliency(size_t(side * side));
    double average = 0, largest = 0;
    for (size_t i = 0; i < saliency.size(); ++i) {
        const double dl = channels[0][i] - mean[0], da = channels[1][i] - mean[1], db = channels[2][i] - mean[2];
        saliency[i] = std::sqrt(dl * dl + da * da + db * db);
        average += saliency[i];
        largest = std::max(largest, saliency[i]);
    }
    average /= double(saliency.size());
    // A single NaN cell makes the average NaN, while `std::max` would pass over it and leave
    // `largest` looking normal.
    if (!std::isfinite(average))
        return std::nullopt;
    // A picture without any real variation has nothing that stands out.
    if (largest < 2.0)
        return QList<UnitRect>{};
    // With average 10 and largest 50 the limit is 25; with average 20 it is 40. Once the average
    // reaches half the largest, no cell lies above the limit and the list stays empty.
    const double threshold = std::max(2 * average, 0.5 * largest);

    // Connected regions above the threshold (8-neighbourhood).
    std::vector<int> label(saliency.size(), 0);
    QList<UnitRect> boxes;
    int next = 0;
    std::vector<int> stack;
    for (int start = 0; start < side * side; ++start) {
        if (saliency[size_t(start)] <= threshold || label[size_t(start)] != 0)
            continue;
        ++next;
        int minX = side, minY = side, maxX = -1, maxY = -1, cells = 0;
        stack.assign(1, start);
        label[size_t(start)] = next;
        while (!stack.empty()) {
            const int cell = stack.back();
            stack.pop_back();
            const int x = cell % side, y = cell / side;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
            ++cells;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    if (xx < 0 || xx >= side || yy < 0 || yy >= side)
                        continue;
                    const int neighbour = yy * side + xx;
                    if (label[size_t(neighbour)] == 0 && saliency[size_t(neighbour)] > threshold) {
                        // Labelled when pushed, not when popped, so no cell enters the stack twice
                        // and the fill ends.
                        label[size_t(neighbour)] = next;
                        stack.push_back(neighbour);
                    }
                }
            }
        }
        // Specks of a few cells are noise, not objects.
        if (cells < 4)
            continue;
        const double x = double(minX) / side;
        const double top = double(minY) / side;
        // Both end cells belong to the region, hence the + 1: columns 16 to 31 give x = 0.25 and
        // width 16 / 64 = 0.25.
        const double width = double(maxX - minX + 1) / side;
        const double height = double(maxY - minY + 1) / side;
        // Reported like the boxes of a vision service: y upwards from the bottom.
        boxes.push_back(UnitRect{x, 1.0 - top - height, width, height});
    }
    return boxes;
}

std::optional<UnitRect> SubjectFinder::subject(const QList<UnitRect>& upwardBoxes)
{
    if (upwardBoxes.isEmpty())
        return std::nullopt;
    std::optional<UnitRect> joined;
    for (const UnitRect& box : upwardBoxes) {
        // Reverses the flip of `salientObjects`: y = 0.625 with height 0.25 gives 1 - 0.625 - 0.25
        // = 0.125 from the top.
        const UnitRect downward{box.x, 1.0 - box.y - box.height, box.width, box.height};
        joined = joined ? joined->union_(downward) : downward;
    }
    return joined->intersection(UnitRect::full);
}

std::optional<UnitRect> SubjectFinder::subject(const QImage& image)
{
    const auto boxes = salientObjects(image);
    if (!boxes)
        return std::nullopt;
    return subject(*boxes);
}

} // namespace kelvast
