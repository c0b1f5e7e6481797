#pragma once

// The second step of the organize wizard: the choice of the layout
// template. All four templates stand as cards in a column, the recommended
// one marked "passt zu dir", each with the top of its folder tree. Beside
// them the chosen template is explained: for whom it is, what goes where,
// how the user's own folders would move (the move preview) and, when the
// drive holds the library, that the library stays where it is.
//
// The step holds no state of its own: the chosen template belongs to the
// wizard (a click tells `templateIDChosen`, the wizard answers with
// `setTemplateID`) and the plan is the wizard's too (`setPlan`). The move
// preview lives as long as the chosen template stays the same.

#include "library/OrganizeCleanupPlan.h"
#include "library/OrganizePlace.h"
#include "library/OrganizeTemplate.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace quorvel {

class OrganizeMovePreview;
class SymbolGlyph;

/// One template card: title, check mark, "passt zu dir" and the tree's top.
class OrganizeTemplateCard : public QAbstractButton {
    Q_OBJECT
public:
    using TemplateID = kelvast::OrganizeTemplate::ID;

    OrganizeTemplateCard(TemplateID id, bool recommended, const std::optional<QString>& library,
                         QWidget* parent = nullptr);

    TemplateID templateId() const { return m_id; }
    bool isSelected() const { return m_selected; }
    /// Selects with the quick spring (the short ease-in-out under reduce
    /// motion), or at once.
    void setSelected(bool selected, bool animated);
    /// The "passt zu dir" line; null on the cards not recommended.
    QLabel* badge() const { return m_badge; }
    QLabel* treeLabel() const { return m_tree; }
    /// The symbol of the check mark now ("checkmark.circle.fill" or "circle").
    QString markSymbol() const;
    double shownSelection() const { return m_shown; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}

private:
    TemplateID m_id;
    bool m_selected = false;
    double m_shown = 0;
    QLabel* m_badge = nullptr;
    QLabel* m_tree = nullptr;
    SymbolGlyph* m_mark = nullptr;
    QVariantAnimation m_animation;
};

class OrganizeWizardTemplate : public QWidget {
    Q_OBJECT
public:
    using TemplateID = kelvast::OrganizeTemplate::ID;
    using Plan = kelvast::OrganizeCleanup::Plan;

    static constexpr int cardColumnWidth = 236;
    static constexpr int treeLines = 4;
    static constexpr qsizetype exampleLimit = 6;

    /// The first four lines of the template's tree for the library folder.
    static QStringList cardTree(TemplateID id, const std::optional<QString>& library);
    /// A rule's path as shown: every "Bibliothek/" reads the library's name
    /// and "/" when there is a library.
    static QString shownRulePath(const QString& path, const std::optional<QString>& library);
    /// "„<library>“ ist deine Bibliothek. Sie bleibt, wo sie ist; …".
    static QString lockLine(const QString& library);

    OrganizeWizardTemplate(TemplateID templateID, TemplateID recommended, std::optional<QString> library,
                           std::optional<Plan> plan, QList<kelvast::OrganizePlace> places, QWidget* parent = nullptr);

    TemplateID templateID() const { return m_templateID; }
    /// The binding's value changed (by the wizard): cards and detail follow;
    /// a new template gets a new move preview.
    void setTemplateID(TemplateID id);
    /// The wizard's plan changed.
    void setPlan(const std::optional<Plan>& plan);
    /// A card's click: sets the binding to its template.
    void choose(TemplateID id);

    // ---- parts, for tests ---------------------------------------------------------
    const QList<OrganizeTemplateCard*>& cards() const { return m_cards; }
    QLabel* audienceLabel() const { return m_audience; }
    /// Per rule row: what, the path as shown and whether a hairline lies below.
    struct RuleRow {
        QString what;
        QString path;
        bool hairline = false;
        bool operator==(const RuleRow&) const = default;
    };
    const QList<RuleRow>& ruleRows() const { return m_ruleRows; }
    /// "Rechnet …" while no plan exists; null otherwise.
    QWidget* calculating() const { return m_calculating; }
    /// "Deine Ordner liegen schon so. Es zieht nichts um."; null otherwise.
    QLabel* nothingMoves() const { return m_nothing; }
    OrganizeMovePreview* preview() const { return m_preview; }
    /// The lock line; null without a library.
    QLabel* lockLabel() const { return m_lock; }
    QScrollArea* detailScroll() const { return m_scroll; }

signals:
    /// The user chose a template (the binding's write).
    void templateIDChosen(kelvast::OrganizeTemplate::ID id);

private:
    void buildDetail();
    void buildFolders();

    TemplateID m_templateID;
    TemplateID m_recommended;
    std::optional<QString> m_library;
    std::optional<Plan> m_plan;
    QList<kelvast::OrganizePlace> m_places;

    QList<OrganizeTemplateCard*> m_cards;
    QScrollArea* m_scroll = nullptr;
    QPointer<QWidget> m_detail;
    QLabel* m_audience = nullptr;
    QList<RuleRow> m_ruleRows;
    QVBoxLayout* m_foldersSlot = nullptr;
    QPointer<QWidget> m_folders;
    QPointer<QWidget> m_calculating;
    QPointer<QLabel> m_nothing;
    QPointer<OrganizeMovePreview> m_preview;
    std::optional<TemplateID> m_previewTemplate;
    QLabel* m_lock = nullptr;
};

} // namespace quorvel
