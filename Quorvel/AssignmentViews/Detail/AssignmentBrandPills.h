#pragma once

// The brand pill of the property row: which brand an assignment belongs to
// and which of the brand's pillars it serves, changed from one menu.

#include "Quorvel/AssignmentViews/Detail/AssignmentPropertyRow.h"
#include "Quorvel/BrandService/BrandsModel.h"

#include "tasks/Brand.h"

namespace quorvel {

class BrandPropertyPill : public AssignmentPill {
    Q_OBJECT
public:
    /// The brands come from `faces`.
    BrandPropertyPill(const ContentPlanFaces& faces, AssignmentEntry entry, QWidget* parent = nullptr);

    /// "Ohne" without a brand; the brand's name, with " · " and the pillar
    /// when the brand lists the stored pillar.
    static QString value(const std::optional<kelvast::tasks::BrandProfile>& brand,
                         const kelvast::tasks::Assignment& assignment);
    /// Left out while there is no active brand and the assignment has none.
    static bool isShown(const QList<kelvast::tasks::BrandProfile>& activeBrands,
                        const std::optional<kelvast::tasks::BrandProfile>& current);
    /// The brand of the assignment, put-away ones included; none for an
    /// unknown id.
    std::optional<kelvast::tasks::BrandProfile> current() const;

protected:
    PillFace makeFace() const override;

private:
    void fill(QMenu& menu);

    BrandsPointer m_brands;
};

} // namespace quorvel
