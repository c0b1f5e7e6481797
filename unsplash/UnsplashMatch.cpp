#include "unsplash/UnsplashMatch.h"

#include "core/GermanFormat.h"

#include <QStringList>

namespace kelvast::unsplash {

QString UnsplashMatch::badge() const
{
    QStringList parts{QStringLiteral("Auf Unsplash")};
    if (views)
        parts.append(*views == 1 ? QStringLiteral("1 Aufruf") : GermanFormat::number(*views) + QStringLiteral(" Aufrufe"));
    if (downloads)
        parts.append(*downloads == 1 ? QStringLiteral("1 Download")
                                     : GermanFormat::number(*downloads) + QStringLiteral(" Downloads"));
    return parts.join(QStringLiteral(" · "));
}

} // namespace kelvast::unsplash
