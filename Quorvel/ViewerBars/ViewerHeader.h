#pragma once

// The bar above the picture of the large viewer: the recording's name, its
// date, its place in the viewer's list and where it is used, the toggle of
// the versions strip, and the controls (formats, "Hinzufügen zu …",
// "Öffnen in", "Schließen").
//
// The bar keeps no state: the viewer owns every value it shows and both
// flags it switches (given as a getter and a setter each) and is called
// back through the actions. The bar rebuilds itself from the viewer's
// values and whenever the assignments, the manual collections or the usage
// mode change; the keys named in its tooltips are the viewer's to handle.

#include "Quorvel/EditorApp/EditorApp.h"
#include "Quorvel/LibraryStore/MediaGridModel.h"
#include "Quorvel/LibraryStore/MediaItem.h"
#include "Quorvel/OrganizeStores/RecordingUsesModel.h"
#include "tasks/Assignment.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;
class QMenu;

namespace quorvel {

class ClampedText;
class ToolbarIconButton;
class ToolbarMenuButton;
class UnsplashLine;
struct Curve;

/// A flag the viewer owns, lent to a bar: read through `get`, written
/// through `set`, never copied.
struct ViewerFlag {
    std::function<bool()> get;
    std::function<void(bool)> set;

    bool value() const { return get && get(); }
    void flip() const
    {
        if (set)
            set(!value());
    }
};

class ViewerHeader : public QWidget {
    Q_OBJECT
public:
    /// The editing programs as this computer has them; tests put in their own.
    struct Programs {
        std::function<EditorApp()> photoProgram;
        std::function<bool(EditorApp)> installed;
        std::function<void(EditorApp, const QList<QUrl>&)> open;
        std::function<void(const QStringList& paths)> reveal;

        static Programs system();
    };

    /// What the viewer shows in the bar.
    struct Values {
        MediaItem item;
        /// "3 von 12", worded by the viewer.
        QString position;
        /// Edited versions in the item's family: its size minus one (0 or −1 without one).
        qint64 versions = -1;
        /// The library that holds the file cannot be reached.
        bool unreachable = false;
        bool operator==(const Values&) const = default;
    };

    static constexpr double buttonSize = 30;

    /// Without the grid's surfaces the header counts and lists no uses and
    /// offers no menus to add to.
    ViewerHeader(const MediaGridFaces& model, ViewerFlag showsFormats, ViewerFlag showsVersions,
                 QWidget* parent = nullptr);

    /// Rebuilds only when the values differ (the viewer hands them again
    /// on every change of the ratings).
    void setValues(const Values& values);
    const Values& values() const { return m_values; }
    void setPrograms(Programs programs);

    /// Opens Quick Look on the item.
    std::function<void()> quickLook;
    /// Closes the viewer.
    std::function<void()> close;

    /// How the viewer moves its layout when a toggle flips: the standard
    /// spring, or the 0.2 s ease-in-out under reduce motion.
    static Curve toggleMotion();

    /// The meta line: date and time when the item has a date, the
    /// position, then the assignment and collection counts when not 0.
    static QString metaLine(const MediaItem& item, const QString& position, qsizetype assignments,
                            qsizetype collections);
    /// "Idee", "Geplant", "In Arbeit", "Zur Abnahme", "Fertig", "Gepostet".
    static QString statusWord(kelvast::tasks::AssignmentStatus status);
    /// DaVinci Resolve for a video, else the photo program.
    static EditorApp program(const MediaItem& item, EditorApp photoProgram);
    /// "Öffnen in: Dateimanager, <program> oder Quick Look (Leertaste)".
    static QString openTooltip(EditorApp program);

    // The parts, for the viewer and for checks.
    ClampedText* nameText() const { return m_name; }
    ClampedText* metaText() const { return m_meta; }
    /// The versions toggle; hidden while `versions` is below 1.
    QAbstractButton* versionsToggle() const { return m_versions; }
    /// Hidden for items without a library key.
    ToolbarIconButton* formatsToggle() const { return m_formats; }
    /// Hidden for items without a library key.
    ToolbarMenuButton* addButton() const { return m_add; }
    ToolbarMenuButton* openButton() const { return m_open; }
    ToolbarIconButton* closeButton() const { return m_close; }
    /// The menus are filled when they are shown or asked for, not on every
    /// step to another photo.
    QMenu* addMenu() const;
    QMenu* openMenu() const;

signals:
    /// A toggle flipped one of the viewer's flags.
    void flagsChanged();

public slots:
    /// Re-reads memberships, usage mode and program, and redraws.
    void rebuild();

private:
    void fillAddMenu();
    void fillOpenMenu();
    /// Fills the menus whose contents a rebuild left stale.
    void fillStaleMenus();

    MediaGridFacesPointer m_model;
    RecordingUsesPointer m_uses;
    ViewerFlag m_showsFormats;
    ViewerFlag m_showsVersions;
    Programs m_programs;
    Values m_values;

    ClampedText* m_name;
    ClampedText* m_meta;
    QLabel* m_separator;
    QAbstractButton* m_versions;
    UnsplashLine* m_unsplash;
    ToolbarIconButton* m_formats;
    ToolbarMenuButton* m_add;
    ToolbarMenuButton* m_open;
    ToolbarIconButton* m_close;
    QMenu* m_addMenu;
    QMenu* m_openMenu;
    bool m_addMenuStale = true;
    bool m_openMenuStale = true;
};

} // namespace quorvel
