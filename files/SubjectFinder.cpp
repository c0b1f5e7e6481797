#include "files/SubjectFinder.h"

#include "files/ImageAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace kelvast {

namespace detail_subjectfinder {

constexpr int side = 64;
using Complex = std::complex<double>;

// In-place radix-2 FFT of `n` values spaced `stride` apart.
void fft(Complex* data, int n, int stride, bool inverse)
{
    for (int i = 1, j = 0; i < n; ++i) {
        int bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(data[i * stride], data[j * stride]);
    }
    for (int len = 2; len <= n; len <<= 1) {
        const double angle = 2 * M_PI / len * (inverse ? 1 : -1);
        const Complex step(std::cos(angle), std::sin(angle));
        for (int i = 0; i < n; i += len) {
            Complex w(1);
            for (int k = 0; k < len / 2; ++k) {
                const Complex u = data[(i + k) * stride];
                const Complex v = data[(i + k + len / 2) * stride] * w;
                data[(i + k) * stride] = u + v;
                data[(i + k + len / 2) * stride] = u - v;
                w *= step;
            }
        }
    }
    if (inverse)
        for (int i = 0; i < n; ++i)
            data[i * stride] /= n;
}

void fft2d(std::vector<Complex>& grid, bool inverse)
{
    for (int row = 0; row < side; ++row)
        fft(grid.data() + row * side, side, 1, inverse);
    for (int column = 0; column < side; ++column)
        fft(grid.data() + column, side, side, inverse);
}

// Mean over a (2r+1)² window, the window cut at the edges.
std::vector<double> boxMean(const std::vector<double>& values, int radius)
{
    std::vector<double> result(values.size());
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            double sum = 0;
            int count = 0;
            for (int dy = -radius; dy <= radius; ++dy) {
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int yy = y + dy, xx = x + dx;
                    if (yy < 0 || yy >= side || xx < 0 || xx >= side)
                        continue;
                    sum += values[size_t(yy * side + xx)];
                    ++count;
                }
            }
            result[size_t(y * side + x)] = sum / count;
        }
    }
    return result;
}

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
                out[size_t(y * side + x)] = sum / weight;
            }
        }
        return out;
    };
    return pass(pass(values, true), false);
}

} // namespace detail_subjectfinder

std::optional<QList<UnitRect>> SubjectFinder::salientObjects(const QImage& image)
{
    using namespace detail_subjectfinder;
    const auto bytes = ImageAnalyzer::grayBytes(image, side, side);
    if (bytes.empty())
        return std::nullopt;

    // A picture without any variation has nothing that stands out.
    const auto [low, high] = std::minmax_element(bytes.begin(), bytes.end());
    if (*high - *low < 2)
        return QList<UnitRect>{};

    std::vector<Complex> grid(size_t(side * side));
    for (size_t i = 0; i < grid.size(); ++i)
        grid[i] = Complex(bytes[i] / 255.0, 0);
    fft2d(grid, false);

    std::vector<double> logAmplitude(grid.size()), phase(grid.size());
    for (size_t i = 0; i < grid.size(); ++i) {
        logAmplitude[i] = std::log(std::abs(grid[i]) + 1e-9);
        phase[i] = std::arg(grid[i]);
    }
    const auto smooth = boxMean(logAmplitude, 1);
    for (size_t i = 0; i < grid.size(); ++i)
        grid[i] = std::polar(std::exp(logAmplitude[i] - smooth[i]), phase[i]);
    fft2d(grid, true);

    std::vector<double> saliency(grid.size());
    for (size_t i = 0; i < grid.size(); ++i)
        saliency[i] = std::norm(grid[i]);
    saliency = gaussianBlur(saliency, 2.5);

    double mean = 0, largest = 0;
    for (const double s : saliency) {
        mean += s;
        largest = std::max(largest, s);
    }
    mean /= double(saliency.size());
    if (!std::isfinite(mean) || !(largest > 0))
        return std::nullopt;
    const double threshold = 3 * mean;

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
