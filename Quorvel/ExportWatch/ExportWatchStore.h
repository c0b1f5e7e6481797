#pragma once

// The export watch: looks into the folders the user's editing programs
// export into, notices every new or changed photo or video there, finds the
// recording of the library it was made from and that recording's adventure,
// records every export in the export ledger and files what it recognised:
// a verified copy into the adventure's "bearbeitet" folder (when the user
// wants copies), a line on every personal assignment that uses the original,
// one notice per adventure and a toast. Nothing in an export folder is ever
// moved, renamed, changed or deleted.
//
// One store per process, on the GUI thread. It is the only writer of the
// export ledger ("exporte.json") and of the seen book ("exporte-gesehen.json"),
// both directly in the support folder. The expensive reading of a new file
// runs in one low-priority pool task; the copies run on the pool as well.
// Neither touches the store: they hand values back to the check.

#include "core/EditSignals.h"
#include "core/PerceptualHash.h"
#include "core/PixelSize.h"
#include "core/RelativePath.h"
#include "core/VersionMatcher.h"
#include "library/EditedVersionIndex.h"
#include "library/TripCatalog.h"
#include "tasks/ExportLedger.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class AssignmentService;
class EditedStore;
class LibraryStore;
class Protection;
class WorkflowStore;

/// What the export watch reads and uses of the application model; the model
/// provides it.
class ExportWatchModel {
public:
    /// The model object, held weakly.
    virtual QObject* exportWatchModelObject() = 0;
    virtual LibraryStore& library() = 0;
    virtual Protection& protection() = 0;
    virtual EditedStore& edited() = 0;
    virtual WorkflowStore& workflow() = 0;
    virtual AssignmentService& assignments() = 0;
    virtual void showToast(const QString& text, const QString& symbol, bool undoable) = 0;

protected:
    ~ExportWatchModel() = default;
};

/// The export watch's model over the stores it reads and the toast it shows;
/// the central model builds it over its own services, which outlive it.
class ExportWatchLinks : public QObject, public ExportWatchModel {
    Q_OBJECT
public:
    struct Links {
        LibraryStore& library;
        Protection& protection;
        EditedStore& edited;
        WorkflowStore& workflow;
        AssignmentService& assignments;
        std::function<void(const QString& text, const QString& symbol, bool undoable)> showToast;
    };

    explicit ExportWatchLinks(Links links) : m_links(std::move(links)) {}

    QObject* exportWatchModelObject() override { return this; }
    LibraryStore& library() override { return m_links.library; }
    Protection& protection() override { return m_links.protection; }
    EditedStore& edited() override { return m_links.edited; }
    WorkflowStore& workflow() override { return m_links.workflow; }
    AssignmentService& assignments() override { return m_links.assignments; }
    void showToast(const QString& text, const QString& symbol, bool undoable) override
    {
        if (m_links.showToast)
            m_links.showToast(text, symbol, undoable);
    }

private:
    Links m_links;
};

class ExportWatchStore : public QObject {
    Q_OBJECT
public:
    /// The files already looked at, by the path text the folder listing gave.
    /// Entries are added or overwritten, never removed.
    struct Seen {
        struct Entry {
            /// 0 when the size could not be read.
            qint64 size = 0;
            /// Seconds since 1970; absent when the time could not be read.
            std::optional<double> modified;
            bool operator==(const Entry&) const = default;
        };
        QHash<QString, Entry> files;
        bool operator==(const Seen&) const = default;
    };

    /// What was read of one export file.
    struct ExportFacts {
        /// The content digest of the whole file.
        std::optional<QString> digest;
        std::optional<kelvast::PixelSize> pixels;
        std::optional<QDateTime> captured;
        /// Seconds; read for videos only.
        std::optional<double> duration;
        bool operator==(const ExportFacts&) const = default;
    };

    /// One recognised export, handed to the filing.
    struct Found {
        QString url;
        kelvast::EditedVersion record;
        /// The adventure that holds the original.
        kelvast::Trip trip;
    };

    /// A file the seen book does not know in its current state.
    struct NewFile {
        QString path;
        Seen::Entry entry;
        bool operator==(const NewFile&) const = default;
    };

    /// The facts of one new file as the reading hands them back.
    struct Read {
        NewFile file;
        /// False while the file is still being written: it is neither
        /// recorded nor marked seen, and the next check looks again.
        bool settled = true;
        /// Absent when its name is no usable file name.
        std::optional<kelvast::EditedVersionBuilder::Input> input;
        ExportFacts facts;
    };

    /// The readers the facts are read with, on a pool thread; replaceable in tests.
    struct Readers {
        std::function<kelvast::EditSignals(const QString& file)> signals_;
        std::function<std::optional<kelvast::PerceptualHash>(const QString& file)> hash;
        /// The content digest; absent when the file cannot be read.
        std::function<std::optional<QString>(const QString& file)> digest;
        std::function<std::optional<kelvast::PixelSize>(const QString& file)> pixels;
        std::function<std::optional<QDateTime>(const QString& file)> captured;
        std::function<std::optional<double>(const QString& file)> duration;

        /// The metadata reader, the perceptual hasher, the fingerprinter, the
        /// pixel size, metadata and video readers.
        static Readers standard();
    };
    using Clock = std::function<QDateTime()>;

    /// What the folder panel shows: folders only, several at a time, no new
    /// folders, the accept label and the message, opened at `startFolder`.
    struct FolderPanel {
        QString startFolder;
        QString message;
        QString prompt;
        bool operator==(const FolderPanel&) const = default;
    };
    /// Shows the panel and answers the chosen folders; empty when cancelled.
    using FolderPicker = std::function<QStringList(const FolderPanel&)>;

    /// A file counts as written to its end only when its modification time
    /// lies at least this many seconds in the past.
    static constexpr double settleSeconds = 10;
    /// The loop checks again this long after a check ended.
    static constexpr int loopMilliseconds = 60'000;

    /// From the user defaults and the two support files, with the standard
    /// readers and the system clock.
    explicit ExportWatchStore(QObject* parent = nullptr);
    ExportWatchStore(Readers readers, Clock clock, QObject* parent = nullptr);
    ~ExportWatchStore() override;

    // --- State ------------------------------------------------------------

    /// The watched folders in the order they were added.
    const QStringList& folders() const { return m_folders; }
    bool copiesIntoLibrary() const { return m_copiesIntoLibrary; }
    /// Writes "exportCopyIntoLibrary" on every call.
    void setCopiesIntoLibrary(bool copies);
    /// The summary of the last check that recognised something.
    const std::optional<QString>& lastReport() const { return m_lastReport; }
    /// Set while a check runs past its preconditions.
    bool isChecking() const { return m_isChecking; }
    const kelvast::tasks::ExportLedger& ledger() const { return m_ledger; }
    /// Watched folders that overlap the library or the backup folder now.
    const QStringList& paused() const { return m_paused; }
    const Seen& seen() const { return m_seen; }

    /// The ledger's exports no assignment of the board plans yet.
    virtual qint64 unplannedExports() const;

    // --- Running ------------------------------------------------------------

    /// Keeps the model weakly, checks again on every activation of the
    /// application and starts the loop: a check now, then one 60 seconds
    /// after each check ended. Called once.
    virtual void start(ExportWatchModel* model);
    /// One pass of the watch; the future finishes when it is done. Returns at
    /// once without a model, during another check or when a precondition
    /// fails (at least one folder, a ready library with a folder, a ready
    /// edited-versions store).
    QFuture<void> check();
    /// Runs a check from the event loop, if the store still exists then.
    void checkSoon();

    // --- Folders ------------------------------------------------------------

    /// The refusal when the folder overlaps the library or the backup folder.
    std::optional<QString> problem(const QString& folder) const;
    /// The watched folders that may be read now; keeps `paused` and the pause
    /// notices current.
    QStringList usableFolders();
    /// Appends the standardised folder and checks soon; a folder already
    /// watched changes nothing, an overlapping one is refused with a notice.
    void add(const QString& folder);
    void remove(const QString& folder);
    /// Lets the user pick folders in the folder panel and adds them.
    void chooseFolders();
    /// The panel this store's `chooseFolders` uses; none set: the standard one.
    void setPicker(FolderPicker picker) { m_picker = std::move(picker); }
    /// The standard panel, installed by the window side at start.
    static void setStandardPicker(FolderPicker picker);

    // --- The ledger -----------------------------------------------------------

    /// Opens the posting window 14 days before `at`, once.
    void startPosting(const QDateTime& at);
    /// Keeps the exports of these content hashes out of the new exports for
    /// good and writes the ledger (only while this instance holds the
    /// support folder's lock; a failed write becomes a window notice).
    void markNeverPost(const QStringList& hashes);
    /// Where a ledger reference lies now; absent when the model or the
    /// library folder is gone, no watched folder has its root or the path
    /// would leave the folder.
    std::optional<QString> url(const kelvast::tasks::ExportRef& ref) const;

    // --- Steps of a check -------------------------------------------------------

    /// The media files of the folders whose size or modification time the
    /// seen book does not hold, in folder and listing order.
    QList<NewFile> newFiles(const QStringList& folders) const;
    /// Reads the facts of the new files (off the GUI thread). A file that
    /// changed meanwhile or was modified less than `settleSeconds` before
    /// `now` comes back unsettled with nothing read.
    static QList<Read> readFacts(const QList<NewFile>& files, const Readers& readers, const QDateTime& now);
    /// Writes one export into the ledger (nothing without a digest or a
    /// watched folder above it).
    void record(const QString& url, const ExportFacts& facts, const std::optional<kelvast::RelativePath>& original,
                const std::optional<kelvast::Trip>& trip);

    // --- Filing ---------------------------------------------------------------

    /// Copies the found exports into "bearbeitet" of their adventures, one
    /// adventure after the other; the future carries how many were copied.
    QFuture<qint64> copyIntoLibrary(const QList<Found>& found, const QString& library);
    /// Notes every found export on the personal assignments using its
    /// original, one after the other; failures go to the service's message.
    QFuture<void> linkAssignments(const QList<Found>& found);
    /// One notice per adventure, the summary in `lastReport` and as a toast.
    void report(const QList<Found>& found, qint64 copied);
    /// The export's path below `root`, when it lies there.
    static std::optional<kelvast::RelativePath> exportPath(const QString& file, const std::optional<QString>& root);

    /// "exporte-gesehen.json" and "exporte.json" in the support folder.
    static QString seenFile();
    static QString ledgerFile();
    /// "watchedExportFolders" and "exportCopyIntoLibrary".
    static QString foldersKey();
    static QString copyKey();
    /// The refusal of an overlapping folder.
    static QString overlapMessage();

signals:
    void foldersChanged();
    void copiesIntoLibraryChanged();
    void lastReportChanged();
    void isCheckingChanged();
    void ledgerChanged();
    void pausedChanged();

private:
    template <typename T> void assign(T& member, const T& value, void (ExportWatchStore::*changed)())
    {
        if (member == value)
            return;
        member = value;
        emit(this->*changed)();
    }
    struct Running;
    struct Copying;
    struct Linking;

    ExportWatchModel* liveModel() const;
    void setFolders(const QStringList& folders);
    void setChecking(bool checking);
    void saveFolders() const;
    void saveLedger() const;
    void saveSeen() const;
    /// After the facts: records, ledger, seen book, then the filing.
    void recognise(const std::shared_ptr<Running>& running, const QList<Read>& read);
    void file(const std::shared_ptr<Running>& running);
    /// Ends a running check and schedules the next pass of the loop.
    void finish(const std::shared_ptr<Running>& running);
    void restartLoop();
    void copyNext(const std::shared_ptr<Copying>& copying);
    void linkNext(const std::shared_ptr<Linking>& linking);

    Readers m_readers;
    Clock m_clock;
    FolderPicker m_picker;

    QStringList m_folders;
    bool m_copiesIntoLibrary = false;
    std::optional<QString> m_lastReport;
    bool m_isChecking = false;
    ExportWatchModel* m_model = nullptr;
    QPointer<QObject> m_modelObject;
    Seen m_seen;
    QTimer m_loop;
    bool m_started = false;
    kelvast::tasks::ExportLedger m_ledger;
    QStringList m_paused;
    QSet<QString> m_announcedPause;
};

} // namespace quorvel
