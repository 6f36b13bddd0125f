/*
 * Checks how log lines are built, filtered and handed to destinations, how the module sets a
 * channel's level, and how time stamps print. Lines are caught by a CaptureLog or by small
 * destinations registered in the test. Levels, registered destinations and the TZ variable are
 * shared by the whole process, so tests that change them put them back before they end.
 */
#include "base/log/Log.h"

#include "base/HashedString.h"
#include "base/Module.h"
#include "base/settings/Vars.h"
#include "base/time/WallTime.h"
#include "support/CaptureLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace torvo {
namespace {

// An overlong line still arrives as a single line, cut to 20479 of its 25000 characters.
TEST(Log, LongLinesAreCutAtTheBuffer) {
  test::CaptureLog log;
  LOG_INFO << std::string(25000, 'x');
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].text.size(), 20479u);
}

TEST(Log, LinesCarryTheirSourceLocation) {
  test::CaptureLog log;
  LOG_WARN << "here";
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].level, log::Warn);
  EXPECT_TRUE(log.lines[0].location.find("LogTest.cpp(") != std::string::npos) << log.lines[0].location;
}

// Below the wanted level the stream operands are not evaluated at all, so side effects in a log
// statement may never happen. Here only the LOG_NOTE call raises the counter, from 0 to 1.
TEST(Log, DroppedLinesAreNotBuilt) {
  test::CaptureLog log(log::Note);
  int evaluated = 0;
  auto sideEffect = [&] { return ++evaluated; };
  LOG_DEBUG << sideEffect();
  LOG_INFO << sideEffect();
  LOG_NOTE << sideEffect();
  EXPECT_EQ(evaluated, 1);
  EXPECT_EQ(log.texts(), std::vector<std::string>{"1"});
}

TEST(Log, DestinationsInRegistrationOrder) {
  std::vector<std::string> order;
  // Records its own name in a shared list for each message, which shows who was called and in what
  // order.
  struct Recorder : log::Destination {
    std::vector<std::string>& order;
    Recorder(const char* name, std::vector<std::string>& order) : log::Destination(name), order(order) {}
    void write(const log::Message&) override { order.push_back(getName()); }
    bool flush() override { return true; }
  } first("first", order), second("second", order);
  log::registerDestination(first);
  log::registerDestination(second);
  LOG_FAIL << "x";
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
  // Removing a destination moves the later ones down, so second goes from index 1 to 0. Both are
  // locals and must be unregistered before they go out of scope.
  log::unregisterDestination(first);
  EXPECT_EQ(second.getIndex(), 0u);
  LOG_FAIL << "y";
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "second"}));
  log::unregisterDestination(second);
  EXPECT_TRUE(log::destinations().empty());
}

TEST(Log, AppendForms) {
  test::CaptureLog log;
  HashedString grass{"grass", 12};
  // The last string is five characters with a NUL after the "s", and just the part before the NUL
  // is logged. A hashed string prints as text and hash in braces.
  LOG_INFO << grass << ' ' << HashedString{} << ' ' << -5 << ' ' << 7u << ' ' << std::string("s\0cut", 5);
  EXPECT_EQ(log.texts(), std::vector<std::string>{"{grass:12} {<EmptyHash>} -5 7 s"});
}

// Acquiring the module applies the setting as an upper limit: 3 lowers the channel to 3, while 9
// does not lift it above 5.
TEST(Log, ModuleCapsButDoesNotRaiseTheLevel) {
  for (auto [setting, expected] : {std::pair{3, 3}, std::pair{9, 5}}) {
    log::Main.setLevel(log::Debug);
    var::LogDefaultLevel.value = setting;
    modules::Log.acquire();
    EXPECT_EQ(log::Main.getLevel(), expected);
    modules::Log.release();
  }
  // The setting and the channel level outlive this test, so both are put back for those that
  // follow.
  var::LogDefaultLevel.value = 5;
  log::Main.setLevel(log::Debug);
}

// Fixes the time zone for each test. TZ being unset and TZ being empty are kept apart by hadZone_,
// and tzset() makes the C library read the changed variable.
class TimeStamps : public testing::Test {
protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    previous_ = tz ? tz : "";
    hadZone_ = tz != nullptr;
    setenv("TZ", "EST5", 1);  // five hours behind UTC, no daylight saving
    tzset();
  }
  void TearDown() override {
    if (hadZone_) setenv("TZ", previous_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  std::string previous_;
  bool hadZone_ = false;
};

// Formats 7 and 23 differ by 16 and print the same instant as 14 o'clock UTC and 9 o'clock local
// time. The remainder sets how far the text goes: 1 stops at the year, 3 at the day, 4 at the hour
// and 7 at the fraction. Numbers are not padded.
TEST_F(TimeStamps, FormatsByPrecisionAndZone) {
  DateTime fields;
  fields.year = 2024, fields.month = 3, fields.day = 27, fields.hour = 14, fields.minute = 5, fields.second = 3;
  fields.microseconds = 42000;
  WallTime utc = 0;
  DateTime::toWallTime(fields, utc);
  ASSERT_NE(utc, 0u);

  struct Case {
    uint8_t format;
    const char* expected;
  };
  for (const Case& c : {Case{23, "2024-3-27 9:5:3.42"}, Case{19, "2024-3-27"}, Case{7, "2024-3-27 14:5:3.42"},
                        Case{4, "2024-3-27 14"}, Case{1, "2024"}}) {
    Data<64> out;
    out << TimeStamp{utc, c.format};
    EXPECT_EQ(out.view(), c.expected) << int(c.format);
  }
}

// Month 13 is refused and the output argument keeps its earlier 77, so a caller has to set it
// beforehand.
TEST_F(TimeStamps, RejectedFieldsLeaveTheTime) {
  DateTime bad;
  bad.month = 13;
  WallTime time = 77;
  DateTime::toWallTime(bad, time);
  EXPECT_EQ(time, 77u);
}

}  // namespace
}  // namespace torvo
