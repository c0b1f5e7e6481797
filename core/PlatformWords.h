#pragma once

// Words of German texts that name macOS or places only macOS has, and what
// they say on Linux. Texts that contain such a word take it from here; the
// rest of each text stays as written. The table is recorded in
// docs/platform-words.md.

#include <QList>
#include <QPair>
#include <QString>

namespace kelvast::PlatformWords {

/// The Linux word for a macOS word ("Finder" → "Dateimanager"); the word
/// itself when the table has no entry.
QString word(const QString& macWord);
/// Every entry, in table order.
const QList<QPair<QString, QString>>& table();

} // namespace kelvast::PlatformWords
