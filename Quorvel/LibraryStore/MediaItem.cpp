/*
 * Builds, reads, compares and hashes recordings held in one of two forms. Library items point to
 * one of four text blocks prepared by their folder and derive url, name and rating key from the id
 * on each call; other items own a block with those texts spelled out. The accessors pick the form
 * by `libraryFlag`, and equality and hash must give the same answer across both.
 */
#include "Quorvel/LibraryStore/MediaItem.h"

#include <QHashFunctions>

namespace quorvel {

MediaItem::Folder::Folder(const QString& folder)
{
    const QString prefix = folder + QLatin1Char('/');
    // The index is a bit pattern that the library item constructor repeats: bit 0 for video, bit 1
    // for a date. A dated photo takes index 2, whose flags are 8 | 4 = 12. Change both places
    // together.
    for (std::size_t kind = 0; kind < m_texts.size(); ++kind) {
        auto texts = new Texts;
        texts->url = prefix;
        texts->flags = libraryFlag | (kind & 1 ? isVideoFlag : 0) | (kind & 2 ? dateFlag : 0);
        m_texts[kind].reset(texts);
    }
}

MediaItem::MediaItem(QString id, QString url, QString name, bool isVideo, std::optional<QDateTime> date, bool alert,
                     std::optional<QString> ratingKey)
    : m_id(std::move(id)), m_date(date.value_or(QDateTime()))
{
    auto texts = new Texts;
    texts->url = std::move(url);
    texts->name = std::move(name);
    texts->ratingKey = std::move(ratingKey);
    texts->flags = (isVideo ? isVideoFlag : 0) | (alert ? alertFlag : 0) | (date ? dateFlag : 0);
    m_texts.reset(texts);
}

MediaItem::MediaItem(const Folder& folder, QString path, bool isVideo, const std::optional<QDateTime>& date)
    : m_id(std::move(path)), m_texts(folder.m_texts[(isVideo ? 1 : 0) | (date ? 2 : 0)]),
      m_date(date ? *date : QDateTime())
{}

QString MediaItem::url() const
{
    if (!m_texts)
        return {};
    return m_texts->flags & libraryFlag ? m_texts->url + m_id : m_texts->url;
}

QString MediaItem::name() const
{
    // Without a slash `lastIndexOf` gives -1, so `mid(0)` returns the whole id; for "a/b.jpg" it
    // gives 1 and the name starts at 2.
    if (flags() & libraryFlag)
        return m_id.mid(m_id.lastIndexOf(QLatin1Char('/')) + 1);
    return m_texts ? m_texts->name : QString();
}

std::optional<QDateTime> MediaItem::date() const
{
    // The flag decides, not the validity of `m_date`: a date given but invalid still comes back as
    // present.
    if (flags() & dateFlag)
        return m_date;
    return std::nullopt;
}

std::optional<QString> MediaItem::ratingKey() const
{
    if (flags() & libraryFlag)
        return m_id;
    return m_texts ? m_texts->ratingKey : std::nullopt;
}

bool operator==(const MediaItem& a, const MediaItem& b)
{
    // `libraryFlag` is left out, so an item of each form can still be equal.
    constexpr quint8 shown = MediaItem::isVideoFlag | MediaItem::alertFlag | MediaItem::dateFlag;
    const quint8 flags = a.flags();
    if ((flags & shown) != (b.flags() & shown) || a.m_id != b.m_id)
        return false;
    if ((flags & MediaItem::dateFlag) && a.m_date != b.m_date)
        return false;
    // Made with the same texts: the same fields.
    if (a.m_texts == b.m_texts)
        return true;
    // Two library items with one id: the same name and key, and the same url
    // exactly when their folders are the same.
    if (flags & b.flags() & MediaItem::libraryFlag)
        return a.m_texts->url == b.m_texts->url;
    return a.url() == b.url() && a.name() == b.name() && a.ratingKey() == b.ratingKey();
}

size_t qHash(const MediaItem& item, size_t seed) noexcept
{
    // An absent date or key hashes apart from every present one.
    const std::optional<QDateTime> date = item.date();
    // Read through the accessors, so equal items of different forms hash alike.
    const std::optional<QString> ratingKey = item.ratingKey();
    return qHashMulti(seed, item.id(), item.url(), item.name(), item.isVideo(), date.has_value(),
                      date.value_or(QDateTime()), item.alert(), ratingKey.has_value(), ratingKey.value_or(QString()));
}

} // namespace quorvel
