/*
 * Shows an assignment's brand and pillar on one pill and changes either from its menu. The entry
 * stores only a brand id and the pillar's text; current() turns the id into a brand through the
 * shared brands model, and value() makes the pill's text from both. Menu choices don't touch the
 * entry held here: each hands addChoice() a small function that edits the assignment it is given.
 */
#include "Quorvel/AssignmentViews/Detail/AssignmentBrandPills.h"

#include "Quorvel/ContentPlan/ContentPlanModel.h"

#include <QMenu>

namespace quorvel {

using kelvast::tasks::Assignment;
using kelvast::tasks::BrandProfile;

BrandPropertyPill::BrandPropertyPill(const ContentPlanFaces& faces, AssignmentEntry entry, QWidget* parent)
    : AssignmentPill(faces, std::move(entry), Opens::menu, parent), m_brands(faces.brands)
{
    setMenuContent([this](QMenu& menu) { fill(menu); });
    // A call from the base constructor would not reach this class's makeFace(), so the first
    // refresh belongs here, after m_brands is set.
    refresh();
}

QString BrandPropertyPill::value(const std::optional<BrandProfile>& brand, const Assignment& assignment)
{
    if (!brand)
        return pillNone();
    const std::optional<QString>& pillar = assignment.pillar();
    // A pillar the brand doesn't list stays stored but unseen: with the pillars "Rezepte" and
    // "Team", a stored "Team" shows as "Name · Team", a stored "Presse" as just "Name".
    if (pillar && brand->pillars.contains(*pillar))
        return brand->name + QStringLiteral(" · ") + *pillar;
    return brand->name;
}

bool BrandPropertyPill::isShown(const QList<BrandProfile>& activeBrands, const std::optional<BrandProfile>& current)
{
    return !activeBrands.isEmpty() || current.has_value();
}

std::optional<BrandProfile> BrandPropertyPill::current() const
{
    if (!m_brands || !entry().assignment.brandID)
        return std::nullopt;
    return m_brands->brand(entry().assignment.brandID);
}

PillFace BrandPropertyPill::makeFace() const
{
    return PillFace{QStringLiteral("Marke"),
                    value(current(), entry().assignment),
                    QStringLiteral("tag"),
                    std::nullopt,
                    false,
                    std::nullopt};
}

void BrandPropertyPill::fill(QMenu& menu)
{
    if (!model() || !m_brands)
        return;
    const QString brandName = QStringLiteral("Marke ändern");
    // Without a brand there is no pillar either.
    addChoice(menu, pillNone(), brandName, [](Assignment& a, const QString&) {
        a.brandID = std::nullopt;
        a.setPillar(std::nullopt);
    });
    menu.addSeparator();
    const std::optional<BrandProfile> brand = current();
    // A put-away brand is not among these, so while it is the current one no brand entry is
    // checked.
    for (const BrandProfile& active : m_brands->activeBrands()) {
        const QUuid id = active.id;
        // Another brand keeps the stored pillar.
        addChoice(
            menu, active.name, brandName, [id](Assignment& a, const QString&) { a.brandID = id; },
            brand && brand->id == id);
    }
    if (brand && !brand->pillars.isEmpty()) {
        menu.addSection(QStringLiteral("Säule"));
        addChoice(menu, pillNone(), QStringLiteral("Säule entfernen"),
                  [](Assignment& a, const QString&) { a.setPillar(std::nullopt); });
        const std::optional<QString>& stored = entry().assignment.pillar();
        QStringList offered;
        // A pillar is its text: the same text twice is one entry.
        for (const QString& pillar : brand->pillars) {
            // Pillars "A", "B", "A" give two entries, A and B.
            if (offered.contains(pillar))
                continue;
            offered << pillar;
            addChoice(
                menu, pillar, QStringLiteral("Säule ändern"),
                [pillar](Assignment& a, const QString&) { a.setPillar(pillar); }, stored == pillar);
        }
    }
    menu.addSeparator();
    QAction* sheet = menu.addAction(QStringLiteral("Marken …"));
    const BrandsPointer on = m_brands;
    // The brands model is the context and the lambda holds its own pointer to it, so the action
    // doesn't depend on this pill and the connection ends with the model.
    connect(sheet, &QAction::triggered, on.object(), [on] {
        if (on)
            on->setShowsSheet(true);
    });
}

} // namespace quorvel
