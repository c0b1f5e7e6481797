#pragma once

// The realm switch at the top of the sidebar: "Privat" and "Arbeit" share a
// capsule track; the active one is filled `ink`. It shows the stored realm
// (not the derived one) and a press sets it.

#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/PaintedAccessibility.h"
#include "core/Realm.h"

#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

namespace quorvel {

class RealmSwitch : public QWidget, public PaintedElements {
    Q_OBJECT
public:
    /// What the switch reads and sets: the stored realm, setting it, and
    /// following its changes while `context` lives. Without them the switch
    /// shows "Privat" and a press does nothing.
    struct Source {
        std::function<kelvast::Realm()> realm;
        std::function<void(kelvast::Realm)> setRealm;
        std::function<void(QObject* context, std::function<void()> changed)> connectChanges;
    };

    explicit RealmSwitch(Source source, QWidget* parent = nullptr);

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
    Source m_source;
    kelvast::Realm m_shown;
    kelvast::Realm m_previous;
    double m_progress = 1;
    QVariantAnimation m_fade;
    Curve m_lastCurve;
    std::optional<Curve> m_pressCurve;
};

} // namespace quorvel
