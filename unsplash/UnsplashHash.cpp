/*
 * Reduces pictures to 64-bit fingerprints that can be compared by counting differing bits. The
 * picture sources form a chain: a file's thumbnail or the decoded bytes go to fromImage, which
 * makes a small grey picture, and fromGray turns that into bits. Failure on the way is an empty
 * optional, so callers can tell "no picture" from a hash whose bits are 0. The hexadecimal and
 * JSON forms are two separate ways to store the same number.
 */
#include "unsplash/UnsplashHash.h"

#include "files/ImageAnalyzer.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <bit>

namespace kelvast::unsplash {

namespace detail_UnsplashHash {

/// The source range [start, end) of cell `index` of `cells` over `length`
/// values: at least one value wide while there are values.
std::pair<qint64, qint64> cellRange(qint64 length, int index, int cells)
{
    // Multiplying before dividing spreads the remainder over the cells. With 5 values and 9 cells,
    // cells 0 and 1 both become [0, 1), so small pictures reuse values instead of having empty
    // cells. A length of 0 gives [0, 0).
    const qint64 start = length * index / cells;
    const qint64 end = std::min(length, std::max(start + 1, length * (index + 1) / cells));
    return {start, end};
}

int hexDigit(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace detail_UnsplashHash

QString UnsplashHash::NotAHash::message() const
{
    return QStringLiteral("Der Text ist kein gültiger Bild-Fingerabdruck.");
}

UnsplashHash UnsplashHash::fromGray(const GrayImage& gray)
{
    using detail_UnsplashHash::cellRange;
    float cells[gridRows][gridColumns] = {};
    const qint64 width = gray.width;
    const qint64 height = gray.height;
    // The buffer must hold exactly width × height values, because the loops below index it without
    // further checks. Otherwise the cells stay 0 and so does the hash.
    if (width >= 1 && height >= 1 && gray.pixels.size() == size_t(width * height)) {
        for (int row = 0; row < gridRows; ++row) {
            const auto [top, bottom] = cellRange(height, row, gridRows);
            for (int column = 0; column < gridColumns; ++column) {
                const auto [left, right] = cellRange(width, column, gridColumns);
                // Single precision, row after row, each from left to right.
                float sum = 0;
                for (qint64 y = top; y < bottom; ++y) {
                    const float* line = gray.pixels.data() + y * width;
                    for (qint64 x = left; x < right; ++x)
                        sum += line[x];
                }
                const qint64 count = (bottom - top) * (right - left);
                cells[row][column] = count > 0 ? sum / float(count) : 0.0f;
            }
        }
    }
    std::uint64_t bits = 0;
    // Eight comparisons in each of eight rows fill the 64 bits; the top left comparison ends up in
    // the highest bit. Equal neighbours give 0, so an evenly grey picture hashes to 0.
    for (int row = 0; row < gridRows; ++row)
        for (int column = 0; column < gridColumns - 1; ++column)
            bits = (bits << 1) | (cells[row][column] < cells[row][column + 1] ? 1u : 0u);
    return UnsplashHash{bits};
}

std::optional<UnsplashHash> UnsplashHash::fromImage(const QImage& image)
{
    const std::optional<GrayImage> gray = ImageAnalyzer::grayscale(image, greySide);
    if (!gray)
        return std::nullopt;
    return fromGray(*gray);
}

std::optional<UnsplashHash> UnsplashHash::fromImageData(const QByteArray& data)
{
    if (data.isEmpty())
        return std::nullopt;
    QByteArray bytes = data; // shares the data; the buffer only reads
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // Upright, as the originals' thumbnails are.
    reader.setAutoTransform(true);
    // A failed read yields a null QImage, which fromImage answers with none.
    return fromImage(reader.read());
}

std::optional<UnsplashHash> UnsplashHash::fromFile(const QString& path)
{
    return fromImage(ImageAnalyzer::thumbnail(path, thumbnailSide));
}

std::optional<UnsplashHash> UnsplashHash::parse(const QString& text)
{
    // Sixteen digits of 4 bits fill the number exactly, so the shifts below cannot push out a
    // digit.
    if (text.size() != 16)
        return std::nullopt;
    std::uint64_t bits = 0;
    for (const QChar c : text) {
        const int digit = detail_UnsplashHash::hexDigit(c.unicode());
        if (digit < 0)
            return std::nullopt;
        bits = (bits << 4) | std::uint64_t(digit);
    }
    return UnsplashHash{bits};
}

UnsplashHash UnsplashHash::fromHexString(const QString& text)
{
    if (const std::optional<UnsplashHash> hash = parse(text))
        return *hash;
    throw NotAHash();
}

QString UnsplashHash::hexString() const
{
    // Padding with zeros keeps the length at 16, which parse demands: 31 becomes
    // "000000000000001f".
    return QStringLiteral("%1").arg(quint64(bits), 16, 16, QLatin1Char('0'));
}

int UnsplashHash::distance(const UnsplashHash& other) const
{
    // XOR leaves a 1 where the two differ: 0b1100 and 0b1010 give 0b0110, a distance of 2.
    return std::popcount(bits ^ other.bits);
}

bool UnsplashHash::isSimilar(const UnsplashHash& other, int within) const
{
    return distance(other) <= within;
}

void to_json(Json& j, const UnsplashHash& hash)
{
    j = Json{{"bits", hash.bits}};
}

void from_json(const Json& j, UnsplashHash& hash)
{
    const Json& bits = json::required(j, "bits");
    if (bits.is_number_unsigned()) {
        hash.bits = bits.get<std::uint64_t>();
        return;
    }
    // A non-negative number may also be held as a signed integer, for instance when the Json was
    // built in memory; values above the signed range pass only through the branch above.
    if (bits.is_number_integer() && bits.get<std::int64_t>() >= 0) {
        hash.bits = std::uint64_t(bits.get<std::int64_t>());
        return;
    }
    throw DecodingError(QStringLiteral("Vorzeichenlose 64-Bit-Zahl erwartet: bits"));
}

} // namespace kelvast::unsplash
