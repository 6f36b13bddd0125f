#pragma once

#include <gtest/gtest.h>

#include <string>

namespace torvo {

// A table row for the value types: an operation's result in its printed form against the expected
// text. One row checks the arithmetic and the printed form together.
struct PrintedCase {
  const char* name;
  std::string actual;
  std::string expected;
};

class Printed : public testing::TestWithParam<PrintedCase> {};

inline std::string printedCaseName(const testing::TestParamInfo<PrintedCase>& info) { return info.param.name; }

}  // namespace torvo
