#pragma once

// The one place that asks the user for access to a folder, checks that the
// folder picked is the one that was meant, keeps the grant and brings kept
// grants back at start.
//
// Confined runs are recognised by the variable "APP_SANDBOX_CONTAINER_ID" in
// the environment. On Linux no system sandbox hands out folder rights, so a
// grant is a remembered folder (path plus device and inode, see
// files/PathBookmarks.h) kept in the user defaults under "grant." and its
// key; whether a folder can be read is the file system's answer. Outside a
// confined run nothing is stored or restored and a folder counts as usable
// when it exists; the open panel still works.

#include "files/FolderGrant.h"
#include "ingest/CardScanner.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class FolderAccess {
public:
    /// The outcome of a request.
    struct Answer {
        enum class Kind { granted, refused, cancelled };
        Kind kind = Kind::cancelled;
        /// `granted`: the folder picked and accepted.
        QString url;
        /// `refused`: what was meant, in German.
        QString message;

        static Answer granted(QString url) { return {Kind::granted, std::move(url), {}}; }
        static Answer refused(QString message) { return {Kind::refused, {}, std::move(message)}; }
        static Answer cancelled() { return {}; }
        bool operator==(const Answer&) const = default;
    };

    /// What the open panel shows: folders only, one at a time, no new
    /// folders, the prompt "Erlauben", the message, opened at `startFolder`.
    struct Panel {
        QString startFolder;
        QString message;
        QString prompt;
        bool operator==(const Panel&) const = default;
    };
    /// Shows the panel and answers the picked folder, or nothing when it was
    /// cancelled.
    using Picker = std::function<std::optional<QString>(const Panel&)>;
    using ReadableCheck = std::function<bool(const QString&)>;

    /// What the open panel for one file shows: files only, one at a time,
    /// no new folders, the prompt "Erlauben", the message; it opens in the
    /// file's folder with the file's name filled in, and only that file can
    /// be chosen (see OnlyThisFile).
    struct FilePanel {
        /// The standardised path of the wanted file.
        QString file;
        QString message;
        QString prompt;
        bool operator==(const FilePanel&) const = default;
    };
    /// Shows the file panel and answers the picked file, or nothing when it
    /// was cancelled.
    using FilePicker = std::function<std::optional<QString>(const FilePanel&)>;

    FolderAccess();
    ~FolderAccess();
    FolderAccess(const FolderAccess&) = delete;
    FolderAccess& operator=(const FolderAccess&) = delete;

    /// The one folder-access object, made on first use with the user
    /// defaults as grant store and path bookmarks.
    static FolderAccess& shared();

    /// The environment holds "APP_SANDBOX_CONTAINER_ID"; computed once.
    static bool isSandboxed();
    /// Tests steer the answer; nothing restores the environment's.
    static void setSandboxedForTesting(std::optional<bool> sandboxed);

    /// The home folder of the user's account entry, else the home folder
    /// Qt reports; computed once.
    static QString realHome();
    static void setRealHomeForTesting(std::optional<QString> home);

    /// Whether the file system lets this process read the path (a folder
    /// must also be enterable). Tests replace the check (root reads every
    /// folder whatever its mode).
    static bool isReadable(const QString& path);
    static void setReadableCheckForTesting(ReadableCheck check);

    /// Whether this process may write into the folder (and enter it).
    /// Tests replace the check.
    static bool isWritable(const QString& path);
    static void setWritableCheckForTesting(ReadableCheck check);

    /// Whether a folder can be used now: readable in a confined run,
    /// existing otherwise.
    static bool canRead(const QString& path);
    /// The standardised path, or its nearest existing parent; "/" when none.
    static QString nearestExisting(const QString& path);

    /// "ordner:" and the standardised path: the key of a folder grant.
    static QString defaultKey(const QString& folder);
    /// "karte:", the volume's UUID or "ohne", "|" and the volume name.
    static QString cardGrantKey(const std::optional<QString>& uuid, const QString& name);

    /// "Das ist ein anderer Ordner. Gemeint ist „<name>“." and its sibling
    /// for the root of the file system.
    static QString otherFolderMessage(const QString& wanted);
    static QString wholeDiskMessage(const QString& wanted);
    /// "Das ist eine andere Datei. Gemeint ist „<name>“."
    static QString otherFileMessage(const QString& wanted);

    /// Asks for the folder with the open panel (also outside a confined
    /// run). The folder itself or one containing it is granted (and kept
    /// when `remember`: under `key`, else the default key); another folder
    /// or the root is refused.
    Answer requestGrant(const QString& folder, const QString& message, bool readOnly, const std::optional<QString>& key,
                        bool remember);

    /// For a folder that must be written. Outside a confined run it is
    /// granted at once; so it is when its nearest existing folder can be read
    /// and written. Otherwise the folder panel opens there: the folder, one
    /// containing it (also that nearest existing one) is granted and kept
    /// for reading and writing under the default key; another folder or the
    /// root is refused.
    Answer requestWritableGrant(const QString& folder, const QString& message);

    /// For one file (the earlier version's settings file): the file panel
    /// opens at the file; only that very file is granted, any other file is
    /// refused. Nothing is kept.
    Answer requestFileGrant(const QString& file, const QString& message);

    /// Keeps a grant for the folder (confined runs only). With the default
    /// key the folder is also listed in "grantFolders" once. Failures are
    /// dropped.
    void rememberGrant(const QString& folder, bool readOnly, const std::optional<QString>& key);

    /// Confined runs: every folder of "grantFolders" that cannot be read is
    /// looked up under its grant; a grant that still leads there is opened.
    void restoreGrants();

    /// Whether a mounted volume is a camera card that can be read; a locked
    /// card in a confined run is tried again through its kept card grant.
    kelvast::CardScanner::Access cardAccess(const QString& volume, const std::optional<QString>& uuid,
                                            const QString& name);

    /// The grants opened in this run (restored folders, card grants).
    const QStringList& openedGrants() const { return m_opened; }

    /// The panel this object's `requestGrant` uses; none set: the standard one.
    void setPicker(Picker picker);
    /// The standard panel of every folder-access object, installed by the
    /// window side at start (the model shows no windows). Without one a
    /// request ends as cancelled.
    static void setStandardPicker(Picker picker);

    /// The file panel of this object's `requestFileGrant`; none set: the
    /// standard one, installed by the window side like the folder panel.
    void setFilePicker(FilePicker picker);
    static void setStandardFilePicker(FilePicker picker);

    /// The grant logic over the current standard user defaults.
    kelvast::FolderGrant grant() const;

private:
    /// The folder panel opened at `start`, its pick judged against `wanted`.
    Answer askForFolder(const QString& wanted, const QString& start, const QString& message, bool readOnly,
                        const std::optional<QString>& key, bool remember);

    std::unique_ptr<kelvast::GrantStore> m_store;
    std::unique_ptr<kelvast::FolderBookmarks> m_bookmarks;
    Picker m_picker;
    FilePicker m_filePicker;
    QStringList m_opened;
};

} // namespace quorvel
