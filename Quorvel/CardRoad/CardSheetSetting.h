#pragma once

// "wizardOnCard": whether a newly mounted card opens its sheet. Owned by the
// card road, which reads it when it announces a card; the settings show and
// change it.

#include <QMetaObject>
#include <QObject>

#include <functional>

namespace quorvel::CardSheetSetting {

/// True when absent or of another type.
bool sheetOnCard();
void setSheetOnCard(bool on);
/// Calls `changed` on each change of the setting while `context` lives.
QMetaObject::Connection connectSheetOnCardChanges(QObject* context, std::function<void()> changed);

} // namespace quorvel::CardSheetSetting
