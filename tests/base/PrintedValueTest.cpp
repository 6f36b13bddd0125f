/*
 * Holds the one comparison that suites instantiated on Printed run, such as RangeColor.
 */
#include "PrintedValue.h"

namespace torvo {
namespace {

TEST_P(Printed, GivesTheExpectedText) { EXPECT_EQ(GetParam().actual, GetParam().expected); }

}  // namespace
}  // namespace torvo
