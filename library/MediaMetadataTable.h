#pragma once

// The capture facts of a library's photos by path, kept compactly: a small
// record a file (the capture time as a number, the camera and software
// texts as numbers of texts kept once), the paths in one list beside a table
// of their record numbers. Reads like a constant hash of paths to
// `MediaMetadata`; an iterator hands out whole values.

#include "core/MediaKind.h"
#include "core/RelativePath.h"

#include <QDateTime>
#include <QHash>
#include <QSharedDataPointer>

#include <cstddef>
#include <iterator>
#include <optional>

namespace kelvast {

class MediaMetadataTable {
    struct Data;

public:
    /// Walks the entries in the order they were first inserted. `key()` is
    /// the path as first inserted; `*it` and `it->` give the whole value,
    /// `->` pointing into the iterator, so it stays valid as long as the
    /// iterator does.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using difference_type = std::ptrdiff_t;
        using value_type = MediaMetadata;
        using pointer = const MediaMetadata*;
        using reference = MediaMetadata;

        const_iterator() = default;

        const RelativePath& key() const;
        MediaMetadata value() const { return metadata(); }
        MediaMetadata operator*() const { return metadata(); }
        const MediaMetadata* operator->() const { return &metadata(); }
        const_iterator& operator++();
        const_iterator operator++(int);
        bool operator==(const const_iterator& other) const
        {
            return m_data == other.m_data && m_index == other.m_index;
        }

    private:
        friend class MediaMetadataTable;
        const_iterator(const Data* data, qsizetype index) : m_data(data), m_index(index) {}
        // The value is made from the record when first asked for.
        const MediaMetadata& metadata() const;

        const Data* m_data = nullptr;
        qsizetype m_index = 0;
        mutable std::optional<MediaMetadata> m_metadata;
    };
    using iterator = const_iterator;
    using key_type = RelativePath;
    using mapped_type = MediaMetadata;
    using size_type = qsizetype;

    MediaMetadataTable();
    /// The same entries as `hash`, in its order.
    MediaMetadataTable(const QHash<RelativePath, MediaMetadata>& hash);
    MediaMetadataTable(const MediaMetadataTable&);
    MediaMetadataTable(MediaMetadataTable&&) noexcept;
    MediaMetadataTable& operator=(const MediaMetadataTable&);
    MediaMetadataTable& operator=(MediaMetadataTable&&) noexcept;
    ~MediaMetadataTable();

    qsizetype size() const;
    qsizetype count() const { return size(); }
    bool isEmpty() const { return size() == 0; }
    bool empty() const { return isEmpty(); }
    void reserve(qsizetype size);
    /// Gives back the room kept for more entries than there are.
    void squeeze();
    void clear();

    /// Sets the value of `path`; a path already present (by canonical
    /// equivalence) keeps its first spelling and takes the new value.
    void insert(const RelativePath& path, const MediaMetadata& metadata);

    bool contains(const RelativePath& path) const;
    /// The value of `path`, or `fallback` when it has none.
    MediaMetadata value(const RelativePath& path, const MediaMetadata& fallback = {}) const;

    const_iterator constFind(const RelativePath& path) const;
    const_iterator find(const RelativePath& path) const { return constFind(path); }
    const_iterator constBegin() const;
    const_iterator constEnd() const;
    const_iterator cbegin() const { return constBegin(); }
    const_iterator cend() const { return constEnd(); }
    const_iterator begin() const { return constBegin(); }
    const_iterator end() const { return constEnd(); }

    /// Whether both are the same table, not copied since (as
    /// `QHash::isSharedWith`); two empty tables that were never filled are.
    bool isSharedWith(const MediaMetadataTable& other) const { return d == other.d; }

    /// The same paths with equal values, whatever the order.
    bool operator==(const MediaMetadataTable& other) const;

private:
    QSharedDataPointer<Data> d;
};

} // namespace kelvast
