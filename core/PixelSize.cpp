#include "core/PixelSize.h"

#include <limits>

namespace kelvast {

namespace detail_pixelsize {

qint64 decodeInteger(const Json& value, const char* key)
{
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > std::uint64_t(std::numeric_limits<qint64>::max()))
            throw DecodingError(QStringLiteral("Zahl zu groß: ") + QString::fromUtf8(key));
        return qint64(number);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    throw DecodingError(QStringLiteral("Ganze Zahl erwartet: ") + QString::fromUtf8(key));
}

} // namespace detail_pixelsize

std::optional<PixelSize::Orientation> PixelSize::orientation() const
{
    if (width < 1 || height < 1)
        return std::nullopt;
    // Both sides are positive, so neither the difference nor the division
    // can overflow; 100 × d ≤ L is the same as d ≤ ⌊L / 100⌋ for integers.
    const qint64 larger = std::max(width, height);
    const qint64 difference = larger - std::min(width, height);
    if (difference <= larger / 100)
        return Orientation::square;
    return width > height ? Orientation::landscape : Orientation::portrait;
}

QString toString(PixelSize::Orientation orientation)
{
    switch (orientation) {
    case PixelSize::Orientation::portrait:
        return QStringLiteral("portrait");
    case PixelSize::Orientation::landscape:
        return QStringLiteral("landscape");
    case PixelSize::Orientation::square:
        return QStringLiteral("square");
    }
    return {};
}

std::optional<PixelSize::Orientation> orientationFromString(const QString& text)
{
    for (const PixelSize::Orientation orientation : PixelSize::allOrientations) {
        if (toString(orientation) == text)
            return orientation;
    }
    return std::nullopt;
}

QString label(PixelSize::Orientation orientation)
{
    switch (orientation) {
    case PixelSize::Orientation::portrait:
        return QStringLiteral("Hochformat");
    case PixelSize::Orientation::landscape:
        return QStringLiteral("Querformat");
    case PixelSize::Orientation::square:
        return QStringLiteral("Quadrat");
    }
    return {};
}

void to_json(Json& j, const PixelSize& size)
{
    j = Json{{"width", size.width}, {"height", size.height}};
}

void from_json(const Json& j, PixelSize& size)
{
    size.width = detail_pixelsize::decodeInteger(json::required(j, "width"), "width");
    size.height = detail_pixelsize::decodeInteger(json::required(j, "height"), "height");
}

void to_json(Json& j, PixelSize::Orientation orientation)
{
    j = toString(orientation);
}

void from_json(const Json& j, PixelSize::Orientation& orientation)
{
    if (!j.is_string())
        throw DecodingError(QStringLiteral("Ausrichtung erwartet"));
    const auto parsed = orientationFromString(j.get<QString>());
    if (!parsed)
        throw DecodingError(QStringLiteral("Unbekannte Ausrichtung: ") + j.get<QString>());
    orientation = *parsed;
}

} // namespace kelvast
