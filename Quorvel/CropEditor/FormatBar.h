#pragma once

// The strip above a photo in the large viewer: one capsule button per crop
// format, a one-line status of the crop proposal, for the vertical 9:16
// format the safe-zone picker with its verdict on where the subject lies,
// and the menu that hands the chosen crop to an assignment. The viewer hands
// in the proposal (hand-set crops laid over it) and receives the choices
// through the hooks.

#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/CropEditor/CropTypes.h"
#include "tasks/Briefing.h"

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;

namespace quorvel {

class ActivitySpinner;
class AdoptIntoAssignmentMenu;

class LinkButton;

/// One format's capsule: the id in semibold 12, paper on ink when selected.
class FormatButton : public QAbstractButton {
    Q_OBJECT
public:
    FormatButton(const kelvast::AspectFormat& format, QWidget* parent = nullptr);
    const QString& formatID() const { return m_id; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_id;
    bool m_selected = false;
};

class FormatBar : public QWidget {
    Q_OBJECT
public:
    static inline const QString searchingText = QStringLiteral("Suche das Motiv");
    static inline const QString unreachableText = QStringLiteral("Ausschnitte gehen, sobald die SSD angesteckt ist.");
    static inline const QString adjustedText = QStringLiteral("Von Hand gesetzt");
    static inline const QString resetTitle = QStringLiteral("Vorschlag wiederherstellen");
    static inline const QString noSubjectText = QStringLiteral("Kein klares Motiv gefunden, Ausschnitt mittig.");
    static inline const QString chooseText = QStringLiteral("Format wählen, dann Rahmen ziehen.");
    static inline const QString pickerTitle = QStringLiteral("Safe Zones");
    static inline const QString noProfileTitle = QStringLiteral("Ohne");
    static inline const QString freeText = QStringLiteral("Motiv liegt frei");
    /// The share of the subject a zone must cover to warn.
    static constexpr double threshold = 0.15;

    struct Values {
        std::optional<kelvast::CropProposal> proposal;
        bool isWorking = false;
        std::optional<QString> file;
        bool unreachable = false;
        bool isAdjusted = false;
        bool operator==(const Values&) const = default;
    };
    /// The crop for the assignment and the profile it carries.
    using Adoption = std::pair<kelvast::tasks::BriefingCrop, std::optional<QString>>;

    explicit FormatBar(const ContentPlanFaces& faces, QWidget* parent = nullptr);

    void setValues(const Values& values);
    const Values& values() const { return m_values; }

    /// The chosen format id, the viewer's.
    std::function<std::optional<QString>()> format;
    std::function<void(std::optional<QString>)> setFormat;
    /// The chosen safe-zone profile id, the stored one ("" for none).
    std::function<QString()> profileID;
    std::function<void(QString)> setProfileID;
    /// Back to the proposed frame; without it no restore is offered.
    std::function<void()> reset;

    /// The verdict on the subject under the 9:16 crop with the profile.
    static std::optional<QString> safeZoneWarning(const std::optional<kelvast::CropProposal>& proposal,
                                                  const QString& profileID);
    /// The material for the assignment menu.
    static std::optional<Adoption> cropAdoption(const std::optional<kelvast::CropProposal>& proposal,
                                                const std::optional<QString>& format,
                                                const std::optional<QString>& file, const QString& profileID);
    /// The status line; empty for none. `hasReset`: a reset hook is there.
    static QString statusText(const Values& values, const std::optional<QString>& format, bool hasReset);
    /// The verdict label ("" for none) and whether it warns.
    static std::pair<QString, bool> verdict(const std::optional<kelvast::CropProposal>& proposal,
                                            const QString& profileID);

    // The parts, for the viewer and tests.
    QList<FormatButton*> formatButtons() const { return m_buttons; }
    QString status() const;
    bool showsSpinner() const;
    bool showsReset() const;
    bool showsSafeZones() const;
    QComboBox* profilePicker() const { return m_picker; }
    QString verdictLabel() const;
    AdoptIntoAssignmentMenu* adoptionMenu() const { return m_menu; }

    /// Reads the hooks again (after a format or profile change).
    void refresh();

private:
    std::optional<QString> currentFormat() const { return format ? format() : std::nullopt; }
    QString currentProfile() const { return profileID ? profileID() : QString(); }
    void tap(const QString& id);
    void rebuildMenu(const std::optional<Adoption>& adoption);

    ContentPlanFacesPointer m_model;
    Values m_values;
    QHBoxLayout* m_row = nullptr;
    QList<FormatButton*> m_buttons;
    ActivitySpinner* m_spinner = nullptr;
    QLabel* m_status = nullptr;
    LinkButton* m_reset = nullptr;
    QFrame* m_divider = nullptr;
    QLabel* m_pickerLabel = nullptr;
    QComboBox* m_picker = nullptr;
    QLabel* m_verdict = nullptr;
    AdoptIntoAssignmentMenu* m_menu = nullptr;
    std::optional<Adoption> m_adoption;
    bool m_filling = false;
};

} // namespace quorvel
