#pragma once
// Compares the items of a scanned card with the library's files by name,
// size and place (never by content) and names the library files worth a
// byte comparison.
#include "core/LibraryFile.h"
#include "core/RelativePath.h"
#include "ingest/CardScanner.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>
#include <cstddef>
#include <optional>

namespace kelvast {

/// The verdict for one card item.
struct ImportCheckResult {
    enum class Case {
        /// The library holds this file at `path`.
        alreadyThere,
        /// The library holds a file of this name but another size at `path`.
        nameClash,
        /// The library lacks the file, or the item is blocked.
        missing,
    };
    Case which = Case::missing;
    CardItem item;
    /// The library path (`at:` / `with:`); absent for `missing`.
    std::optional<RelativePath> path;

    static ImportCheckResult alreadyThere(CardItem item, RelativePath at);
    static ImportCheckResult nameClash(CardItem item, RelativePath with);
    static ImportCheckResult missing(CardItem item);

    bool isAlreadyThere() const { return which == Case::alreadyThere; }
    bool operator==(const ImportCheckResult&) const = default;
};
size_t qHash(const ImportCheckResult& result, size_t seed = 0);

struct ImportCheck {
    ImportCheck() = delete;

    struct Summary {
        qint64 alreadyThere = 0;
        qint64 missing = 0;
        qint64 nameClashes = 0;
        Summary() = default;
        Summary(qint64 alreadyThere, qint64 missing, qint64 nameClashes)
            : alreadyThere(alreadyThere), missing(missing), nameClashes(nameClashes)
        {}
        explicit Summary(const QList<ImportCheckResult>& results);
        bool operator==(const Summary&) const = default;
    };

    /// The library files grouped by size, built once and asked for many
    /// card items (a lookup per item instead of a pass over the library).
    class SizeIndex {
    public:
        explicit SizeIndex(const QList<LibraryFile>& library);
        /// Library paths that may hold the same file, best first.
        QList<RelativePath> candidates(const CardItem& item) const;

    private:
        const QList<LibraryFile>* m_library;
        QHash<qint64, QList<qsizetype>> m_bySize;
    };

    /// A quick test whether a file name can have one of a set of name
    /// identities (or a numbered form of one): plain ASCII names are hashed
    /// case-insensitively in place, so most library files are passed over
    /// without building their identity. Never says no wrongly.
    class NameFilter {
    public:
        explicit NameFilter(const QSet<QString>& identities);
        bool mightMatch(QStringView name) const;

    private:
        QSet<size_t> m_hashes;
    };

    /// One result per item, in item order.
    static QList<ImportCheckResult> check(const QList<CardItem>& items, const QList<LibraryFile>& library,
                                          const QHash<RelativePath, RelativePath>& known);
    /// For one item; builds a size index (use SizeIndex for many items).
    static QList<RelativePath> candidates(const CardItem& item, const QList<LibraryFile>& library);

    /// Case-folded, composed form of a file name.
    static QString nameIdentity(const QString& name);
    /// "dsc0001 (2).arw" gives "dsc0001.arw"; absent for other shapes.
    static std::optional<QString> clashFreeForm(const QString& identity);
};

} // namespace kelvast
