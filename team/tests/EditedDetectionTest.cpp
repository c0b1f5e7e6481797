#include "team/EditedDetection.h"

#include <gtest/gtest.h>

namespace kelvast::team {

TEST(EditedDetection, NewMediaNamesInFileBrowserOrder)
{
    const auto list = [](std::initializer_list<const char*> names) {
        QStringList result;
        for (const char* name : names)
            result << QString::fromUtf8(name);
        return result;
    };
    const struct {
        const char* name;
        QStringList listed;
        QStringList known;
        QStringList expected;
    } cases[] = {
        {"hidden and lock files",
         list({".DS_Store", "._IMG_1.jpg", "~$Notiz.docx", "~IMG_2.jpg", "IMG_3.jpg"}),
         {},
         list({"IMG_3.jpg"})},
        {"known names in any letter case", list({"IMG_0001.JPG", "IMG_0002.JPG"}), list({"img_0001.jpg"}),
         list({"IMG_0002.JPG"})},
        {"nothing known", list({"IMG_0001.JPG"}), {}, list({"IMG_0001.JPG"})},
        {"extensions",
         list({"clip.MOV", "Foto.Heic", "notes.txt", "project.prproj", "Foto", "Foto.", "archive.jpg.zip", "a.mxf",
               "b.webp", "c.DNG", "d.m4v", "e.tiff", "f.jpeg"}),
         {},
         list({"a.mxf", "b.webp", "c.DNG", "clip.MOV", "d.m4v", "e.tiff", "f.jpeg", "Foto.Heic"})},
        {"digit runs by value, case ignored",
         list({"Bild 10.jpg", "Bild 2.jpg", "bild 1.jpg"}),
         {},
         list({"bild 1.jpg", "Bild 2.jpg", "Bild 10.jpg"})},
        {"the same name twice", list({"b.jpg", "a.jpg", "b.jpg"}), {}, list({"a.jpg", "b.jpg", "b.jpg"})},
        {"the extension of the last component",
         list({"v2.0/Foto", "Ordner.jpg/Foto.png"}),
         {},
         list({"Ordner.jpg/Foto.png"})},
        {"empty listing", {}, list({"a.jpg"}), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EditedDetection::newFiles(c.listed, c.known), c.expected) << c.name;
}

} // namespace kelvast::team
