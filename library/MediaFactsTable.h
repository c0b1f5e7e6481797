#pragma once

// The facts of an adventure's files by path, kept compactly: one small
// record a file (its capture time and a few numbers), the camera and stage
// texts once each, and a table of record numbers to find a path. Reads like
// a constant hash of paths to facts; an iterator hands out whole facts.

#include "core/RelativePath.h"
#include "library/MediaClassifier.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>

namespace kelvast {

class MediaFactsTable {
    struct Data;

public:
    /// Walks the entries in the order they were first inserted. `key()` is
    /// the path as first inserted; `*it` and `it->` give the whole facts,
    /// `->` pointing into the iterator, so it stays valid as long as the
    /// iterator does.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using difference_type = std::ptrdiff_t;
        using value_type = MediaFacts;
        using pointer = const MediaFacts*;
        using reference = MediaFacts;

        const_iterator() = default;

        const RelativePath& key() const;
        MediaFacts value() const { return facts(); }
        MediaFacts operator*() const { return facts(); }
        const MediaFacts* operator->() const { return &facts(); }
        const_iterator& operator++();
        const_iterator operator++(int);
        bool operator==(const const_iterator& other) const
        {
            return m_data == other.m_data && m_index == other.m_index;
        }

    private:
        friend class MediaFactsTable;
        const_iterator(const Data* data, qsizetype index) : m_data(data), m_index(index) {}
        // The facts are made from the record when first asked for.
        const MediaFacts& facts() const;

        const Data* m_data = nullptr;
        qsizetype m_index = 0;
        mutable std::optional<MediaFacts> m_facts;
    };
    using iterator = const_iterator;
    using key_type = RelativePath;
    using mapped_type = MediaFacts;
    using size_type = qsizetype;

    MediaFactsTable();
    MediaFactsTable(const MediaFactsTable&);
    MediaFactsTable(MediaFactsTable&&) noexcept;
    MediaFactsTable& operator=(const MediaFactsTable&);
    MediaFactsTable& operator=(MediaFactsTable&&) noexcept;
    ~MediaFactsTable();

    qsizetype size() const;
    qsizetype count() const { return size(); }
    bool isEmpty() const { return size() == 0; }
    bool empty() const { return isEmpty(); }
    void reserve(qsizetype size);
    void clear();

    /// Sets the facts of `path`; a path already present (by canonical
    /// equivalence) keeps its first spelling and takes the new facts.
    void insert(const RelativePath& path, const MediaFacts& facts);
    void emplace(const RelativePath& path, const MediaFacts& facts) { insert(path, facts); }

    bool contains(const RelativePath& path) const;
    /// The facts of `path`, or `fallback` when it has none.
    MediaFacts value(const RelativePath& path, const MediaFacts& fallback = {}) const;
    /// When `path` was recorded, without making its whole facts; absent
    /// without facts or without a capture time.
    std::optional<QDateTime> captured(const RelativePath& path) const;

    const_iterator constFind(const RelativePath& path) const;
    const_iterator find(const RelativePath& path) const { return constFind(path); }
    const_iterator constBegin() const;
    const_iterator constEnd() const;
    const_iterator cbegin() const { return constBegin(); }
    const_iterator cend() const { return constEnd(); }
    const_iterator begin() const { return constBegin(); }
    const_iterator end() const { return constEnd(); }

    /// The same paths with equal facts, whatever the order.
    bool operator==(const MediaFactsTable& other) const;

private:
    QSharedDataPointer<Data> d;
};

} // namespace kelvast
