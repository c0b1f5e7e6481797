#pragma once

// The platforms tab of the brands sheet: one row per platform on which the
// brand has an account, a menu to add a platform, the handle typed in place
// (saved 0.8 s after the last change or at once on Return) and "Entfernen".
// Every change is an undoable brand change of the application model; the
// editor writes nothing itself. Under a stored Instagram handle the row
// carries the Instagram connection line.

#include "Quorvel/BrandService/BrandChangesModel.h"
#include "Quorvel/PublishService/InstagramConnectionModel.h"
#include "tasks/Brand.h"
#include "tasks/Platform.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace quorvel {

class AutoSave;
class BrandPlatformsEditor;
class InstagramConnectionLine;
class LinkButton;
class PlatformMark;

class BrandPlatformRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int saveDelayMs = 800;

    BrandPlatformRow(BrandChangesModel* changes, InstagramConnectionModel* instagram,
                     kelvast::tasks::BrandProfile brand, kelvast::tasks::Platform platform,
                     BrandPlatformsEditor* editor, QWidget* parent = nullptr);
    ~BrandPlatformRow() override;

    kelvast::tasks::Platform platform() const { return m_platform; }
    /// The handle the brand stores on the row's platform.
    std::optional<QString> storedHandle() const { return m_brand.handle(m_platform); }
    bool isSaved() const { return storedHandle().has_value(); }
    /// The brand as the editor has it now; the field follows a stored
    /// handle that changed unless its normalised text already equals it.
    void setBrand(const kelvast::tasks::BrandProfile& brand);

    /// The save routine: the normalised field, unless empty or stored.
    void saveHandle();
    /// "Entfernen": forgets an unsaved row, removes a saved platform.
    void remove();

    QLineEdit* handleField() const { return m_field; }
    LinkButton* removeButton() const { return m_remove; }
    /// "Entfernen" can be seen: pointer over the row, or the row unsaved.
    bool showsRemove() const;
    InstagramConnectionLine* instagramLine() const { return m_instagram; }
    AutoSave* autoSave() const { return m_autoSave; }
    bool isHovering() const { return m_hovering; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showState();

    BrandChangesPointer m_model;
    InstagramConnectionPointer m_connections;
    kelvast::tasks::BrandProfile m_brand;
    kelvast::tasks::Platform m_platform;
    QPointer<BrandPlatformsEditor> m_editor;
    bool m_hovering = false;
    QLineEdit* m_field = nullptr;
    LinkButton* m_remove = nullptr;
    InstagramConnectionLine* m_instagram = nullptr;
    QVBoxLayout* m_column = nullptr;
    AutoSave* m_autoSave = nullptr;
};

class BrandPlatformsEditor : public QWidget {
    Q_OBJECT
public:
    BrandPlatformsEditor(BrandChangesModel* changes, InstagramConnectionModel* instagram,
                         kelvast::tasks::BrandProfile brand, QWidget* parent = nullptr);

    /// The platforms the add menu offers for a family, in case order:
    /// never `client` or `custom`.
    static QList<kelvast::tasks::Platform> offered(kelvast::tasks::PlatformFamily family);
    /// The listed platforms: the brand's, then the pending one.
    static QList<kelvast::tasks::Platform> listed(const kelvast::tasks::BrandProfile& brand,
                                                  const std::optional<kelvast::tasks::Platform>& pending);

    const kelvast::tasks::BrandProfile& brand() const { return m_brand; }
    void setBrand(const kelvast::tasks::BrandProfile& brand);
    const std::optional<kelvast::tasks::Platform>& pending() const { return m_pending; }
    /// Chooses a platform from the add menu: it becomes the pending row
    /// (in place of an earlier unsaved one) with its field focused.
    void addPlatform(kelvast::tasks::Platform platform);
    /// The unsaved row was removed.
    void clearPending();

    QList<BrandPlatformRow*> rows() const { return m_rows; }
    BrandPlatformRow* row(kelvast::tasks::Platform platform) const;
    QToolButton* addButton() const { return m_add; }
    QMenu* addMenu() const { return m_menu; }
    QLabel* emptyLabel() const { return m_empty; }

private:
    void rebuild();
    void updateMenu();

    BrandChangesPointer m_model;
    InstagramConnectionPointer m_instagram;
    kelvast::tasks::BrandProfile m_brand;
    std::optional<kelvast::tasks::Platform> m_pending;
    QToolButton* m_add = nullptr;
    QMenu* m_menu = nullptr;
    QLabel* m_empty = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QList<BrandPlatformRow*> m_rows;
};

} // namespace quorvel
