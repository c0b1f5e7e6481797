/*
 * Loads four values at construction and serves them from memory afterwards, so a later outside
 * write to the settings does not reach a running instance. Each setter stores its value even when
 * it is unchanged, but the signal fires only when the member differs. A new way of working pulls
 * the usage mode along, and the workspace in effect is worked out from the usage mode on demand.
 */
#include "Quorvel/WindowState/WorkingMode.h"

#include "platform/Defaults.h"
#include "platform/DefaultsKeys.h"

namespace quorvel {

namespace {

// Must stay above `registration`, which reads it during static initialization; objects of one file
// are initialized in the order of their definition.
const QString realmKey = QStringLiteral("realm");

// The realm is this owner's own key; the usage mode, the workspace and the
// way of working are shared with the engines, which know no registry.
const kelvast::platform::DefaultsKeys::Registration registration({
    realmKey,
    kelvast::usageModeDefaultsKey(),
    kelvast::workspaceDefaultsKey(),
    kelvast::WorkSetup::defaultsKey(),
});

} // namespace

WorkingMode::WorkingMode(QObject* parent) : QObject(parent)
{
    kelvast::platform::Defaults& defaults = kelvast::platform::Defaults::standard();
    m_realm = kelvast::realm::fromStored(defaults.string(realmKey));
    // Kept as an optional because m_usageMode has a value even when nothing was stored;
    // fromStored() for the setup gets nullopt in that case, not the fallback mode.
    const std::optional<QString> storedMode = defaults.string(kelvast::usageModeDefaultsKey());
    m_usageMode = kelvast::usageModeFromStored(storedMode);
    m_workSetup = kelvast::WorkSetup::fromStored(defaults.data(kelvast::WorkSetup::defaultsKey()),
                                                 storedMode ? std::optional(m_usageMode) : std::nullopt);
    m_workspace = kelvast::workspaceFromStored(defaults.string(kelvast::workspaceDefaultsKey()));
}

void WorkingMode::setUsageMode(kelvast::UsageMode mode)
{
    kelvast::platform::Defaults::standard().setString(kelvast::usageModeDefaultsKey(), kelvast::toString(mode));
    assign(m_usageMode, mode, &WorkingMode::usageModeChanged);
}

void WorkingMode::connectUsageModeChanges(QObject* context, std::function<void()> changed)
{
    connect(this, &WorkingMode::usageModeChanged, context, std::move(changed));
}

void WorkingMode::setWorkSetup(const kelvast::WorkSetup& setup)
{
    // "workSetup" is written before "usageMode", whether or not the setup changed.
    setup.write(kelvast::platform::Defaults::standard());
    // Listeners of workSetupChanged run before the usage mode follows, so usageMode() still
    // returns the previous mode to them.
    assign(m_workSetup, setup, &WorkingMode::workSetupChanged);
    const kelvast::UsageMode mode = setup.mode();
    if (mode != m_usageMode)
        setUsageMode(mode);
}

void WorkingMode::connectWorkSetupChanges(QObject* context, std::function<void()> changed)
{
    connect(this, &WorkingMode::workSetupChanged, context, std::move(changed));
}

void WorkingMode::setRealm(kelvast::Realm realm)
{
    kelvast::platform::Defaults::standard().setString(realmKey, kelvast::toString(realm));
    assign(m_realm, realm, &WorkingMode::realmChanged);
}

void WorkingMode::connectRealmChanges(QObject* context, std::function<void()> changed)
{
    connect(this, &WorkingMode::realmChanged, context, std::move(changed));
}

kelvast::Workspace WorkingMode::activeWorkspace() const
{
    // Computed on each call, so a change of usage mode can alter the result without
    // workspaceChanged; m_workspace keeps the user's choice meanwhile.
    return kelvast::profile(m_usageMode).workspace(m_workspace);
}

void WorkingMode::setWorkspace(kelvast::Workspace workspace)
{
    kelvast::platform::Defaults::standard().setString(kelvast::workspaceDefaultsKey(), kelvast::toString(workspace));
    assign(m_workspace, workspace, &WorkingMode::workspaceChanged);
}

void WorkingMode::connectWorkspaceChanges(QObject* context, std::function<void()> changed)
{
    connect(this, &WorkingMode::workspaceChanged, context, std::move(changed));
}

} // namespace quorvel
