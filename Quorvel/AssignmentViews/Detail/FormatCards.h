#pragma once

// One row of large square cards, one per assignment format in the order of
// the usage profile, from which the format of an assignment is picked. The
// cards change nothing themselves: a click reports the format to `choose`.

#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "tasks/AssignmentFormat.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace quorvel {

/// One format's card.
class FormatCard : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int side = 96;
    static constexpr double cornerRadius = 12;
    static constexpr double borderWidth = 2;

    FormatCard(kelvast::tasks::AssignmentFormat format, bool isSelected, QWidget* parent = nullptr);
    kelvast::tasks::AssignmentFormat format() const { return m_format; }
    bool isSelected() const { return m_selected; }
    QColor fillColour() const;
    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    kelvast::tasks::AssignmentFormat m_format;
    bool m_selected;
};

class FormatCards : public QWidget {
    Q_OBJECT
public:
    using Choose = std::function<void(kelvast::tasks::AssignmentFormat)>;
    static constexpr int spacing = 10;

    /// The usage mode comes from `faces`.
    FormatCards(const ContentPlanFaces& faces, kelvast::tasks::AssignmentFormat selected, Choose choose,
                QWidget* parent = nullptr);

    /// The symbol, title and hint of a format's card ("photo", "Foto", "4:5").
    static QString symbol(kelvast::tasks::AssignmentFormat format);
    static QString title(kelvast::tasks::AssignmentFormat format);
    static QString hint(kelvast::tasks::AssignmentFormat format);

    kelvast::tasks::AssignmentFormat selected() const { return m_selected; }
    void setSelected(kelvast::tasks::AssignmentFormat format);
    /// The cards in their shown order.
    const QList<FormatCard*>& cards() const { return m_cards; }

private:
    void rebuild();

    ContentPlanFacesPointer m_model;
    kelvast::tasks::AssignmentFormat m_selected;
    Choose m_choose;
    QList<FormatCard*> m_cards;
};

} // namespace quorvel
