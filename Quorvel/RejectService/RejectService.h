#pragma once

// Finds the photos of the library that look like failed shots and offers them
// as reject suggestions. Each photo is measured once per state of its file
// (image statistics of a small thumbnail, plus the platform's aesthetics
// score where there is one); the measurements are kept per library in the
// support file "rejects/<digest>.json" and judged by the reject rules. The
// service never changes, moves, deletes or rates a photo: marking a
// suggestion as reject is a rating the model sets, and "keep" only hides it.
//
// One analysis run at a time: a new run cancels the one still measuring
// (whatever that one measured so far is kept) and takes its place.
// Lives on the GUI thread; one per process, owned by the model.

#include "core/ImageStats.h"
#include "core/Json.h"
#include "core/LibraryFile.h"
#include "core/RelativePath.h"
#include "library/OrganizeRelocation.h"
#include "library/TripCatalog.h"
#include "workflow/FileStamp.h"
#include "workflow/RejectRules.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace quorvel {

class Ratings;

class RejectService : public QObject {
    Q_OBJECT
public:
    /// One measurement of a photo.
    struct Analysis {
        kelvast::ImageStats stats;
        /// The overall aesthetics score, when the platform gave one.
        std::optional<float> aesthetics;
        /// The utility-image judgement of the same analysis.
        std::optional<bool> isUtility;

        bool operator==(const Analysis&) const = default;

        /// What the reject rules look at, field by field.
        kelvast::RejectInput input() const { return {stats, aesthetics, isUtility}; }
        /// {"stats": …, "aesthetics": number, "isUtility": bool}; the last two
        /// only when present.
        kelvast::Json toJson() const;
        /// Throws DecodingError without "stats" or for a member of the wrong type.
        static Analysis fromJson(const kelvast::Json& value);
    };

    /// What the support file holds.
    struct Stored {
        kelvast::FileStampCache<Analysis> cache;
        QSet<QString> kept;

        bool operator==(const Stored&) const = default;

        /// {"cache": …, "kept": [paths]}.
        kelvast::Json toJson() const;
        /// Throws DecodingError unless both keys are there and well formed.
        static Stored fromJson(const kelvast::Json& value);
    };

    using Found = QHash<QString, QList<kelvast::RejectReason>>;
    /// Photos handled and photos to handle in the running analysis.
    using Progress = std::pair<int, int>;

    /// The work the service hands out, replaceable in tests.
    struct Environment {
        /// Measures the photo file; none when it cannot be decoded. Runs on
        /// a pool thread.
        std::function<std::optional<Analysis>(const QString& file)> measure;
        /// Writes the support file; false when it was not written.
        std::function<bool(const kelvast::Json& value, const QString& path)> save;
        /// The pause between two measured photos.
        int pauseMs = 30;

        /// The real measurement and the guarded support-file write.
        static Environment standard();
    };

    /// The real measurement: thumbnail and gray grid at 512 pixels, the
    /// statistics, then the aesthetics score.
    static std::optional<Analysis> measure(const QString& file);

    explicit RejectService(QObject* parent = nullptr);
    explicit RejectService(Environment environment, QObject* parent = nullptr);
    ~RejectService() override;

    /// Reasons per photo judged so far in the attached library (empty: clean).
    const Found& found() const { return m_found; }
    /// Photos the user chose to keep; never suggested again.
    const QSet<QString>& kept() const { return m_kept; }
    /// Set while an analysis run measures photos.
    const std::optional<Progress>& progress() const { return m_progress; }
    const Stored& stored() const { return m_stored; }
    /// The support file of the attached library; none before the first attach.
    const std::optional<QString>& storeURL() const { return m_storeURL; }

    /// After every change of the ready library, with its folder and all its
    /// files: attaches, drops measurements of files that are gone and
    /// restores the findings of photos whose measurement is still valid.
    void refresh(const QString& library, const QList<kelvast::LibraryFile>& files);
    /// Measures the adventure's photos that have no valid measurement, one at
    /// a time off the GUI thread. The future finishes when the run ends;
    /// cancelling it ends the run before its next photo.
    QFuture<void> analyse(const kelvast::Trip& trip, const QString& library);
    /// The suggestions among the adventure's photos, ordered.
    QList<kelvast::RejectSuggestion> suggestions(const kelvast::Trip& trip, const Ratings& ratings) const;
    /// Every photo currently suggested anywhere in the library.
    QSet<kelvast::RelativePath> suggestedPaths(const Ratings& ratings) const;
    /// Hides the photo's suggestion for good, and saves.
    void keep(const QString& path);
    /// Undoes a keep, and saves.
    void unkeep(const QString& path);
    /// Carries the kept paths along after an organize run moved files, and saves.
    void relocate(const kelvast::OrganizeRelocation& relocation);

    /// Reads the library's support file unless that library is attached already.
    void attach(const QString& library);
    /// Writes the support file of the attached library.
    void save();

    /// Whole replacements; an equal value notifies nobody.
    void setFound(Found found);
    void setKept(QSet<QString> kept);

signals:
    void foundChanged();
    void keptChanged();
    void progressChanged();

private:
    struct Run;

    void setFinding(const QString& path, QList<kelvast::RejectReason> reasons);
    /// The finding of every measurement in the cache, each judged once
    /// (made again after the cache was read or pruned).
    const Found& judged();
    void setProgress(std::optional<Progress> progress);
    /// The rating map the rules take for these findings.
    QHash<QString, qint64> ratingMap(const Found& found, const Ratings& ratings) const;
    void step(const std::shared_ptr<Run>& run);
    void measured(const std::shared_ptr<Run>& run, const std::optional<Analysis>& analysis);
    void finish(const std::shared_ptr<Run>& run);

    Environment m_environment;
    Found m_found;
    QSet<QString> m_kept;
    std::optional<Progress> m_progress;
    Stored m_stored;
    Found m_judged;
    bool m_judgedStale = true;
    std::optional<QString> m_storeURL;
    std::shared_ptr<Run> m_run;
    /// One low-priority thread: photos are measured one at a time.
    QThreadPool m_pool;
};

} // namespace quorvel
