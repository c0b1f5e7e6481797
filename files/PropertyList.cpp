#include "files/PropertyList.h"

#include "core/Json.h"
#include "core/KelvastError.h"

#include <QDateTime>
#include <QVariantList>
#include <QXmlStreamReader>

#include <charconv>
#include <cmath>

namespace kelvast::PropertyList {

namespace detail_propertylist {

constexpr int maximumDepth = 64;

[[noreturn]] void fail(const QString& detail)
{
    throw DecodingError(detail);
}

class Reader {
public:
    explicit Reader(const QByteArray& xml) : m_xml(xml)
    {
        // Entities declared in a document type could blow a small file up.
        m_xml.setEntityExpansionLimit(0);
    }

    QVariantMap read()
    {
        if (!nextStart())
            fail(QStringLiteral("Keine Eigenschaftsliste"));
        if (m_xml.name() != QLatin1String("plist"))
            fail(QStringLiteral("Kein <plist>-Element"));
        if (!nextStart())
            fail(QStringLiteral("Leere Eigenschaftsliste"));
        if (m_xml.name() != QLatin1String("dict"))
            fail(QStringLiteral("Die Eigenschaftsliste enthält kein Verzeichnis"));
        QVariantMap result = readDict(1);
        // Only the end of <plist> may follow.
        while (!m_xml.atEnd()) {
            const auto token = m_xml.readNext();
            if (token == QXmlStreamReader::StartElement)
                fail(QStringLiteral("Mehr als ein Wert in der Eigenschaftsliste"));
            if (token == QXmlStreamReader::EntityReference)
                fail(QStringLiteral("Unbekannte Entität"));
        }
        if (m_xml.hasError())
            fail(m_xml.errorString());
        return result;
    }

private:
    /// Advances to the next start element; false at the end of the parent.
    bool nextStart()
    {
        while (!m_xml.atEnd()) {
            const auto token = m_xml.readNext();
            switch (token) {
            case QXmlStreamReader::StartElement:
                return true;
            case QXmlStreamReader::EndElement:
                return false;
            case QXmlStreamReader::Characters:
                if (!m_xml.isWhitespace())
                    fail(QStringLiteral("Text an unerwarteter Stelle"));
                break;
            case QXmlStreamReader::EntityReference:
                fail(QStringLiteral("Unbekannte Entität"));
            case QXmlStreamReader::Invalid:
                fail(m_xml.errorString());
            default:
                break;
            }
        }
        if (m_xml.hasError())
            fail(m_xml.errorString());
        return false;
    }

    QString text()
    {
        const QString value = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_xml.hasError())
            fail(m_xml.errorString());
        return value;
    }

    QVariantMap readDict(int depth)
    {
        if (depth > maximumDepth)
            fail(QStringLiteral("Zu tief verschachtelt"));
        QVariantMap map;
        while (nextStart()) {
            if (m_xml.name() != QLatin1String("key"))
                fail(QStringLiteral("<key> erwartet"));
            const QString key = text();
            if (!nextStart())
                fail(QStringLiteral("Wert zu „%1“ fehlt").arg(key));
            map.insert(key, readValue(depth));
        }
        return map;
    }

    QVariantList readArray(int depth)
    {
        if (depth > maximumDepth)
            fail(QStringLiteral("Zu tief verschachtelt"));
        QVariantList list;
        while (nextStart())
            list.push_back(readValue(depth));
        return list;
    }

    /// Reads the value whose start element is current.
    QVariant readValue(int depth)
    {
        const QStringView name = m_xml.name();
        if (name == QLatin1String("dict"))
            return readDict(depth + 1);
        if (name == QLatin1String("array"))
            return readArray(depth + 1);
        if (name == QLatin1String("string"))
            return text();
        if (name == QLatin1String("true") || name == QLatin1String("false")) {
            const bool value = name == QLatin1String("true");
            if (!text().isEmpty())
                fail(QStringLiteral("<true/> und <false/> sind leer"));
            return value;
        }
        if (name == QLatin1String("integer"))
            return integer(text().trimmed());
        if (name == QLatin1String("real"))
            return real(text().trimmed());
        if (name == QLatin1String("date")) {
            const QString value = text().trimmed();
            const auto date = json::dateFromIso(value);
            if (!date)
                fail(QStringLiteral("Kein Datum: %1").arg(value));
            return *date;
        }
        if (name == QLatin1String("data")) {
            QByteArray compact = text().toLatin1();
            compact.replace(' ', QByteArray())
                .replace('\n', QByteArray())
                .replace('\t', QByteArray())
                .replace('\r', QByteArray());
            const auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                fail(QStringLiteral("Kein Base64 in <data>"));
            return *decoded;
        }
        fail(QStringLiteral("Unbekanntes Element <%1>").arg(name.toString()));
    }

    static QVariant integer(const QString& value)
    {
        const QByteArray bytes = value.toLatin1();
        const char* begin = bytes.constData();
        const char* end = begin + bytes.size();
        // One sign at most: from_chars takes a '-' itself, so a '+' is only
        // skipped when a digit follows it.
        if (begin != end && *begin == '+' && end - begin > 1 && begin[1] >= '0' && begin[1] <= '9')
            ++begin;
        qint64 number = 0;
        const auto [ptr, ec] = std::from_chars(begin, end, number);
        if (ec != std::errc() || ptr != end || begin == end)
            fail(QStringLiteral("Keine ganze Zahl: %1").arg(value));
        return number;
    }

    static QVariant real(const QString& value)
    {
        const QByteArray bytes = value.toLatin1();
        double number = 0;
        const auto [ptr, ec] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), number);
        if (ec != std::errc() || ptr != bytes.constData() + bytes.size() || bytes.isEmpty() || !std::isfinite(number))
            fail(QStringLiteral("Keine Zahl: %1").arg(value));
        return number;
    }

    QXmlStreamReader m_xml;
};

} // namespace detail_propertylist

QVariantMap parseDictionary(const QByteArray& xml)
{
    if (xml.size() > maximumSize)
        throw DecodingError(QStringLiteral("Die Eigenschaftsliste ist zu groß"));
    return detail_propertylist::Reader(xml).read();
}

} // namespace kelvast::PropertyList
