#pragma once

// The header of the pages that show a set of recordings above a media grid
// (collections, manual collections, projects, planned adventures): a large
// title of at most two lines and, below it, a row of small facts, each a
// symbol with a short number or word. The page decides which facts to show,
// their help texts and their colours; a changing number rolls.

#include "Quorvel/Design/PaintedAccessibility.h"
#include "Quorvel/Design/TextLines.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace quorvel {

class NumberRoll;

/// One fact of the header's row.
struct PageFact {
    /// The platform symbol name (drawn through the symbol table).
    QString symbol;
    /// The fact's text, usually a formatted count.
    QString text;
    /// The number behind the text; a change of it rolls the digits. Absent
    /// counts as 0.
    std::optional<qint64> value;
    /// Colour of the text and, unless it is the muted ink, of the symbol.
    QColor tint;
    /// The help text the page gives the fact; empty for none.
    QString help;

    bool operator==(const PageFact&) const = default;

    /// The symbol's colour: the faint grey beside muted text (so the two
    /// differ), else the tint.
    QColor symbolColour() const;
    /// The text's font: the text face at 13; a bare number in the figures
    /// face, so its digits keep equal widths while they roll.
    QFont font() const;
};

/// The title of a media page: the text face at 30 and weight 650, tightly
/// spaced, in ink, at most two lines with an ellipsis at the end of the
/// second. A heading to assistive technologies.
class MediaPageTitle : public ClampedText, public PaintedElements {
    Q_OBJECT
public:
    explicit MediaPageTitle(const QString& text, QWidget* parent = nullptr);
    static QFont titleFont();
    static constexpr int maximumLines = 2;

    QList<PaintedElement> accessibleElements() const override { return {}; }
    void pressAccessibleElement(qsizetype) override {}
    QAccessible::Role accessibleRole() const override { return QAccessible::Heading; }
};

/// The header's row of facts, 18 apart and centred vertically, read as one
/// element (the facts' texts) by assistive technologies.
class PageFactRow : public QWidget, public PaintedElements {
    Q_OBJECT
public:
    explicit PageFactRow(QWidget* parent = nullptr);
    /// Shows the facts; a fact whose value changed rolls its digits with the
    /// standard spring, and changes at once under reduce motion.
    void setFacts(const QList<PageFact>& facts);
    const QList<PageFact>& facts() const { return m_facts; }
    static constexpr double spacing = 18;
    static constexpr double symbolSpacing = 6;
    static constexpr double symbolSize = 12;
    static constexpr double textSize = 13;

    /// Where fact `index` is drawn.
    QRectF factRect(qsizetype index) const;
    /// The roll of fact `index`'s text.
    const NumberRoll* roll(qsizetype index) const;
    /// The texts of every fact, read as one.
    QString accessibleText() const;
    /// The help of the fact under `point`; empty elsewhere.
    QString helpAt(const QPointF& point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    QList<PaintedElement> accessibleElements() const override { return {}; }
    void pressAccessibleElement(qsizetype) override {}
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }

protected:
    /// Under reduce motion a changed number cross-fades in 0.2 s instead of
    /// changing at once (rows whose page asks for the reduced curve).
    void setFadesUnderReduceMotion(bool fades) { m_fadesUnderReduceMotion = fades; }
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    double rowHeight() const;
    double textWidth(const PageFact& fact) const;

    QList<PageFact> m_facts;
    /// One roll per symbol, so a fact keeps its roll while others come and go.
    QHash<QString, NumberRoll*> m_rolls;
    bool m_fadesUnderReduceMotion = false;
};

/// The header itself: title and, when there are facts, the fact row 8 below
/// it, in a column at most 1440 wide at the leading edge of the space it
/// gets. Without facts there is no row and no spacing under the title.
class MediaPageHeader : public QWidget {
    Q_OBJECT
public:
    explicit MediaPageHeader(const QString& title, const QList<PageFact>& facts = {}, QWidget* parent = nullptr);
    void setTitle(const QString& title);
    QString title() const { return m_title->text(); }
    void setFacts(const QList<PageFact>& facts);
    const QList<PageFact>& facts() const { return m_facts->facts(); }
    /// Puts a view (a pill) after the facts, on their line, 18 apart; the
    /// line then shows also while there are no facts. The header owns it.
    void addFactView(QWidget* view);

    MediaPageTitle* titleView() const { return m_title; }
    /// The fact row; hidden while there are no facts.
    PageFactRow* factRow() const { return m_facts; }
    /// The column of title and facts.
    QWidget* content() const { return m_content; }

    static constexpr int maximumContentWidth = 1440;
    static constexpr int factSpacing = 8;

private:
    QWidget* m_content;
    MediaPageTitle* m_title;
    PageFactRow* m_facts;
    /// The line of the facts and the views after them; made by the first view.
    QWidget* m_factLine = nullptr;
};

} // namespace quorvel
