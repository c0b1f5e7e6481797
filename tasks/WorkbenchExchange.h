#pragma once

// The workbench exchange with the phone companion in one include: the fixed
// names, limits and JSON form of the exchange files, the pairing key with
// its signatures, the workbench sheet and the phone's change records.
// The contract the phone follows is written down in docs/workbench-exchange.md.

#include "tasks/WorkbenchApply.h"
#include "tasks/WorkbenchExchangeChange.h"
#include "tasks/WorkbenchExchangeForm.h"
#include "tasks/WorkbenchExchangePairing.h"
#include "tasks/WorkbenchExchangeSheet.h"
#include "tasks/WorkbenchOutbox.h"
