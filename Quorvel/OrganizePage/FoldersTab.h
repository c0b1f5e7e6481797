#pragma once

// The tab "Ordner" of the organize results: the choice of the layout
// template, and place by place how each surveyed folder relates to it (it
// fits, it should move, or it wants a look by hand). Choosing a template goes
// to the host; the buttons call back into the results page; the magnifier
// buttons only show a folder in the file manager. A place can hold thousands
// of proposals, so a place's table paints its rows itself.

#include "Quorvel/Components/StatusPill.h"
#include "library/OrganizeFolder.h"
#include "library/OrganizePlace.h"
#include "library/OrganizePlanner.h"
#include "library/OrganizeTemplate.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace quorvel {

class SecondaryButton;

/// One selectable layout template.
class TemplateCard : public QWidget {
    Q_OBJECT
public:
    TemplateCard(kelvast::OrganizeTemplate layout, bool isSelected, bool isRecommended, std::function<void()> select,
                 QWidget* parent = nullptr);
    const kelvast::OrganizeTemplate& layoutTemplate() const { return m_template; }
    bool isSelected() const { return m_selected; }
    bool isRecommended() const { return m_recommended; }
    bool isHovering() const { return m_hovering; }
    void setSelected(bool selected);
    void setRecommended(bool recommended);
    /// Fill and border for the state: selected, hovered, plain.
    QColor fill() const;
    QColor border() const;
    double borderWidth() const;
    /// A tree line as drawn: every run of two spaces made three.
    static QString treeLine(const QString& line);
    StatusPill* recommendedPill() const { return m_pill; }
    const QList<QLabel*>& treeLabels() const { return m_tree; }
    /// Runs `select`, as a click does.
    void click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    kelvast::OrganizeTemplate m_template;
    bool m_selected;
    bool m_recommended;
    std::function<void()> m_select;
    bool m_hovering = false;
    StatusPill* m_pill = nullptr;
    /// The check mark or empty circle at the end of the title line.
    QWidget* m_check = nullptr;
    QList<QLabel*> m_tree;
};

/// One proposal as a row: the state pill, source, arrow and target, the
/// detail line and the magnifier button. A plain value that paints itself.
struct ProposalRow {
    kelvast::OrganizeProposal proposal;
    /// The place the proposal belongs to (kept alive by the row's owner).
    const kelvast::OrganizePlace* place = nullptr;
    /// The surveyed folder whose path is the proposal's source, if any.
    const kelvast::OrganizeFolder* folder = nullptr;

    static QString pillText(kelvast::OrganizeProposal::State state);
    static StatusPill::Style pillStyle(kelvast::OrganizeProposal::State state);
    /// "Oberste Ebene" for the top level, else the source as the place shows it.
    QString sourceText() const;
    /// Whether the arrow and the target are shown (every state but `fits`).
    bool showsTarget() const;
    /// The reason, and with a folder its photos, videos and size, joined by " · ".
    QString detailLine() const;
    /// What the magnifier shows: the place's root with the source appended.
    QString revealPath() const;
    /// The height of every row (its divider not counted).
    static int height();
    /// Where the magnifier button lies in a row painted into `rect`.
    static QRectF magnifierRect(const QRectF& rect);
    void paint(QPainter& painter, const QRectF& rect, bool magnifierHovered) const;
};

/// The rows of one place, painted; a hairline on top and a divider under
/// every row but the last.
class ProposalTable : public QWidget {
    Q_OBJECT
public:
    explicit ProposalTable(QList<ProposalRow> rows, QWidget* parent = nullptr);
    const QList<ProposalRow>& rows() const { return m_rows; }
    /// The rectangle of the row at `index`.
    QRectF rowRect(int index) const;
    /// Whether a divider lies under the row at `index`.
    bool hasDividerBelow(int index) const;
    /// Presses the magnifier of the row at `index`, as a click does.
    void reveal(int index) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    std::optional<int> magnifierAt(const QPointF& point) const;
    QList<ProposalRow> m_rows;
    std::optional<int> m_hovered;
};

class FoldersTab : public QWidget {
    Q_OBJECT
public:
    using TemplateID = kelvast::OrganizeTemplate::ID;
    using ProposalPairs = QList<std::pair<kelvast::OrganizePlace, QList<kelvast::OrganizeProposal>>>;

    /// `setTemplateID` writes the template binding; `onCreateStructure` may be
    /// empty (no such button then).
    FoldersTab(ProposalPairs proposals, QList<kelvast::OrganizePlace> places, kelvast::OrganizeTemplate layout,
               TemplateID templateID, TemplateID recommended, std::function<void(TemplateID)> onChoose,
               std::function<void(TemplateID)> setTemplateID, std::function<void()> onCreateStructure,
               std::function<void()> onCopy, QWidget* parent = nullptr);

    /// New values from the results page; the filter stays as it is.
    void setContent(ProposalPairs proposals, QList<kelvast::OrganizePlace> places, kelvast::OrganizeTemplate layout,
                    TemplateID templateID, TemplateID recommended);

    /// First tells `onChoose`, then writes the binding.
    void choose(TemplateID id);
    /// "Aufnahmen, die auf die SSD gehören" on this computer, else
    /// "<fitting> von <all> Ordnern passen".
    static QString placeSummary(const kelvast::OrganizePlace& place, const QList<kelvast::OrganizeProposal>& proposals);

    bool onlyOpen() const { return m_onlyOpen; }
    void setOnlyOpen(bool on);
    QCheckBox* filterToggle() const { return m_filter; }
    SecondaryButton* copyButton() const { return m_copy; }
    /// Null when the host gave no callback; hidden while the template has no folders.
    SecondaryButton* createButton() const { return m_create; }
    const QList<TemplateCard*>& cards() const { return m_cards; }
    /// Per place, in order: its summary, its table (null when nothing is
    /// shown) and its line instead of the table (null when a table is shown).
    struct Section {
        QLabel* summary = nullptr;
        ProposalTable* table = nullptr;
        QLabel* emptyLine = nullptr;
    };
    const QList<Section>& sections() const { return m_sectionParts; }

private:
    void rebuildCards();
    void rebuildSections();

    ProposalPairs m_proposals;
    QList<kelvast::OrganizePlace> m_places;
    kelvast::OrganizeTemplate m_template;
    TemplateID m_templateID;
    TemplateID m_recommended;
    std::function<void(TemplateID)> m_onChoose;
    std::function<void(TemplateID)> m_setTemplateID;
    std::function<void()> m_onCreateStructure;
    std::function<void()> m_onCopy;
    bool m_onlyOpen = true;

    QWidget* m_cardBox = nullptr;
    QList<TemplateCard*> m_cards;
    QCheckBox* m_filter = nullptr;
    SecondaryButton* m_copy = nullptr;
    SecondaryButton* m_create = nullptr;
    QWidget* m_sectionsBox = nullptr;
    QVBoxLayout* m_sectionsColumn = nullptr;
    QList<Section> m_sectionParts;
};

} // namespace quorvel
