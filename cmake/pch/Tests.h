// Precompiled for the test executables: Core.h and GoogleTest.
#pragma once

#include "cmake/pch/Core.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
