#pragma once

// The night organize's surface for the night sheet, over the night organize,
// what it reads of the application and the organize watcher's open steps.
// Built by the central model over them, which outlive it; bound to the GUI
// thread.

#include "Quorvel/NightOrganize/NightOrganize.h"
#include "Quorvel/NightOrganize/NightOrganizeModel.h"

#include <QObject>

namespace quorvel {

class OrganizeWatcher;

class NightOrganizeCheck : public QObject, public NightOrganizeModel {
    Q_OBJECT
public:
    NightOrganizeCheck(NightOrganize& organize, NightOrganize::App& app, OrganizeWatcher& watcher);

    QObject* nightOrganizeObject() override { return this; }
    void scanNightOrganize() override;
    void connectNightOrganizeStage(QObject* context, std::function<void()> changed) override;
    std::optional<kelvast::NightCheck::Organize> nightOrganizeState() const override;

private:
    NightOrganize& m_organize;
    NightOrganize::App& m_app;
    OrganizeWatcher& m_watcher;
};

} // namespace quorvel
