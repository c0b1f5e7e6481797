#pragma once

// The reminder of the setup journey on a page of the main window: how many
// setup steps are left and which comes next, with "Ausblenden" and
// "Weiter einrichten …". It keeps no state: it builds the journey from the
// model again whenever something the journey reads changes, and shows
// nothing (stays hidden) while there is nothing to say or the user hid it.

#include "Quorvel/AppModel/SetupJourneyModel.h"
#include "core/SetupJourney.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QSpacerItem;

namespace quorvel {

class ClampedText;
class LinkButton;
class SecondaryButton;

class SetupJourneyRow : public QWidget {
    Q_OBJECT
public:
    /// What the row says.
    struct Content {
        QString line;
        std::optional<QString> detail;
        bool operator==(const Content&) const = default;
    };
    /// What the row says for the model now; none while hidden by the user
    /// or while no step besides the first question is open.
    static std::optional<Content> contentOf(const SetupJourneyModel& model);
    /// What the row says for the journey: none when `hidden` or when the
    /// journey has no reminder line.
    static std::optional<Content> contentOf(const kelvast::SetupJourney& journey, bool hidden);

    static constexpr int minimumRowHeight = 48;
    static constexpr int maximumRowWidth = 960;

    explicit SetupJourneyRow(SetupJourneyModel* model, QWidget* parent = nullptr);

    /// What the row shows now (none while it shows nothing).
    const std::optional<Content>& content() const { return m_content; }
    /// Reads the model again now and shows or hides the row.
    void refresh();

    QLabel* lineLabel() const { return m_line; }
    ClampedText* detailText() const { return m_detail; }
    LinkButton* hideButton() const { return m_hide; }
    SecondaryButton* continueButton() const { return m_continue; }

    static QString symbolName() { return QStringLiteral("checklist"); }
    /// Where the symbol is drawn, in the row's coordinates.
    QRect symbolRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void schedule();
    void apply();

    SetupJourneyPointer m_model;
    std::optional<Content> m_content;
    QSpacerItem* m_symbolSpace;
    QLabel* m_line;
    ClampedText* m_detail;
    LinkButton* m_hide;
    SecondaryButton* m_continue;
    bool m_pending = false;
};

} // namespace quorvel
