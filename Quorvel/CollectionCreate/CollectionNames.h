#pragma once

// The name a new or edited collection is stored under.

#include <QString>

namespace quorvel::CollectionNames {

/// `name` without the spaces and tabs at both ends (line breaks stay).
inline QString trimmed(const QString& name)
{
    const auto blank = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    qsizetype start = 0;
    qsizetype end = name.size();
    while (start < end && blank(name.at(start)))
        ++start;
    while (end > start && blank(name.at(end - 1)))
        --end;
    return name.mid(start, end - start);
}

} // namespace quorvel::CollectionNames
