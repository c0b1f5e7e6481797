/*
 * Keeps a list of searchable items in memory and mirrors it in a JSON file. load() fills the list
 * from disk; replace() writes the new file first and swaps the list only when that worked. Both
 * announce a new list by raising the generation and emitting changed(). One mutex guards the list,
 * the generation and the write flag; it is released before the file is written and before the
 * signal is sent, so readers don't wait for the disk and slots may call back in.
 */
#include "platform/SearchIndex.h"

#include "platform/AppFolders.h"
#include "platform/OwnFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QSet>

#include <cerrno>

namespace kelvast::platform {

SearchIndex::SearchIndex(const QString& folder, QObject* parent) : QObject(parent), m_folder(folder)
{}

SearchIndex& SearchIndex::standard()
{
    // Created once, even if several threads ask first at the same time, and not deleted, so
    // references stay valid through the process's exit.
    static SearchIndex* index = [] {
        auto* made = new SearchIndex(AppFolders::caches());
        made->load();
        return made;
    }();
    return *index;
}

QString SearchIndex::path() const
{
    return QDir(m_folder).filePath(fileName);
}

// Climbs until something exists: for "/a/b/c" with only "/a" present, "/a" decides. An existing
// plain file on the way gives false. At the root a path is its own parent, which ends the loop.
bool SearchIndex::isIndexingAvailable() const
{
    // The folder, or the nearest folder above it that exists, must be writable.
    QString at = m_folder;
    while (!at.isEmpty()) {
        const QFileInfo info(at);
        if (info.exists())
            return info.isDir() && info.isWritable();
        const QString up = info.absolutePath();
        if (up == at)
            break;
        at = up;
    }
    return false;
}

bool SearchIndex::writes() const
{
    QMutexLocker lock(&m_mutex);
    return m_writes;
}

void SearchIndex::setWrites(bool writes)
{
    QMutexLocker lock(&m_mutex);
    m_writes = writes;
}

void SearchIndex::load()
{
    QByteArray bytes;
    QList<SearchItem> read;
    // A cap keeps a damaged or foreign file from filling the memory.
    if (readRegularFile(path(), bytes, 256LL * 1024 * 1024) == 0)
        read = decode(bytes).value_or(QList<SearchItem>());
    {
        QMutexLocker lock(&m_mutex);
        // Reloading identical contents leaves the generation alone and sends no signal, so
        // listeners don't rebuild for nothing.
        if (read == m_items)
            return;
        m_items = std::move(read);
        ++m_generation;
    }
    // Sent after the lock's scope has closed: the mutex is not recursive, so a directly connected
    // slot that calls items() would otherwise deadlock.
    emit changed();
}

QList<SearchItem> SearchIndex::items() const
{
    QMutexLocker lock(&m_mutex);
    return m_items;
}

quint64 SearchIndex::generation() const
{
    QMutexLocker lock(&m_mutex);
    return m_generation;
}

int SearchIndex::replace(const QStringList& domains, const QList<SearchItem>& items)
{
    QList<SearchItem> next;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_writes)
            return EPERM;
        // Kept items stay in their order and the new ones go to the end: domains a, b, a with "a"
        // replaced by one item x leaves b, x. An empty `items` just deletes the domains.
        const QSet<QString> dropped(domains.begin(), domains.end());
        for (const SearchItem& item : m_items)
            if (!dropped.contains(item.domain))
                next.append(item);
    }
    next.append(items);
    if (const int error = writeFileAtomically(path(), encode(next), 0600))
        return error;
    {
        QMutexLocker lock(&m_mutex);
        m_items = std::move(next);
        ++m_generation;
    }
    emit changed();
    return 0;
}

QByteArray SearchIndex::encode(const QList<SearchItem>& items)
{
    QJsonArray list;
    for (const SearchItem& item : items) {
        QJsonObject object{
            {QStringLiteral("identifier"), item.identifier},
            {QStringLiteral("domain"), item.domain},
            {QStringLiteral("title"), item.title},
            {QStringLiteral("displayName"), item.displayName},
            {QStringLiteral("contentDescription"), item.contentDescription},
            {QStringLiteral("keywords"), QJsonArray::fromStringList(item.keywords)},
            {QStringLiteral("contentType"), item.contentType},
        };
        // The key is left out when there is no thumbnail, and decode() turns a missing key back
        // into none, so an item survives the round trip unchanged.
        if (item.thumbnail)
            object.insert(QStringLiteral("thumbnail"), *item.thumbnail);
        list.append(object);
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("items"), list}}).toJson(QJsonDocument::Compact);
}

// Strict about the structure and lenient about details. One entry that is not an object, or lacks
// a string identifier or domain, rejects the whole file. Other missing texts fall back to a
// default, and keywords that are not strings are skipped.
std::optional<QList<SearchItem>> SearchIndex::decode(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue list = document.object().value(QStringLiteral("items"));
    if (!list.isArray())
        return std::nullopt;
    QList<SearchItem> items;
    for (const QJsonValue& value : list.toArray()) {
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject object = value.toObject();
        const auto text = [&object](const char* key) -> std::optional<QString> {
            const QJsonValue member = object.value(QLatin1String(key));
            if (!member.isString())
                return std::nullopt;
            return member.toString();
        };
        SearchItem item;
        const std::optional<QString> identifier = text("identifier");
        const std::optional<QString> domain = text("domain");
        if (!identifier || !domain)
            return std::nullopt;
        item.identifier = *identifier;
        item.domain = *domain;
        item.title = text("title").value_or(QString());
        item.displayName = text("displayName").value_or(QString());
        item.contentDescription = text("contentDescription").value_or(QString());
        for (const QJsonValue& keyword : object.value(QStringLiteral("keywords")).toArray())
            if (keyword.isString())
                item.keywords.append(keyword.toString());
        item.contentType = text("contentType").value_or(QStringLiteral("generic"));
        item.thumbnail = text("thumbnail");
        items.append(std::move(item));
    }
    return items;
}

} // namespace kelvast::platform
