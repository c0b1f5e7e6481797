#pragma once

// The feature tour: five short pages, one per area of the application, each
// with its drawing, a line with the page number and the area, a title and a
// paragraph. The user pages with "Weiter" and "Zurück", Return (the primary
// button) or the arrow keys, and leaves it with the finishing button or
// "Überspringen"; both call `onDone`, the tour's only way out. It keeps
// nothing: each new tour starts on page 1.

#include "Quorvel/HelpViews/TourIllustration.h"
#include "Quorvel/HelpViews/TourPage.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace quorvel {

class LinkButton;
class PrimaryButton;

namespace detail_featuretour {
class Slot;
class TextBlock;
class PageDots;
} // namespace detail_featuretour

class FeatureTour : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double dotPosition READ dotPosition WRITE setDotPosition)
public:
    static constexpr int pageCount = 5;

    FeatureTour(const QString& doneTitle, std::function<void()> onDone, QWidget* parent = nullptr);

    /// The page shown, 0 ... 4.
    int page() const { return m_page; }
    /// The one way the page changes: to `target` clamped to 0 ... 4.
    void setPage(int target);
    QString doneTitle() const { return m_doneTitle; }

    /// "1 von 5 · Sichern".
    static QString eyebrow(int page);

    // What the page shows, for tests and the help sheet.
    TourIllustration* illustration() const { return m_illustration; }
    QString shownEyebrow() const;
    QString shownTitle() const;
    QString shownText() const;
    LinkButton* backButton() const { return m_back; }
    LinkButton* skipButton() const { return m_skip; }
    PrimaryButton* primaryButton() const { return m_primary; }
    /// How the last page change moved: its duration and whether the drawing
    /// scaled and the text shifted (not under reduce motion).
    int lastChangeMs() const { return m_lastChangeMs; }
    bool lastChangeMoved() const { return m_lastChangeMoved; }

    /// Where the page dots stand (the page, between two while they move).
    double dotPosition() const { return m_dotPosition; }
    void setDotPosition(double position);

signals:
    void pageChanged(int page);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeDrawing(int page);
    QWidget* makeText(int page);
    void updateControls();
    void pressPrimary();

    QString m_doneTitle;
    std::function<void()> m_onDone;
    int m_page = 0;
    double m_dotPosition = 0;
    int m_lastChangeMs = 0;
    bool m_lastChangeMoved = false;
    detail_featuretour::Slot* m_drawingSlot = nullptr;
    detail_featuretour::Slot* m_textSlot = nullptr;
    detail_featuretour::PageDots* m_dots = nullptr;
    QPointer<TourIllustration> m_illustration;
    QPointer<detail_featuretour::TextBlock> m_text;
    LinkButton* m_back = nullptr;
    LinkButton* m_skip = nullptr;
    PrimaryButton* m_primary = nullptr;
};

} // namespace quorvel
