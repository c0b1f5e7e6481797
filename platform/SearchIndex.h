#pragma once

// The application's own search index: the searchable items of a few domains
// in one JSON file "suchindex.json" in the caches folder. The file is read at
// start and held in memory for the search window; a pass of the indexer
// deletes its domains and adds its items in one atomic replace of the file.
// Only the process that holds the single-instance lock writes.

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelvast::platform {

/// One searchable item.
struct SearchItem {
    /// Unique within the index (a deep-link text).
    QString identifier;
    QString domain;
    QString title;
    QString displayName;
    QString contentDescription;
    QStringList keywords;
    /// "generic" or "folder".
    QString contentType;
    /// The file whose picture stands for the item.
    std::optional<QString> thumbnail;

    bool operator==(const SearchItem&) const = default;
};

class SearchIndex : public QObject {
    Q_OBJECT
public:
    static inline const QString fileName = QStringLiteral("suchindex.json");

    /// The index in `folder`; nothing is read yet.
    explicit SearchIndex(const QString& folder, QObject* parent = nullptr);
    /// The index of the application, in the caches folder, read on first use.
    static SearchIndex& standard();

    QString folder() const { return m_folder; }
    QString path() const;

    /// Indexing is available when the folder can be written (or made).
    bool isIndexingAvailable() const;
    /// Whether this process writes the file (it holds the instance lock);
    /// true unless told otherwise.
    bool writes() const;
    void setWrites(bool writes);

    /// Reads the file into memory: a missing or unreadable file is an empty index.
    void load();
    /// The items in memory, in file order. Safe on any thread.
    QList<SearchItem> items() const;
    /// Counts every change of the items in memory.
    quint64 generation() const;

    /// Deletes every item of `domains` and adds `items`, then writes the
    /// file atomically. Blocking: called off the GUI thread. Returns 0, or
    /// the errno of the failed write (the items in memory are then
    /// unchanged); a process that does not write changes nothing and
    /// returns EPERM.
    int replace(const QStringList& domains, const QList<SearchItem>& items);

    /// The file's contents for `items`, and back (none when it does not read).
    static QByteArray encode(const QList<SearchItem>& items);
    static std::optional<QList<SearchItem>> decode(const QByteArray& bytes);

signals:
    /// The items in memory changed; sent from the thread that changed them.
    void changed();

private:
    QString m_folder;
    mutable QMutex m_mutex;
    QList<SearchItem> m_items;
    quint64 m_generation = 0;
    bool m_writes = true;
};

} // namespace kelvast::platform
