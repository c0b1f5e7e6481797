#pragma once

// The cover and crop fields of an assignment's briefing, side by side. The
// cover field shows the stored cover (with "Anderes wählen" and
// "Entfernen"), or, without one, the proposal for the cover candidate — the
// first video of the material, else its first file — marked "Vorschlag",
// with "Vorschlag übernehmen" and "Anderes wählen". A video's proposal is
// the post preparation's suggested still when there is one; the field asks
// for that suggestion once per candidate and follows when it arrives. The
// crop field is shown for a result with an aspect. Neither shows for a
// delivery to a customer or without material.

#include "Quorvel/AssignmentViews/Detail/DetailGroup.h"
#include "Quorvel/Assignments/AssignmentEntry.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/PostPrep/PostPrepModel.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QHBoxLayout;

namespace quorvel {

class BriefingCoverPreview;
class ChooseOtherMenu;
class CropField;
class LinkButton;
class SecondaryButton;
class StatusPill;

class CoverField : public DetailGroup {
    Q_OBJECT
public:
    CoverField(const ContentPlanFaces& faces, PostPrepModel* prep, AssignmentEntry entry, QWidget* parent = nullptr);

    void setEntry(const AssignmentEntry& entry);
    const AssignmentEntry& entry() const { return m_entry; }

    /// The first video of the material, else its first path; none when empty.
    static std::optional<kelvast::RelativePath> candidate(const QList<kelvast::RelativePath>& material);
    /// The cover proposed for a path: the suggested still of a video when
    /// the post preparation holds one with a valid clip, else the path
    /// without seconds.
    std::optional<kelvast::tasks::BriefingCover> proposal(const kelvast::RelativePath& path) const;
    /// The cover the preview shows: the stored one, else the proposal.
    std::optional<kelvast::tasks::BriefingCover> shownCover() const;
    /// True while the shown cover is the proposal.
    bool showsProposal() const;
    /// The candidate whose suggestion was last asked for.
    const std::optional<QString>& requestedCandidate() const { return m_requested; }

    BriefingCoverPreview* preview() const { return m_preview; }
    StatusPill* proposalPill() const { return m_pill; }
    SecondaryButton* adoptButton() const { return m_adopt; }
    LinkButton* removeButton() const { return m_remove; }
    ChooseOtherMenu* chooseMenu() const { return m_choose; }

    // The three actions.
    void adoptProposal();
    void choose(const QString& path);
    void removeCover();

private:
    void refresh();
    void requestSuggestion();

    ContentPlanFacesPointer m_model;
    PostPrepPointer m_prep;
    AssignmentEntry m_entry;
    std::optional<QString> m_requested;
    QWidget* m_body = nullptr;
    QWidget* m_pictureBox = nullptr;
    BriefingCoverPreview* m_preview = nullptr;
    StatusPill* m_pill = nullptr;
    SecondaryButton* m_adopt = nullptr;
    LinkButton* m_remove = nullptr;
    ChooseOtherMenu* m_choose = nullptr;
    QHBoxLayout* m_line = nullptr;
};

class CoverAndCropFields : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 16;

    CoverAndCropFields(const ContentPlanFaces& faces, PostPrepModel* prep, AssignmentEntry entry,
                       QWidget* parent = nullptr);

    void setEntry(const AssignmentEntry& entry);
    const AssignmentEntry& entry() const { return m_entry; }

    /// Neither field shows (delivery, or no material).
    bool isEmpty() const;
    /// The aspect the crop field is shown with; none without one.
    std::optional<QString> cropAspect() const;

    CoverField* coverField() const { return m_cover; }
    /// Null while no aspect is known.
    CropField* cropField() const { return m_crop; }

private:
    void refresh();

    ContentPlanFacesPointer m_model;
    PostPrepPointer m_prep;
    AssignmentEntry m_entry;
    QHBoxLayout* m_row = nullptr;
    CoverField* m_cover = nullptr;
    CropField* m_crop = nullptr;
};

} // namespace quorvel
