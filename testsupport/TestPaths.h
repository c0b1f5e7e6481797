#pragma once

// Where a test finds the files of the source and the build tree.
//
// The test executables carry no absolute path of either tree: a compile
// whose command line names the folder it was built in could not be served
// by the compiler cache to a second clone in another folder. The two roots
// live in this library's one small source file instead, and a test names
// its files relative to them.

#include <QString>

namespace kelvast::testing {

/// A file or folder of the source tree, given relative to its root
/// ("files/tests/data/x.mp4"; a leading "/" is allowed).
QString sourcePath(const char* relative);

/// A file or folder of the build tree, given relative to its root
/// ("Quorvel/test-output").
QString buildPath(const char* relative);

} // namespace kelvast::testing
