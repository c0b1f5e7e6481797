#pragma once

// The page of one assignment, of any scope, given nothing but its id. It
// looks the assignment up on every change of the service's entries: while
// no scope knows it, a hero says so and offers the way back to all
// assignments (one reload per appearance brings it in when it turns up);
// otherwise a column at most 1264 wide holds the header and, from 860 wide,
// the sections beside a 264 wide property block, below that the property
// pills in two columns above the sections. The sections: the service's
// last message, the document, the material, the cover and crop fields, the
// hand-off with the steps, the publishing (not for a delivery) and, in a
// team, the shot wishes. The page bar gets the item "mehr". Each time the page is shown it looks for
// new finished versions of an assignment in progress or in review.

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "Quorvel/BrandService/BrandsModel.h"
#include "Quorvel/Components/LibraryAccessButton.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/PostPrep/PostPrepModel.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QBoxLayout;
class QLabel;
class QVBoxLayout;

namespace kelvast::tasks {
enum class PageKind;
}

namespace quorvel {

class AssignmentDocumentView;
class AssignmentHeader;
class AssignmentMoreMenu;
class AssignmentPropertyRow;
class CoverAndCropFields;
class HandoffSection;
class LinkButton;
class MaterialPicker;
class MaterialSection;
class PublishSection;
class ShotSection;
class ShotWishSheet;
class StatusHero;
class StepsList;

class AssignmentDetailPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int maximumWidth = 1264;
    static constexpr int wideFrom = 860;
    static constexpr int spacing = 24;
    static constexpr int wideSpacing = 40;
    static constexpr int propertyWidth = 264;
    static constexpr int propertySpacing = 8;
    static constexpr int propertyTopPadding = 4;

    /// The brands come from `faces`.
    AssignmentDetailPage(const ContentPlanFaces& faces, PostPrepModel* prep, QUuid id, QWidget* parent = nullptr);
    const QUuid& id() const { return m_id; }
    /// Where the header's access button asks for the library folder's
    /// grant; the shell hands it in after building the page.
    void setLibraryAccess(LibraryAccessButton::Source source);

    /// The missing state: no scope knows the id.
    bool isMissing() const { return m_frame == nullptr; }
    /// "Diesen Auftrag gibt es hier nicht." with "Alle Aufträge"; null while shown.
    StatusHero* missingHero() const { return m_hero; }
    /// How often the missing state asked the service to reload everything.
    int reloads() const { return m_reloads; }

    /// The column of the shown assignment; null while missing.
    QWidget* frame() const { return m_frame; }
    /// The two-column arrangement is used: the page is given 860 or more and
    /// the sections fit beside the pills there (the first frame is wide).
    bool isWide() const { return m_wide; }
    AssignmentHeader* header() const { return m_header; }
    AssignmentMoreMenu* moreMenu() const { return m_more; }
    /// The block of the property pills with the acceptance line below them.
    QWidget* propertyBlock() const { return m_propertyBlock; }
    AssignmentPropertyRow* properties() const { return m_properties; }
    /// "Angenommen von <Name> · <Tag>": a team assignment accepted by someone.
    QLabel* acceptedLine() const { return m_accepted; }
    QWidget* acceptedRow() const { return m_acceptedRow; }
    /// The column of the sections.
    QWidget* mainColumn() const { return m_main; }
    /// The service's last message, above the sections while there is one.
    QLabel* messageLine() const { return m_message; }
    AssignmentDocumentView* document() const { return m_document; }
    /// The checklist, inside the hand-off section.
    StepsList* steps() const;
    /// The "Material" group; its add controls open the material picker.
    MaterialSection* materialSection() const { return m_material; }
    /// The material group's add control the user sees now, or null.
    QAbstractButton* materialButton() const;
    /// The cover and crop fields of the briefing.
    CoverAndCropFields* coverAndCrop() const { return m_coverAndCrop; }
    HandoffSection* handoff() const { return m_handoff; }
    /// Absent for a delivery.
    PublishSection* publish() const { return m_publish; }
    /// "Shot-Wünsche" with "Noch drehen …"; only in a team.
    ShotSection* shotGroup() const { return m_shots; }
    LinkButton* shotWishButton() const;

    /// Opens the material picker as a sheet over the window for the
    /// assignment as it is now; the open one while it is open; none while
    /// the assignment is missing.
    MaterialPicker* openMaterialPicker();
    bool isPickingMaterial() const;
    /// Opens the shot wish sheet for the assignment's adventure and scope
    /// (a team's shot wishes only); none otherwise.
    ShotWishSheet* openShotWish();
    /// Asks the document to show the page of a kind; the page keeps the
    /// request until the document has served it.
    void requestPage(std::optional<kelvast::tasks::PageKind> kind);
    const std::optional<kelvast::tasks::PageKind>& requestedPage() const { return m_requestedPage; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void refreshMessage();
    void showMissing();
    void buildFrame(const AssignmentEntry& entry);
    void refreshFrame(const AssignmentEntry& entry);
    /// Whether the two columns fit in `space`, the width the page is given.
    bool fitsWide(int space) const;
    void setWide(bool wide);
    void arrange();
    void refreshAccepted(const AssignmentEntry& entry);
    void refreshShots();

    ContentPlanFacesPointer m_model;
    PostPrepPointer m_prep;
    LibraryAccessButton::Source m_libraryAccess;
    QUuid m_id;
    QVBoxLayout* m_outer;
    std::optional<kelvast::tasks::PageKind> m_requestedPage;
    bool m_wide = true;
    bool m_appeared = false;
    bool m_reloadedThisAppearance = false;
    int m_reloads = 0;
    QPointer<MaterialPicker> m_picker;

    StatusHero* m_hero = nullptr;
    QWidget* m_frame = nullptr;
    AssignmentHeader* m_header = nullptr;
    AssignmentMoreMenu* m_more = nullptr;
    QBoxLayout* m_arrangement = nullptr;
    QWidget* m_propertyBlock = nullptr;
    QVBoxLayout* m_propertyColumn = nullptr;
    AssignmentPropertyRow* m_properties = nullptr;
    QWidget* m_acceptedRow = nullptr;
    QLabel* m_accepted = nullptr;
    QWidget* m_main = nullptr;
    QVBoxLayout* m_mainColumn = nullptr;
    QLabel* m_message = nullptr;
    AssignmentDocumentView* m_document = nullptr;
    MaterialSection* m_material = nullptr;
    CoverAndCropFields* m_coverAndCrop = nullptr;
    HandoffSection* m_handoff = nullptr;
    PublishSection* m_publish = nullptr;
    ShotSection* m_shots = nullptr;
};

} // namespace quorvel
