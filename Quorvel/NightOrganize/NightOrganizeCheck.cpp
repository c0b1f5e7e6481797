/*
 * Passes the night sheet's requests on to the night organize and settles, by a fixed order of
 * precedence, what the organize line says.
 */
#include "Quorvel/NightOrganize/NightOrganizeCheck.h"

#include "Quorvel/OrganizeRun/OrganizeSettings.h"
#include "Quorvel/OrganizeRun/OrganizeWatcher.h"

namespace quorvel {

NightOrganizeCheck::NightOrganizeCheck(NightOrganize& organize, NightOrganize::App& app, OrganizeWatcher& watcher)
    : m_organize(organize), m_app(app), m_watcher(watcher)
{}

void NightOrganizeCheck::scanNightOrganize()
{
    m_organize.scan(m_app);
}

void NightOrganizeCheck::connectNightOrganizeStage(QObject* context, std::function<void()> changed)
{
    QObject::connect(&m_organize, &NightOrganize::stageChanged, context, std::move(changed));
}

std::optional<kelvast::NightCheck::Organize> NightOrganizeCheck::nightOrganizeState() const
{
    if (const auto own = m_organize.nightState())
        return own;
    // Reached only when the night organize has no state of its own. Without a set-up root the
    // watcher is not asked; after that, zero open steps read as clean.
    if (OrganizeSettings::setUpRoot().isEmpty())
        return kelvast::NightCheck::Organize::notSetUp();
    const int open = m_watcher.openSteps();
    return open != 0 ? kelvast::NightCheck::Organize::open(open) : kelvast::NightCheck::Organize::clean();
}

} // namespace quorvel
