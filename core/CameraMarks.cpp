#include "core/CameraMarks.h"

#include <limits>

namespace kelvast {

void to_json(Json& j, const CameraMarks& marks)
{
    j = Json::object();
    if (marks.rating)
        j["rating"] = *marks.rating;
    j["isProtected"] = marks.isProtected;
}

void from_json(const Json& j, CameraMarks& marks)
{
    const Json& isProtected = json::required(j, "isProtected");
    if (!isProtected.is_boolean())
        throw DecodingError(QStringLiteral("Wahrheitswert erwartet: isProtected"));
    marks.isProtected = isProtected.get<bool>();

    marks.rating.reset();
    if (const Json* rating = json::optionalMember(j, "rating")) {
        if (rating->is_number_unsigned()) {
            const auto value = rating->get<std::uint64_t>();
            if (value > std::uint64_t(std::numeric_limits<qint64>::max()))
                throw DecodingError(QStringLiteral("Zahl zu groß: rating"));
            marks.rating = qint64(value);
        } else if (rating->is_number_integer()) {
            marks.rating = rating->get<std::int64_t>();
        } else {
            throw DecodingError(QStringLiteral("Ganze Zahl erwartet: rating"));
        }
    }
}

} // namespace kelvast
