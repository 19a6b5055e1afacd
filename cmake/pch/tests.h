// The test executables' shared precompiled header: the program's common set and the test
// frameworks. QtTest stays out: its headers read the test folder macros that Qt defines per
// executable, which would make the header unusable for every executable but one.
#pragma once
#include "common.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
