#pragma once

// What the adventure page's stage views, sections and sheets change and read
// besides the modules' own faces: rejecting and keeping photos (undoably),
// the rating sources, the adventure's assignments, a new assignment and the
// export match, the adventure's note and the shoot ideas, the toast and the
// previews. The central model builds it over the ratings, the assignments
// and the brands, and hands in the undoable actions, the toast and the
// previews it keeps.

#include "Quorvel/ContentPlan/AdventureModel.h"

#include <QObject>

#include <functional>

namespace quorvel {

class AssignmentService;
class BrandService;
class Ratings;

class AdventureSurface : public QObject, public AdventureModel {
    Q_OBJECT
public:
    /// What the surface reads and changes; each outlives it.
    struct Links {
        Ratings& ratings;
        AssignmentService& assignments;
        BrandService& brands;
        /// Shows a toast in the main window.
        std::function<void(const QString& text, const QString& symbol, bool undoable)> showToast;
        /// Asks for one preview (see `AdventureModel::thumbnailImage`).
        std::function<void(const QString& path, double side, QObject* context,
                           std::function<void(const std::optional<QImage>&)> done)>
            thumbnailImage;
        /// Marks the recordings at these rating keys as rejects, undoably.
        std::function<void(const QStringList& keys)> reject;
        /// Keeps the photo out of the reject suggestions, undoably.
        std::function<void(const QString& key)> keep;
    };

    explicit AdventureSurface(Links links, QObject* parent = nullptr);

    QObject* adventureModelObject() override { return this; }
    void showToast(const QString& text, const QString& symbol, bool undoable) override;
    void thumbnailImage(const QString& path, double side, QObject* context,
                        std::function<void(const std::optional<QImage>&)> done) override;
    void reject(const QStringList& keys) override;
    void keep(const QString& key) override;
    AdventureRatingSources ratingSources() const override;
    void connectRatingSourceChanges(QObject* context, std::function<void()> changed) override;
    QList<AssignmentEntry> tripAssignments(const QString& folder) const override;
    void startAssignment(const QString& folder) override;
    void matchExports(const QString& folder, std::function<void(int)> done) override;
    QString adventureNote(const QString& folder) const override;
    void setAdventureNote(const QString& note, const QString& folder) override;
    void connectAdventureNoteChanges(QObject* context, std::function<void()> changed) override;
    /// The brands go with their service, and the answer with them.
    QFuture<qsizetype> proposeShootIdeas(const kelvast::Trip& trip,
                                         std::optional<kelvast::tasks::BrandProfile> brand) override;

private:
    Links m_links;
};

} // namespace quorvel
