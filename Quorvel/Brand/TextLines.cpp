#include "Quorvel/Brand/TextLines.h"

#include <QFontMetricsF>
#include <QTextLayout>

namespace quorvel {

QStringList clampedLines(const QString& source, const QFont& font, int width, int maximumLines)
{
    QStringList shown;
    if (source.isEmpty() || width <= 0 || maximumLines <= 0)
        return shown;
    QString text = source;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (shown.size() == maximumLines - 1) {
            // The last line takes the rest of the text, cut at its end.
            QString rest = text.mid(line.textStart());
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            const bool more = line.textStart() + line.textLength() < text.size();
            shown.append(more ? QFontMetricsF(font).elidedText(rest.trimmed(), Qt::ElideRight, width) : rest.trimmed());
            break;
        }
        shown.append(text.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator).trimmed());
    }
    layout.endLayout();
    return shown;
}

} // namespace quorvel
