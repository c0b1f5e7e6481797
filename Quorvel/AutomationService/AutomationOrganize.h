#pragma once

// The assistant's tools for collections and new adventures: listing the
// manual and the rule-based collections, the recordings of one, creating a
// manual collection and putting references into it; planning a new
// adventure's empty folders, which are made only once the user agreed in
// the window. A collection holds references only: nothing here copies,
// moves or deletes a file, and creating an adventure never replaces a
// folder or a file that is already there.

#include "Quorvel/AutomationService/AutomationService.h"

#include "library/AdventurePlanner.h"
#include "library/LogicalFolder.h"
#include "library/SmartCollection.h"

#include <QFuture>
#include <QPointer>
#include <QString>

namespace quorvel {

namespace AutomationOrganize {

/// Installs the tools in the service's core table.
void install(AutomationService& service);

QString listCollections(AutomationModel& model);
QString collectionItems(AutomationModel& model, const kelvast::JSONValue::Object& arguments);
QString createCollection(AutomationModel& model, const kelvast::JSONValue::Object& arguments);
QString addToCollection(AutomationModel& model, const kelvast::JSONValue::Object& arguments);
/// The plan (with "dry_run"), else the proposal of the new adventure.
QString createAdventure(AutomationService& service, AutomationModel& model,
                        const kelvast::JSONValue::Object& arguments);
/// The accepted new adventure: makes the missing folders, records the
/// planned adventure and shows its page; the result sentence.
QFuture<QString> createPlannedAdventure(QPointer<QObject> model, kelvast::AdventurePlan plan,
                                        kelvast::NewAdventure adventure, QString libraryFolder);

/// The rule-based collection `text` names (id, else name ignoring case).
kelvast::SmartCollection resolveSmartCollection(const std::optional<QString>& text, AutomationModel& model);
/// The manual collection `text` names (id, else name ignoring case).
kelvast::LogicalFolder resolveManualCollection(const std::optional<QString>& text, AutomationModel& model);

} // namespace AutomationOrganize

} // namespace quorvel
