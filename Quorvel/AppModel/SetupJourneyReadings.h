#pragma once

// The setup journey read from the live stores: which steps are done, the
// steps the user skipped and the reminder line he hid, both kept in the
// user defaults. The central model builds it over its stores and hands in
// the usage mode, the released card and the setup window it keeps itself.

#include "Quorvel/AppModel/SetupJourneyModel.h"
#include "core/UsageMode.h"

#include <QObject>

#include <functional>
#include <optional>
#include <set>

namespace kelvast {
class MorvaneAccountModel;
} // namespace kelvast

namespace quorvel {

class AssignmentService;
class AutomationService;
class BrandService;
class LibraryStore;
class PublishService;
class WorkbenchPairing;
class WorkflowStore;

class SetupJourneyReadings : public QObject, public SetupJourneyModel {
    Q_OBJECT
public:
    /// What the journey reads; each outlives the readings.
    struct Links {
        kelvast::MorvaneAccountModel& account;
        LibraryStore& library;
        WorkflowStore& workflow;
        BrandService& brands;
        PublishService& publish;
        AutomationService& automation;
        AssignmentService& assignments;
        WorkbenchPairing& pairing;
        /// The usage mode now.
        std::function<kelvast::UsageMode()> usageMode;
        /// Whether a card was released once.
        std::function<bool()> cardSecured;
        /// Opens the setup window.
        std::function<void()> showSetup;
        /// Calls `changed` in `context` on each change of the usage mode,
        /// the way of working and the released card.
        std::function<void(QObject* context, std::function<void()> changed)> followModel;
    };

    /// Reads the skipped steps and the hidden line from the user defaults.
    explicit SetupJourneyReadings(Links links, QObject* parent = nullptr);

    QObject* setupJourneyObject() override { return this; }
    kelvast::SetupJourney setupJourney() const override;
    /// GUI thread only; reads no file and changes nothing.
    kelvast::SetupJourney::Facts journeyFacts(std::optional<bool> modeChosen = std::nullopt) const override;
    /// The stores behind the facts, the usage mode, the way of working, the
    /// released card, the skipped steps and the hidden line.
    void connectJourneyChanges(QObject* context, const std::function<void()>& changed) override;
    const std::set<kelvast::SetupJourney::Step>& setupSkipped() const override { return m_skipped; }
    void setSetupSkipped(const std::set<kelvast::SetupJourney::Step>& steps) override;
    bool setupLineHidden() const override { return m_lineHidden; }
    void setSetupLineHidden(bool hidden) override;
    void showSetup() override;

signals:
    void setupSkippedChanged();
    void setupLineHiddenChanged();

private:
    Links m_links;
    std::set<kelvast::SetupJourney::Step> m_skipped;
    bool m_lineHidden = false;
};

} // namespace quorvel
