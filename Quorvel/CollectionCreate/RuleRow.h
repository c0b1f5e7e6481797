#pragma once

// One rule of a rule-based collection in the collection editor, changed in
// place: the leading "oder" of an alternative, the property picker
// ("Eigenschaft"), the value control of that property, "oder" for an
// alternative after this rule and a button that removes it. The row keeps
// no rule of its own: it shows the rule it is given and hands every change
// back whole through `write`, so the editor's draft is the one copy.

#include "core/Calendar.h"
#include "library/CollectionRecipe.h"
#include "library/CollectionRule.h"
#include "library/TripCatalog.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QToolButton;

namespace quorvel {

class LinkButton;

class RuleRow : public QWidget {
    Q_OBJECT
public:
    /// What the library offers the adventure, stage and camera-model pickers,
    /// gathered once per library state by the editor.
    struct Choices {
        struct Adventure {
            QString title; ///< "Titel" or "Titel · 2025"
            QString folder;
            bool operator==(const Adventure&) const = default;
        };
        QList<Adventure> adventures; ///< in the library's order
        QStringList stages; ///< every stage name of the adventures, unsorted
        QStringList cameras; ///< every camera model of the adventures, unsorted
        bool operator==(const Choices&) const = default;

        static Choices of(const QList<kelvast::Trip>& trips);
    };
    /// One option of a picker: its text and the rule it stores.
    struct Option {
        QString title;
        kelvast::CollectionRule rule;
        bool operator==(const Option&) const = default;
    };

    using Write = std::function<void(const kelvast::CollectionRule&)>;
    using Action = std::function<void()>;

    RuleRow(kelvast::CollectionRule rule, bool isAlternative, Choices choices, Write write, Action addAlternative,
            Action remove, QWidget* parent = nullptr);

    const kelvast::CollectionRule& rule() const { return m_rule; }
    bool isAlternative() const { return m_isAlternative; }
    /// Shows another rule (or the same one with a fresh library).
    void setRule(const kelvast::CollectionRule& rule);
    void setAlternative(bool isAlternative);
    void setChoices(const Choices& choices);
    /// The clock and calendar of the capture days; default: now and the
    /// system calendar.
    void setClock(std::function<QDateTime()> now, std::optional<kelvast::Calendar> calendar = std::nullopt);

    /// The property picker's choice: the same field keeps the rule, the
    /// capture time starts with the last 30 days, others with their default.
    void selectField(kelvast::CollectionRule::Field field);
    /// Chooses the option of the value picker with this title.
    void chooseValue(const QString& title);
    /// The rating pickers' choices.
    void chooseRatingMode(kelvast::RatingCondition::Mode mode);
    void chooseStars(int stars);
    /// The capture day pickers' choices.
    void chooseFromDay(const QDate& day);
    void chooseToDay(const QDate& day);

    // The row's parts.
    QLabel* leadingWord() const { return m_leading; }
    QComboBox* fieldPicker() const { return m_field; }
    /// The value picker; null for the capture time, whose days have pickers of their own.
    QComboBox* valuePicker() const { return m_value; }
    /// The "Sterne" picker of at least and exactly; null otherwise.
    QComboBox* starsPicker() const { return m_stars; }
    QDateEdit* fromPicker() const { return m_from; }
    QDateEdit* toPicker() const { return m_to; }
    LinkButton* alternativeButton() const { return m_alternative; }
    QToolButton* removeButton() const { return m_remove; }
    /// The texts of the value picker in order, and its selected text (empty
    /// when it selects nothing).
    QStringList valueTitles() const;
    QString valueSelection() const;

    // The rules of the controls, also for tests.
    static kelvast::CollectionRule fieldRule(kelvast::CollectionRule::Field field,
                                             const kelvast::CollectionRule& current, const QDateTime& now,
                                             const kelvast::Calendar& calendar);
    /// The options of the value picker of `rule`'s field, in display order.
    static QList<Option> options(const kelvast::CollectionRule& rule, const Choices& choices);
    /// The index of the option that equals the rule; none when none does.
    static std::optional<int> selection(const QList<Option>& options, const kelvast::CollectionRule& rule);
    static QStringList stageNames(const QStringList& stages, const QString& current);
    static QStringList cameraModels(const QStringList& cameras, const QString& current);
    static std::optional<kelvast::CollectionRecipe::Length>
    lengthSelection(const kelvast::CollectionRule::Length& length);
    /// The star count the rating pickers remember: the condition's own for
    /// at least and exactly, 4 for the others.
    static qint64 rememberedStars(const kelvast::RatingCondition& condition);
    static kelvast::RatingCondition ratingMode(const kelvast::RatingCondition& current,
                                               kelvast::RatingCondition::Mode mode);
    static kelvast::RatingCondition ratingStars(const kelvast::RatingCondition& current, int stars);
    /// The first moment of a day and the last second of it (the start of the
    /// next day minus one second), by the calendar's days.
    static std::optional<QDateTime> dayStart(const QDate& day, const kelvast::Calendar& calendar);
    static std::optional<QDateTime> dayEnd(const QDate& day, const kelvast::Calendar& calendar);
    /// The day of an instant in the calendar.
    static QDate dayOf(const QDateTime& instant, const kelvast::Calendar& calendar);

private:
    void rebuildValue();
    void showValue();
    /// By value: the rule may come from the options it replaces.
    void write(kelvast::CollectionRule rule);
    kelvast::Calendar calendar() const;
    QDateTime now() const;
    QComboBox* makePicker(const QString& accessibleName);

    kelvast::CollectionRule m_rule;
    bool m_isAlternative;
    Choices m_choices;
    Write m_write;
    std::function<QDateTime()> m_now;
    std::optional<kelvast::Calendar> m_calendar;
    std::optional<kelvast::CollectionRule::Field> m_builtField;
    QList<Option> m_options;

    QHBoxLayout* m_layout;
    QLabel* m_leading;
    QComboBox* m_field;
    QWidget* m_valueArea;
    QHBoxLayout* m_valueLayout;
    QComboBox* m_value = nullptr;
    QComboBox* m_stars = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    LinkButton* m_alternative;
    QToolButton* m_remove;
};

} // namespace quorvel
