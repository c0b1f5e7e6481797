#pragma once

// One numbered, collapsible step of the organize strategy: the header with
// the mark, the title and the size; while open, the explanation, the first
// affected items, the step's own action and the done mark. The card keeps no
// state of its own: every decision comes in through `Fields`, every change
// goes out through the operations given.

#include "library/OrganizePlace.h"
#include "library/OrganizeStrategy.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace quorvel {

class OrganizeItemRow;
class StatusPill;

class OrganizeStepCard : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        /// Shown in the mark (1-based); 0 shows a lightbulb.
        int number = 1;
        kelvast::OrganizeStrategy::Step step;
        QList<kelvast::OrganizePlace> places;
        /// Root folder of the primary drive.
        std::optional<QString> primary;
        bool byHand = false;
        bool isDone = false;
        bool isOpen = false;
        bool isLast = false;
        std::function<void()> onToggleOpen;
        std::function<void()> onDone;
        std::function<void()> onReopen;
        /// Empty: "Ordner anlegen" shows disabled.
        std::function<void()> onCreateStructure;
        /// How many items are listed before the rest is only counted.
        int shown = 6;
    };

    explicit OrganizeStepCard(Fields fields, QWidget* parent = nullptr);

    const Fields& fields() const { return m_fields; }

    /// The size text of the header ("1,5 GB", "1 Punkt", "3 Punkte" or empty).
    static QString sizeText(const kelvast::OrganizeStrategy::Step& step);
    /// The action button's title for a kind; empty for the advice.
    static QString actionTitle(kelvast::OrganizeStrategy::Step::Kind kind);
    /// "Schritt <n>: <title>[, erledigt]".
    QString accessibleLabel() const;
    /// The files `revealItems` hands over: the first 30 items with a place.
    static QStringList revealPaths(const kelvast::OrganizeStrategy::Step& step);

    QAbstractButton* header() const { return m_header; }
    QLabel* titleLabel() const { return m_title; }
    /// Empty text when no size is shown.
    QLabel* sizeLabel() const { return m_size; }
    StatusPill* byHandPill() const { return m_byHand; }
    /// Null while closed.
    QWidget* body() const { return m_body; }
    QList<OrganizeItemRow*> itemRows() const { return m_rows; }
    /// The hairlines between the item rows.
    int separatorCount() const { return m_separators; }
    /// "und <n> weitere, alle in der Checkliste"; null when all are listed.
    QLabel* moreLabel() const { return m_more; }
    /// Null when done or for the advice.
    QAbstractButton* actionButton() const { return m_action; }
    /// Null when done.
    QAbstractButton* doneButton() const { return m_doneButton; }
    /// Null unless done.
    QAbstractButton* reopenButton() const { return m_reopen; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildBody();
    void runAction();

    Fields m_fields;
    QAbstractButton* m_header = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_size = nullptr;
    StatusPill* m_byHand = nullptr;
    QWidget* m_body = nullptr;
    QList<OrganizeItemRow*> m_rows;
    int m_separators = 0;
    QLabel* m_more = nullptr;
    QAbstractButton* m_action = nullptr;
    QAbstractButton* m_doneButton = nullptr;
    QAbstractButton* m_reopen = nullptr;
};

} // namespace quorvel
