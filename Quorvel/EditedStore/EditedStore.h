#pragma once

// Which recordings of the library are edited versions, which original each
// belongs to, and the evidence behind it: the edit clues read from every
// file's metadata and the perceptual hashes of the files that needed a closer
// look. The evidence is kept per library in the support file
// "fassungen/<digest>.json", keyed by size and modification time, so a new
// build reads only the files that changed.
//
// A build runs in one low-priority pool task; a refresh with a new library
// state cancels it and starts again, once the cancelled build has saved
// what it gathered (never two builds' tables at once), unless that one is
// held in a read of a file. A cancelled or outdated result is never
// applied and never clears the index shown. Lives on the GUI thread.

#include "Quorvel/EditedStore/EditedVersionsModel.h"
#include "core/EditSignals.h"
#include "core/LibraryFile.h"
#include "core/PerceptualHash.h"
#include "core/RelativePath.h"
#include "core/VersionMatcher.h"
#include "files/EditSignalReader.h"
#include "library/EditedVersionIndex.h"
#include "library/MediaClassifier.h"
#include "library/TripCatalog.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace quorvel {

class EditedStore : public QObject, public EditedVersionsModel {
    Q_OBJECT
public:
    using Progress = EditedVersionsModel::Progress;

    /// One media file of the library as a build sees it.
    struct Entry {
        /// The adventure's folder.
        QString trip;
        kelvast::LibraryFile file;
        /// The moment of capture the library knows of the file, when any.
        std::optional<QDateTime> captured;
        bool operator==(const Entry&) const = default;
    };

    /// What a file's metadata tells about it as a possible original: the
    /// part of its edit clues that `original` hands on. Kept only for files
    /// that have any of them, so the table stays small beside the library.
    struct OriginalClues {
        std::optional<QDateTime> captured;
        std::optional<QString> cameraSerial;
        std::optional<QString> documentID;
        bool operator==(const OriginalClues&) const = default;

        /// Absent when the clues hold none of the three.
        static std::optional<OriginalClues> of(const kelvast::EditSignals& clues);
    };

    /// The result of one finished build.
    struct Built {
        kelvast::EditedVersionIndex index;
        QHash<kelvast::RelativePath, OriginalClues> clues;
        QHash<kelvast::RelativePath, kelvast::PerceptualHash> hashes;
    };

    /// The readers a build calls on pool threads; replaceable in tests.
    struct Readers {
        std::function<kelvast::EditSignalReader::Examination(const QString& file)> examine;
        std::function<std::optional<kelvast::PerceptualHash>(const QString& file)> hash;

        /// The metadata reader and the perceptual hasher.
        static Readers standard();
    };

    /// The files to hash of one adventure may be at most this far in time
    /// from an unmatched version.
    static constexpr double nearSeconds = 120;
    /// At most this many near candidates are hashed per unmatched version.
    static constexpr int nearLimit = 40;
    /// Progress is reported every this many files of the evidence pass.
    static constexpr int progressStep = 100;

    explicit EditedStore(QObject* parent = nullptr);
    explicit EditedStore(Readers readers, QObject* parent = nullptr);
    /// Cancels a running build and waits for it to save its evidence.
    ~EditedStore() override;

    QObject* editedVersionsObject() override { return this; }
    const kelvast::EditedVersionIndex& index() const override { return m_index; }
    /// The clues of the library files that have any, of the last applied build.
    const QHash<kelvast::RelativePath, OriginalClues>& originalClues() const { return m_clues; }
    /// Perceptual hashes known after the last applied build.
    const QHash<kelvast::RelativePath, kelvast::PerceptualHash>& hashes() const { return m_hashes; }
    /// Set while a build runs.
    const std::optional<Progress>& progress() const override { return m_progress; }
    void connectIndexChanges(QObject* context, std::function<void()> changed) override;
    void connectProgressChanges(QObject* context, std::function<void()> changed) override;
    /// False until the first build result is applied, then true for good.
    bool isReady() const { return m_isReady; }
    /// The key of the library state last asked for.
    const std::optional<QString>& key() const { return m_key; }
    /// The running build; not valid before the first refresh.
    const QFuture<std::optional<Built>>& task() const { return m_task; }

    /// After every change of the ready library: builds anew in the background
    /// unless the folder, scan generation and file count are the ones last
    /// asked for. Returns at once.
    virtual void refresh(const QString& root, const QList<kelvast::LibraryFile>& files,
                         const QList<kelvast::Trip>& trips, qint64 generation);

    /// The adventure's files that may be originals, photos then videos.
    QList<kelvast::OriginalCandidate> originals(const kelvast::Trip& trip) const;
    /// Absent for a file the index holds as edited.
    std::optional<kelvast::OriginalCandidate> original(const kelvast::LibraryFile& file,
                                                       const kelvast::Trip& trip) const;

    /// "<root>#<generation>#<file count>".
    static QString keyOf(const QString& root, qint64 generation, qsizetype fileCount);
    /// One entry per media file: adventures in order, photos then videos.
    static QList<Entry> entriesOf(const QList<kelvast::Trip>& trips);
    /// The support file that keeps the library's evidence.
    static QString ledgerPath(const QString& root);

    /// One build, blocking: evidence from the ledger or the readers, matching
    /// per adventure, the perceptual hashes the matching needs, the ledger
    /// saved at the end (also when cancelled). Nothing when `cancelled` said
    /// so at one of its checks (before each file, adventure and hash).
    static std::optional<Built> build(const QString& root, const QList<Entry>& entries, const QString& ledgerPath,
                                      const std::function<void(int done)>& progress,
                                      const std::function<bool()>& cancelled, const Readers& readers);

signals:
    void indexChanged();
    void progressChanged();
    void readyChanged();

protected:
    /// An equal index notifies nobody.
    void setIndex(const kelvast::EditedVersionIndex& index);
    void setProgress(const std::optional<Progress>& progress);
    void setReady(bool ready);

    bool m_isReady = false;
    kelvast::EditedVersionIndex m_index;

private:
    void finished(quint64 run, const QString& key, const QFuture<std::optional<Built>>& future);

    /// How far a build has come, for the build after it (EditedStore.cpp).
    class Turn;

    Readers m_readers;
    QHash<kelvast::RelativePath, OriginalClues> m_clues;
    QHash<kelvast::RelativePath, kelvast::PerceptualHash> m_hashes;
    std::optional<Progress> m_progress;
    std::optional<QString> m_key;
    QFuture<std::optional<Built>> m_task;
    /// The turn of the build started last.
    std::shared_ptr<Turn> m_turn;
    /// Counts refreshes that started a build; a report of an older one is dropped.
    quint64 m_run = 0;
};

} // namespace quorvel
