#pragma once

// The chrome around every page of the main window: `Page`, a vertically
// scrolling column with fixed margins and an optional offline banner, and
// `PageBar`, the 44 pt title bar floating over the top of the scroll area
// with a symbol, a trail of crumbs and the page's own items. Content
// anywhere inside the page hands crumbs and items up through
// `PageBarEnvironment` (`PageBarKey`), so no page needs its bar. A hairline
// fades in under the bar while the content is scrolled.

#include "Quorvel/Components/PageBarEnvironment.h"

#include <QAbstractButton>
#include <QPointer>
#include <QScrollArea>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace quorvel {

class NumberRoll;

/// What the page owner puts in the bar.
struct PageBarContent {
    std::optional<QString> symbol;
    QList<PageCrumb> crumbs;
};

/// The look of one bar item button: 12 semibold, `ink` while hovered else
/// `inkMuted`, 26 high, fill `rule` while pressed, `well` while hovered.
struct PageBarButtonStyle {
    struct Look {
        QColor label;
        QColor fill;
        bool operator==(const Look&) const = default;
    };
    static Look look(bool hovering, bool pressed);
    static constexpr double disabledOpacity = 0.4;
};

/// A bar item button drawn in `PageBarButtonStyle`; the whole frame is the hit area.
class PageBarButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PageBarButton(const QString& title, QWidget* parent = nullptr);
    bool isHovering() const { return m_hovering; }
    /// How far the hover look is shown (0 … 1); follows `isHovering` with the
    /// quick spring, whatever the reduce-motion setting.
    double hoverShown() const { return m_hoverShown; }
    PageBarButtonStyle::Look currentLook() const { return PageBarButtonStyle::look(m_hovering, isDown()); }
    double opacity() const { return isEnabled() ? 1.0 : PageBarButtonStyle::disabledOpacity; }
    /// A figure after the title, in the accent colour and the figures face
    /// (equal-width digits); empty for none. A change of `number` rolls.
    void setBadge(const QString& badge, std::optional<double> number = std::nullopt);
    const QString& badge() const;
    const NumberRoll& badgeRoll() const { return *m_badge; }
    QSize sizeHint() const override;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setHovering(bool hovering);
    bool m_hovering = false;
    double m_hoverShown = 0;
    QVariantAnimation m_hoverAnimation;
    NumberRoll* m_badge;
};

class PageBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 44;

    explicit PageBar(PageBarContent content, QWidget* parent = nullptr);
    const PageBarContent& content() const { return m_content; }
    void setContent(const PageBarContent& content);
    /// The crumbs handed up by the content (absent: the bar's own) and the items.
    void setValue(const PageBarKey::Value& value);
    /// The crumbs shown: the handed-up ones when present, else the content's.
    QList<PageCrumb> shownCrumbs() const;
    QList<PageBarKey::Item> items() const { return m_value.items; }
    bool isScrolled() const { return m_scrolled; }
    void setScrolled(bool scrolled);
    /// The opacity of the hairline under the bar as drawn now.
    double hairlineOpacity() const { return m_hairline; }
    /// Rounds the top corners of the background (a bar on a card).
    void setCornerRadius(double radius);

    QWidget* crumbRow() const { return m_crumbRow; }
    QWidget* itemRow() const { return m_itemRow; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildCrumbs();
    void rebuildItems();
    PageBarContent m_content;
    PageBarKey::Value m_value;
    bool m_scrolled = false;
    double m_hairline = 0;
    double m_radius = 0;
    QVariantAnimation m_hairlineAnimation;
    QLabel* m_symbol;
    QWidget* m_crumbRow;
    QWidget* m_itemRow;
    QList<QPointer<QWidget>> m_shownItems;
};

/// The library is offline: the drive is missing, there but not readable,
/// or there but not recognised as the library's disk.
class OfflineBanner : public QWidget {
    Q_OBJECT
public:
    enum class Reason { notPlugged, notAllowed, notRecognized };

    /// What one banner shows: why the library is offline and `place`, the
    /// drive the banner names, or for `notRecognized` what the library says
    /// of the disk it does not recognise.
    struct Shows {
        Reason reason = Reason::notPlugged;
        QString place;
        bool operator==(const Shows&) const = default;
    };

    /// `chooseLibrary` is what "Bibliothek wählen …" does, which only a
    /// library that is not recognised offers.
    OfflineBanner(Reason reason, const QString& place, std::function<void()> chooseLibrary = {},
                  QWidget* parent = nullptr);
    static QString title(Reason reason, const QString& place);
    static QString detail(Reason reason, const QString& place);
    static QString symbol(Reason reason);
    Reason reason() const { return m_reason; }
    QString titleText() const;
    QString detailText() const;
    QString symbolName() const { return symbol(m_reason); }
    /// "Bibliothek wählen …"; null unless the library is not recognised.
    QAbstractButton* chooseButton() const { return m_choose; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Reason m_reason;
    QLabel* m_title;
    QLabel* m_detail;
    QAbstractButton* m_choose = nullptr;
};

class Page : public QScrollArea {
    Q_OBJECT
public:
    /// What the page's offline banner reads of the library: the banner that
    /// applies now (none while the library is not offline) and its changes.
    /// The view that builds the page hands it in; empty: no banner.
    struct Library {
        std::function<std::optional<OfflineBanner::Shows>()> banner;
        std::function<void(QObject* context, std::function<void()> changed)> connectChanges;
    };

    /// `width` limits the content column.
    Page(Library library, PageBarContent bar, bool showsOfflineBanner, std::optional<int> width, QWidget* content,
         QWidget* parent = nullptr);

    PageBar* bar() const { return m_bar; }
    QWidget* content() const { return m_content; }
    const PageBarContent& barContent() const { return m_bar->content(); }
    void setBarContent(const PageBarContent& bar);
    bool showsOfflineBanner() const { return m_showsBanner; }
    std::optional<int> columnWidth() const { return m_width; }
    /// The banner while it applies; null otherwise.
    OfflineBanner* offlineBanner() const { return m_banner; }
    bool isScrolled() const { return m_scrolled; }
    PageBarEnvironment* environment() const { return m_environment; }
    /// The column that holds the banner and the content.
    QWidget* column() const { return m_column; }
    /// The space around the column (the bar's height is part of the top):
    /// 32 at the sides, the bar and 24 above, 48 below unless set.
    void setColumnMargins(const QMargins& margins);

    /// What "Bibliothek wählen …" of the banner does (the owner opens the
    /// library's choice); without it the banner offers no button.
    void setChooseLibrary(std::function<void()> choose);
    /// The title of the last crumb, empty for none.
    static QString titleOf(const PageBarContent& bar);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void updateBanner();
    void updateScrolled();
    void updateBar();
    Library m_library;
    bool m_showsBanner;
    std::optional<int> m_width;
    QWidget* m_content;
    QWidget* m_column;
    QVBoxLayout* m_columnLayout;
    PageBar* m_bar;
    PageBarEnvironment* m_environment;
    OfflineBanner* m_banner = nullptr;
    std::function<void()> m_chooseLibrary;
    bool m_scrolled = false;
};

} // namespace quorvel
