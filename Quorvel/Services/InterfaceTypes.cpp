#include "Quorvel/Services/InterfaceTypes.h"

#include <QHashFunctions>

namespace quorvel {

MediaItem::Folder::Folder(const QString& folder)
{
    auto texts = new Texts;
    texts->url = folder + QLatin1Char('/');
    m_texts.reset(texts);
}

MediaItem::MediaItem(QString id, QString url, QString name, bool isVideo, std::optional<QDateTime> date, bool alert,
                     std::optional<QString> ratingKey)
    : m_id(std::move(id))
{
    auto texts = new Texts;
    texts->url = std::move(url);
    texts->name = std::move(name);
    texts->ratingKey = std::move(ratingKey);
    m_texts.reset(texts);
    if (date) {
        m_date = std::move(*date);
        m_flags |= dateFlag;
    }
    if (isVideo)
        m_flags |= isVideoFlag;
    if (alert)
        m_flags |= alertFlag;
}

MediaItem::MediaItem(const Folder& folder, QString path, bool isVideo, std::optional<QDateTime> date)
    : m_id(std::move(path)), m_texts(folder.m_texts), m_flags(libraryFlag | keyFlag)
{
    if (date) {
        m_date = std::move(*date);
        m_flags |= dateFlag;
    }
    if (isVideo)
        m_flags |= isVideoFlag;
}

QString MediaItem::url() const
{
    if (!m_texts)
        return {};
    return m_flags & libraryFlag ? m_texts->url + m_id : m_texts->url;
}

QString MediaItem::name() const
{
    if (m_flags & libraryFlag)
        return m_id.mid(m_id.lastIndexOf(QLatin1Char('/')) + 1);
    return m_texts ? m_texts->name : QString();
}

std::optional<QDateTime> MediaItem::date() const
{
    if (m_flags & dateFlag)
        return m_date;
    return std::nullopt;
}

std::optional<QString> MediaItem::ratingKey() const
{
    if (m_flags & libraryFlag)
        return m_flags & keyFlag ? std::optional(m_id) : std::nullopt;
    return m_texts ? m_texts->ratingKey : std::nullopt;
}

bool operator==(const MediaItem& a, const MediaItem& b)
{
    constexpr quint8 shown = MediaItem::isVideoFlag | MediaItem::alertFlag | MediaItem::dateFlag;
    constexpr quint8 made = MediaItem::libraryFlag | MediaItem::keyFlag;
    if ((a.m_flags & shown) != (b.m_flags & shown) || a.m_id != b.m_id)
        return false;
    if ((a.m_flags & MediaItem::dateFlag) && a.m_date != b.m_date)
        return false;
    // Made the same way from the same texts: the same fields.
    if (a.m_texts == b.m_texts && (a.m_flags & made) == (b.m_flags & made))
        return true;
    // Two library items with one id: the same name, and the same url exactly
    // when their folders are the same.
    if (a.m_flags & b.m_flags & MediaItem::libraryFlag)
        return (a.m_flags & made) == (b.m_flags & made) && a.m_texts->url == b.m_texts->url;
    return a.url() == b.url() && a.name() == b.name() && a.ratingKey() == b.ratingKey();
}

size_t qHash(const MediaItem& item, size_t seed) noexcept
{
    // An absent date or key hashes apart from every present one.
    const std::optional<QDateTime> date = item.date();
    const std::optional<QString> ratingKey = item.ratingKey();
    return qHashMulti(seed, item.id(), item.url(), item.name(), item.isVideo(), date.has_value(),
                      date.value_or(QDateTime()), item.alert(), ratingKey.has_value(), ratingKey.value_or(QString()));
}

} // namespace quorvel
