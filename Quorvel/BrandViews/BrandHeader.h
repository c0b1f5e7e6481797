#pragma once

// The head of the brands sheet's detail: the brand's mark, its name in a
// field that saves itself (0.8 s after the last change, at once on Return),
// the seven palette swatches that set the brand colour, and the "Mehr" menu
// that puts the brand away. Every change is an undo step of the window,
// made through the application model, never by the header itself.

#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "tasks/Brand.h"

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLineEdit;
class QMenu;

namespace quorvel {

class AutoSave;
class BrandMark;
class ToolbarMenuButton;

/// One colour of the brand palette: a 14 pt dot in a 20 pt frame, with an
/// ink ring 1.5 pt wide round it while it is the brand's colour.
class BrandSwatch : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double dot = 14;
    static constexpr double frame = 20;
    static constexpr double ringWidth = 1.5;

    BrandSwatch(const QString& hex, const QString& name, QWidget* parent = nullptr);
    const QString& hex() const { return m_hex; }
    bool isCurrent() const { return m_current; }
    void setCurrent(bool current);
    QSize sizeHint() const override { return {int(frame), int(frame)}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_hex;
    bool m_current = false;
};

class BrandHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int saveDelayMs = 800;

    BrandHeader(const ContentPlanFaces& faces, kelvast::tasks::BrandProfile brand, QWidget* parent = nullptr);
    ~BrandHeader() override;

    /// The palette's seven colour texts, "#" and six upper-case digits.
    static QStringList swatchColours();
    /// The text with spaces and tabs removed at both ends.
    static QString trimmed(const QString& text);

    const kelvast::tasks::BrandProfile& brand() const { return m_brand; }
    /// The brand as the sheet has it now. Another brand first saves a name
    /// still waiting for its pause to the brand it was typed for; then the
    /// field shows the new brand's name. The same brand with a new name
    /// takes it, unless the trimmed field already says so.
    void setBrand(const kelvast::tasks::BrandProfile& brand);

    /// The rename routine: the trimmed field, unless empty or unchanged,
    /// saved as "Marke umbenennen".
    void saveName();
    /// Sets the colour ("Farbe ändern"), also when it is the current one.
    void chooseColour(const QString& hex);
    /// "Marke weglegen".
    void putAway();

    BrandMark* mark() const { return m_mark; }
    QLineEdit* nameField() const { return m_name; }
    const QList<BrandSwatch*>& swatches() const { return m_swatches; }
    ToolbarMenuButton* moreButton() const { return m_more; }
    QMenu* moreMenu() const { return m_menu; }
    AutoSave* autoSave() const { return m_autoSave; }

private:
    void showName(const QString& name);
    void showColour();

    ContentPlanFacesPointer m_model;
    kelvast::tasks::BrandProfile m_brand;
    BrandMark* m_mark = nullptr;
    QLineEdit* m_name = nullptr;
    QList<BrandSwatch*> m_swatches;
    QMenu* m_menu = nullptr;
    ToolbarMenuButton* m_more = nullptr;
    AutoSave* m_autoSave = nullptr;
};

} // namespace quorvel
