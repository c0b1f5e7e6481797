#pragma once

// Fetches one of the user's photos from Unsplash into a folder of the
// library under a name that never replaces anything: "unsplash-<id>.<ext>",
// else "unsplash-<id> (2).<ext>", "(3)", … — the first name at which
// nothing at all lies (a file, a folder, a link, also one that leads
// nowhere).
//
// The client's temporary file usually lies on another file system than the
// folder, so it is copied into a hidden partial file in the folder first,
// flushed, and then given its name without replacing (the folder is
// flushed too). When the name was taken in the meantime, the next number
// is tried. The temporary and the partial file are gone afterwards, also
// after every failure, and the folder holds nothing of a failed download.
//
// The folder is created when it is missing, but only the folder itself and
// only inside a folder that exists: a missing parent (such as the mount
// point of an unplugged disk) is a failure, never a new folder on the
// system disk.
//
// Blocking: run it away from the GUI thread.

#include "unsplash/UnsplashClient.h"
#include "unsplash/UnsplashRecords.h"

#include <QString>
#include <QUrl>

#include <stop_token>

namespace kelvast::unsplash::UnsplashDownloader {

/// Registers the download, fetches the file and puts it into `folder`;
/// returns the new file's path. Throws UnsplashError::invalidResponse for a
/// photo id that breaks the id rule (before anything is asked), the
/// client's errors unchanged, and PosixError for a failure to create the
/// folder or to write or name the file.
QString download(const UnsplashPhoto& photo, UnsplashClient& client, const QString& folder, std::stop_token stop = {});

/// The extension of the file served at `url`: the first "fm" query item,
/// lower-cased, when it is "png", "webp" or "avif"; otherwise "jpg".
QString fileExtension(const QUrl& url);

/// "unsplash-<id>.<ext>" for 1, else "unsplash-<id> (<n>).<ext>".
QString fileName(const QString& photoID, const QString& extension, int number);

} // namespace kelvast::unsplash::UnsplashDownloader
