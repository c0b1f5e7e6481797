#pragma once

// Remembered folder grants: under a key per place (library, backup disk,
// export folder, …) a bookmark of the folder the user picked is kept, turned
// back into a folder path later, renewed when stale, and a picked folder is
// judged against the folder that was asked for.
//
// The logic here is pure; the storage of the bookmark bytes (`GrantStore`)
// and the making and resolving of bookmarks (`FolderBookmarks`) come in
// through two interfaces. On Linux a bookmark is the absolute path plus the
// device and inode numbers of the folder (see PathBookmarks.h), and the
// bytes are kept in the user defaults under "grant." and the place key.

#include "core/KelvastError.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace kelvast {

namespace platform {
class Defaults;
}

class GrantStore {
public:
    virtual ~GrantStore() = default;
    /// The bookmark bytes stored under `key`, or absent.
    virtual std::optional<QByteArray> load(const QString& key) = 0;
    /// Stores the bytes under `key`; absent bytes remove the entry.
    virtual void save(const std::optional<QByteArray>& bytes, const QString& key) = 0;
};

class FolderBookmarks {
public:
    struct Resolved {
        QString path;
        bool isStale = false;
        bool operator==(const Resolved&) const = default;
    };
    virtual ~FolderBookmarks() = default;
    /// The folder the bookmark leads to; throws (a KelvastError) when it
    /// cannot be resolved.
    virtual Resolved resolve(const QByteArray& bookmark) = 0;
    /// New bookmark bytes for `folder`; throws when the system refuses.
    virtual QByteArray bookmark(const QString& folder, bool readOnly) = 0;
};

/// The user defaults as grant store: the bytes live under "grant." + key.
class DefaultsGrantStore : public GrantStore {
public:
    explicit DefaultsGrantStore(platform::Defaults& defaults) : m_defaults(defaults) {}
    static QString defaultsKey(const QString& key) { return QStringLiteral("grant.") + key; }
    std::optional<QByteArray> load(const QString& key) override;
    void save(const std::optional<QByteArray>& bytes, const QString& key) override;

private:
    platform::Defaults& m_defaults;
};

class FolderGrant {
public:
    /// The outcome of resolving a stored grant.
    struct Resolution {
        enum class Kind {
            granted, // leads to the wanted folder or one containing it
            elsewhere, // leads to another folder, or to the root
            missing, // nothing stored under the key
            unreachable, // stored, but it cannot be resolved
        };
        Kind kind = Kind::missing;
        /// The resolved folder for `granted` and `elsewhere`; empty otherwise.
        QString path;

        static Resolution granted(QString path) { return {Kind::granted, std::move(path)}; }
        static Resolution elsewhere(QString path) { return {Kind::elsewhere, std::move(path)}; }
        static Resolution missing() { return {Kind::missing, {}}; }
        static Resolution unreachable() { return {Kind::unreachable, {}}; }

        bool operator==(const Resolution& other) const
        {
            if (kind != other.kind)
                return false;
            return (kind != Kind::granted && kind != Kind::elsewhere) || path == other.path;
        }
    };

    /// The error of `remember`: the folder is the root of the file system.
    class Problem : public ErrorBase<Problem> {
    public:
        enum class Case { root };
        explicit Problem(Case c = Case::root) : m_case(c) {}
        Case problemCase() const { return m_case; }
        QString message() const override;

    private:
        Case m_case;
    };

    /// How a picked folder relates to the wanted one.
    enum class Pick {
        exact, // the wanted folder itself
        covers, // a folder that contains the wanted one
        different, // neither
        root, // the root of the file system
    };

    FolderGrant(GrantStore& store, FolderBookmarks& bookmarks) : m_store(&store), m_bookmarks(&bookmarks) {}

    GrantStore& store() const { return *m_store; }
    FolderBookmarks& bookmarks() const { return *m_bookmarks; }

    /// Stores a bookmark of `folder` under `key`. Throws Problem for the
    /// root (nothing is stored) and passes the bookmark's error on.
    void remember(const QString& folder, const QString& key, bool readOnly) const;
    /// Removes the entry under `key`.
    void forget(const QString& key) const;
    /// Resolves the grant under `key` against the path the place should
    /// have; a stale bookmark that still fits is renewed (`readOnly` for the
    /// new one). Never throws.
    Resolution resolve(const QString& key, const QString& expectedPath, bool readOnly) const;

    /// Judges a picked folder against the wanted path, comparing normal
    /// forms as text (case counts; composed and decomposed letters agree).
    static Pick judge(const QString& picked, const QString& wanted);

    /// The normal form of a path: "." components removed, ".." resolved,
    /// no trailing "/" (the root stays "/").
    static QString normalForm(const QString& path);

    bool operator==(const FolderGrant&) const = default;

private:
    GrantStore* m_store;
    FolderBookmarks* m_bookmarks;
};

QString toString(FolderGrant::Pick pick);

} // namespace kelvast
