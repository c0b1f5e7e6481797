#include "Quorvel/AppModel/AdventureSurface.h"

#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/BrandService/BrandService.h"
#include "Quorvel/Ratings/Ratings.h"

#include <QUuid>

#include <utility>

namespace quorvel {

AdventureSurface::AdventureSurface(Links links, QObject* parent) : QObject(parent), m_links(std::move(links))
{}

void AdventureSurface::showToast(const QString& text, const QString& symbol, bool undoable)
{
    if (m_links.showToast)
        m_links.showToast(text, symbol, undoable);
}

void AdventureSurface::thumbnailImage(const QString& path, double side, QObject* context,
                                      std::function<void(const std::optional<QImage>&)> done)
{
    if (m_links.thumbnailImage)
        m_links.thumbnailImage(path, side, context, std::move(done));
    else if (done)
        done(std::nullopt);
}

void AdventureSurface::reject(const QStringList& keys)
{
    if (m_links.reject)
        m_links.reject(keys);
}

void AdventureSurface::keep(const QString& key)
{
    if (m_links.keep)
        m_links.keep(key);
}

AdventureRatingSources AdventureSurface::ratingSources() const
{
    const Ratings& ratings = m_links.ratings;
    return {ratings.own(), ratings.sidecar(), ratings.camera(), ratings.cameraProtected()};
}

void AdventureSurface::connectRatingSourceChanges(QObject* context, std::function<void()> changed)
{
    Ratings* ratings = &m_links.ratings;
    connect(ratings, &Ratings::ownChanged, context, changed);
    connect(ratings, &Ratings::sidecarChanged, context, changed);
    connect(ratings, &Ratings::cameraChanged, context, changed);
    connect(ratings, &Ratings::cameraProtectedChanged, context, std::move(changed));
}

QList<AssignmentEntry> AdventureSurface::tripAssignments(const QString& folder) const
{
    return m_links.assignments.entries(folder);
}

void AdventureSurface::startAssignment(const QString& folder)
{
    AssignmentDraft draft;
    draft.id = QUuid::createUuid();
    draft.adventureID = folder;
    m_links.assignments.setDraft(draft);
}

void AdventureSurface::matchExports(const QString& folder, std::function<void(int)> done)
{
    m_links.assignments.matchExports(folder, std::move(done));
}

QString AdventureSurface::adventureNote(const QString& folder) const
{
    return m_links.brands.adventureNote(folder);
}

void AdventureSurface::setAdventureNote(const QString& note, const QString& folder)
{
    m_links.brands.setAdventureNote(note, folder);
}

void AdventureSurface::connectAdventureNoteChanges(QObject* context, std::function<void()> changed)
{
    connect(&m_links.brands, &BrandService::adventureNotesChanged, context, std::move(changed));
}

QFuture<qsizetype> AdventureSurface::proposeShootIdeas(const kelvast::Trip& trip,
                                                       std::optional<kelvast::tasks::BrandProfile> brand)
{
    BrandService* brands = &m_links.brands;
    return brands->proposeShootIdeas(trip, std::move(brand))
        .then(brands, [brands](const QList<kelvast::tasks::ContentDraft>& drafts) {
            if (!drafts.isEmpty())
                brands->setMessage(std::nullopt);
            return drafts.size();
        });
}

} // namespace quorvel
