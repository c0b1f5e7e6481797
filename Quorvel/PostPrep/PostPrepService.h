#pragma once

// Post preparation of the library's recordings: for a video the strongest
// still as a cover and the best second to open it with, for a photo or a
// video one crop per aspect format around the subject, and the crops the
// user set by hand. Every result is tied to the size and modification time
// of its file and kept per library in the support file "posting", so a
// recording is analysed once per version and the result survives restarts.
//
// Lives on the GUI thread. Durations, frames, grey grids, thumbnails and the
// subject search run on the shared pool; the small measurements of the grey
// grids and the crop planning run here. Keys are library-relative paths; a
// cover search runs under the path, a crop search under "crop:" + path.

#include "Quorvel/LibraryStore/MediaItem.h"
#include "Quorvel/PostPrep/PostPrepModel.h"
#include "core/LibraryFile.h"
#include "core/UnitRect.h"
#include "files/VideoFrameSampler.h"
#include "workflow/CoverPicker.h"
#include "workflow/CropPlanner.h"
#include "workflow/FileStamp.h"

#include <QFuture>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPromise>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace quorvel {

class PostPrepService : public QObject, public PostPrepModel {
    Q_OBJECT
public:
    /// Hand-set crops of one file, by format id ("9:16").
    using ChosenCrops = QHash<QString, kelvast::UnitRect>;

    /// The persistent caches of one library.
    struct Stored {
        kelvast::FileStampCache<kelvast::CoverSuggestion> covers;
        kelvast::FileStampCache<kelvast::CropProposal> crops;
        kelvast::FileStampCache<ChosenCrops> chosenCrops;
        bool operator==(const Stored&) const = default;

        /// {"covers": …, "crops": …, "chosenCrops": …}.
        kelvast::Json toJson() const;
        /// A missing key gives an empty cache; a value that does not decode
        /// throws DecodingError.
        static Stored fromJson(const kelvast::Json& value);
    };

    /// What the searches read files with; blocking, called on the pool.
    struct Readers {
        std::function<std::optional<double>(const QString& path)> duration;
        std::function<QList<kelvast::VideoFrameSampler::Frame>(const QString& path, const QList<double>& times,
                                                               int maxSide, std::stop_token stop)>
            frames;
        std::function<QImage(const QString& path, int maxPixel)> thumbnail;
        std::function<std::optional<kelvast::UnitRect>(const QImage& image)> subject;

        /// The FFmpeg sampler, the image analyser and the subject finder.
        static Readers system();
    };

    explicit PostPrepService(QObject* parent = nullptr);
    /// Running searches end before their next frame and store nothing.
    ~PostPrepService() override;

    void setReaders(Readers readers);

    /// Binds the posting file of the library folder; with the bound one
    /// nothing happens, with another the caches are read from its file and
    /// the display maps emptied.
    void setRoot(const QString& root);
    /// Forgets the stored results of files no longer listed; writes only
    /// when something went. A list of more than `pruneInPlaceUpTo` files is
    /// looked through on the pool and the results go when it is back, unless
    /// another library was bound meanwhile; a result stored again meanwhile
    /// stays. The future finishes when the prune is done.
    QFuture<void> prune(const QString& root, const QList<kelvast::LibraryFile>& files);
    /// After a load of the library's file list: binds the library and prunes
    /// with the list, but only when `complete` (a whole scan of a library
    /// that is there); a partial list keeps every stored result.
    QFuture<void> load(const QString& folder, const QList<kelvast::LibraryFile>& files, bool complete = true);

    /// The longest list a prune looks through on the calling thread.
    static constexpr qsizetype pruneInPlaceUpTo = 2000;

    /// The keys of the searches in progress.
    QSet<QString> working() const override { return m_working; }
    /// The cover suggestion of the video at the path, when shown or found.
    std::optional<kelvast::CoverSuggestion> coverSuggestion(const QString& key) const override;
    /// The crop proposal with the hand-set crops laid over it; none without
    /// a proposal, even when hand-set crops exist.
    std::optional<kelvast::CropProposal> cropProposal(const QString& key) const override;
    bool hasChosenCrop(const QString& key, const QString& format) const override;

    /// Fills the crop proposal of the item from the store or by a search.
    void proposeCrops(const MediaItem& item, const QString& folder) override { requestCrops(item, folder); }
    /// Fills the cover suggestion of a video from the store or by a search.
    void suggestCover(const MediaItem& item, const QString& folder) override { requestCover(item, folder); }
    /// The same, finished when the value is known or the search has ended;
    /// every caller of one running search gets the same future.
    QFuture<void> requestCover(const MediaItem& item, const QString& root);
    QFuture<void> requestCrops(const MediaItem& item, const QString& root);

    /// Remembers a hand-set crop of one format and writes the file.
    void setCrop(const kelvast::UnitRect& rect, const QString& format, const MediaItem& item,
                 const QString& folder) override;
    /// Forgets the hand-set crop of one format (the computed one shows
    /// again) and writes the file.
    void resetCrop(const QString& format, const MediaItem& item, const QString& folder) override;

    // The state, as the views and tests read it.
    const QHash<QString, kelvast::CoverSuggestion>& covers() const { return m_covers; }
    const QHash<QString, kelvast::CropProposal>& proposals() const { return m_proposals; }
    const QHash<QString, ChosenCrops>& chosenCrops() const { return m_chosenCrops; }
    const Stored& stored() const { return m_stored; }
    const std::optional<QString>& storeURL() const { return m_storeURL; }

    /// Size and modification time (with nanoseconds) of a file; none when it
    /// is no readable regular file.
    static std::optional<kelvast::FileStamp> fileStamp(const QString& path);
    /// The search key of a crop search.
    static QString cropKey(const QString& path) { return QStringLiteral("crop:") + path; }

    QObject* postPrepObject() override { return this; }
    bool searchesCrops(const QString& path) const override { return working().contains(cropKey(path)); }
    void connectProposalChanges(QObject* context, std::function<void()> changed) override;
    void connectSearchChanges(QObject* context, std::function<void()> changed) override;
    void connectCoverChanges(QObject* context, std::function<void()> changed) override;

signals:
    /// A crop proposal or a hand-set crop was added, changed or removed.
    void proposalsChanged();
    /// A search started or ended (`working` changed).
    void workingChanged();
    /// A cover suggestion was added, changed or removed.
    void coversChanged();

private:
    QFuture<void> run(const QString& key, const std::function<void(std::shared_ptr<QPromise<void>>)>& work);
    void searchCover(const QString& url, const QString& path, const kelvast::FileStamp& stamp,
                     std::shared_ptr<QPromise<void>> done);
    void searchCrops(const QString& url, bool isVideo, const QString& path, const kelvast::FileStamp& stamp,
                     std::shared_ptr<QPromise<void>> done);
    void write();
    void clearDisplay();
    /// Removes the entries under `stale` that are still those of `before`.
    void applyPrune(const QSet<QString>& stale, const Stored& before);

    Readers m_readers;
    QHash<QString, kelvast::CoverSuggestion> m_covers;
    QHash<QString, kelvast::CropProposal> m_proposals;
    QHash<QString, ChosenCrops> m_chosenCrops;
    QSet<QString> m_working;
    QHash<QString, QFuture<void>> m_running;
    Stored m_stored;
    std::optional<QString> m_storeURL;
    std::stop_source m_stop;
};

} // namespace quorvel
