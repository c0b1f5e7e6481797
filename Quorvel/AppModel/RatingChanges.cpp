// The undoable changes of the ratings: setting stars or a reject on items
// and marking rating keys as rejects. Each changes the ratings at once,
// then registers its undo step (when the window has an undo stack) and
// confirms with a toast. The views animate on the ratings' own change
// signals.

#include "Quorvel/AppModel/RatingChanges.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AppModel/ModelCommand.h"
#include "workflow/RatingFeedback.h"

#include <memory>

namespace quorvel {

namespace detail_ratingchanges {

const QString rejectName = QStringLiteral("Als Ausschuss markieren");

/// The last piece of a library path text.
QString lastComponent(const QString& path)
{
    return path.section(QLatin1Char('/'), -1);
}

/// Own ratings before a change; undo and redo swap them with the store's.
class RatingStep : public SwapCommand {
public:
    RatingStep(AppModel& model, const QString& actionName, kelvast::RatingRevision revision)
        : SwapCommand(model, actionName), m_revision(std::move(revision))
    {}

protected:
    void swap(AppModel& model) override { m_revision = model.ratings().restore(m_revision); }

private:
    kelvast::RatingRevision m_revision;
};

} // namespace detail_ratingchanges

RatingChanges::RatingChanges(Links links, QObject* parent) : QObject(parent), m_links(links)
{}

void RatingChanges::rate(const QList<MediaItem>& items, std::optional<qint64> stars)
{
    QStringList keys;
    const MediaItem* first = nullptr;
    for (const MediaItem& item : items) {
        std::optional<QString> key = item.ratingKey();
        if (!key || key->isEmpty())
            continue;
        if (!first)
            first = &item;
        keys.append(std::move(*key));
    }
    if (keys.isEmpty())
        return;
    QString firstName = first->name();
    const std::optional<QString> name = firstName.isEmpty() ? std::nullopt : std::optional(std::move(firstName));
    kelvast::RatingRevision revision = m_links.ratings.setAll(stars, keys);
    const qint64 count = revision.paths.size();
    m_links.model.registerUndo(std::make_unique<detail_ratingchanges::RatingStep>(
        m_links.model, kelvast::RatingFeedback::actionName(stars), std::move(revision)));
    const QString symbol =
        !stars ? QStringLiteral("star.slash") : (*stars == -1 ? QStringLiteral("xmark") : QStringLiteral("star.fill"));
    m_links.model.showToast(kelvast::RatingFeedback::message(stars, count, name), symbol, true);
}

void RatingChanges::reject(const QStringList& keys)
{
    if (keys.isEmpty())
        return;
    kelvast::RatingRevision revision = m_links.ratings.setAll(-1, keys);
    m_links.model.registerUndo(std::make_unique<detail_ratingchanges::RatingStep>(
        m_links.model, detail_ratingchanges::rejectName, std::move(revision)));
    const std::optional<QString> name =
        keys.size() == 1 ? std::optional<QString>(detail_ratingchanges::lastComponent(keys.first())) : std::nullopt;
    m_links.model.showToast(kelvast::RatingFeedback::message(-1, keys.size(), name), QStringLiteral("xmark"), true);
}

} // namespace quorvel
