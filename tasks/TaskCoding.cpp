#include "tasks/TaskCoding.h"

#include "team/TeamCodec.h"

#include "core/DistantDates.h"
#include "core/KelvastError.h"
#include "core/Lossy.h"

#include <QDate>
#include <QTime>
#include <QTimeZone>

namespace kelvast::tasks::coding {

QDateTime distantPast()
{
    return kelvast::distantPast();
}

QList<RelativePath> pathList(const Json& object, const char* key)
{
    return json::lenientList<RelativePath>(object, key, [](const Json& element) {
        const auto path = RelativePath::strict(element.get<QString>());
        if (!path)
            throw DecodingError(QStringLiteral("Unsicherer Pfad"));
        return *path;
    });
}

QString text(const Json& value)
{
    return value.get<QString>();
}

bool boolean(const Json& value)
{
    if (!value.is_boolean())
        throw DecodingError(QStringLiteral("Wahrheitswert erwartet"));
    return value.get<bool>();
}

double number(const Json& value)
{
    if (!value.is_number())
        throw DecodingError(QStringLiteral("Zahl erwartet"));
    return value.get<double>();
}

qint64 integer(const Json& value)
{
    return json::decodeInt64(value);
}

QDateTime date(const Json& value)
{
    return team::codec::decodeDate(value);
}

QUuid uuid(const Json& value)
{
    return json::decodeUuid(value);
}

} // namespace kelvast::tasks::coding
