#include "Quorvel/Design/Font.h"

#include "platform/FontFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QHash>
#include <QMutex>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace detail_font {
QMutex mutex;
QHash<QString, QStringList> known;

/// Style names of a family (empty when it is not installed), looked up once.
QStringList styles(const QString& family)
{
    QMutexLocker lock(&mutex);
    const auto it = known.constFind(family);
    if (it != known.constEnd())
        return *it;
    const QStringList list = QFontDatabase::hasFamily(family) ? QFontDatabase::styles(family) : QStringList();
    known.insert(family, list);
    return list;
}

void forget()
{
    QMutexLocker lock(&mutex);
    known.clear();
}
} // namespace detail_font

double Font::axisValue(Weight weight)
{
    switch (weight) {
    case Weight::ultraLight:
        return 200;
    case Weight::thin:
        return 250;
    case Weight::light:
        return 300;
    case Weight::medium:
        return 500;
    case Weight::semibold:
        return 600;
    case Weight::bold:
        return 700;
    case Weight::heavy:
        return 800;
    case Weight::black:
        return 900;
    case Weight::regular:
        break;
    }
    return 400;
}

QString Font::styleName(double axis)
{
    static const char* const names[] = {"Thin",     "ExtraLight", "Light",     "Regular", "Medium",
                                        "SemiBold", "Bold",       "ExtraBold", "Black"};
    // Nearest hundred; halfway values (650) round up like the axis would
    // render them heavier.
    const int step = std::clamp(int(std::floor(axis / 100.0 + 0.5)), 1, 9);
    return QString::fromLatin1(names[step - 1]);
}

QFont Font::variable(const QString& family, double size, double weight)
{
    QFont font(family);
    // Characters the face lacks are looked up in the next family first.
    font.setFamilies({family, colourEmoji});
    font.setPixelSize(std::max(1, int(std::lround(size))));
    // The static files carry the weight in their style name; when the family
    // is registered, pick the file by that name, else let the system font
    // take the numeric weight.
    const QString style = styleName(weight);
    if (detail_font::styles(family).contains(style))
        font.setStyleName(style);
    font.setWeight(QFont::Weight(std::clamp(int(std::lround(weight)), 1, 1000)));
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QStringList Font::registerAppFonts(const QString& folder)
{
    const QStringList families = kelvast::platform::FontFiles::registerAll(folder);
    detail_font::forget();
    return families;
}

} // namespace quorvel
