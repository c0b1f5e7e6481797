#include "core/CameraMaker.h"

#include <iterator>

namespace kelvast::cameramaker {

namespace detail_cameramaker {

struct Row {
    CameraMaker maker;
    const char* raw;
    const char* label;
};

constexpr Row kRows[] = {
    {CameraMaker::sony, "sony", "Sony"},
    {CameraMaker::canon, "canon", "Canon"},
    {CameraMaker::nikon, "nikon", "Nikon"},
    {CameraMaker::fujifilm, "fujifilm", "Fujifilm"},
    {CameraMaker::panasonic, "panasonic", "Panasonic"},
    {CameraMaker::olympus, "olympus", "OM System"},
    {CameraMaker::leica, "leica", "Leica"},
    {CameraMaker::hasselblad, "hasselblad", "Hasselblad"},
    {CameraMaker::pentax, "pentax", "Ricoh/Pentax"},
    {CameraMaker::sigma, "sigma", "Sigma"},
    {CameraMaker::blackmagic, "blackmagic", "Blackmagic"},
    {CameraMaker::red, "red", "RED"},
    {CameraMaker::dji, "dji", "DJI"},
    {CameraMaker::gopro, "gopro", "GoPro"},
    {CameraMaker::insta360, "insta360", "Insta360"},
    {CameraMaker::apple, "apple", "iPhone"},
    {CameraMaker::samsung, "samsung", "Samsung"},
    {CameraMaker::google, "google", "Google"},
};

constexpr bool inDeclarationOrder()
{
    if (std::size(kRows) != allCameraMakers.size())
        return false;
    for (std::size_t i = 0; i < std::size(kRows); ++i)
        if (kRows[i].maker != allCameraMakers[i] || std::size_t(allCameraMakers[i]) != i)
            return false;
    return true;
}
static_assert(inDeclarationOrder(), "one row per maker, in declaration order");

const Row* rowOf(CameraMaker maker)
{
    const auto index = std::size_t(maker);
    return index < std::size(kRows) ? &kRows[index] : nullptr;
}

} // namespace detail_cameramaker

QString rawValue(CameraMaker maker)
{
    const auto* row = detail_cameramaker::rowOf(maker);
    return row ? QLatin1String(row->raw) : QString();
}

std::optional<CameraMaker> fromRawValue(const QString& text)
{
    for (const auto& row : detail_cameramaker::kRows)
        if (text == QLatin1String(row.raw))
            return row.maker;
    return std::nullopt;
}

QString label(CameraMaker maker)
{
    const auto* row = detail_cameramaker::rowOf(maker);
    return row ? QString::fromUtf8(row->label) : QString();
}

} // namespace kelvast::cameramaker
