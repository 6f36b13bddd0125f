/*
 * Checks the 64-bit and 32-bit text hashes against fixed values, and the table that keeps one
 * stored text per hash. Hashing stops at the first NUL and takes bytes as signed, so results for
 * bytes from 0x80 up differ from standard FNV-1a. HashString() interns its text, which makes equal
 * names share one pointer, also across threads.
 */
#include "base/HashedString.h"

#include <gtest/gtest.h>

#include <thread>

namespace torvo {
namespace {

struct HashCase {
  const char* name;
  // A std::string rather than a pointer, so that a row can hold a NUL inside its text.
  std::string text;
  uint64_t hash64;
  uint32_t hash32;
};

class Fnv : public testing::TestWithParam<HashCase> {};

TEST_P(Fnv, MatchesVectors) {
  EXPECT_EQ(hash_str(GetParam().text), GetParam().hash64);
  EXPECT_EQ(hash_str32(GetParam().text), GetParam().hash32);
}

// Bytes of 0x80 and above are sign-extended: "\xe9" and "caf\xc3\xa9" differ from published FNV-1a
// (0xaf64644c8602d3a4 / 0x6c0b6c44 for "\xe9").
INSTANTIATE_TEST_SUITE_P(
    HashedString, Fnv,
    testing::Values(HashCase{"Empty", "", 0xcbf29ce484222325ull, 2166136261u},
                    HashCase{"A", "a", 0xaf63dc4c8601ec8cull, 0xe40c292cu},
                    HashCase{"Foobar", "foobar", 0x85944171f73967e8ull, 0xbf9cf968u},
                    HashCase{"HighByte", "\xe9", 0x509c33b379fe2ea4ull, 0xebf38b44u},
                    HashCase{"Utf8", "caf\xc3\xa9", 0x481c8e3acef6bb89ull, 0x7572c049u},
                    HashCase{"StopsAtNul", std::string("foobar\0tail", 11), 0x85944171f73967e8ull, 0xbf9cf968u}),
    [](const testing::TestParamInfo<HashCase>& info) { return info.param.name; });

// Takes one exclusive-or and one multiplication per 64-bit word, not per byte. With no words the
// result is the starting value.
TEST(HashedString, WordsHash) {
  EXPECT_EQ(hashWords64({}), 0xcbf29ce484222325ull);
  const uint64_t words[] = {1, 2};
  EXPECT_EQ(hashWords64(words), ((0xcbf29ce484222325ull ^ 1) * 0x100000001b3ull ^ 2) * 0x100000001b3ull);
}

// No value and empty text are different things: a default HashedString has hash 0 and a null
// pointer, while HashString("") has a real pointer and the starting hash 0xcbf29ce484222325,
// printed in decimal.
TEST(HashedString, EmptyValueAndEmptyText) {
  HashedString empty;
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_EQ(empty.value(), 0u);
  EXPECT_EQ(toString(empty), "<EmptyHash>");

  const HashedString fromEmpty = HashString("");
  EXPECT_FALSE(fromEmpty.isEmpty());
  ASSERT_NE(fromEmpty.str(), nullptr);
  EXPECT_STREQ(fromEmpty.str(), "");
  EXPECT_EQ(fromEmpty.value(), 0xcbf29ce484222325ull);
  EXPECT_EQ(toString(fromEmpty), "<\"\", 14695981039346656037>");

  HashedString cleared = HashString("grass");
  cleared.clear();
  EXPECT_TRUE(cleared.isEmpty());
  EXPECT_EQ(cleared.str(), nullptr);
}

TEST(HashedString, PrintsTextAndHash) {
  EXPECT_EQ(toString(HashString("grass")), "<\"grass\", " + std::to_string(hash_str("grass")) + ">");
}

// Both texts end at the NUL after "tree", so they hash alike and the second call returns the
// pointer stored by the first.
TEST(HashedString, InterningKeepsTheFirstTextPerHash) {
  const HashedString first = HashString(std::string("tree\0oak", 8));
  const HashedString second = HashString(std::string("tree\0elm", 8));
  EXPECT_EQ(first, second);
  EXPECT_EQ(first.str(), second.str());
  EXPECT_EQ(HashString("tree").str(), first.str());
}

TEST(HashedString, InterningFromTwoThreadsGivesOneEntry) {
  constexpr int Count = 2000;
  std::vector<const char*> a(Count), b(Count);
  auto intern = [](std::vector<const char*>& out) {
    for (int i = 0; i < Count; ++i) out[i] = HashString("thread-name-" + std::to_string(i)).str();
  };
  std::thread first(intern, std::ref(a));
  std::thread second(intern, std::ref(b));
  first.join();
  second.join();
  // Compares pointers, not characters, so two stored copies of the same name would fail here. Each
  // thread fills its own vector, and both are joined before the comparison.
  EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace torvo
