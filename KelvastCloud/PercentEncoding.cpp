#include "KelvastCloud/PercentEncoding.h"

#include <QByteArray>

namespace kelvast {

QString percentEncoded(const QString& text)
{
    // QByteArray::toPercentEncoding without extra characters leaves exactly
    // the unreserved set as it is.
    return QString::fromLatin1(text.toUtf8().toPercentEncoding());
}

QString formEncoded(const QList<std::pair<QString, QString>>& items)
{
    QString encoded;
    for (const auto& [name, value] : items) {
        if (!encoded.isEmpty())
            encoded += QLatin1Char('&');
        encoded += percentEncoded(name) + QLatin1Char('=') + percentEncoded(value);
    }
    return encoded;
}

} // namespace kelvast
