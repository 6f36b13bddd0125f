/*
 * Checks a blackboard that maps hashed keys to values of several types, from typed access to
 * saving and loading. The first test fixes what the getters give for a missing entry and for a
 * wrong type. The round trip writes one blackboard to a stream and loads it over another that
 * already has entries, so it covers merging as well as decoding. The last test builds the bytes by
 * hand to pin the format and what a failed read leaves behind.
 */
#include "base/stream/DataStream.h"
#include "core/behavior/BehaviorData.h"
#include "support/CaptureLog.h"

#include <gtest/gtest.h>

namespace torvo::test {
namespace {

const HashedString Key = HashString("key");

TEST(BehaviorData, TypedEntries) {
  BehaviorData data;
  EXPECT_EQ(data.getAs<int32_t>(Key), 0);
  EXPECT_FALSE(data.contains(Key));  // a getter does not make the entry
  const HashedString none = data.getAs<HashedString>(Key);
  EXPECT_EQ(none.str(), nullptr);
  EXPECT_EQ(none.hash, 0u);

  data.setAs<int32_t>(Key, 4);
  // A key has one entry, so the float replaces the int together with its type; reading an int
  // afterwards throws instead of converting 2.5.
  data.setAs<float>(Key, 2.5f);
  EXPECT_EQ(data.blackboard.size(), 1u);
  EXPECT_EQ(data.get(Key).index(), 3u);
  EXPECT_EQ(data.getAs<float>(Key), 2.5f);
  try {
    data.getAs<int32_t>(Key);
    FAIL() << "no bad cast";
  } catch (const std::bad_cast& error) {
    EXPECT_STREQ(error.what(), "bad cast");
  }
  data.erase(Key);
  data.erase(Key);
  EXPECT_FALSE(data.contains(Key));
}

TEST(BehaviorData, SaveRoundTrip) {
  WriteStream empty;
  BehaviorData().serialize(empty);
  EXPECT_EQ(empty.size(), 8u);

  BehaviorData data;
  // find makes an empty entry for a missing key, unlike the getters. It is saved too, hence the
  // loaded size of 10: eight typed entries, this one and "kept".
  data.find(HashString("none"));
  data.setAs(HashString("bool"), true);
  data.setAs(HashString("int"), int32_t{-7});
  data.setAs(HashString("float"), 0.25f);
  data.setAs(HashString("vector"), Vector(1.5f, -2));
  data.setAs(HashString("pixel"), PixelVector(3, 4));
  data.setAs(HashString("tile"), TileVector(-5, 6));
  data.setAs(HashString("string"), HashString("wolf"));
  data.setAs(HashString("timer"), GameTimer(5000));
  WriteStream out;
  data.serialize(out);

  BehaviorData loaded;
  loaded.setAs(HashString("kept"), int32_t{1});
  // Loading has to replace this float, type included, with the saved int.
  loaded.setAs(HashString("int"), 9.0f);
  ReadStream in(out.data(), out.size());
  loaded.deserialize(in);
  EXPECT_FALSE(in.failed());
  EXPECT_EQ(in.remaining(), 0u);
  EXPECT_EQ(loaded.blackboard.size(), 10u);
  EXPECT_EQ(loaded.get(HashString("none")).index(), 0u);
  EXPECT_TRUE(loaded.getAs<bool>(HashString("bool")));
  EXPECT_EQ(loaded.getAs<int32_t>(HashString("int")), -7);
  EXPECT_EQ(loaded.getAs<float>(HashString("float")), 0.25f);
  EXPECT_EQ(loaded.getAs<Vector>(HashString("vector")), Vector(1.5f, -2));
  EXPECT_EQ(loaded.getAs<PixelVector>(HashString("pixel")), PixelVector(3, 4));
  EXPECT_EQ(loaded.getAs<TileVector>(HashString("tile")), TileVector(-5, 6));
  EXPECT_STREQ(loaded.getAs<HashedString>(HashString("string")).str(), "wolf");
  EXPECT_EQ(loaded.getAs<GameTimer>(HashString("timer")).total(), 5000u);
  EXPECT_EQ(loaded.getAs<int32_t>(HashString("kept")), 1);
}

TEST(BehaviorData, AnUnknownTypeEndsTheRead) {
  WriteStream out;
  // The count comes first, then key, 64-bit type index and value per entry. Index 2 is the int; 10
  // matches no type, so the value's length is unknown and reading cannot go on.
  out.append(uint64_t{2});
  out.hashedString(HashString("a"));
  out.append(uint64_t{2});
  out.append(int32_t{5});
  out.hashedString(HashString("b"));
  out.append(uint64_t{10});
  out.append(int32_t{6});
  CaptureLog log;
  BehaviorData data;
  ReadStream in(out.data(), out.size());
  data.deserialize(in);
  EXPECT_TRUE(in.failed());
  EXPECT_EQ(data.getAs<int32_t>(HashString("a")), 5);
  EXPECT_FALSE(data.contains(HashString("b")));
  EXPECT_TRUE(log.mentions("unknown type"));

  // A count far beyond the data stops at the data's end.
  WriteStream huge;
  huge.append(uint64_t{1} << 60);
  ReadStream short_(huge.data(), huge.size());
  data.deserialize(short_);
  EXPECT_TRUE(short_.failed());
}

}  // namespace
}  // namespace torvo::test
