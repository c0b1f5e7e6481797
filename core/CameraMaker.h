#pragma once

// The makers of cameras and other recording devices that the system knows by
// name: one table of their stored names and German labels. The library's
// device of a recording (`Device`) is a maker; the maker that wrote a camera
// card (`CameraVendor`) is one of them or a generic camera; a brand in a
// readable camera name (`CameraName`) names the maker it belongs to.

#include <QHashFunctions>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>

namespace kelvast {

enum class CameraMaker {
    sony,
    canon,
    nikon,
    fujifilm,
    panasonic,
    olympus,
    leica,
    hasselblad,
    pentax,
    sigma,
    blackmagic,
    red,
    dji,
    gopro,
    insta360,
    apple,
    samsung,
    google,
};

/// Every maker in declaration order.
inline constexpr std::array<CameraMaker, 18> allCameraMakers{
    CameraMaker::sony,      CameraMaker::canon,   CameraMaker::nikon,      CameraMaker::fujifilm,
    CameraMaker::panasonic, CameraMaker::olympus, CameraMaker::leica,      CameraMaker::hasselblad,
    CameraMaker::pentax,    CameraMaker::sigma,   CameraMaker::blackmagic, CameraMaker::red,
    CameraMaker::dji,       CameraMaker::gopro,   CameraMaker::insta360,   CameraMaker::apple,
    CameraMaker::samsung,   CameraMaker::google,
};

inline size_t qHash(CameraMaker maker, size_t seed = 0) noexcept
{
    return ::qHash(int(maker), seed);
}

namespace cameramaker {

/// The stored name ("sony", "olympus", …).
QString rawValue(CameraMaker maker);
/// Exactly the stored names (case-sensitive); absent for any other text.
std::optional<CameraMaker> fromRawValue(const QString& text);
/// The German display name ("Sony", "OM System", "Ricoh/Pentax", "iPhone", …).
QString label(CameraMaker maker);

} // namespace cameramaker

} // namespace kelvast
