#pragma once

// The content of the settings window: a sidebar of panes on the left and,
// on the right, a rounded paper panel with the chosen pane. Which panes
// exist follows how the user works (the usage mode); the chosen pane is
// kept in "settingsPane" across launches.

#include "Quorvel/AppModel/SetupModel.h"
#include "Quorvel/WorkbenchBridge/PhonePairingModel.h"
#include "core/UsageMode.h"

#include <QAbstractButton>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

class QLabel;

namespace quorvel {

class AppUpdates;
class Page;
class SurfaceFrame;

class SettingsView;

/// One pane in the sidebar: its symbol and title in the sidebar's label
/// style; the chosen one on a paper rounded rectangle with a hairline, a
/// hovered one on a faint ink fill.
class SettingsSidebarRow : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int rowWidth = 180;
    static constexpr int minimumHeight = 30;
    SettingsSidebarRow(const QString& title, const QString& symbol, QWidget* parent = nullptr);
    const QString& symbol() const { return m_symbol; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isHovering() const { return m_hovering; }
    /// How far the hover fill is shown (0 … 1).
    double hoverShown() const { return m_hoverShown; }
    QSize sizeHint() const override;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    bool m_selected = false;
    bool m_hovering = false;
    double m_hoverShown = 0;
    QVariantAnimation m_hoverAnimation;
};

class SettingsView : public QWidget {
    Q_OBJECT
public:
    enum class Pane { general, handoff, team, advanced };

    static constexpr int windowWidth = 860;
    static constexpr int sidebarWidth = 200;

    /// Every pane, in sidebar order.
    static QList<Pane> allPanes();
    /// "allgemein", "uebergeben", "team", "erweitert".
    static QString rawValue(Pane pane);
    static QString title(Pane pane);
    static QString symbol(Pane pane);
    /// The pane a stored text names; `general` for anything else.
    static Pane paneFromStored(const std::optional<QString>& stored);
    /// "settingsPane".
    static QString defaultsKey();
    /// General and advanced always; hand-off and team where the mode's
    /// profile shows those areas.
    static QList<Pane> visiblePanes(kelvast::UsageMode mode);
    /// The stored pane (standard defaults).
    static Pane storedPane();
    static void storePane(Pane pane);
    /// Moves the stored pane off a pane the mode hides: hand-off to
    /// general, then team to advanced.
    static void keepPaneVisible(kelvast::UsageMode mode);
    /// The window's height for the primary screen's available height: 120
    /// less, within 420 … 680; 680 without a screen.
    static int windowHeight(std::optional<int> availableHeight);

    /// `updates` may be null (no update rows then).
    SettingsView(const SetupFaces& faces, PhonePairingModel* pairing, AppUpdates* updates, QWidget* parent = nullptr);

    /// The pane shown.
    Pane pane() const { return m_pane; }
    QList<Pane> shownPanes() const { return m_panes; }
    const QList<SettingsSidebarRow*>& sidebarRows() const { return m_rows; }
    QWidget* sidebar() const { return m_sidebar; }
    SurfaceFrame* panel() const { return m_panel; }
    Page* page() const { return m_page; }
    /// The content of the pane shown.
    QWidget* paneWidget() const { return m_content; }
    /// How many times a pane's content was built.
    int panesBuilt() const { return m_built; }
    /// The curve of the last pane change (the quick spring, or the 0.2 s
    /// ease-in-out under reduce motion).
    int lastFadeMs() const { return m_lastFadeMs; }

    /// The window opens: the stored pane is kept visible for the mode.
    void opened();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// The usage mode while the working mode is there, otherwise solo.
    kelvast::UsageMode usageMode() const;
    void rebuildSidebar();
    void follow();
    void showPane(Pane pane, bool animated);
    void maskPage();
    /// The content of a pane: the general, hand-off, team or advanced settings.
    QWidget* paneContent(Pane pane);

    SetupPointer m_model;
    PhonePairingPointer m_pairing;
    QPointer<AppUpdates> m_updates;
    Pane m_pane = Pane::general;
    bool m_hasPane = false;
    QList<Pane> m_panes;
    QWidget* m_sidebar = nullptr;
    QWidget* m_rowBox = nullptr;
    QList<SettingsSidebarRow*> m_rows;
    SurfaceFrame* m_panel = nullptr;
    Page* m_page = nullptr;
    QWidget* m_content = nullptr;
    QLabel* m_fade = nullptr;
    QVariantAnimation m_fadeAnimation;
    int m_built = 0;
    int m_lastFadeMs = 0;
};

} // namespace quorvel
