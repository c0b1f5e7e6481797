#pragma once
// The headers the library-side services of the central model share.

#include "Quorvel/Protection/Protection.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"
#include "core/LibraryFile.h"
#include "library/TripCatalog.h"
#include "workflow/StageSummary.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>
