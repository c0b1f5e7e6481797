/*
 * Passes the assistant's requests on to the stores and window commands held in `Links`. The
 * organize stores are references and are called directly. The window commands are optional
 * functions, each checked before its call: an unset one does nothing or yields an empty answer, so
 * a model with only some of them set still works.
 */
#include "Quorvel/AutomationService/AutomationLinks.h"

#include "Quorvel/OrganizeStores/AdventurePlans.h"
#include "Quorvel/OrganizeStores/CollectionFacts.h"
#include "Quorvel/OrganizeStores/SidebarLists.h"

namespace quorvel {

AutomationLinks::AutomationLinks(Links links, QObject* parent) : QObject(parent), m_links(std::move(links))
{}

QStringList AutomationLinks::cardNames() const
{
    return m_links.readCardNames ? m_links.readCardNames() : QStringList();
}

void AutomationLinks::askForAttention()
{
    if (m_links.askForAttention)
        m_links.askForAttention();
}

void AutomationLinks::showTodayInFront()
{
    if (m_links.showTodayInFront)
        m_links.showTodayInFront();
}

kelvast::StageSummary AutomationLinks::stageSummary(const kelvast::Trip& trip) const
{
    return m_links.lists.stageSummary(trip);
}

kelvast::CollectionContext AutomationLinks::collectionContext() const
{
    return m_links.collectionFacts.collectionContext(kelvast::CollectionContext::Making::now);
}

QList<kelvast::PlannedAdventure> AutomationLinks::plannedAdventuresWithoutContent() const
{
    return m_links.adventurePlans.plannedAdventuresWithoutContent();
}

void AutomationLinks::setRequestedSelection(const std::optional<SidebarSelection>& selection)
{
    if (m_links.setRequestedSelection)
        m_links.setRequestedSelection(selection);
}

void AutomationLinks::showInFront(const SidebarSelection& selection)
{
    if (m_links.showInFront)
        m_links.showInFront(selection);
}

void AutomationLinks::thumbnailImage(const QString& path, double side, QObject* context, ThumbnailDone done)
{
    // Without a preview function, `done` is called before this method returns and gets no image,
    // so a caller that waits for the thumbnail still hears back. `done` is moved only in the first
    // branch and is therefore intact in the second.
    if (m_links.previewImage)
        m_links.previewImage(path, side, context, std::move(done));
    else if (done)
        done(std::nullopt);
}

QList<MediaItem> AutomationLinks::materialItems(const AssignmentEntry& entry) const
{
    return m_links.materialItems ? m_links.materialItems(entry) : QList<MediaItem>();
}

} // namespace quorvel
