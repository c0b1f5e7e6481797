#include "core/DateCoding.h"

namespace kelvast::json {

namespace detail_DateCoding {

Json encode1970(const QDateTime& date)
{
    return Json(secondsSince1970(date));
}
Json encode2001(const QDateTime& date)
{
    return Json(secondsSince2001(date));
}
Json encodeIso(const QDateTime& date)
{
    return Json(isoString(date).toStdString());
}

} // namespace detail_DateCoding

DateCoding DateCoding::secondsSince1970()
{
    return {&detail_DateCoding::encode1970, &decodeSeconds1970};
}

DateCoding DateCoding::secondsSince2001()
{
    return {&detail_DateCoding::encode2001, &decodeSeconds2001};
}

DateCoding DateCoding::iso8601()
{
    return {&detail_DateCoding::encodeIso, &decodeIso};
}

} // namespace kelvast::json
