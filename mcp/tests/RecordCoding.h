#pragma once

// Records through JSON text in the tests: written as compact JSON with
// sorted keys, and read from text by the same rules as JSON from outside.

#include "mcp/JSONValue.h"

#include <QByteArray>
#include <QString>

namespace kelvast::testing {

QString written(const auto& record)
{
    return JSONValue::encode(record).jsonString();
}

template <typename T> T readAs(const QByteArray& text)
{
    return JSONValue::parse(text).decode<T>();
}

} // namespace kelvast::testing
