// The test executables' precompiled headers: the program's common set and the test frameworks.
#pragma once
#include "common.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QTest>
