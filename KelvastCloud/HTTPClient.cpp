#include "KelvastCloud/HTTPClient.h"

namespace kelvast {

namespace detail_HTTPClient {

bool sameName(QByteArrayView a, QByteArrayView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace detail_HTTPClient

std::optional<QByteArray> HTTPHeaders::value(QByteArrayView name) const
{
    for (const Field& field : m_fields) {
        if (detail_HTTPClient::sameName(field.first, name))
            return field.second;
    }
    return std::nullopt;
}

QList<QByteArray> HTTPHeaders::values(QByteArrayView name) const
{
    QList<QByteArray> found;
    for (const Field& field : m_fields) {
        if (detail_HTTPClient::sameName(field.first, name))
            found.append(field.second);
    }
    return found;
}

bool HTTPHeaders::contains(QByteArrayView name) const
{
    return value(name).has_value();
}

void HTTPHeaders::set(const QByteArray& name, const QByteArray& value)
{
    remove(name);
    add(name, value);
}

void HTTPHeaders::add(const QByteArray& name, const QByteArray& value)
{
    m_fields.append({name, value});
}

void HTTPHeaders::remove(QByteArrayView name)
{
    m_fields.removeIf([name](const Field& field) { return detail_HTTPClient::sameName(field.first, name); });
}

} // namespace kelvast
