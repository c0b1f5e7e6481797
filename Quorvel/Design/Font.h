#pragma once

// The one font factory: every text of the application gets its font here.
// "Hanken Grotesk" for all text, "Fragment Mono" for figures, codes and the
// wordmark. The static weight files of both families are registered at
// start (`registerAppFonts`); a weight is picked by the style name of the
// nearest static weight. Without the files, the system font is used at the
// same pixel sizes. Every font falls back to the colour emoji face, so an
// emoji in a name draws as itself, not as an empty box.

#include <QFont>
#include <QString>
#include <QStringList>

namespace quorvel {

class Font {
public:
    enum class Weight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };

    static inline const QString hankenGrotesk = QStringLiteral("Hanken Grotesk");
    static inline const QString fragmentMono = QStringLiteral("Fragment Mono");
    /// The colour emoji face behind both (Debian's fonts-noto-color-emoji).
    static inline const QString colourEmoji = QStringLiteral("Noto Color Emoji");

    /// Weight-axis value of a standard weight: thin 250, ultra light 200,
    /// light 300, medium 500, semibold 600, bold 700, heavy 800, black 900,
    /// everything else 400.
    static double axisValue(Weight weight);

    /// A font of the family at `size` logical pixels and the weight-axis
    /// value `weight` (values between the steps are allowed: 650). Its
    /// families are `family`, then the colour emoji face.
    static QFont variable(const QString& family, double size, double weight);
    static QFont variable(const QString& family, double size, Weight weight = Weight::regular)
    {
        return variable(family, size, axisValue(weight));
    }
    /// Hanken Grotesk, the text face.
    static QFont text(double size, Weight weight = Weight::regular) { return variable(hankenGrotesk, size, weight); }
    static QFont text(double size, double axis) { return variable(hankenGrotesk, size, axis); }
    /// Fragment Mono, the figures face.
    static QFont figures(double size, Weight weight = Weight::regular) { return variable(fragmentMono, size, weight); }

    /// Registers every font file in the folder "fonts" beside the executable
    /// (or in `folder` when given) for this process. Missing or refused files
    /// are skipped silently. Returns the families now registered.
    static QStringList registerAppFonts(const QString& folder = {});

    /// The style name of the static weight nearest to an axis value
    /// ("SemiBold" for 600, "Bold" for 650 and above up to 749, …).
    static QString styleName(double axis);
};

} // namespace quorvel
