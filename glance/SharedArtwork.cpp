#include "glance/SharedArtwork.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QXmlStreamReader>

// The resource of a static library is not registered on its own.
static void registerSharedArtworkResource()
{
    Q_INIT_RESOURCE(SharedArtwork);
}

namespace kelvast::SharedArtwork {

namespace detail_sharedartwork {

struct Table {
    QStringList order;
    QHash<QString, Drawing> drawings;
};

// The viewBox "0 0 w h" as a size; empty when it is not of that form.
QSizeF viewBoxSize(const QString& text)
{
    const QStringList parts = text.simplified().split(QLatin1Char(' '));
    if (parts.size() != 4)
        return {};
    bool okWidth = false;
    bool okHeight = false;
    const double width = parts[2].toDouble(&okWidth);
    const double height = parts[3].toDouble(&okHeight);
    return okWidth && okHeight ? QSizeF(width, height) : QSizeF();
}

Table load()
{
    registerSharedArtworkResource();
    Table table;
    QFile file(QStringLiteral(":/glance/SharedArtwork.svg"));
    if (!file.open(QIODevice::ReadOnly))
        return table;
    // The content is taken as written (characters between the tags), so
    // both programs render exactly the text of the source.
    const QString source = QString::fromUtf8(file.readAll());
    QXmlStreamReader reader(source);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("symbol"))
            continue;
        const QString id = reader.attributes().value(QLatin1String("id")).toString();
        const QSizeF size = viewBoxSize(reader.attributes().value(QLatin1String("viewBox")).toString());
        const qint64 start = reader.characterOffset();
        reader.skipCurrentElement();
        if (reader.hasError())
            break;
        const qint64 end = reader.characterOffset() - qint64(sizeof("</symbol>") - 1);
        if (id.isEmpty() || size.isEmpty() || end < start || table.drawings.contains(id))
            continue;
        table.order.append(id);
        table.drawings.insert(id, Drawing{size, source.mid(start, end - start)});
    }
    return table;
}

const Table& table()
{
    static const Table loaded = load();
    return loaded;
}

} // namespace detail_sharedartwork

std::optional<Drawing> drawing(const QString& name)
{
    const auto& drawings = detail_sharedartwork::table().drawings;
    const auto found = drawings.constFind(name);
    if (found == drawings.constEnd())
        return std::nullopt;
    return *found;
}

QStringList names()
{
    return detail_sharedartwork::table().order;
}

} // namespace kelvast::SharedArtwork
