#include "library/OrganizeLibrary.h"

#include <optional>

namespace kelvast::OrganizeLibrary {

std::optional<int> yearOfFolder(QStringView name)
{
    if (name.size() != 4)
        return std::nullopt;
    int value = 0;
    for (const QChar c : name) {
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value < 1900 || value > 2100)
        return std::nullopt;
    return value;
}

bool isYearFolder(QStringView name) { return yearOfFolder(name).has_value(); }

} // namespace kelvast::OrganizeLibrary
