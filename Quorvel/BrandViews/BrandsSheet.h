#pragma once

// The one screen on which the user keeps brands: a fixed sheet over the
// main window with the active brands on the left and, on the right, the
// current brand's header, the tabs "Plattformen", "Markenwissen",
// "Rhythmus" and "Feed", and the chosen tab's content. The sheet holds view
// state only; every change of a brand goes through the brand service or the
// application model's undoable brand change, and every list is read from
// the brand service afresh.

#include "Quorvel/BrandService/BrandsModel.h"
#include "Quorvel/Components/NamePrompt.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/ExportWatch/PostExportsModel.h"
#include "Quorvel/PublishService/InstagramConnectionModel.h"
#include "tasks/Brand.h"

#include <QAbstractButton>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QUuid>

#include <array>

#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace quorvel {

class BrandHeader;
class BrandMark;
class BrandPlatformsEditor;
class EmptyState;
class FeedPreviewView;
class MarkdownPageView;
class PrimaryButton;
class RhythmEditor;
class SecondaryButton;
class ToolbarIconButton;
class UnderlineTabs;

/// One brand in the sheet's sidebar: mark, name and platform count; the
/// current brand's row lies on a card surface.
class BrandRow : public QAbstractButton {
    Q_OBJECT
public:
    BrandRow(LibraryReadingsModel* library, const kelvast::tasks::BrandProfile& brand, bool current,
             QWidget* parent = nullptr);
    const QUuid& brandID() const { return m_id; }
    bool isCurrent() const { return m_current; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* countLabel() const { return m_count; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QUuid m_id;
    bool m_current;
    QLabel* m_name = nullptr;
    QLabel* m_count = nullptr;
};

class BrandsSheet : public QDialog {
    Q_OBJECT
public:
    enum class BrandTab { platforms, knowledge, rhythm, feed };
    static constexpr int sheetWidth = 960;
    static constexpr int sheetHeight = 680;
    static constexpr int sidebarWidth = 220;

    /// "platforms", "knowledge", "rhythm", "feed".
    static QString rawValue(BrandTab tab);
    /// The tab of a raw value; none for any other text.
    static std::optional<BrandTab> tabFromRawValue(const QString& raw);
    /// "Plattformen", "Markenwissen", "Rhythmus", "Feed".
    static QString title(BrandTab tab);
    static constexpr std::array<BrandTab, 4> allTabs{BrandTab::platforms, BrandTab::knowledge, BrandTab::rhythm,
                                                     BrandTab::feed};
    /// The knowledge page's sentence while it is empty.
    static QString knowledgePrompt();

    BrandsSheet(const ContentPlanFaces& faces, BrandsModel* brands, InstagramConnectionModel* instagram,
                PostExportsModel* exports, QWidget* parent = nullptr);
    ~BrandsSheet() override;

    /// The listed brands: the brand service's active brands.
    QList<kelvast::tasks::BrandProfile> listedBrands() const;
    /// The listed brand named by the selection, else the first one.
    std::optional<kelvast::tasks::BrandProfile> currentBrand() const;
    const std::optional<QUuid>& selected() const { return m_selected; }
    /// A click on a brand's row.
    void select(const QUuid& id);
    BrandTab tab() const { return m_tab; }
    void setTab(BrandTab tab);

    /// "Neue Marke" and "Marke anlegen": the prompt with an empty name.
    void askName();
    /// "Anlegen": the trimmed name, unless blank, becomes a new brand that
    /// is then current on "Plattformen".
    void createBrand(const QString& name);

    // The parts, for tests and the window.
    const QList<BrandRow*>& rows() const { return m_rows; }
    ToolbarIconButton* newBrandButton() const { return m_newBrand; }
    SecondaryButton* doneButton() const { return m_done; }
    EmptyState* emptyState() const { return m_empty; }
    PrimaryButton* createButton() const { return m_create; }
    BrandHeader* header() const { return m_header; }
    UnderlineTabs* tabs() const { return m_tabs; }
    QScrollArea* scrollArea() const { return m_scroll; }
    /// The open new-brand prompt; null while none is shown.
    NamePromptDialog* prompt() const { return m_prompt && m_prompt->isVisible() ? m_prompt.data() : nullptr; }
    /// The view of the shown tab; the typed accessors give null on other tabs.
    QWidget* tabView() const { return m_tabView; }
    BrandPlatformsEditor* platformsEditor() const;
    MarkdownPageView* knowledgePage() const;
    RhythmEditor* rhythmEditor() const;
    FeedPreviewView* feedPreview() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class NewBrandPrompt;
    void refresh();
    void rebuildRows(const QList<kelvast::tasks::BrandProfile>& brands, const std::optional<QUuid>& current);
    /// A new scroll area with the tab's view for the brand.
    void showTabView(const kelvast::tasks::BrandProfile& brand);

    ContentPlanFacesPointer m_model;
    BrandsPointer m_brands;
    InstagramConnectionPointer m_instagram;
    PostExportsPointer m_exports;
    std::optional<QUuid> m_selected;
    BrandTab m_tab = BrandTab::platforms;
    /// The brand whose scroll area is shown.
    std::optional<QUuid> m_shownBrand;

    QVBoxLayout* m_rowLayout = nullptr;
    QList<BrandRow*> m_rows;
    ToolbarIconButton* m_newBrand = nullptr;
    SecondaryButton* m_done = nullptr;
    QWidget* m_emptyPart = nullptr;
    EmptyState* m_empty = nullptr;
    PrimaryButton* m_create = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    BrandHeader* m_header = nullptr;
    UnderlineTabs* m_tabs = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_tabView = nullptr;
    NewBrandPrompt* m_promptState = nullptr;
    QPointer<NamePromptDialog> m_prompt;
};

} // namespace quorvel
