#pragma once

// The lookup the collection stores share: a text that reads as a UUID names
// the entry with that id; otherwise, or when no entry has it, the first
// entry (in stored order) whose name equals the text ignoring letter case.

#include "core/Unicode.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace quorvel::OrganizeLookup {

/// The UUID of a text in its 36-character form (any letter case).
inline std::optional<QUuid> uuidOf(const QString& text)
{
    if (text.size() != 36)
        return std::nullopt;
    const QUuid id = QUuid::fromString(text);
    if (id.isNull() && text != QLatin1String("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return id;
}

template <typename Item> std::optional<Item> byIdOrName(const QString& text, const QList<Item>& items)
{
    if (const std::optional<QUuid> id = uuidOf(text))
        for (const Item& item : items)
            if (item.id == *id)
                return item;
    const QString folded = kelvast::unicode::caseFold(text);
    for (const Item& item : items)
        if (kelvast::unicode::caseFold(item.name) == folded)
            return item;
    return std::nullopt;
}

} // namespace quorvel::OrganizeLookup
