// What the pages ask of the application-wide notices, the folder access and
// the notifier: the model hands them on, so that no page reaches for the
// process-wide objects itself.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/SupportFile/AppNotices.h"

namespace quorvel {

void AppModel::requestNoticePermission()
{
    if (Notifier::noticesEnabled())
        Notifier::shared().requestPermission();
}

} // namespace quorvel
