#include "Quorvel/Components/AspectRatio.h"

#include <QList>
#include <QLocale>
#include <QStringList>

#include <cmath>

namespace quorvel {

double ratioValue(const QString& ratio)
{
    QList<double> numbers;
    const QStringList pieces = ratio.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& piece : pieces) {
        bool ok = false;
        const double value = QLocale::c().toDouble(piece, &ok);
        if (ok && std::isfinite(value))
            numbers.append(value);
    }
    if (numbers.size() == 2 && numbers[1] > 0)
        return numbers[0] / numbers[1];
    return 1;
}

} // namespace quorvel
