#pragma once

// Ids, markers, names and query values placed into an address by the cloud
// clients keep only the RFC 3986 unreserved characters (A-Z, a-z, 0-9, "-",
// ".", "_", "~"); the UTF-8 bytes of every other character become %XX with
// upper-case hex digits ("/" → "%2F", a blank → "%20", "ä" → "%C3%A4").

#include <QString>

namespace kelvast {

QString percentEncoded(const QString& text);

} // namespace kelvast
