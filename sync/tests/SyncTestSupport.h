#pragma once

// Small builders shared by the planner tests.

#include "sync/UnionPlanner.h"

#include <QString>

#include <initializer_list>
#include <utility>

namespace kelvast::synctest {

inline RelativePath path(const QString& text)
{
    return *RelativePath::make(text);
}

inline RelativePath path(const char* text)
{
    return path(QString::fromUtf8(text));
}

inline Fingerprint fp(qint64 size, const char* digest)
{
    return Fingerprint(size, QString::fromLatin1(digest));
}

inline Listing listing(std::initializer_list<std::pair<const char*, Fingerprint>> entries)
{
    Listing result;
    for (const auto& [text, fingerprint] : entries)
        result.insert(path(text), fingerprint);
    return result;
}

inline Transfer transfer(Side from, const char* source, const char* destination, const Fingerprint& fingerprint,
                         Transfer::Reason reason)
{
    return Transfer{from, path(source), path(destination), fingerprint, reason};
}

} // namespace kelvast::synctest
