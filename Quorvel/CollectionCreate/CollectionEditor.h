#pragma once

// The sheet in which one rule-based collection is edited line by line: its
// name and its rules, each line ("Zeile") a group whose rules are
// alternatives ("oder"). Everything happens on a copy, the draft: only
// "Speichern" (or "Anlegen" for a new one) stores it, "Abbrechen" drops it,
// and "Sammlung entfernen" removes the stored collection at once. While the
// user edits, the sheet counts the recordings of the library that match
// and sums the rules up in one line.

#include "Quorvel/CollectionCreate/RuleRow.h"
#include "Quorvel/OrganizeStores/CollectionFactsModel.h"
#include "Quorvel/WindowState/SelectionRequestModel.h"
#include "core/Calendar.h"
#include "library/SmartCollection.h"

#include <QDialog>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QThreadPool>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace quorvel {

class LinkButton;
class PrimaryButton;

/// The place of one rule in the draft: the line, and the rule in the line.
struct RulePosition {
    int group = 0;
    int index = 0;
    bool operator==(const RulePosition&) const = default;
};
inline size_t qHash(const RulePosition& position, size_t seed = 0) noexcept
{
    return qHashMulti(seed, position.group, position.index);
}

class CollectionEditor : public QDialog {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 640;
    static constexpr int sheetHeight = 600;

    /// Without either surface the sheet works as without a model.
    CollectionEditor(SelectionRequestModel* model, CollectionFactsModel* collections, kelvast::SmartCollection draft,
                     bool isNew = false, QWidget* parent = nullptr);
    ~CollectionEditor() override;

    const kelvast::SmartCollection& draft() const { return m_draft; }
    bool isNew() const { return m_isNew; }

    /// Every rule's place, line by line.
    QList<RulePosition> rulePositions() const;
    /// "Zeile hinzufügen": a new line of one rule (videos).
    void addRow();
    /// "oder": a new rule (videos) right after the given one; nothing for a
    /// place the draft does not have.
    void addAlternative(int group, int index);
    /// Removes the rule, and its line once it is empty; nothing for a place
    /// the draft does not have.
    void removeRule(int group, int index);
    /// Replaces the rule at a place (what the rows write).
    void setRule(const RulePosition& position, const kelvast::CollectionRule& rule);
    void setName(const QString& name);

    /// Stores the cleaned-up draft, shows its page and closes.
    void save();
    /// Removes the stored collection, shows the Today page and closes.
    void removeCollection();
    /// Closes; nothing is stored.
    void cancel();

    /// The draft as it would be stored: the name trimmed of blanks ("Sammlung"
    /// when none is left), adventure and stage rules without a value and then
    /// empty lines dropped.
    static kelvast::SmartCollection cleaned(const kelvast::SmartCollection& draft);
    /// "Passt auf 1 Aufnahme", "Passt auf 1.234 Aufnahmen".
    static QString countText(qsizetype count);

    /// The matches of the draft in the facts last gathered (counted on a pool
    /// thread: the last count that arrived), and the summary (at once).
    qsizetype count() const { return m_count; }
    /// A count is under way for the latest draft and facts.
    bool isCounting() const { return m_isCounting; }
    /// The adventure, stage and camera-model lists of the latest facts are
    /// being gathered (on a pool thread).
    bool isGathering() const { return m_isGathering; }
    QString countLine() const;
    QString summary() const;
    /// How often the count was worked out.
    int recounts() const { return m_recounts; }

    /// The clock and calendar of the capture days (for the rows).
    void setClock(std::function<QDateTime()> now, std::optional<kelvast::Calendar> calendar = std::nullopt);

    QLineEdit* nameField() const { return m_name; }
    /// The rows in the order of `rulePositions()`.
    QList<RuleRow*> rows() const { return m_rows; }
    RuleRow* row(const RulePosition& position) const;
    LinkButton* addRowButton() const { return m_addRow; }
    QLabel* countLabel() const { return m_countLabel; }
    QLabel* summaryLabel() const { return m_summary; }
    /// Null for a new collection.
    LinkButton* removeButton() const { return m_remove; }
    QPushButton* cancelButton() const { return m_cancel; }
    PrimaryButton* saveButton() const { return m_save; }

signals:
    /// The count of the latest draft and facts arrived.
    void counted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void draftChanged(bool structure);
    void rebuildRows();
    void gatherFacts();
    void recount();
    void readSizesIfNeeded(bool opening);
    void elideSummary();

    SelectionRequestPointer m_model;
    CollectionFactsPointer m_collections;
    kelvast::SmartCollection m_draft;
    bool m_isNew;
    kelvast::CollectionContext m_context;
    RuleRow::Choices m_choices;
    qsizetype m_count = 0;
    int m_recounts = 0;
    int m_request = 0;
    bool m_isCounting = false;
    QThreadPool m_pool;
    QFuture<void> m_counting;
    int m_choicesRequest = 0;
    bool m_isGathering = false;
    QFuture<void> m_gathering;
    QString m_summaryText;
    bool m_neededSizes = false;
    bool m_opened = false;
    std::function<QDateTime()> m_now;
    std::optional<kelvast::Calendar> m_calendar;

    QLineEdit* m_name;
    QWidget* m_rowsArea;
    QVBoxLayout* m_rowsLayout;
    QList<RuleRow*> m_rows;
    LinkButton* m_addRow;
    QLabel* m_countLabel;
    QLabel* m_summary;
    LinkButton* m_remove = nullptr;
    QPushButton* m_cancel;
    PrimaryButton* m_save;
};

} // namespace quorvel
