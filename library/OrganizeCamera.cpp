#include "library/OrganizeCamera.h"

#include "core/Unicode.h"
#include "files/FolderWalk.h"
#include "files/PackageFolders.h"
#include "files/PhotoTags.h"
#include "files/Posix.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <vector>

namespace kelvast::OrganizeCamera {

namespace detail_OrganizeCamera {

const QSet<QString>& videoExtensions()
{
    static const QSet<QString> set{QStringLiteral("mts"), QStringLiteral("m2ts"), QStringLiteral("insv"),
                                   QStringLiteral("360"), QStringLiteral("braw"), QStringLiteral("r3d"),
                                   QStringLiteral("mxf")};
    return set;
}

// The names cameras give their clips, each anchored at the start of the
// lower-cased name and tried in this order. "\d" means any decimal digit,
// as in ICU's syntax, hence the Unicode properties. Compiled once per thread:
// Qt promises reentrancy, not sharing one expression between threads.
const std::array<QRegularExpression, 16>& videoNamePatterns()
{
    thread_local const std::array<QRegularExpression, 16> patterns = [] {
        const char* sources[16] = {
            R"(^c\d{4})",    R"(^g[xh]\d{6})", R"(^gopr\d{4})",   R"(^gp\d{6})", R"(^dji_)",     R"(^img_\d)",
            R"(^vid_\d{8})", R"(^pxl_\d{8})",  R"(^mvi_\d)",      R"(^mov_\d)",  R"(^r\d+_\d+)", R"(^[a-z]\d{3}c\d{3})",
            R"(^mah\d{5})",  R"(^dsc_?\d{4})", R"(^\d{8}_\d{6})", R"(^p\d{7})",
        };
        std::array<QRegularExpression, 16> compiled;
        for (std::size_t i = 0; i < compiled.size(); ++i) {
            compiled[i] =
                QRegularExpression(QString::fromLatin1(sources[i]), QRegularExpression::UseUnicodePropertiesOption);
            compiled[i].optimize();
        }
        return compiled;
    }();
    return patterns;
}

const QSet<QString>& codeProjectNames()
{
    static const QSet<QString> set{QStringLiteral(".git"),          QStringLiteral("package.json"),
                                   QStringLiteral("package.swift"), QStringLiteral("node_modules"),
                                   QStringLiteral("cargo.toml"),    QStringLiteral("pyproject.toml"),
                                   QStringLiteral("go.mod")};
    return set;
}

bool isCodeProjectName(const QString& name)
{
    const QString lower = organizekind::lowered(name);
    return codeProjectNames().contains(lower) || lower.endsWith(QLatin1String(".xcodeproj"));
}

bool isDng(const QString& name)
{
    return organizekind::extension(organizekind::lowered(name)) == QLatin1String("dng");
}

QString decoded(const std::string& name)
{
    return QFile::decodeName(QByteArray::fromStdString(name));
}

// The lower-cased name without the text from its last "." on.
QString stemOf(const QString& lowerName)
{
    const qsizetype dot = lowerName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? lowerName : lowerName.first(dot);
}

// Collects the camera files and their sidecars of one tree. Each folder
// keeps its own camera files and sidecar candidates until its listing is
// done, so a sidecar pairs only with a camera file beside it.
class OriginalsWalker : public FolderWalk::Visitor {
public:
    OriginalsWalker(QString root, QSet<QString> except) : m_root(std::move(root)), m_except(std::move(except))
    {
        m_frames.push_back(Frame{});
    }

    QList<File> result;

    bool listed(FolderWalk::Folder& folder, int error) override
    {
        if (error != 0)
            return false;
        Frame& frame = m_frames.back();
        frame.names.resize(folder.entries.size());
        for (std::size_t i = 0; i < folder.entries.size(); ++i) {
            frame.names[i] = decoded(folder.entries[i].name);
            if (isCodeProjectName(frame.names[i]))
                return false;
        }
        return true;
    }

    bool look(const FolderWalk::Folder& folder, std::size_t index) override
    {
        (void)folder;
        const QString& name = m_frames.back().names[index];
        if (name.startsWith(QLatin1Char('.')))
            return false;
        return !m_except.contains(organizekind::lowered(relative(index)));
    }

    void found(const FolderWalk::Folder& folder, std::size_t index, const FolderWalk::Finding& finding) override
    {
        (void)folder;
        if (finding.kind != FolderWalk::Found::file)
            return;
        Frame& frame = m_frames.back();
        const QString& name = frame.names[index];
        const qint64 bytes = qint64(finding.info.st_size);
        const std::optional<OrganizeKind> kind = organizekind::classify(name, false);
        if (!kind)
            return;
        bool camera = false;
        switch (*kind) {
        case OrganizeKind::rawPhoto:
            camera = !isDng(name) || make(m_root + QLatin1Char('/') + relative(index)).has_value();
            break;
        case OrganizeKind::photo:
            camera = make(m_root + QLatin1Char('/') + relative(index)).has_value();
            break;
        case OrganizeKind::video:
            camera = bytes >= minimumVideoBytes && isCameraVideo(name);
            break;
        case OrganizeKind::sidecar:
            frame.candidates.push_back(File{relative(index), bytes, true});
            return;
        default:
            return;
        }
        if (camera)
            frame.cameras.push_back(File{relative(index), bytes, false});
    }

    bool enter(const FolderWalk::Folder& folder, std::size_t index, const struct stat& info) override
    {
        (void)folder;
        (void)info;
        const QString& name = m_frames.back().names[index];
        return !PackageFolders::isPackage(name) && !isPresetFolder(name);
    }

    bool entered(const FolderWalk::Folder& folder, std::size_t index, const FolderWalk::Folder& child) override
    {
        (void)folder;
        (void)child;
        Frame next;
        next.prefix = relative(index);
        m_frames.push_back(std::move(next));
        return true;
    }

    void left(const FolderWalk::Folder& folder, std::size_t index, const FolderWalk::Folder& child) override
    {
        (void)folder;
        (void)index;
        (void)child;
        m_frames.pop_back();
    }

    void done(FolderWalk::Folder& folder) override
    {
        (void)folder;
        Frame& frame = m_frames.back();
        QSet<QString> names;
        QSet<QString> stems;
        for (const File& file : frame.cameras) {
            const QString lower = organizekind::lowered(QFileInfo(file.relative).fileName());
            names.insert(lower);
            stems.insert(stemOf(lower));
            result.push_back(file);
        }
        for (const File& candidate : frame.candidates) {
            const QString stem = stemOf(organizekind::lowered(QFileInfo(candidate.relative).fileName()));
            if (stems.contains(stem) || names.contains(stem))
                result.push_back(candidate);
        }
    }

private:
    struct Frame {
        QString prefix;
        std::vector<QString> names;
        std::vector<File> cameras;
        std::vector<File> candidates;
    };

    QString relative(std::size_t index) const
    {
        const Frame& frame = m_frames.back();
        return frame.prefix.isEmpty() ? frame.names[index] : frame.prefix + QLatin1Char('/') + frame.names[index];
    }

    QString m_root;
    QSet<QString> m_except;
    std::vector<Frame> m_frames;
};

} // namespace detail_OrganizeCamera

size_t qHash(const File& file, size_t seed)
{
    return qHashMulti(seed, file.relative, file.bytes, file.isSidecar);
}

bool isPresetFolder(const QString& name)
{
    return organizekind::lowered(name).contains(QLatin1String("preset"));
}

Verdict verdict(const QString& name, qint64 bytes)
{
    const std::optional<OrganizeKind> kind = organizekind::classify(name, false);
    if (!kind)
        return Verdict::none;
    switch (*kind) {
    case OrganizeKind::rawPhoto:
        return detail_OrganizeCamera::isDng(name) ? Verdict::needsMake : Verdict::original;
    case OrganizeKind::photo:
        return Verdict::needsMake;
    case OrganizeKind::video:
        return bytes >= minimumVideoBytes && isCameraVideo(name) ? Verdict::original : Verdict::none;
    case OrganizeKind::sidecar:
        return Verdict::sidecar;
    default:
        return Verdict::none;
    }
}

bool isCameraVideo(const QString& name)
{
    const QString lower = organizekind::lowered(name);
    if (detail_OrganizeCamera::videoExtensions().contains(organizekind::extension(lower).toString()))
        return true;
    for (const QRegularExpression& pattern : detail_OrganizeCamera::videoNamePatterns())
        if (pattern.match(lower).hasMatch())
            return true;
    return false;
}

std::optional<OrganizeKind> kind(const QString& name, qint64 bytes, const std::function<std::optional<QString>()>& make)
{
    const std::optional<OrganizeKind> k = organizekind::classify(name, false);
    if (!k || (*k != OrganizeKind::rawPhoto && *k != OrganizeKind::photo && *k != OrganizeKind::video))
        return k;
    switch (verdict(name, bytes)) {
    case Verdict::original:
        return k;
    case Verdict::needsMake:
        return make() ? k : OrganizeKind::other;
    case Verdict::sidecar:
    case Verdict::none:
        break;
    }
    return OrganizeKind::other;
}

bool isOriginal(const QString& path, std::optional<qint64> bytes)
{
    qint64 size = 0;
    if (bytes) {
        size = *bytes;
    } else {
        struct stat info {};
        if (posix::stat(QFile::encodeName(path).constData(), &info) == 0)
            size = qint64(info.st_size);
    }
    switch (verdict(QFileInfo(path).fileName(), size)) {
    case Verdict::original:
        return true;
    case Verdict::needsMake:
        return make(path).has_value();
    case Verdict::sidecar:
    case Verdict::none:
        break;
    }
    return false;
}

std::optional<QString> make(const QString& path)
{
    const std::optional<QString> value = PhotoTags::read(path, "Exif.Image.Make", nullptr).exifText;
    if (!value)
        return std::nullopt;
    const QString trimmed = unicode::trimmed(*value);
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

bool isCodeFolder(const QStringList& names)
{
    return std::any_of(names.begin(), names.end(), detail_OrganizeCamera::isCodeProjectName);
}

bool isCodeFolder(const QString& folder)
{
    const int fd = FolderWalk::openStart(QFile::encodeName(folder).constData());
    if (fd < 0)
        return false;
    std::vector<posix::DirEntry> entries;
    const int error = posix::readDirectory(fd, entries);
    posix::close(fd);
    if (error != 0)
        return false;
    for (const posix::DirEntry& entry : entries)
        if (detail_OrganizeCamera::isCodeProjectName(detail_OrganizeCamera::decoded(entry.name)))
            return true;
    return false;
}

QList<File> originals(const QString& folder, const QSet<QString>& except)
{
    QString root = folder;
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    if (isPresetFolder(QFileInfo(root).fileName()))
        return {};
    QSet<QString> lowerExcept;
    for (const QString& path : except)
        lowerExcept.insert(organizekind::lowered(path));

    const int fd = FolderWalk::openStart(QFile::encodeName(root).constData());
    if (fd < 0)
        return {};
    detail_OrganizeCamera::OriginalsWalker walker(root, std::move(lowerExcept));
    FolderWalk::walk(fd, walker);
    posix::close(fd);

    QList<File> result = std::move(walker.result);
    std::stable_sort(result.begin(), result.end(), [](const File& a, const File& b) {
        return unicode::compareFinderOrder(a.relative, b.relative) < 0;
    });
    return result;
}

} // namespace kelvast::OrganizeCamera
