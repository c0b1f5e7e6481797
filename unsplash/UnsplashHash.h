#pragma once

// The perceptual hash that pairs an Unsplash photo with its original: a
// 64-bit difference hash of a 9 × 8 grid of mean grey values, its
// hexadecimal form and the distance of two hashes. A bit is 1 where a cell
// is darker than its right neighbour, so a picture that brightens to the
// right sets every bit. (The library's own duplicate hash, PerceptualHash,
// follows the opposite rule over a grid from another reader; the two are
// never compared with each other.)
//
// Pictures are brought to grey at most 72 pixels on their longest side;
// a file goes through its 256-pixel thumbnail first, so an original is never
// decoded at full size.

#include "core/Json.h"
#include "core/KelvastError.h"
#include "files/GrayImage.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QImage>
#include <QString>

#include <cstdint>
#include <optional>

namespace kelvast::unsplash {

struct UnsplashHash {
    /// Two hashes at most this many bits apart count as similar.
    static constexpr int similarityThreshold = 10;
    /// Columns and rows of the grid.
    static constexpr int gridColumns = 9;
    static constexpr int gridRows = 8;
    /// The longest side of the grey picture a hash is taken from.
    static constexpr int greySide = 72;
    /// The longest side of the thumbnail a file is read as.
    static constexpr int thumbnailSide = 256;

    /// A text that is not the hexadecimal form of a hash.
    class NotAHash : public ErrorBase<NotAHash> {
    public:
        QString message() const override;
    };

    std::uint64_t bits = 0;

    /// The hash of a grey picture; a picture without pixels gives 0.
    static UnsplashHash fromGray(const GrayImage& gray);
    /// The grey picture at 72 pixels, then its hash; none for an empty picture.
    static std::optional<UnsplashHash> fromImage(const QImage& image);
    /// The first picture in the bytes of an image file; none when it does not decode.
    static std::optional<UnsplashHash> fromImageData(const QByteArray& data);
    /// The file's 256-pixel thumbnail, then `fromImage`; none when there is no thumbnail.
    static std::optional<UnsplashHash> fromFile(const QString& path);

    /// Exactly 16 hexadecimal digits (either case); throws NotAHash otherwise.
    static UnsplashHash fromHexString(const QString& text);
    /// `fromHexString` without the throw.
    static std::optional<UnsplashHash> parse(const QString& text);
    /// 16 lower-case hexadecimal digits.
    QString hexString() const;

    /// The number of differing bits, 0 to 64.
    int distance(const UnsplashHash& other) const;
    bool isSimilar(const UnsplashHash& other, int within = similarityThreshold) const;

    bool operator==(const UnsplashHash&) const = default;
};

inline size_t qHash(const UnsplashHash& hash, size_t seed = 0) noexcept
{
    return ::qHash(quint64(hash.bits), seed);
}

/// {"bits": <unsigned number>}.
void to_json(Json& j, const UnsplashHash& hash);
void from_json(const Json& j, UnsplashHash& hash);

} // namespace kelvast::unsplash
