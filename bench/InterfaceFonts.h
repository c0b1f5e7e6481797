#pragma once

// Widget benchmarks draw in the interface fonts the program registers at its
// start. Without them Qt takes every character the system font lacks from
// the next family of the design system's fonts, the colour emoji face, whose
// glyphs are PNG pictures decoded as they are shaped: a cost the program,
// which ships its fonts beside it, never has. The build puts the fonts beside
// the program, one folder up from the benchmarks.

#include "Quorvel/Design/Font.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>

namespace kelvast::bench {

/// Registers the interface fonts found beside this benchmark or beside the
/// program; says so when there are none, as the run then measures another font.
inline void useInterfaceFonts()
{
    const QString here = QCoreApplication::applicationDirPath();
    for (const QString& folder : {here + QStringLiteral("/fonts"), here + QStringLiteral("/../Quorvel/fonts")})
        if (!quorvel::Font::registerAppFonts(folder).isEmpty())
            return;
    std::printf("No interface fonts beside the program: this run draws with the system font.\n");
}

} // namespace kelvast::bench
