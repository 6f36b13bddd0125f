#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace torvo {

// A table row for the value types: an operation's result in its printed form against the expected
// text. One row checks the arithmetic and the printed form together.
struct PrintedCase {
  const char* name;
  std::string actual;
  std::string expected;
};

class Printed : public testing::TestWithParam<PrintedCase> {};

// The printed forms of a list, separated by blanks; "none" for an empty list.
template <class T>
std::string printedList(const std::vector<T>& values) {
  std::string out;
  for (const T& value : values) out += (out.empty() ? "" : " ") + toString(value);
  return out.empty() ? "none" : out;
}

inline std::string printedCaseName(const testing::TestParamInfo<PrintedCase>& info) { return info.param.name; }

}  // namespace torvo
