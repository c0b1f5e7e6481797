#pragma once

// What a directory entry is to the organize assistant, decided from its name
// alone, and a small table keyed by that kind for per-folder tallies.

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>

namespace kelvast {

enum class OrganizeKind {
    /// Camera raw photo.
    rawPhoto,
    /// Finished photo file (JPEG, HEIC, TIFF).
    photo,
    video,
    audio,
    /// Exported DaVinci Resolve project file.
    davinciProject,
    /// DaVinci Resolve project archive (a folder).
    davinciArchive,
    /// DaVinci Resolve cache or proxy folder (a folder).
    davinciCache,
    lightroomCatalog,
    /// Lightroom Classic previews or catalog data.
    lightroomPreviews,
    /// Zipped Lightroom Classic catalog backup.
    lightroomBackup,
    /// Sidecar file next to a recording.
    sidecar,
    /// Camera proxy or thumbnail file.
    proxy,
    /// A Photos library package (a folder).
    photosLibrary,
    /// Office or text document.
    document,
    /// Anything else, including screenshots, messenger images and stock downloads.
    other,
};

inline constexpr std::size_t organizeKindCount = 15;

/// The raw value: the case name ("rawPhoto", "davinciProject", …).
QString toString(OrganizeKind kind);
inline size_t qHash(OrganizeKind kind, size_t seed = 0) noexcept
{
    return ::qHash(int(kind), seed);
}

namespace organizekind {

/// Exactly the raw values; absent for any other text.
std::optional<OrganizeKind> fromString(const QString& rawValue);
/// Every kind in declaration order.
const std::array<OrganizeKind, organizeKindCount>& allCases();

/// The kind of one directory entry from its last path component alone;
/// absent when the entry is not classified (a hidden name, an ordinary
/// folder). A file is always classified unless hidden. Names are compared
/// after the full Unicode lower-case mapping. Pure; safe on any thread.
std::optional<OrganizeKind> classify(QStringView name, bool isDirectory);

/// The full Unicode lower-case mapping of a name (unicode::lowercase),
/// without a trip through ICU for names of plain ASCII.
QString lowered(QStringView name);

/// The text after the last "." of a name; empty when there is none.
QStringView extension(QStringView name);

} // namespace organizekind

/// A dictionary from OrganizeKind to a number, kept as a fixed array: a kind
/// is either present with its value or absent, as in a hash map, so two
/// tables are equal exactly when they hold the same kinds with the same
/// values.
template <typename Value> class OrganizeKindTable {
public:
    /// The value of `kind`; 0 when absent.
    Value value(OrganizeKind kind) const { return m_values[index(kind)]; }
    bool contains(OrganizeKind kind) const { return (m_present & bit(kind)) != 0; }
    /// The value of `kind`, inserted as 0 when absent.
    Value& operator[](OrganizeKind kind)
    {
        m_present |= bit(kind);
        return m_values[index(kind)];
    }
    void insert(OrganizeKind kind, Value value) { (*this)[kind] = value; }
    void remove(OrganizeKind kind)
    {
        m_present &= std::uint16_t(~bit(kind));
        m_values[index(kind)] = Value{};
    }
    bool isEmpty() const { return m_present == 0; }
    qsizetype size() const { return qsizetype(__builtin_popcount(m_present)); }
    /// The present kinds in declaration order.
    QList<OrganizeKind> keys() const
    {
        QList<OrganizeKind> result;
        for (const OrganizeKind kind : organizekind::allCases())
            if (contains(kind))
                result.push_back(kind);
        return result;
    }

    bool operator==(const OrganizeKindTable&) const = default;

    friend size_t qHash(const OrganizeKindTable& table, size_t seed = 0) noexcept
    {
        seed = qHashMulti(seed, table.m_present);
        for (const Value& v : table.m_values)
            seed = qHashMulti(seed, v);
        return seed;
    }

private:
    static std::size_t index(OrganizeKind kind) { return std::size_t(kind); }
    static std::uint16_t bit(OrganizeKind kind) { return std::uint16_t(1u << unsigned(kind)); }

    // Absent kinds keep the value 0, so the defaulted comparison is exact.
    std::array<Value, organizeKindCount> m_values{};
    std::uint16_t m_present = 0;
};

} // namespace kelvast
