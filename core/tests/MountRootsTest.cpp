#include "core/MountRoots.h"

#include <gtest/gtest.h>

#include <map>

using namespace kelvast;

TEST(MountRootsTest, ADiskIsNamedByItsLabelElseItsMountFolderElseItsPlace)
{
    using MountRoots::Mount;
    const std::map<QString, Mount> mounted{
        {QStringLiteral("/mnt/lf/QLIB"), Mount{QStringLiteral("/mnt/lf/QLIB"), std::nullopt}},
        {QStringLiteral("/media/QLIB"), Mount{QStringLiteral("/media/QLIB"), QStringLiteral("Fotos 2026")}},
        {QStringLiteral("/media/anna/T7"), Mount{QStringLiteral("/media/anna/T7"), QStringLiteral("")}},
        {QStringLiteral("/run/media/anna/EOS"),
         Mount{QStringLiteral("/run/media/anna/EOS"), QStringLiteral("EOS_DIGITAL")}},
    };
    MountRoots::setMountLookup([mounted](const QString& path) -> std::optional<Mount> {
        for (const auto& [at, mount] : mounted)
            if (path == at || path.startsWith(at + QLatin1Char('/')))
                return mount;
        return Mount{QStringLiteral("/"), QStringLiteral("system")};
    });
    struct Case {
        const char* path;
        std::optional<QString> name;
    };
    const Case cases[] = {
        {"/mnt/lf/QLIB/Bibliothek", QStringLiteral("QLIB")}, // no label: the mount folder
        {"/media/QLIB/Bibliothek", QStringLiteral("Fotos 2026")}, // the label
        {"/media/QLIB", QStringLiteral("Fotos 2026")},
        {"/media/anna/T7/Fotos", QStringLiteral("T7")}, // an empty label counts as none
        {"/run/media/anna/EOS/DCIM", QStringLiteral("EOS_DIGITAL")},
        // Not mounted: the system disk answers, and the place stands in.
        {"/media/anna/Weg/Fotos", QStringLiteral("Weg")},
        {"/mnt/usb/Fotos", QStringLiteral("usb")},
        // Not below a mount root: this computer, whatever disk it is on.
        {"/home/anna/Bilder", std::nullopt},
        {"/media", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(MountRoots::volumeName(QString::fromUtf8(c.path)), c.name);
    }
    // Without a lookup the place names the disk.
    MountRoots::setMountLookup({});
    EXPECT_EQ(MountRoots::volumeName(QStringLiteral("/mnt/lf/QLIB/Bibliothek")), QStringLiteral("lf"));
    EXPECT_EQ(MountRoots::volumeName(QStringLiteral("/media/QLIB/Bibliothek")), QStringLiteral("Bibliothek"));
}
