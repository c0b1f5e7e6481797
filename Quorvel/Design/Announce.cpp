/*
 * Announces text through a carrier widget, then tells one process-wide listener, which both
 * functions reach through a function-local static.
 */
#include "Quorvel/Design/Announce.h"

#include <QAccessible>
#include <QWidget>

namespace quorvel::Announce {

namespace detail_announce {

Listener& listener()
{
    static Listener shared;
    return shared;
}

} // namespace detail_announce

void text(QWidget* carrier, const QString& text)
{
    if (!carrier)
        return;
    // Named first, so the words are in place when the alert arrives.
    carrier->setAccessibleName(text);
    QAccessibleEvent alert(carrier, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
    if (const Listener& heard = detail_announce::listener())
        heard(carrier, text);
}

void setListener(Listener listener)
{
    detail_announce::listener() = std::move(listener);
}

} // namespace quorvel::Announce
