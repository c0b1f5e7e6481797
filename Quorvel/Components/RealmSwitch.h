#pragma once

// The realm switch at the top of the sidebar: "Privat" and "Arbeit" share a
// capsule track; the active one is filled `ink`. It shows the stored realm
// (not the derived one) and a press sets the model's realm.

#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/PaintedAccessibility.h"
#include "Quorvel/LibraryStore/LibraryPagesModel.h"
#include "core/Realm.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

namespace quorvel {

class RealmSwitch : public QWidget, public PaintedElements {
    Q_OBJECT
public:
    explicit RealmSwitch(LibraryPagesModel* model, QWidget* parent = nullptr);

    static QString title(kelvast::Realm realm);
    static QString symbol(kelvast::Realm realm);
    static QString help();

    kelvast::Realm active() const;
    QRectF segmentRect(qsizetype index) const;
    /// How far the fill has moved to the active segment (1: there).
    double fillProgress() const { return m_progress; }
    const Curve& lastCurve() const { return m_lastCurve; }
    void press(qsizetype index);

    QSize sizeHint() const override;

    QList<PaintedElement> accessibleElements() const override;
    void pressAccessibleElement(qsizetype index) override { press(index); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();
    LibraryPagesPointer m_model;
    kelvast::Realm m_shown;
    kelvast::Realm m_previous;
    double m_progress = 1;
    QVariantAnimation m_fade;
    Curve m_lastCurve;
    std::optional<Curve> m_pressCurve;
};

} // namespace quorvel
