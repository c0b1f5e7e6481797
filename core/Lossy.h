#pragma once

// Lenient lists of stored and exchanged JSON: one element that cannot be
// read costs that element only, never the whole document.

#include "core/Json.h"
#include "core/KelvastError.h"

#include <QList>
#include <QString>

#include <exception>
#include <optional>
#include <utility>

namespace kelvast {

/// One element of a lenient list: the value, or nothing when it could not be
/// read. Reading never fails.
template <typename T> struct Lossy {
    std::optional<T> value;

    template <typename DecodeElement> static Lossy read(const Json& element, DecodeElement&& decodeElement)
    {
        try {
            return Lossy{decodeElement(element)};
        } catch (const std::exception&) {
            return Lossy{std::nullopt};
        }
    }
};

/// The same helper under the name the stored forms of posts and snapshots
/// use: one element read leniently.
template <typename T> using Lenient = Lossy<T>;

namespace json {

/// The result of a lenient list: the readable elements in file order and how
/// many were dropped.
template <typename T> struct LossyList {
    QList<T> values;
    int skipped = 0;
};

/// Reads the member `key` of `object` as a lenient list. Absent or null →
/// empty; not an array → DecodingError (the whole document fails); an element
/// that `decodeElement` rejects (any exception) is dropped and counted.
template <typename T, typename DecodeElement>
LossyList<T> lossyList(const Json& object, const char* key, DecodeElement&& decodeElement)
{
    LossyList<T> result;
    const Json* member = optionalMember(object, key);
    if (!member)
        return result;
    if (!member->is_array())
        throw DecodingError(QStringLiteral("Liste erwartet: ") + QString::fromUtf8(key));
    for (const Json& element : *member) {
        Lossy<T> read = Lossy<T>::read(element, decodeElement);
        if (read.value)
            result.values.push_back(std::move(*read.value));
        else
            ++result.skipped;
    }
    return result;
}

/// Reads the member `key` of `object` as a list that never fails: absent,
/// null or not an array gives no elements; an element that `decodeElement`
/// rejects is dropped.
template <typename T, typename DecodeElement>
QList<T> lenientList(const Json& object, const char* key, DecodeElement&& decodeElement)
{
    const Json* member = optionalMember(object, key);
    if (!member || !member->is_array())
        return {};
    return lossyList<T>(object, key, decodeElement).values;
}

} // namespace json
} // namespace kelvast
