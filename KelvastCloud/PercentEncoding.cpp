#include "KelvastCloud/PercentEncoding.h"

#include <QByteArray>

namespace kelvast {

QString percentEncoded(const QString& text)
{
    // QByteArray::toPercentEncoding without extra characters leaves exactly
    // the unreserved set as it is.
    return QString::fromLatin1(text.toUtf8().toPercentEncoding());
}

} // namespace kelvast
