#pragma once

// How the user works: the two questions "Wer?" (a card per who value) and
// "Wofür? Gern mehreres." (a chip per kind of work), the quiet card for the
// backup-only mode, and the settings row that shows the answer and opens
// the questions in a popover.
//
// The choice holds no setup of its own: it reads the bound setup whenever it
// is told the setup changed and writes the whole setup back on every press
// (the cards, chips and the quiet card move with the quick spring). In
// backup-only mode no card and no chip is shown selected, although the
// setup keeps its who value and kinds, so leaving the mode brings them back.

#include "Quorvel/Design/Popover.h"
#include "Quorvel/SettingsChrome/SettingsRows.h"
#include "Quorvel/WindowState/WorkingModeModel.h"
#include "core/UsageMode.h"
#include "core/WorkSetup.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

namespace quorvel {

class ChoiceCard;
class QuickChip;
class StepCards;

/// The card of one usage mode: symbol, title and detail painted on a
/// rounded surface, a check mark while selected. One button to assistive
/// technologies, "ausgewählt" while selected.
class QuietModeCard : public QAbstractButton {
    Q_OBJECT
public:
    QuietModeCard(kelvast::UsageMode mode, bool isSelected, QWidget* parent = nullptr);

    kelvast::UsageMode mode() const { return m_mode; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isHovering() const { return m_hovering; }
    /// Fill, border colour and border width of the current state (where
    /// the drawing is heading).
    QColor fillColour() const;
    QColor borderColour() const;
    double borderWidth() const { return m_selected ? 2 : 1; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    /// The text column's width for a card `width` wide.
    double textWidth(double width) const;
    void follow();
    kelvast::UsageMode m_mode;
    bool m_selected;
    bool m_hovering = false;
    /// The fill as drawn and where it moves from and to.
    QColor m_shownFill;
    QColor m_fromFill;
    QColor m_toFill;
    /// The check mark's opacity as drawn.
    double m_check;
    QVariantAnimation m_animation;
};

class WorkSetupChoice : public QWidget {
    Q_OBJECT
public:
    /// The bound setup: how to read it and how to write it back.
    struct Binding {
        std::function<kelvast::WorkSetup()> read;
        std::function<void(const kelvast::WorkSetup&)> write;
    };
    /// The way of working of the working mode, written through `setWorkSetup`.
    static Binding bound(WorkingModeModel* model);

    /// `minimum`: the least column width of the who cards (the settings
    /// popover passes 160, the onboarding 200).
    WorkSetupChoice(Binding setup, double minimum, QWidget* parent = nullptr);
    /// Bound to the working mode's way of working and following its changes.
    WorkSetupChoice(WorkingModeModel* model, double minimum, QWidget* parent = nullptr);

    /// Reads the bound setup again and shows it.
    void refresh();

    /// The actions of the questions.
    void choose(kelvast::WorkSetup::Who who);
    void toggle(kelvast::WorkSetup::Kind kind);
    void toggleBackupOnly();

    double minimum() const { return m_minimum; }
    QLabel* whoHeading() const { return m_whoHeading; }
    QLabel* kindHeading() const { return m_kindHeading; }
    /// The who cards in the order alone, team, both.
    QList<ChoiceCard*> whoCards() const;
    /// The chips in the order social media, clients, stock, podcast.
    const QList<QuickChip*>& kindChips() const { return m_chips; }
    QuietModeCard* quietCard() const { return m_quiet; }
    QLabel* noteLabel() const { return m_note; }

    static QString whoQuestion() { return QStringLiteral("Wer?"); }
    static QString kindQuestion() { return QStringLiteral("Wofür? Gern mehreres."); }
    static QString note()
    {
        return QStringLiteral("Wechseln geht jederzeit in den Einstellungen. Nichts geht dabei verloren.");
    }

private:
    void write(const kelvast::WorkSetup& setup);
    Binding m_setup;
    double m_minimum;
    QLabel* m_whoHeading = nullptr;
    QLabel* m_kindHeading = nullptr;
    StepCards* m_cards = nullptr;
    QList<QuickChip*> m_chips;
    QuietModeCard* m_quiet = nullptr;
    QLabel* m_note = nullptr;
};

/// The settings row "Wie du arbeitest": the setup's summary and "Ändern …",
/// which opens the choice in a popover under the button. Like every place
/// row of the panes it shows no symbol.
class UsageModeRow : public PlaceRow {
    Q_OBJECT
public:
    explicit UsageModeRow(WorkingModeModel* model, QWidget* parent = nullptr);

    QAbstractButton* changeButton() const { return m_change; }
    /// The popover with the choice is shown.
    bool isPicking() const { return m_picking; }
    void setPicking(bool picking);
    Popover* popover() const { return m_popover; }
    WorkSetupChoice* choice() const { return m_choice; }

    /// The popover's width and padding.
    static constexpr int popoverWidth = 560;
    static constexpr int popoverPadding = 20;

private:
    void refresh();
    WorkingModePointer m_model;
    QAbstractButton* m_change = nullptr;
    bool m_picking = false;
    QPointer<Popover> m_popover;
    QPointer<WorkSetupChoice> m_choice;
};

} // namespace quorvel
