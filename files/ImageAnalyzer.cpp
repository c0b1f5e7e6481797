#include "files/ImageAnalyzer.h"

#include "files/PhotoDecoder.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelvast {

QImage ImageAnalyzer::thumbnail(const QString& path, int maxPixel)
{
    return PhotoDecoder::thumbnail(path, maxPixel);
}

namespace detail_ImageAnalyzer {

/// Half the picture's size, each pixel the rounded mean of a 2×2 block (an
/// odd last row or column is left out). 32-bit formats whose four channels
/// may be averaged alike: RGB32 and premultiplied ARGB32.
QImage halved(const QImage& image)
{
    const int width = image.width() / 2;
    const int height = image.height() / 2;
    QImage half(width, height, image.format());
    if (half.isNull())
        return {};
    for (int y = 0; y < height; ++y) {
        const auto* upper = reinterpret_cast<const quint32*>(image.constScanLine(2 * y));
        const auto* lower = reinterpret_cast<const quint32*>(image.constScanLine(2 * y + 1));
        auto* out = reinterpret_cast<quint32*>(half.scanLine(y));
        int x = 0;
#if defined(__SSE2__)
        // Four output pixels at a time: the channels widened to 16 bits,
        // the rows added, then each pixel's two columns.
        const __m128i zero = _mm_setzero_si128();
        const __m128i two = _mm_set1_epi16(2);
        const auto pairs = [&](const quint32* top, const quint32* bottom) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom));
            const __m128i low = _mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
            const __m128i high = _mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
            const __m128i first = _mm_add_epi16(low, _mm_srli_si128(low, 8));
            const __m128i second = _mm_add_epi16(high, _mm_srli_si128(high, 8));
            return _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(first, second), two), 2);
        };
        for (; x + 4 <= width; x += 4) {
            const __m128i front = pairs(upper + 2 * x, lower + 2 * x);
            const __m128i back = pairs(upper + 2 * x + 4, lower + 2 * x + 4);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(front, back));
        }
#endif
        for (; x < width; ++x) {
            const quint32 a = upper[2 * x], b = upper[2 * x + 1], c = lower[2 * x], d = lower[2 * x + 1];
            // Two channels at a time in 16-bit lanes: four bytes sum to at
            // most 1020, which fits, and +2 rounds the quarter.
            const quint32 evens =
                (a & 0x00FF00FFu) + (b & 0x00FF00FFu) + (c & 0x00FF00FFu) + (d & 0x00FF00FFu) + 0x00020002u;
            const quint32 odds = ((a >> 8) & 0x00FF00FFu) + ((b >> 8) & 0x00FF00FFu) + ((c >> 8) & 0x00FF00FFu)
                + ((d >> 8) & 0x00FF00FFu) + 0x00020002u;
            out[x] = ((evens >> 2) & 0x00FF00FFu) | (((odds >> 2) & 0x00FF00FFu) << 8);
        }
    }
    return half;
}

} // namespace detail_ImageAnalyzer

QImage ImageAnalyzer::fitted(const QImage& image, int side)
{
    if (image.isNull() || side <= 0)
        return {};
    if (std::max(image.width(), image.height()) <= side)
        return image;
    const QSize target = image.size().scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    QImage result = image;
    if (result.width() / 2 >= target.width() && result.height() / 2 >= target.height()) {
        if (result.format() != QImage::Format_RGB32 && result.format() != QImage::Format_ARGB32_Premultiplied)
            result = result.convertToFormat(result.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                     : QImage::Format_RGB32);
        while (!result.isNull() && result.width() / 2 >= target.width() && result.height() / 2 >= target.height())
            result = detail_ImageAnalyzer::halved(result);
        if (result.isNull())
            return {};
    }
    if (result.size() != target)
        result = result.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    result.setDevicePixelRatio(image.devicePixelRatio());
    return result;
}

std::vector<unsigned char> ImageAnalyzer::grayBytes(const QImage& image, int width, int height)
{
    if (image.isNull() || width <= 0 || height <= 0)
        return {};
    QImage composed = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (composed.isNull())
        return {};
    if (composed.width() != width || composed.height() != height)
        composed = composed.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (composed.isNull() || composed.width() != width || composed.height() != height)
        return {};
    std::vector<unsigned char> bytes(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(composed.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            // Premultiplied over black: the colour values are already composed.
            const QRgb p = row[x];
            const double luma = 0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p);
            bytes[size_t(y) * size_t(width) + size_t(x)] =
                static_cast<unsigned char>(std::clamp(std::lround(luma), 0L, 255L));
        }
    }
    return bytes;
}

std::optional<GrayImage> ImageAnalyzer::grayscale(const QImage& image, int maxSide)
{
    const int w0 = image.width();
    const int h0 = image.height();
    if (image.isNull() || w0 <= 0 || h0 <= 0 || maxSide <= 0)
        return std::nullopt;
    const double scale = std::min(1.0, double(maxSide) / double(std::max(w0, h0)));
    const int w = std::max(1, int(std::lround(w0 * scale)));
    const int h = std::max(1, int(std::lround(h0 * scale)));
    const auto bytes = grayBytes(image, w, h);
    if (bytes.empty())
        return std::nullopt;
    std::vector<float> pixels(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        pixels[i] = float(bytes[i]) / 255.0f;
    return GrayImage(w, h, std::move(pixels));
}

std::optional<ImageStats> ImageAnalyzer::stats(const QString& path)
{
    const QImage small = thumbnail(path, analysisSide);
    if (small.isNull())
        return std::nullopt;
    const auto gray = grayscale(small, analysisSide);
    if (!gray)
        return std::nullopt;
    return stats(*gray);
}

ImageStats ImageAnalyzer::stats(const GrayImage& gray)
{
    ImageStats result;
    const size_t n = gray.pixels.size();
    if (n == 0)
        return result;
    // Sums in double precision, stored as the record's doubles.
    double sum = 0;
    size_t shadows = 0, highlights = 0;
    for (const float p : gray.pixels) {
        sum += p;
        if (p <= 0.04f)
            ++shadows;
        if (p >= 0.96f)
            ++highlights;
    }
    const double mean = sum / double(n);
    double spread = 0;
    for (const float p : gray.pixels)
        spread += (p - mean) * (p - mean);
    result.meanLuminance = mean;
    result.contrast = std::sqrt(spread / double(n));
    result.shadowClip = double(shadows) / double(n);
    result.highlightClip = double(highlights) / double(n);

    const int w = gray.width;
    const int h = gray.height;
    double sharpness = 0, ex = 0, ey = 0;
    if (w >= 3 && h >= 3) {
        const size_t m = size_t(w - 2) * size_t(h - 2);
        double lapSum = 0, lapSquares = 0;
        for (int y = 1; y < h - 1; ++y) {
            for (int x = 1; x < w - 1; ++x) {
                const double c = gray.at(x, y);
                const double l = gray.at(x - 1, y), r = gray.at(x + 1, y);
                const double t = gray.at(x, y - 1), b = gray.at(x, y + 1);
                const double lap = l + r + t + b - 4 * c;
                lapSum += lap;
                lapSquares += lap * lap;
                ex += (r - l) * (r - l);
                ey += (b - t) * (b - t);
            }
        }
        const double lapMean = lapSum / double(m);
        sharpness = std::max(0.0, lapSquares / double(m) - lapMean * lapMean);
        ex /= double(m);
        ey /= double(m);
    }
    result.sharpness = sharpness;
    const double larger = std::max(ex, ey);
    result.edgeBalance = larger > 1e-9 ? std::min(ex, ey) / larger : 1.0;
    return result;
}

std::optional<double> ImageAnalyzer::difference(const GrayImage& a, const GrayImage& b)
{
    if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size())
        return std::nullopt;
    if (a.pixels.empty())
        return 0.0;
    double sum = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        sum += std::abs(double(a.pixels[i]) - double(b.pixels[i]));
    return sum / double(a.pixels.size());
}

} // namespace kelvast
