#pragma once

// Ids, markers, names and query values placed into an address by the cloud
// clients keep only the RFC 3986 unreserved characters (A-Z, a-z, 0-9, "-",
// ".", "_", "~"); the UTF-8 bytes of every other character become %XX with
// upper-case hex digits ("/" → "%2F", a blank → "%20", "ä" → "%C3%A4").

#include <QList>
#include <QString>

#include <utility>

namespace kelvast {

QString percentEncoded(const QString& text);

/// Query pairs as "name=value" joined by "&", each name and value
/// percent-encoded as above (so a blank is %20, never "+").
QString formEncoded(const QList<std::pair<QString, QString>>& items);

} // namespace kelvast
