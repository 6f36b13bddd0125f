// Cases that skip or fail only when TORVO_SKIP_PROBE asks ("skip", "fail" or "skip,fail"), for
// tests/SkipReport.cmake, which runs this suite through CTest: a skipped case must show its suite
// as skipped, and a failing case beside it must still fail the suite. Unasked, both pass.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace torvo::test {
namespace {

bool asked(std::string_view what) {
  const char* probe = std::getenv("TORVO_SKIP_PROBE");
  return probe != nullptr && std::string_view(probe).find(what) != std::string_view::npos;
}

TEST(SkipProbe, SkipsWhenAsked) {
  if (asked("skip")) GTEST_SKIP() << "TORVO_SKIP_PROBE asks for a skip";
}

TEST(SkipProbe, FailsWhenAsked) { EXPECT_FALSE(asked("fail")) << "TORVO_SKIP_PROBE asks for a failure"; }

}  // namespace
}  // namespace torvo::test
