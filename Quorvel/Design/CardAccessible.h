#pragma once

// A card that assistive technologies read as one button: it has no children
// of its own, pressing opens it ("Öffnen"), and it may offer actions of its
// own besides (moving an assignment on, nudging a post). A card's interface
// derives from `CardAccessible` and says what the card reads as; the card
// installs the factory with `installCardAccessible` and, at the end of its
// constructor, calls `adoptCardAccessible`.

#include <QAccessible>
#include <QAccessibleWidget>
#include <QObject>
#include <QString>
#include <QStringList>

class QWidget;

namespace quorvel {

class CardAccessible : public QAccessibleWidget {
public:
    explicit CardAccessible(QWidget* card);

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    /// Pressing, then the card's own actions.
    QStringList actionNames() const override;
    /// "Öffnen" for pressing; the card's own actions read as they are named.
    QString localizedActionName(const QString& name) const override;
    /// Pressing opens the card; any other name is the card's to perform.
    void doAction(const QString& name) override;

protected:
    /// The card's actions besides pressing.
    virtual QStringList cardActionNames() const = 0;
    virtual void openCard() = 0;
    virtual void performCardAction(const QString& name) = 0;
};

/// Installs (once per process for each `Card`) the interface factory that
/// gives every `Card` the interface `Interface`, made as `Interface(card)`.
template <typename Card, typename Interface> void installCardAccessible()
{
    static const bool installed = [] {
        QAccessible::installFactory([](const QString&, QObject* object) -> QAccessibleInterface* {
            if (auto* card = qobject_cast<Card*>(object))
                return new Interface(card);
            return nullptr;
        });
        return true;
    }();
    Q_UNUSED(installed);
}

/// Qt keeps the interface it made at the first accessibility event, which
/// may have come while the card was only its base class: that one is
/// dropped, so the next reader gets the card's. Call it at the end of the
/// card's constructor.
void adoptCardAccessible(QWidget* card);

} // namespace quorvel
