// The test programs' precompiled header ends with this. gtest wraps each
// assertion in "switch (0) case 0: default:" so that one written as the
// body of an if without braces draws no warning of an ambiguous else; clang
// then says nothing, while GCC warns of it all the same (-Wdangling-else).
// Without the wrapper clang warns there too, so the test build, which takes
// a warning as an error, refuses what a GCC build of the tests warns of.
// The assertions mean the same without it: each one's if has its own else.
#pragma once

#include <gtest/gtest.h>

#undef GTEST_AMBIGUOUS_ELSE_BLOCKER_
#define GTEST_AMBIGUOUS_ELSE_BLOCKER_
