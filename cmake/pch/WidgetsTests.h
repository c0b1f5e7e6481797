// Precompiled for the application's test executable: Widgets.h and GoogleTest.
#pragma once

#include "cmake/pch/Widgets.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
