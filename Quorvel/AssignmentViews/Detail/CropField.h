#pragma once

// The crop field of an assignment's page, titled "Ausschnitt " and the
// result's aspect: which part of a photo of the material the result uses.
// It shows exactly one of, the first that applies: the briefing's chosen
// crops (each with its remove button, then "Anderes wählen"); the crop the
// post preparation proposes for the first photo of the material ("Vorschlag
// übernehmen", "Anderes wählen"); a small busy ring while that proposal is
// awaited; or the sentence that a crop needs a photo. Every change goes
// through the model's undoable assignment change; the photos are never
// touched.
//
// The field keeps no copy of the assignment beyond the entry the page hands
// in: it is rebuilt from that entry and the service's proposals on every
// change of either.

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/PostPrep/PostPrepModel.h"
#include "core/RelativePath.h"
#include "tasks/Assignment.h"
#include "tasks/Briefing.h"
#include "workflow/CropPlanner.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QScrollArea;

namespace quorvel {

class ActivitySpinner;
class BriefingCropPreview;
class ChooseOtherMenu;
class DetailGroup;
class SecondaryButton;
class StatusPill;

class CropField : public QWidget {
    Q_OBJECT
public:
    /// What the field shows.
    enum class Shown { chosenCrops, suggestion, waiting, noPhoto };

    static constexpr double previewHeight = 90;
    static constexpr int itemSpacing = 12;
    static constexpr double removeSymbolSize = 16;
    static constexpr int overlayInset = 4;
    static constexpr double noPhotoSize = 13;

    /// `aspect` is the result's aspect ratio as text, such as "4:5".
    CropField(const ContentPlanFaces& faces, PostPrepModel* prep, AssignmentEntry entry, QString aspect,
              QWidget* parent = nullptr);

    void setEntry(const AssignmentEntry& entry);
    void setAspect(const QString& aspect);
    const AssignmentEntry& entry() const { return m_entry; }
    const QString& aspect() const { return m_aspect; }

    Shown shown() const { return m_shown; }
    /// The suggestion shown (state `suggestion`), else none.
    const std::optional<kelvast::tasks::BriefingCrop>& suggestion() const { return m_suggestion; }

    // ---- the rules, without a widget ------------------------------------------
    /// The material's paths, in stored order, that are strict library paths
    /// and name a photo by their extension (in any letter case).
    static QList<kelvast::RelativePath> materialPhotos(const kelvast::tasks::Assignment& assignment);
    /// The crop of `proposal` for `aspect` on `photo`, its rectangle clamped
    /// to the picture; none without a proposal or a crop for the aspect.
    static std::optional<kelvast::tasks::BriefingCrop>
    suggestionFor(const std::optional<kelvast::CropProposal>& proposal, const kelvast::RelativePath& photo,
                  const QString& aspect);
    /// Adopting: crops of the same photo and aspect go, the crop is appended,
    /// and a briefing without safe-zone profile gets the format's (reels and
    /// stories only).
    static void adoptCrop(kelvast::tasks::Assignment& assignment, const kelvast::tasks::BriefingCrop& crop);
    /// Removing: every crop equal to `crop` goes; the rest stays.
    static void removeCrop(kelvast::tasks::Assignment& assignment, const kelvast::tasks::BriefingCrop& crop);

    // ---- the actions ------------------------------------------------------------
    /// "Ausschnitt übernehmen" of this crop.
    void adopt(const kelvast::tasks::BriefingCrop& crop);
    /// "Ausschnitt entfernen" of this crop.
    void remove(const kelvast::tasks::BriefingCrop& crop);
    /// A photo chosen in "Anderes wählen": its proposal is prepared and its
    /// suggestion adopted as soon as it is there; without one nothing
    /// changes.
    void choose(const QString& path);

    // ---- the parts, as tests read them -------------------------------------------
    DetailGroup* group() const { return m_group; }
    QList<BriefingCropPreview*> chosenPreviews() const;
    QList<QAbstractButton*> removeButtons() const;
    BriefingCropPreview* suggestionPreview() const { return m_suggestionPreview; }
    StatusPill* suggestionPill() const { return m_pill; }
    SecondaryButton* adoptButton() const { return m_adoptButton; }
    /// The menu "Anderes wählen" of the state shown; none without one.
    ChooseOtherMenu* chooseMenu() const;
    ActivitySpinner* busyIndicator() const { return m_busy; }
    QLabel* noPhotoLabel() const { return m_noPhoto; }
    /// The photo whose choice waits for its proposal.
    const std::optional<kelvast::RelativePath>& pendingChoice() const { return m_pendingChoice; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Entry;
    void build();
    void refresh();
    void refreshChosen(const QList<kelvast::tasks::BriefingCrop>& crops);
    void placeRow();
    void prepare();
    bool requestProposal(const kelvast::RelativePath& photo);
    void resolveChoice(bool searchEnded);
    void chooseNow(const QString& path);

    ContentPlanFacesPointer m_model;
    PostPrepPointer m_prep;
    AssignmentEntry m_entry;
    QString m_aspect;
    Shown m_shown = Shown::noPhoto;
    std::optional<kelvast::tasks::BriefingCrop> m_suggestion;

    DetailGroup* m_group = nullptr;
    // The four states; only the one shown is visible.
    QWidget* m_chosenPage = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_row = nullptr;
    QHBoxLayout* m_rowLayout = nullptr;
    QList<Entry*> m_entries;
    ChooseOtherMenu* m_chosenMenu = nullptr;
    QWidget* m_suggestionPage = nullptr;
    BriefingCropPreview* m_suggestionPreview = nullptr;
    StatusPill* m_pill = nullptr;
    SecondaryButton* m_adoptButton = nullptr;
    ChooseOtherMenu* m_suggestionMenu = nullptr;
    ActivitySpinner* m_busy = nullptr;
    QLabel* m_noPhoto = nullptr;

    /// The library folder and first photo the proposal was last asked for
    /// while shown; the request runs again when either changes.
    std::optional<std::pair<QString, QString>> m_prepared;
    /// Counts requests; a start still queued when the field went away or
    /// asked again is dropped.
    quint64 m_requestRun = 0;
    std::optional<kelvast::RelativePath> m_pendingChoice;
};

} // namespace quorvel
