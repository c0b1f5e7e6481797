#pragma once

// The file services' system calls: the system-call layer of the platform
// (with its fault table for tests) and the error that carries an errno to
// the user. Everything in `files/` reaches the system through these.

#include "core/PosixError.h"
#include "platform/Posix.h"
