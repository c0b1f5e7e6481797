#pragma once

// The computer's side of the exchange with the phone companion. Each run
// builds the workbench sheet from the live stores, writes it into the
// library's hidden exchange folder and, once a pairing code exists, reads
// the phone's signed inbox, notes the last contact with the paired phone,
// plans the phone's changes and applies them one after the other through the
// assignment and brand services. It then writes the sealed receipt, keeps
// the done changes in the user defaults, tells the user in one toast what
// came over and rewrites the sheet. A phone that is not paired is reported
// once per device and run.
//
// Everything the bridge decides happens on the GUI thread. The file work of
// a run (sheet, inbox and receipt) runs as one job on the pool and hands its
// result back queued; while that job or the apply task runs, a new run
// returns at once. Storing a change waits for the service's own store call,
// continued on the GUI thread.

#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/Protection/Protection.h"
#include "Quorvel/UnsplashService/UnsplashService.h"
#include "Quorvel/WindowState/WindowSheets.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"
#include "core/LibraryFile.h"
#include "ingest/CardReleaseBook.h"
#include "library/TripCatalog.h"
#include "sync/NightCheck.h"
#include "sync/NightLog.h"
#include "tasks/WorkbenchExchangeSheet.h"
#include "tasks/WorkbenchInbox.h"
#include "tasks/WorkbenchReceipt.h"
#include "workflow/CoverPicker.h"
#include "workflow/CropPlanner.h"
#include "workflow/StageSummary.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class AssignmentService;
class BrandService;
class EditedStore;

class WorkbenchBridge : public QObject {
    Q_OBJECT
public:
    using PairingKey = kelvast::tasks::WorkbenchExchange::PairingKey;
    using Sheet = kelvast::tasks::WorkbenchExchange::Sheet;
    using InboxEntry = kelvast::tasks::WorkbenchExchange::InboxEntry;
    using InboxChange = kelvast::tasks::WorkbenchExchange::InboxChange;
    using Receipt = kelvast::tasks::WorkbenchExchange::Receipt;
    using InboxCursor = kelvast::tasks::WorkbenchExchange::InboxCursor;
    using DoneMap = kelvast::tasks::WorkbenchExchange::DoneMap;
    using Plan = kelvast::tasks::WorkbenchExchange::Plan;

    /// What the bridge reads and sets on the application model.
    class Host {
    public:
        virtual ~Host() = default;
        virtual AssignmentService& assignments() = 0;
        virtual BrandService& brands() = 0;
        virtual const EditedStore& edited() = 0;
        /// The Unsplash snapshot, absent without one.
        virtual std::optional<UnsplashSnapshot> unsplashSnapshot() = 0;
        virtual bool sharesTeam() = 0;
        virtual bool hasTeam() = 0;
        /// The pairing key; reading it may make and store one.
        virtual std::optional<PairingKey> workbenchKey() = 0;
        virtual std::optional<QDateTime> lastPhone() = 0;
        virtual void setLastPhone(const QDateTime& at) = 0;
        virtual std::optional<WorkbenchDeviceRequest> untrusted() = 0;
        virtual void setUntrusted(const WorkbenchDeviceRequest& request) = 0;
        virtual void showToast(const QString& text, const QString& symbol) = 0;
    };

    /// The content of the sheet last written (or tried), where and when.
    struct Written {
        Sheet sheet;
        QString library;
        QDateTime at;
        bool operator==(const Written&) const = default;
    };

    /// What became of one change.
    struct Result {
        /// Its assignment or draft is not (yet) among the loaded ones.
        bool waiting = false;
        /// The line for the toast; only for a done change that changed something.
        std::optional<QString> note;
        static Result waits() { return {true, std::nullopt}; }
        static Result done(std::optional<QString> note = std::nullopt) { return {false, std::move(note)}; }
        bool operator==(const Result&) const = default;
    };

    /// Seconds within which an unchanged sheet for the same library is not
    /// written again and the inbox not read again.
    static constexpr qint64 skipSeconds = 60;

    explicit WorkbenchBridge(Host& host, QObject* parent = nullptr);
    ~WorkbenchBridge() override;

    /// The current time for the runs; the wall clock unless a test sets one.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    /// The sheet from the live stores at `now`, with the pairing check of
    /// the pairing key when there is one.
    Sheet sheet(const QDateTime& now);
    /// One exchange with the library: the sheet written (unless unchanged
    /// within `skipSeconds`), and with a pairing key the inbox read, the
    /// last contact noted and the changes handed to `takeInbox`. Does
    /// nothing while a run or the apply task is under way. Never fails.
    void sync(Sheet sheet, const QString& library);

    /// "Auf der SSD liegt … ohne Kopplung mit diesem Rechner …".
    static QString untrustedText(const QString& device, qint64 changes);
    /// The done map stored for the library; a wrong form counts as empty.
    DoneMap storedDone(const QString& library) const;
    /// The done changes the receipt of a run starts from: the stored maps of
    /// every library together, as the changes act on assignments and drafts
    /// that belong to no one library (a copied drive must not apply them again).
    DoneMap localDone(const QString& library) const;
    /// Stores the done map as the library's entry; the others stay.
    void rememberDone(const DoneMap& done, const QString& library);

    /// Plans the inbox, reports an unpaired phone and starts the apply task
    /// when there is anything to apply or to expire.
    void takeInbox(const QList<InboxEntry>& entries, const Receipt& receipt, const PairingKey& key,
                   const QString& library);
    /// The ids of all assignments of every scope and of all drafts.
    QSet<QUuid> knownIDs() const;
    /// Applies one change through its service; the future finishes on the
    /// GUI thread once the service stored it (or at once when nothing is stored).
    QFuture<Result> applyChange(const InboxChange& change);

    /// The portfolio lines of the snapshot; none without one.
    static QList<kelvast::tasks::WorkbenchExchange::StockLine>
    unsplashLines(const std::optional<UnsplashSnapshot>& snapshot);

    bool applying() const { return m_applying; }
    /// A run's file work is under way.
    bool working() const { return m_working; }
    const std::optional<Written>& written() const { return m_written; }
    const QSet<QString>& reportedUntrusted() const { return m_reportedUntrusted; }
    const InboxCursor& cursor() const { return m_cursor; }
    const std::optional<QString>& cursorFolder() const { return m_cursorFolder; }
    /// How often the inbox was read (for tests and the benchmark).
    int inboxReads() const { return m_inboxReads; }
    /// How often a new cursor was made.
    int cursorsMade() const { return m_cursorsMade; }

signals:
    /// A run's file work, or the apply task with its writes, ended.
    void runFinished();

private:
    struct Intake;
    struct FileRun;
    void finishRun(const FileRun& run);
    void applyNext(const std::shared_ptr<Intake>& intake);
    void finishIntake(const std::shared_ptr<Intake>& intake);
    QFuture<Result> applyAssignmentChange(const InboxChange& change);
    QFuture<Result> applyDraftChange(const InboxChange& change);
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }

    Host& m_host;
    std::function<QDateTime()> m_clock;
    std::optional<Written> m_written;
    QSet<QString> m_reportedUntrusted;
    bool m_applying = false;
    bool m_working = false;
    InboxCursor m_cursor;
    std::optional<QString> m_cursorFolder;
    int m_inboxReads = 0;
    int m_cursorsMade = 0;
};

} // namespace quorvel
