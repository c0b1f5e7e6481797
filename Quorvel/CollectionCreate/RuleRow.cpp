/*
 * Shows one collection rule as a field picker plus the value controls that suit the field, and
 * reports edits through a callback. m_rule is the state all controls are derived from: a user's
 * choice becomes a complete new rule, write stores it, showValue brings the controls in line, and
 * the callback runs last. Changes from outside (setRule, setChoices, setClock) take the same path
 * through showValue but do not call back. The functions that turn rules, choices and days into
 * options and new rules work on their arguments alone, so they can be used without a row.
 */
#include "Quorvel/CollectionCreate/RuleRow.h"

#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "core/Unicode.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QSet>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>
#include <set>

namespace quorvel {

using kelvast::Calendar;
using kelvast::CollectionRecipe;
using kelvast::CollectionRule;
using kelvast::RatingCondition;
using Field = kelvast::CollectionRule::Field;

namespace detail_rulerow {

// Title of the entry that stands for "nothing chosen yet"; options() pairs it with a rule holding
// an empty string, so such a rule still finds a matching entry.
const QString choose = QStringLiteral("Wählen …");

/// The accessible name of each field's value picker; the yes/no pickers have none.
QString pickerName(Field field)
{
    switch (field) {
    case Field::rating:
        return QStringLiteral("Vergleich");
    case Field::adventure:
        return QStringLiteral("Abenteuer");
    case Field::stage:
        return QStringLiteral("Etappe");
    case Field::kind:
        return QStringLiteral("Art");
    case Field::orientation:
        return QStringLiteral("Format");
    case Field::fileType:
        return QStringLiteral("Dateityp");
    case Field::device:
        return QStringLiteral("Kamera");
    case Field::camera:
        return QStringLiteral("Kameramodell");
    case Field::duration:
        return QStringLiteral("Länge");
    default:
        return QString();
    }
}

/// The two texts of a yes/no field: the first stores true.
std::optional<std::pair<QString, QString>> yesNo(Field field)
{
    switch (field) {
    case Field::posted:
        return std::pair{QStringLiteral("gepostet"), QStringLiteral("noch nie gepostet")};
    case Field::usedInTask:
        return std::pair{QStringLiteral("in einem Auftrag"), QStringLiteral("in keinem Auftrag")};
    case Field::singleCopy:
        return std::pair{QStringLiteral("nur einmal"), QStringLiteral("mindestens zweimal")};
    case Field::edited:
        return std::pair{QStringLiteral("bearbeitet"), QStringLiteral("Original")};
    case Field::inOneDrive:
        return std::pair{QStringLiteral("in OneDrive"), QStringLiteral("fehlt in OneDrive")};
    default:
        return std::nullopt;
    }
}

CollectionRule withFlag(Field field, bool value)
{
    return CollectionRule{field, value};
}

// Repeats the star character, so 3 gives "★★★"; the number itself travels as item data and is not
// read back from the text.
QString stars(int count)
{
    return QString(count, QChar(0x2605));
}

// The order here is the order of the entries in the rating picker, since options() walks this
// list.
const QList<std::pair<QString, RatingCondition::Mode>>& ratingModes()
{
    static const QList<std::pair<QString, RatingCondition::Mode>> modes{
        {QStringLiteral("mindestens"), RatingCondition::Mode::atLeast},
        {QStringLiteral("genau"), RatingCondition::Mode::exactly},
        {QStringLiteral("Ausschuss"), RatingCondition::Mode::rejected},
        {QStringLiteral("kein Ausschuss"), RatingCondition::Mode::notRejected},
        {QStringLiteral("unbewertet"), RatingCondition::Mode::unrated},
    };
    return modes;
}

// True for the modes in which the number of stars matters. It decides both whether the star picker
// is visible and whether a count is carried over to another mode.
bool counted(const RatingCondition& condition)
{
    return condition.mode == RatingCondition::Mode::atLeast || condition.mode == RatingCondition::Mode::exactly;
}

// Yields an empty string when the rule holds another kind of value, which the callers treat as "no
// current name to keep".
QString text(const CollectionRule& rule)
{
    if (const QString* value = std::get_if<QString>(&rule.value))
        return *value;
    return QString();
}

} // namespace detail_rulerow

using namespace detail_rulerow;

// Stages and cameras are collected over all trips in order of first appearance, each name once;
// sorting is left to stageNames and cameraModels. Adventures are not merged, because the folder
// tells them apart even when titles agree. A trip "Island" with the year 2023 is offered as
// "Island · 2023", one without a year as "Island".
RuleRow::Choices RuleRow::Choices::of(const QList<kelvast::Trip>& trips)
{
    Choices made;
    QSet<QString> stages;
    QSet<QString> cameras;
    for (const kelvast::Trip& trip : trips) {
        made.adventures.append(
            {trip.year ? trip.title + QStringLiteral(" · ") + QString::number(*trip.year) : trip.title, trip.folder});
        for (const kelvast::Trip::Count& stage : trip.stages())
            if (!stages.contains(stage.name)) {
                stages.insert(stage.name);
                made.stages.append(stage.name);
            }
        for (const kelvast::Trip::Count& camera : trip.cameras())
            if (!cameras.contains(camera.name)) {
                cameras.insert(camera.name);
                made.cameras.append(camera.name);
            }
    }
    return made;
}

// The write callback is kept in a member, while the two actions move into the click handlers.
// showValue uses the field picker and the layout of the value area, so it can run only after both
// exist.
RuleRow::RuleRow(CollectionRule rule, bool isAlternative, Choices choices, Write write, Action addAlternative,
                 Action remove, QWidget* parent)
    : QWidget(parent), m_rule(std::move(rule)), m_isAlternative(isAlternative), m_choices(std::move(choices)),
      m_write(std::move(write))
{
    setObjectName(QStringLiteral("RuleRow"));
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);

    m_leading = new QLabel(this);
    m_leading->setObjectName(QStringLiteral("leading"));
    m_leading->setTextFormat(Qt::PlainText);
    m_leading->setFont(Font::text(12, Font::Weight::semibold));
    QPalette muted = m_leading->palette();
    muted.setColor(QPalette::WindowText, Palette::inkMuted());
    m_leading->setPalette(muted);
    m_leading->setFixedWidth(30);
    m_leading->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_layout->addWidget(m_leading);

    m_field = new QComboBox(this);
    m_field->setObjectName(QStringLiteral("field"));
    m_field->setAccessibleName(QStringLiteral("Eigenschaft"));
    m_field->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The field is stored as item data, so the handler and showValue find it by value and do not
    // depend on the order of allFields.
    for (Field field : CollectionRule::allFields)
        m_field->addItem(kelvast::label(field), int(field));
    // activated reports choices by the user, not setCurrentIndex calls, so showing a rule does not
    // look like an edit.
    connect(m_field, &QComboBox::activated, this,
            [this](int index) { selectField(Field(m_field->itemData(index).toInt())); });
    m_layout->addWidget(m_field);

    m_valueArea = new QWidget(this);
    m_valueLayout = new QHBoxLayout(m_valueArea);
    m_valueLayout->setContentsMargins(0, 0, 0, 0);
    m_valueLayout->setSpacing(8);
    m_layout->addWidget(m_valueArea, 1);

    m_layout->addSpacing(8);
    m_alternative = new LinkButton(QStringLiteral("oder"), false, this);
    m_alternative->setObjectName(QStringLiteral("alternative"));
    m_alternative->setToolTip(QStringLiteral("Alternative in dieser Zeile: Eine der Regeln reicht."));
    // The action may be empty; the click then does nothing. The same holds for the remove button
    // below.
    connect(m_alternative, &QAbstractButton::clicked, this, [action = std::move(addAlternative)] {
        if (action)
            action();
    });
    m_layout->addWidget(m_alternative);

    m_remove = new QToolButton(this);
    m_remove->setObjectName(QStringLiteral("remove"));
    m_remove->setAutoRaise(true);
    m_remove->setIcon(Symbols::icon(QStringLiteral("minus.circle"), Palette::inkMuted(), 16));
    m_remove->setToolTip(QStringLiteral("Regel entfernen"));
    m_remove->setAccessibleName(QStringLiteral("Regel entfernen"));
    m_remove->setCursor(Qt::PointingHandCursor);
    connect(m_remove, &QAbstractButton::clicked, this, [action = std::move(remove)] {
        if (action)
            action();
    });
    m_layout->addWidget(m_remove);

    setAlternative(m_isAlternative);
    showValue();
}

// For changes that come from the caller: the row follows without calling m_write, which would
// otherwise send the caller its own rule back.
void RuleRow::setRule(const CollectionRule& rule)
{
    m_rule = rule;
    showValue();
}

void RuleRow::setAlternative(bool isAlternative)
{
    m_isAlternative = isAlternative;
    m_leading->setText(isAlternative ? QStringLiteral("oder") : QString());
}

// Equal choices leave the controls untouched. Otherwise the entries are worked out again while the
// rule stays as it is, even if the new choices no longer contain its value.
void RuleRow::setChoices(const Choices& choices)
{
    if (choices == m_choices)
        return;
    m_choices = choices;
    showValue();
}

// An empty function means the current time and an absent calendar the system's. Redrawing is
// needed because the days shown for a capture rule depend on both.
void RuleRow::setClock(std::function<QDateTime()> now, std::optional<Calendar> calendar)
{
    m_now = std::move(now);
    m_calendar = std::move(calendar);
    showValue();
}

Calendar RuleRow::calendar() const
{
    return m_calendar ? *m_calendar : Calendar::system();
}

QDateTime RuleRow::now() const
{
    return m_now ? m_now() : QDateTime::currentDateTimeUtc();
}

// The rule is taken by value on purpose: callers pass a rule out of m_options, and showValue
// replaces that list before the callback is reached. A reference would then point into freed
// entries.
void RuleRow::write(CollectionRule rule)
{
    m_rule = rule;
    showValue();
    // The editor may rebuild its rows in answer; nothing of this row is
    // touched after the call.
    if (m_write)
        m_write(rule);
}

// Appends the picker to the value area, so the order of calls is the order from left to right.
QComboBox* RuleRow::makePicker(const QString& accessibleName)
{
    auto* picker = new QComboBox(m_valueArea);
    picker->setAccessibleName(accessibleName);
    picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_valueLayout->addWidget(picker);
    return picker;
}

// Replaces the controls of the value area with those for m_rule.field and leaves them without a
// value; showValue fills them right after.
void RuleRow::rebuildValue()
{
    // Built anew only when the field changes; the old controls go once the
    // signal that may have changed the field has returned.
    for (QWidget* old : m_valueArea->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        m_valueLayout->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    // Cleared because the old controls are about to go. showValue takes a null m_stars to mean
    // that the field has no star picker.
    m_value = nullptr;
    m_stars = nullptr;
    m_from = nullptr;
    m_to = nullptr;
    m_builtField = m_rule.field;

    if (m_rule.field == Field::captured) {
        // Builds one labelled date editor and stores it in the member passed by reference; the
        // flag decides which bound a chosen day sets.
        const auto day = [this](const QString& title, QDateEdit*& edit, bool start) {
            auto* label = new QLabel(title, m_valueArea);
            label->setTextFormat(Qt::PlainText);
            m_valueLayout->addWidget(label);
            edit = new QDateEdit(m_valueArea);
            edit->setObjectName(start ? QStringLiteral("from") : QStringLiteral("to"));
            edit->setAccessibleName(title);
            // Must come before the calendarWidget() call below, which returns null while the popup
            // is off.
            edit->setCalendarPopup(true);
            edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
            label->setBuddy(edit);
            m_valueLayout->addWidget(edit);
            const auto chosen = [this, start](const QDate& picked) {
                if (start)
                    chooseFromDay(picked);
                else
                    chooseToDay(picked);
            };
            connect(edit, &QDateEdit::userDateChanged, this, chosen);
            // A click on the day already shown still sets a missing bound.
            connect(edit->calendarWidget(), &QCalendarWidget::clicked, this, chosen);
        };
        day(QStringLiteral("von"), m_from, true);
        day(QStringLiteral("bis"), m_to, false);
        m_valueLayout->addStretch(1);
        return;
    }

    m_value = makePicker(pickerName(m_rule.field));
    m_value->setObjectName(QStringLiteral("value"));
    // Adventure and stage names can be long, so this picker takes the free width of the row and
    // may shrink to about eight characters. The other fields keep their natural width and get a
    // stretch behind them instead.
    const bool stretches = m_rule.field == Field::adventure || m_rule.field == Field::stage;
    if (stretches) {
        m_value->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        m_value->setMinimumContentsLength(8);
        m_value->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // The index is valid for m_options because showValue keeps the picker's entries in step with
    // that list, one entry per option.
    connect(m_value, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_options.size())
            write(m_options.at(index).rule);
    });
    if (m_rule.field == Field::rating) {
        m_stars = makePicker(QStringLiteral("Sterne"));
        m_stars->setObjectName(QStringLiteral("stars"));
        // Entries run from one to five stars, so a count sits at index count - 1; showValue relies
        // on this.
        for (int count = 1; count <= 5; ++count)
            m_stars->addItem(stars(count), count);
        connect(m_stars, &QComboBox::activated, this,
                [this](int index) { chooseStars(m_stars->itemData(index).toInt()); });
    }
    if (!stretches)
        m_valueLayout->addStretch(1);
}

// Brings the controls in line with m_rule without changing it or calling back. The controls must
// fit the field before any value is set, hence the rebuild first.
void RuleRow::showValue()
{
    if (m_builtField != m_rule.field)
        rebuildValue();
    {
        const QSignalBlocker blocker(m_field);
        m_field->setCurrentIndex(m_field->findData(int(m_rule.field)));
    }
    // The date editors have no option list, so this branch returns before m_value, which is null
    // for this field, is touched.
    if (m_rule.field == Field::captured) {
        const auto* bounds = std::get_if<CollectionRule::Bounds>(&m_rule.value);
        const Calendar days = calendar();
        // Worked out once so that both editors fall back to the same day, even if midnight passes
        // in between.
        const QDate today = dayOf(now(), days);
        for (auto [edit, bound] : {std::pair{m_from, bounds ? bounds->from : std::nullopt},
                                   std::pair{m_to, bounds ? bounds->to : std::nullopt}}) {
            const QSignalBlocker blocker(edit);
            // A missing bound shows today and stays missing until a day is chosen.
            const QDate shown = bound ? dayOf(*bound, days) : today;
            // dayOf gives an invalid date when the calendar cannot split the instant; today is
            // shown then as well.
            edit->setDate(shown.isValid() ? shown : today);
        }
        return;
    }
    // Renewed on each call, even when the titles stay the same, because the rules behind them can
    // differ: after a change from 3 to 5 stars, "genau" must carry 5.
    m_options = options(m_rule, m_choices);
    {
        const QSignalBlocker blocker(m_value);
        QStringList titles;
        for (const Option& option : m_options)
            titles << option.title;
        // Refilled only when the titles differ, so an ordinary choice does not tear down the list
        // whose signal is still being handled.
        if (valueTitles() != titles) {
            m_value->clear();
            m_value->addItems(titles);
        }
        // A rule that equals none of the options, such as an adventure whose folder is not among
        // the choices, leaves the picker without a selection instead of showing a wrong one.
        m_value->setCurrentIndex(selection(m_options, m_rule).value_or(-1));
    }
    // The star picker stays in place for the whole rating field and is merely hidden for modes
    // without a count. A count of 3 selects index 2; one outside 1 to 5 selects nothing.
    if (m_stars) {
        const auto* condition = std::get_if<RatingCondition>(&m_rule.value);
        const bool shows = condition && counted(*condition);
        m_stars->setVisible(shows);
        const QSignalBlocker blocker(m_stars);
        const qint64 count = condition ? condition->stars : 0;
        m_stars->setCurrentIndex(shows && count >= 1 && count <= 5 ? int(count) - 1 : -1);
    }
}

QStringList RuleRow::valueTitles() const
{
    QStringList titles;
    if (m_value)
        for (int i = 0; i < m_value->count(); ++i)
            titles << m_value->itemText(i);
    return titles;
}

// An empty string stands for both "no picker" (capture dates) and "nothing selected".
QString RuleRow::valueSelection() const
{
    return m_value && m_value->currentIndex() >= 0 ? m_value->currentText() : QString();
}

// Picking the field already shown changes nothing, so the value set so far is not replaced by a
// default and the caller is not called.
void RuleRow::selectField(Field field)
{
    const CollectionRule next = fieldRule(field, m_rule, now(), calendar());
    if (next == m_rule && field == m_rule.field)
        return;
    write(next);
}

// Selects by visible title; an unknown title is ignored, and of several equal titles the first
// wins. The return right after write is required, because write replaces the list this loop is
// walking.
void RuleRow::chooseValue(const QString& title)
{
    for (const Option& option : m_options)
        if (option.title == title) {
            write(option.rule);
            return;
        }
}

// Does nothing unless the rule is a rating, as there is no condition to take the star count from.
void RuleRow::chooseRatingMode(RatingCondition::Mode mode)
{
    if (const auto* condition = std::get_if<RatingCondition>(&m_rule.value))
        write(CollectionRule::rating(ratingMode(*condition, mode)));
}

void RuleRow::chooseStars(int count)
{
    if (const auto* condition = std::get_if<RatingCondition>(&m_rule.value))
        write(CollectionRule::rating(ratingStars(*condition, count)));
}

// Replaces the lower bound and keeps the upper one, missing or not. An invalid day, or a rule
// without bounds, leaves everything unchanged.
void RuleRow::chooseFromDay(const QDate& day)
{
    const auto* bounds = std::get_if<CollectionRule::Bounds>(&m_rule.value);
    const std::optional<QDateTime> start = dayStart(day, calendar());
    if (!bounds || !start)
        return;
    write(CollectionRule::captured(start, bounds->to));
}

// Counterpart of chooseFromDay: stores the last second of the day, so that the chosen day itself
// lies within the range.
void RuleRow::chooseToDay(const QDate& day)
{
    const auto* bounds = std::get_if<CollectionRule::Bounds>(&m_rule.value);
    const std::optional<QDateTime> end = dayEnd(day, calendar());
    if (!bounds || !end)
        return;
    write(CollectionRule::captured(bounds->from, end));
}

// The rule to start with after a change of field. The same field returns the current rule
// unchanged, which selectField recognises as nothing to write.
CollectionRule RuleRow::fieldRule(Field field, const CollectionRule& current, const QDateTime& now,
                                  const Calendar& calendar)
{
    if (field == current.field)
        return current;
    if (field == Field::captured) {
        // The last 30 calendar days and today, whatever their lengths.
        const std::optional<QDateTime> today = calendar.startOfDay(now);
        // On 15 June 2024 the range runs from the start of 16 May to 15 June, 23:59:59. A day the
        // calendar cannot work out leaves its bound missing.
        const std::optional<QDateTime> start = today ? calendar.addingDays(*today, -30) : std::nullopt;
        const std::optional<QDateTime> end = dayEnd(dayOf(now, calendar), calendar);
        return CollectionRule::captured(start, end);
    }
    return kelvast::defaultRule(field);
}

// Each option is a title with the complete rule it stands for, so choosing means writing that rule
// and finding the selection means comparing rules. What is built here must therefore equal what
// the row writes, or nothing would appear selected.
QList<RuleRow::Option> RuleRow::options(const CollectionRule& rule, const Choices& choices)
{
    QList<Option> made;
    switch (rule.field) {
    case Field::rating: {
        const auto* condition = std::get_if<RatingCondition>(&rule.value);
        // Each mode is derived from the current condition so that the count survives: from "genau"
        // with 5 stars, "mindestens" is offered with 5. A value that is no rating counts as at
        // least 4.
        const RatingCondition current = condition ? *condition : RatingCondition::atLeast(4);
        for (const auto& [title, mode] : ratingModes())
            made.append({title, CollectionRule::rating(ratingMode(current, mode))});
        break;
    }
    case Field::adventure:
        made.append({choose, CollectionRule::adventure(QString())});
        // The rule stores the folder and not the title. Unlike a stage or camera, a current
        // adventure missing from the choices gets no entry of its own.
        for (const Choices::Adventure& adventure : choices.adventures)
            made.append({adventure.title, CollectionRule::adventure(adventure.folder)});
        break;
    case Field::stage:
        made.append({choose, CollectionRule::stage(QString())});
        for (const QString& name : stageNames(choices.stages, text(rule)))
            made.append({name, CollectionRule::stage(name)});
        break;
    case Field::kind:
        for (kelvast::MediaChoice choice : kelvast::allMediaChoices)
            made.append({kelvast::label(choice), CollectionRule::kind(choice)});
        break;
    case Field::orientation:
        made.append(
            {QStringLiteral("Hochformat"), CollectionRule::orientation(kelvast::PixelSize::Orientation::portrait)});
        made.append(
            {QStringLiteral("Querformat"), CollectionRule::orientation(kelvast::PixelSize::Orientation::landscape)});
        made.append({QStringLiteral("Quadrat"), CollectionRule::orientation(kelvast::PixelSize::Orientation::square)});
        break;
    case Field::fileType:
        for (kelvast::FileType type : kelvast::allFileTypes)
            made.append({kelvast::label(type), CollectionRule::fileType(type)});
        break;
    case Field::device:
        for (kelvast::Device device : kelvast::allDevices)
            made.append({kelvast::label(device), CollectionRule::device(device)});
        break;
    case Field::camera:
        made.append({choose, CollectionRule::camera(QString())});
        // cameraModels passes empty names through; they are skipped here because the first entry
        // already stands for the empty name.
        for (const QString& name : cameraModels(choices.cameras, text(rule)))
            if (!name.isEmpty())
                made.append({name, CollectionRule::camera(name)});
        break;
    case Field::duration:
        for (CollectionRecipe::Length length : CollectionRecipe::allLengths)
            made.append({kelvast::label(length), kelvast::lengthRule(length)});
        break;
    // Capture dates are edited with the date editors, so there is nothing to list.
    case Field::captured:
        break;
    case Field::posted:
    case Field::usedInTask:
    case Field::singleCopy:
    case Field::edited:
    case Field::inOneDrive:
        if (const auto texts = yesNo(rule.field)) {
            made.append({texts->first, withFlag(rule.field, true)});
            made.append({texts->second, withFlag(rule.field, false)});
        }
        break;
    }
    return made;
}

// Position of the first option equal to the rule, or nothing when the rule holds a value that is
// not on offer.
std::optional<int> RuleRow::selection(const QList<Option>& options, const CollectionRule& rule)
{
    for (qsizetype i = 0; i < options.size(); ++i)
        if (options.at(i).rule == rule)
            return int(i);
    return std::nullopt;
}

// Offers each name once, in Finder order. The current name is added when the choices lack it, so a
// rule whose stage has gone from the library still shows its value; an empty one is not added.
QStringList RuleRow::stageNames(const QStringList& stages, const QString& current)
{
    QStringList names;
    QSet<QString> seen;
    for (const QString& name : stages)
        if (!seen.contains(name)) {
            seen.insert(name);
            names.append(name);
        }
    if (!current.isEmpty() && !seen.contains(current))
        names.append(current);
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return kelvast::unicode::compareFinderOrder(a, b) < 0; });
    return names;
}

// Like stageNames, but sorted by code point, and the current name is appended even when empty; the
// caller has to filter that out.
QStringList RuleRow::cameraModels(const QStringList& cameras, const QString& current)
{
    QStringList names = cameras;
    names.append(current);
    QStringList unique;
    QSet<QString> seen;
    for (const QString& name : names)
        if (!seen.contains(name)) {
            seen.insert(name);
            unique.append(name);
        }
    std::stable_sort(unique.begin(), unique.end(),
                     [](const QString& a, const QString& b) { return kelvast::unicode::compareCodePoints(a, b) < 0; });
    return unique;
}

// Finds the preset length with exactly these limits by comparing whole rules. Limits that match no
// preset give nothing.
std::optional<CollectionRecipe::Length> RuleRow::lengthSelection(const CollectionRule::Length& length)
{
    for (CollectionRecipe::Length each : CollectionRecipe::allLengths)
        if (kelvast::lengthRule(each) == CollectionRule::duration(length.min, length.max))
            return each;
    return std::nullopt;
}

// Modes without a count fall back to 4, whatever number the condition holds.
qint64 RuleRow::rememberedStars(const RatingCondition& condition)
{
    return counted(condition) ? condition.stars : 4;
}

// Switches the mode and carries the count along where there is one. Going from exactly 5 to at
// least keeps 5; going by way of rejected loses it, so the way back gives at least 4.
RatingCondition RuleRow::ratingMode(const RatingCondition& current, RatingCondition::Mode mode)
{
    const qint64 count = rememberedStars(current);
    switch (mode) {
    case RatingCondition::Mode::exactly:
        return RatingCondition::exactly(count);
    case RatingCondition::Mode::rejected:
        return RatingCondition::rejected();
    case RatingCondition::Mode::notRejected:
        return RatingCondition::notRejected();
    case RatingCondition::Mode::unrated:
        return RatingCondition::unrated();
    case RatingCondition::Mode::atLeast:
        break;
    }
    return RatingCondition::atLeast(count);
}

// Keeps "exactly" and turns any other mode into "at least", because a number of stars has no
// meaning in the rest.
RatingCondition RuleRow::ratingStars(const RatingCondition& current, int stars)
{
    return current.mode == RatingCondition::Mode::exactly ? RatingCondition::exactly(stars)
                                                          : RatingCondition::atLeast(stars);
}

// Goes through noon because midnight may be missing on a day when the clocks change; startOfDay
// then finds the day's real first instant.
std::optional<QDateTime> RuleRow::dayStart(const QDate& day, const Calendar& calendar)
{
    if (!day.isValid())
        return std::nullopt;
    const std::optional<QDateTime> noon = calendar.date(day.year(), day.month(), day.day(), 12);
    return noon ? calendar.startOfDay(*noon) : std::nullopt;
}

// Takes the start of the following day less one second, so days of 23 or 25 hours end correctly: 1
// March ends at 23:59:59 on 1 March. An invalid day or a failed calendar step gives nothing.
std::optional<QDateTime> RuleRow::dayEnd(const QDate& day, const Calendar& calendar)
{
    const std::optional<QDateTime> start = dayStart(day, calendar);
    const std::optional<QDateTime> next = start ? calendar.addingDays(*start, 1) : std::nullopt;
    if (!next)
        return std::nullopt;
    // If the day began later than midnight, adding a day may land at that later time; this returns
    // to the beginning of the following day.
    const std::optional<QDateTime> nextStart = calendar.startOfDay(*next);
    return nextStart ? std::optional<QDateTime>(nextStart->addSecs(-1)) : std::nullopt;
}

// The calendar day that contains the instant, in the given calendar's terms, or an invalid QDate
// when it cannot be split; dayStart and showValue both check for that.
QDate RuleRow::dayOf(const QDateTime& instant, const Calendar& calendar)
{
    const auto parts = calendar.components(instant);
    return parts ? QDate(parts->year, parts->month, parts->day) : QDate();
}

} // namespace quorvel
