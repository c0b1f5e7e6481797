#pragma once

// The short camera name a user sees ("Sony A7 IV", "Nikon Z 8",
// "iPhone 15 Pro"), made from the EXIF make, model and software texts that
// cameras write in many forms.

#include "core/CameraMaker.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace kelvast {

struct CameraName {
    CameraName() = delete;

    struct BrandRow {
        /// Lowercase piece searched for in the make (or model).
        QString key;
        /// The brand name shown.
        QString brand;
        /// The maker the brand belongs to; absent for brands no recording
        /// device of ours is counted under.
        std::optional<CameraMaker> maker;
    };

    /// Brand table, searched in this order.
    static const QList<BrandRow>& brands();
    /// Beginnings of Sony model names, for files without a make.
    static const QStringList& sonyModelPrefixes();
    /// Roman numerals for 1 to 10.
    static const QStringList& romanNumerals();

    /// The readable name; absent without a usable model.
    static std::optional<QString> display(const std::optional<QString>& make, const std::optional<QString>& model,
                                          const std::optional<QString>& software);

    /// Make and model, with the model taken from a "DJI …" software text
    /// when the file has no model.
    static std::pair<std::optional<QString>, std::optional<QString>> resolved(const std::optional<QString>& make,
                                                                              const std::optional<QString>& model,
                                                                              const std::optional<QString>& software);

    /// The maker a brand name of `brandName` belongs to ("Ricoh" and
    /// "Pentax" to pentax, "Apple" to apple); absent for any other text.
    static std::optional<CameraMaker> maker(const QString& brand);

    /// The brand shown for a make and model; absent when nothing tells it.
    static std::optional<QString> brandName(const std::optional<QString>& make, const std::optional<QString>& model);
};

} // namespace kelvast
