/*
 * Checks what the console log destination really writes, by swapping the process's standard
 * streams for files or a pseudo-terminal while lines are logged. Each test opens its target,
 * writes through writeLine() inside a Redirect scope, and examines the captured bytes after the
 * scope has restored the streams. Files must receive plain text, while a terminal must receive
 * colour sequences.
 */
#include "base/log/ConsoleLog.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <regex>
#include <unistd.h>

namespace torvo {
namespace {

// Points a standard stream at another descriptor for the scope.
class Redirect {
public:
  // The original descriptor has to be duplicated before dup2 replaces it, or there would be
  // nothing left to restore. Output that is still buffered when the scope ends would go to the
  // restored stream instead of the target.
  Redirect(int stream, int target) : stream_(stream), saved_(dup(stream)) { dup2(target, stream); }
  ~Redirect() {
    dup2(saved_, stream_);
    close(saved_);
  }

private:
  int stream_;
  int saved_;
};

// Builds the message by hand and passes it straight to the console destination. The text is
// terminated after the last append and before the write.
void writeLine(log::Level level, std::string_view text) {
  log::Message message(log::Main, level, "here");
  message << text;
  message.text.terminate();
  console::log::destination().write(message);
}

TEST(ConsoleLog, RedirectedLinesArePlainAndFailuresGoToStandardError) {
  test::TempDir dir;
  const int out = open((dir / "out").c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
  const int err = open((dir / "err").c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
  {
    // The inner scope puts both streams back before the checks, so test failures are printed to
    // the real output and not into the files.
    Redirect toOut(STDOUT_FILENO, out), toErr(STDERR_FILENO, err);
    for (log::Level level = log::Warn; level <= log::Debug; ++level) writeLine(level, "Ready");
    writeLine(log::Fail, "Broken");
  }
  close(out);
  close(err);

  const std::regex line(R"(\d{1,2}:\d{1,2}:\d{1,2}:\d{3}000 \[Main\] Ready\n)");
  const std::string output = dir.read("out");
  // regex_match has to cover the whole file, so exactly four lines are accepted: one for each
  // level from Warn to Debug, with no colour codes and no trace of the Fail line.
  EXPECT_TRUE(std::regex_match(output, std::regex("(" R"(\d{1,2}:\d{1,2}:\d{1,2}:\d{3}000 \[Main\] Ready\n)" "){4}")))
      << output;
  EXPECT_TRUE(std::regex_match(dir.read("err"), std::regex(R"(\d{1,2}:\d{1,2}:\d{1,2}:\d{3}000 \[Main\] Broken\n)")));
}

// The size check proves there is something in front of the text, and the ending proves that none
// of the 20479 characters or the newline was cut off.
TEST(ConsoleLog, LongestLineIsPrintedWhole) {
  test::TempDir dir;
  const int out = open((dir / "out").c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
  {
    Redirect toOut(STDOUT_FILENO, out);
    writeLine(log::Info, std::string(20479, 'y'));
  }
  close(out);
  const std::string output = dir.read("out");
  ASSERT_GT(output.size(), 20479u);
  EXPECT_TRUE(output.ends_with(std::string(20479, 'y') + "\n"));
}

// A pseudo-terminal is needed because colours appear only when the stream is a terminal. The log
// writes to the terminal side and the test reads the same bytes from the master side.
TEST(ConsoleLog, TerminalLinesAreColouredByLevelAndReset) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  {
    Redirect toOut(STDOUT_FILENO, terminal);
    writeLine(log::Note, "Note");
    writeLine(log::Warn, "Warn");
  }
  std::string received;
  char buffer[512];
  // Without this, the loop below would block once everything has been read. Now the read returns
  // -1 when no data is left, which ends the loop.
  fcntl(master, F_SETFL, O_NONBLOCK);
  for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) received.append(buffer, n);
  close(terminal);
  close(master);
  // Bright yellow for notes, bright blue for warnings, each followed by a reset.
  EXPECT_TRUE(std::regex_search(received, std::regex("\x1b\\[93m[0-9:]+ \\[Main\\] Note\r?\n\x1b\\[0m"))) << received;
  // The carriage return is optional because a terminal may turn a newline into CR LF on output.
  // The reset comes after the line break.
  EXPECT_TRUE(std::regex_search(received, std::regex("\x1b\\[94m[0-9:]+ \\[Main\\] Warn\r?\n\x1b\\[0m"))) << received;
}

}  // namespace
}  // namespace torvo
