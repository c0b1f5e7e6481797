#pragma once

// The workbench exchange with the phone companion in one include: the fixed
// names, limits and JSON form of the exchange files, the pairing key with
// its signatures, the workbench sheet, the phone's change records, how they
// are applied, the outbox, the inbox files, the receipt and the planning of
// the phone's changes.
// The contract the phone follows is written down in docs/workbench-exchange.md.

#include "tasks/WorkbenchApply.h"
#include "tasks/WorkbenchExchangeChange.h"
#include "tasks/WorkbenchExchangeForm.h"
#include "tasks/WorkbenchExchangePairing.h"
#include "tasks/WorkbenchExchangeSheet.h"
#include "tasks/WorkbenchInbox.h"
#include "tasks/WorkbenchOutbox.h"
#include "tasks/WorkbenchReceipt.h"
