#pragma once

// The hostile content the page tour fills its library with, and the
// prepared home for looking at the running program (tools/hostile-home)
// writes to disk: names without a break, emoji, right-to-left text, a pair
// of adventures the merge hint offers, a caption of one long word and due
// dates of the longest short form.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

namespace quorvel::testing::hostile {

/// A word of `length` letters without a break, beginning with `lead`.
inline QString longWord(const QString& lead, qsizetype length = 200)
{
    QString word = lead;
    while (word.size() < length)
        word += QStringLiteral("Gipfelsonnenaufgangspanorama");
    return word.left(length);
}

inline QString emojiName()
{
    return QStringLiteral("Bergtour 🏔️🌄 mit Freunden 👩‍👩‍👧");
}

inline QString rightToLeftName()
{
    return QStringLiteral("رحلة إلى الجبال العالية");
}

/// Two adventures the merge hint offers for each other: a name of 120
/// letters without a break, and the same name with " Tag 2".
inline QString mergeFirstName()
{
    return longWord(QStringLiteral("Lissabon"), 120);
}
inline QString mergeSecondName()
{
    return mergeFirstName() + QStringLiteral(" Tag 2");
}

/// A caption of one word of 200 letters.
inline QString captionWord()
{
    return longWord(QStringLiteral("Caption"));
}

/// The names of the collections: one long word, emoji, right to left.
inline QStringList collectionNames()
{
    return {longWord(QStringLiteral("Sammlung")), QStringLiteral("Beste 🏆 ") + emojiName(), rightToLeftName()};
}

/// A due date whose short form ("Mi., 30. Sept.") is among the longest:
/// the last day of September, late in the day.
inline QDateTime longDueDate(int year)
{
    return QDateTime(QDate(year, 9, 30), QTime(23, 30));
}

} // namespace quorvel::testing::hostile
