/*
 * Saves Lua objects to byte streams, compares the exact bytes and loads them back, also across
 * changed class versions, damaged data and failing scripts. An object's SCHEMA names its fields
 * and their order, unless the object has serialize and deserialize methods of its own. Each object
 * is a section with a 4-byte length in front, which lets a reader pass over whatever it does not
 * understand. The test bodies run inside inFixtureScripts, and the helpers below work on the
 * calling thread's Lua state, pushing the object around each stream call.
 */
#include "base/math/Color.h"
#include "base/stream/DataStream.h"
#include "base/LuaState.h"
#include "base/math/Range.h"
#include "base/math/Rect.h"
#include "base/stream/Schema.h"
#include "base/time/Timer.h"
#include "base/math/Vector.h"
#include "scripting/Sol.h"
#include "support/CaptureLog.h"
#include "support/FixtureScripts.h"

#include "FakeRegistries.h"
#include "StreamBytes.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace torvo {
namespace {

using test::inFixtureScripts;

// The first result of a chunk run in the calling thread's state.
binding::Object eval(const std::string& code) {
  binding::CallResult result = luaState().run(code);
  EXPECT_TRUE(result.valid()) << result.error();
  // A chunk that fails or returns nothing gives an empty object. The failed expectation is
  // recorded, but the calling test goes on.
  if (!result.valid() || result.count() == 0) return {};
  return result.get<binding::Object>(0);
}

binding::Object field(const binding::Object& object, const char* name) {
  return object.as<binding::Table>().get<binding::Object>(name);
}

std::string text(const binding::Object& value) { return luaToString(value); }

// The stream finds the object by its stack index, so it is pushed first and popped afterwards. The
// stream call has to leave the stack level as it was, or the pop would take something else.
void serialize(WriteStream& out, const binding::Object& object) {
  lua_State* L = luaState();
  object.push(L);
  out.serialize(L, -1);
  lua_pop(L, 1);
}

void deserialize(ReadStream& in, const binding::Object& object) {
  lua_State* L = luaState();
  object.push(L);
  in.deserialize(L, -1);
  lua_pop(L, 1);
}

// The content of a stream holding one object: the bytes after its section length.
std::string content(const WriteStream& out) {
  EXPECT_GE(out.size(), 4u);
  return hexBytes(out.data() + 4, out.size() - 4);
}

// ---- One value of each kind: the bytes written and the value read back

struct KindCase {
  const char* name;
  // Pasted into the script as source text, which is why a row can give a bare number such as 40
  // instead of a DataTypes name.
  const char* kind;      // DataTypes name
  const char* value;     // Lua expression
  const char* bytes;     // the object's content
  const char* readBack;  // tostring of the value read
};

class Kind : public testing::TestWithParam<KindCase> {};

TEST_P(Kind, WritesItsEncodingAndReadsBack) {
  inFixtureScripts([] {
    const KindCase& c = GetParam();
    // Doubled braces come out of fmt::format as single ones, so this yields the Lua text
    // Schema.new({SchemaField.new('v', DataTypes.BOOL)}) for a BOOL row.
    const std::string schema = fmt::format("Schema.new({{SchemaField.new('v', {})}})", c.kind);
    binding::Object object = eval(fmt::format("local o = {{v = {}}} o.SCHEMA = {} return o", c.value, schema));
    WriteStream out;
    serialize(out, object);
    EXPECT_EQ(content(out), c.bytes);
    EXPECT_FALSE(out.failed());

    // The new object has a schema but no value for v, so whatever is found there after loading
    // came from the stream.
    binding::Object fresh = eval(fmt::format("return {{SCHEMA = {}}}", schema));
    ReadStream in(out.data(), out.size());
    deserialize(in, fresh);
    EXPECT_EQ(text(field(fresh, "v")), c.readBack);
    // Being exactly at the end shows that reading took as many bytes as writing produced.
    EXPECT_EQ(in.position(), out.size());
    EXPECT_FALSE(in.failed());
  });
}

// Integers wrap to their width, so 200 as INT8 is c8 and reads back as -56. Halves round away from
// zero: 2.5 gives 3 and -2.5 gives -3. Values that cannot be converted are written as zero or
// empty text. A hashed string stores its text alone, and the hash is worked out again on reading.
// INVALID, and a code above it, write nothing and leave the field nil.
INSTANTIATE_TEST_SUITE_P(
    LuaSerializer, Kind,
    testing::Values(
        KindCase{"BoolTrue", "DataTypes.BOOL", "true", "01", "true"},
        KindCase{"BoolNil", "DataTypes.BOOL", "nil", "00", "false"},
        KindCase{"BoolZeroIsTrue", "DataTypes.BOOL", "0", "01", "true"},
        KindCase{"Int8Wraps", "DataTypes.INT8", "200", "c8", "-56"},
        KindCase{"Uint8OfMinusOne", "DataTypes.UINT8", "-1", "ff", "255"},
        KindCase{"Int16", "DataTypes.INT16", "-2", "fe ff", "-2"},
        KindCase{"Uint16", "DataTypes.UINT16", "65535", "ff ff", "65535"},
        KindCase{"Int32HalfUp", "DataTypes.INT32", "2.5", "03 00 00 00", "3"},
        KindCase{"Int32HalfDown", "DataTypes.INT32", "-2.5", "fd ff ff ff", "-3"},
        KindCase{"Int32NumericString", "DataTypes.INT32", "'42'", "2a 00 00 00", "42"},
        KindCase{"Int32NilIsZero", "DataTypes.INT32", "nil", "00 00 00 00", "0"},
        KindCase{"Int32TableIsZero", "DataTypes.INT32", "{}", "00 00 00 00", "0"},
        KindCase{"Uint32", "DataTypes.UINT32", "-1", "ff ff ff ff", "4294967295"},
        KindCase{"Int64", "DataTypes.INT64", "-1", "ff ff ff ff ff ff ff ff", "-1"},
        KindCase{"Uint64ReadsBackSigned", "DataTypes.UINT64", "-1", "ff ff ff ff ff ff ff ff", "-1"},
        KindCase{"Float", "DataTypes.FLOAT", "0.5", "00 00 00 3f", "0.5"},
        KindCase{"Double", "DataTypes.DOUBLE", "0.1", "9a 99 99 99 99 99 b9 3f", "0.1"},
        KindCase{"String", "DataTypes.STRING", "'abc'", "03 00 61 62 63", "abc"},
        KindCase{"StringOfNumber", "DataTypes.STRING", "12", "02 00 31 32", "12"},
        KindCase{"StringOfTable", "DataTypes.STRING", "{}", "00 00", ""},
        KindCase{"HashedStringFromText", "DataTypes.HASHEDSTRING", "'ab'", "02 00 61 62",
                 "<\"ab\", 620445648566982762>"},
        KindCase{"HashedStringEmpty", "DataTypes.HASHEDSTRING", "nil", "00 00", "<\"\", 14695981039346656037>"},
        KindCase{"AtlasNone", "DataTypes.ATLAS", "65535", "ff ff", "65535"},
        KindCase{"AnimationNone", "DataTypes.ANIMATION", "-1", "ff ff ff ff", "4294967295"},
        KindCase{"EntityWithoutTables", "DataTypes.ENTITY", "5", "05 00 00 00", "0"},
        KindCase{"Invalid", "DataTypes.INVALID", "1", "", "nil"},
        KindCase{"CodeAboveInvalid", "40", "1", "", "nil"}),
    [](const testing::TestParamInfo<KindCase>& info) { return info.param.name; });

// These kinds have no header or length of their own; their members simply follow one another, so a
// PixelVector takes 8 bytes and a Rect 16. A Timer of 100 writes two floats, both 100 (00 00 c8
// 42). Changing the order or width of a member would make older saves unreadable.
TEST(LuaSerializer, ValueTypesAreTheirFieldsInOrder) {
  inFixtureScripts([] {
    binding::Object object = eval(R"(
      return {SCHEMA = Schema.new({
        SchemaField.new("color", DataTypes.COLOR), SchemaField.new("pixel", DataTypes.PIXELVECTOR),
        SchemaField.new("vector", DataTypes.VECTOR), SchemaField.new("tile", DataTypes.TILEVECTOR),
        SchemaField.new("rect", DataTypes.RECT), SchemaField.new("pixelRect", DataTypes.PIXELRECT),
        SchemaField.new("tileRect", DataTypes.TILERECT), SchemaField.new("floats", DataTypes.FLOATRANGE),
        SchemaField.new("ints", DataTypes.INTRANGE), SchemaField.new("timer", DataTypes.TIMER),
        SchemaField.new("gameTimer", DataTypes.GAMETIMER), SchemaField.new("resource", DataTypes.RESOURCE),
        SchemaField.new("missing", DataTypes.VECTOR), SchemaField.new("wrong", DataTypes.COLOR)})})");
    binding::Table table = object.as<binding::Table>();
    table.set("color", Color{1, 2, 3, 4});
    table.set("pixel", PixelVector{-1, 2});
    table.set("vector", Vector{0.5f, 1.0f});
    table.set("tile", TileVector{3, 4});
    table.set("rect", Rect{0, 0, 1, 2});
    table.set("pixelRect", PixelRect{1, 2, 3, 4});
    table.set("tileRect", TileRect{5, 6, 7, 8});
    table.set("floats", FloatRange{0.5f, 2.0f});
    table.set("ints", IntRange{-1, 1});
    table.set("timer", Timer{100.0f});
    table.set("gameTimer", GameTimer{});
    table.set("resource", ResourceHandle{0x00010601});
    table.set("wrong", 7);  // not a Color: its placeholder, with a warning

    // Captured from Warn upwards, so the debug lines that saving an object writes do not disturb
    // the count of one below.
    test::CaptureLog log(log::Warn);
    WriteStream out;
    serialize(out, object);
    EXPECT_EQ(content(out),
              "01 02 03 04 "
              "ff ff ff ff 02 00 00 00 "
              "00 00 00 3f 00 00 80 3f "
              "03 00 00 00 04 00 00 00 "
              "00 00 00 00 00 00 00 00 00 00 80 3f 00 00 00 40 "
              "01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 "
              "05 00 00 00 06 00 00 00 07 00 00 00 08 00 00 00 "
              "00 00 00 3f 00 00 00 40 "
              "ff ff ff ff 01 00 00 00 "
              "00 00 c8 42 00 00 c8 42 "
              "00 00 00 00 00 00 00 00 "
              "01 06 01 00 "
              "00 00 00 00 00 00 00 00 "  // nil: the placeholder, silently
              "ff ff ff ff");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].text, "Saving 7 as COLOR: not a value of that kind; the default is written");

    binding::Object fresh = eval("return {}");
    // Shares the schema object of the saved table, so fields are read in exactly the order in
    // which they were written.
    fresh.as<binding::Table>().set("SCHEMA", field(object, "SCHEMA"));
    ReadStream in(out.data(), out.size());
    deserialize(in, fresh);
    binding::Table read = fresh.as<binding::Table>();
    EXPECT_EQ(read.get<Color>("color"), (Color{1, 2, 3, 4}));
    EXPECT_EQ(read.get<PixelVector>("pixel"), (PixelVector{-1, 2}));
    EXPECT_EQ(read.get<Vector>("vector"), (Vector{0.5f, 1.0f}));
    EXPECT_EQ(read.get<TileRect>("tileRect"), (TileRect{5, 6, 7, 8}));
    EXPECT_EQ(read.get<IntRange>("ints"), (IntRange{-1, 1}));
    EXPECT_EQ(read.get<Timer>("timer").remaining(), 100.0f);
    EXPECT_EQ(read.get<ResourceHandle>("resource").uid, 0u);  // no resource tables: unknown handle
    // The value saved for the wrong kind was the placeholder, and it loads as opaque white, not as
    // the original 7.
    EXPECT_EQ(read.get<Color>("wrong"), (Color{255, 255, 255, 255}));
    EXPECT_EQ(in.position(), out.size());
  });
}

// A deprecated field still takes its place in the data, filled with the default of its kind. The
// expected bytes are listed by type code: 17 entries for codes 0 to 16, then 15 more for 17 to 31.
TEST(LuaSerializer, DeprecatedFieldsWriteTheirPlaceholders) {
  // The placeholder of each kind, by code.
  const char* placeholders[] = {"00", "00", "00 00", "00 00 00 00", "00 00 00 00 00 00 00 00", "00", "00 00",
                                "00 00 00 00", "00 00 00 00 00 00 00 00", "00 00 00 00", "00 00 00 00 00 00 00 00",
                                "00 00", "00 00", "00 00", "00 00", "00 00", "ff ff ff ff"};
  const std::string zeros8 = "00 00 00 00 00 00 00 00", zeros16 = zeros8 + " " + zeros8;
  std::vector<std::string> expected(placeholders, placeholders + 17);
  for (const std::string& rest : {zeros8, zeros8, zeros8, zeros16, zeros16, zeros16, zeros8, zeros8, zeros8, zeros8,
                                  std::string("00 00 00 00"), std::string("ff ff"), std::string("00 00 00 00"),
                                  std::string("ff ff ff ff"), std::string("00 00 00 00")}) {
    expected.push_back(rest);
  }
  std::string joined;
  for (const std::string& bytes : expected) joined += (joined.empty() ? "" : " ") + bytes;

  inFixtureScripts([&] {
    std::string fields;
    // The loop also covers code 32, INVALID. It has no entry in the expected list because it adds
    // no bytes.
    for (int code = 0; code <= 32; ++code) {
      fields += fmt::format("SchemaField.new('f{}', {}, DataTypes.INVALID, nil, FieldStatus.DEPRECATED),", code, code);
    }
    // Values present on the object are not written.
    binding::Object object =
        eval(fmt::format("return {{f0 = true, f3 = 9, f11 = 'x', f16 = 1, SCHEMA = Schema.new({{{}}})}}", fields));
    WriteStream out;
    serialize(out, object);
    EXPECT_EQ(content(out), joined);

    // Passing over the fields by their kinds ends exactly at the section's end.
    ReadStream in(out.data(), out.size());
    // Opens the object's section by reading its length, so the skips below begin at the first
    // field.
    in.partition();
    lua_State* L = luaState();
    object.push(L);
    const Schema* schema = getSchema(L, -1);
    ASSERT_NE(schema, nullptr);
    // skip() has to advance by exactly the size of each placeholder. One byte too many or too few
    // would show in the final position.
    for (const SchemaField& f : schema->fields) in.skip(f.type, f.keyType, f.valueType);
    // Two values come off the stack: the object pushed above and the schema that getSchema() left
    // there.
    lua_pop(L, 2);
    EXPECT_EQ(in.position(), out.size());
    EXPECT_FALSE(in.failed());
  });
}

// The old save holds real values in fields that the present class marks as deprecated. These must
// be passed over by their kinds, including strings of varying length and objects nested in a map,
// to reach the field behind them.
TEST(LuaSerializer, DeprecatedFieldsPassOverValuesOfOlderSaves) {
  inFixtureScripts([] {
    binding::Object old = eval(R"(
      local Inner = {SCHEMA = Schema.new({SchemaField.new("n", DataTypes.INT32)})}
      local inner = setmetatable({n = 5}, {__index = Inner})
      return {
        SCHEMA = Schema.new({
          SchemaField.new("names", DataTypes.ARRAY, DataTypes.STRING),
          SchemaField.new("map", DataTypes.HASHMAP, DataTypes.STRING, DataTypes.COMPLEX),
          SchemaField.new("inner", DataTypes.COMPLEX),
          SchemaField.new("label", DataTypes.HASHEDSTRING),
          SchemaField.new("after", DataTypes.INT32)}),
        names = {"a", "bc"}, map = {k = inner}, inner = inner, label = "x", after = 77})");
    WriteStream out;
    serialize(out, old);
    binding::Object now = eval(R"(
      local gone = FieldStatus.DEPRECATED
      return {
        SCHEMA = Schema.new({
          SchemaField.new("names", DataTypes.ARRAY, DataTypes.STRING, nil, gone),
          SchemaField.new("map", DataTypes.HASHMAP, DataTypes.STRING, DataTypes.COMPLEX, nil, gone),
          SchemaField.new("inner", DataTypes.COMPLEX, DataTypes.INVALID, nil, gone),
          SchemaField.new("label", DataTypes.HASHEDSTRING, DataTypes.INVALID, nil, gone),
          SchemaField.new("after", DataTypes.INT32)}),
        after = 0})");
    ReadStream in(out.data(), out.size());
    deserialize(in, now);
    // Serves as the marker: had any earlier field been passed over by the wrong number of bytes,
    // this would not be 77.
    EXPECT_EQ(text(field(now, "after")), "77");
    EXPECT_EQ(in.position(), out.size());
  });
}

// ---- Containers

TEST(LuaSerializer, PlainTablesAsMapsAndArrays) {
  // Saves ordinary Lua tables as a map and a list. The list is empty but claims a length of 3
  // through __len, so three zero bytes follow its count.
  inFixtureScripts([] {
    binding::Object object = eval(R"(
      return {SCHEMA = Schema.new({
                SchemaField.new("map", DataTypes.HASHMAP, DataTypes.STRING, DataTypes.INT32),
                SchemaField.new("list", DataTypes.ARRAY, DataTypes.UINT8)}),
              map = {a = 1, b = 2}, list = setmetatable({}, {__len = function() return 3 end})})");
    WriteStream out;
    serialize(out, object);
    const std::string bytes = content(out);
    // Count 2, then both pairs in the table's order; the list's length comes from __len (its
    // elements are nil: zeros).
    EXPECT_EQ(bytes.substr(0, 5), "02 00");
    // The order in which Lua walks a table is not fixed, so each pair is searched for instead of
    // comparing the map as a whole.
    EXPECT_TRUE(bytes.find("01 00 61 01 00 00 00") != std::string::npos) << bytes;
    EXPECT_TRUE(bytes.find("01 00 62 02 00 00 00") != std::string::npos) << bytes;
    EXPECT_EQ(bytes.substr(bytes.size() - 14), "03 00 00 00 00");

    binding::Object fresh = eval("return {map = {c = 3}, list = {}}");
    fresh.as<binding::Table>().set("SCHEMA", field(object, "SCHEMA"));
    ReadStream in(out.data(), out.size());
    deserialize(in, fresh);
    // Loading adds to a plain table used as a map and does not empty it first: a and b come from
    // the stream and c was there before, so 1 + 2 * 10 + 3 * 100 gives 321.
    EXPECT_EQ(eval("return function(o) return o.map.a + o.map.b * 10 + o.map.c * 100 end")
                  .as<binding::Function>()
                  .call<int>(fresh),
              321);
  });
}

TEST(LuaSerializer, ADamagedMapKeyLosesOnlyTheRestOfItsObject) {
  inFixtureScripts([] {
    binding::Object object = eval(R"(
      return {SCHEMA = Schema.new({SchemaField.new("map", DataTypes.HASHMAP, DataTypes.FLOAT, DataTypes.UINT8),
                                   SchemaField.new("after", DataTypes.UINT8)}), map = {[1.5] = 7}, after = 9})");
    WriteStream out;
    serialize(out, object);
    serialize(out, object);
    std::vector<uint8_t> bytes = bytesOf(out);
    // Each object takes 12 bytes: the length 8, a 2-byte map count, the 4-byte key 1.5 (00 00 c0
    // 3f), the value 7 and the field after it, 9.
    ASSERT_EQ(hexBytes(bytes.data(), 12), "08 00 00 00 01 00 00 00 c0 3f 07 09");
    const uint32_t nan = 0x7FC00000;
    // The key starts at byte 6, behind the 4-byte length and the 2-byte count. NaN is a
    // well-formed float, but Lua does not allow it as a table key.
    std::memcpy(bytes.data() + 6, &nan, 4);  // the first object's key

    binding::Object first = eval("return {map = {}, after = 0}");
    binding::Object second = eval("return {map = {}, after = 0}");
    first.as<binding::Table>().set("SCHEMA", field(object, "SCHEMA"));
    second.as<binding::Table>().set("SCHEMA", field(object, "SCHEMA"));
    test::CaptureLog log(log::Warn);
    ReadStream in(bytes.data(), bytes.size());
    deserialize(in, first);
    deserialize(in, second);
    // The failure is remembered for the stream as a whole, even though the second object then
    // loads completely.
    EXPECT_TRUE(in.failed());
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Damaged data: map key that is nil or not a number (offset 10 of 24 bytes)"});
    // The bad key ends the reading of this object, so the field after the map keeps its 0. The
    // section's length still tells where the second object begins, which is why that one is
    // complete.
    EXPECT_EQ(text(field(first, "after")), "0");
    EXPECT_EQ(text(field(second, "after")), "9");
    EXPECT_EQ(eval("return function(o) return o.map[1.5] end").as<binding::Function>().call<int>(second), 7);
  });
}

// Element counts are 2 bytes wide. Unchecked, 70000 would wrap to 4464 and the reader would take
// the remaining elements for later fields. Instead the list is written as empty, the stream is
// marked as failed and the next field still gets its proper place.
TEST(LuaSerializer, ContainersLongerThanTheirCountFailTheSave) {
  inFixtureScripts([] {
    binding::Object object = eval(R"(
      local list = {}
      for i = 1, 70000 do list[i] = i % 256 end
      return {SCHEMA = Schema.new({SchemaField.new("list", DataTypes.ARRAY, DataTypes.UINT8),
                                   SchemaField.new("after", DataTypes.UINT8)}), list = list, after = 9})");
    test::CaptureLog log(log::Warn);
    WriteStream out;
    serialize(out, object);
    EXPECT_TRUE(out.failed());
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Cannot save a ARRAY of 70000 elements: at most 65535 fit; the save fails"});
    // What was written stays readable: an empty list, then the next field.
    EXPECT_EQ(content(out), "00 00 09");
  });
}

// Arrays and sets are emptied before the saved elements go in. Otherwise a constructor that fills
// them would leave its own elements beside the loaded ones.
TEST(LuaSerializer, LoadingReplacesArraysAndSets) {
  inFixtureScripts([] {
    binding::Object objects = eval("return require('save.objects')");
    // Calls a function of the fixture module by name. A nullptr is passed ahead of the arguments
    // given here, so these start at the function's second parameter.
    auto call = [&](const char* name, auto&&... args) {
      return field(objects, name).as<binding::Function>().call<binding::Object>(nullptr, args...);
    };
    binding::Object farm = call("makeFarm");
    WriteStream out;
    serialize(out, farm);
    EXPECT_FALSE(out.failed());

    // A farm whose constructor already filled the containers: after loading it equals the saved one.
    binding::Object busy = call("makeBusyFarm");
    ReadStream in(out.data(), out.size());
    deserialize(in, busy);
    EXPECT_FALSE(in.failed());
    EXPECT_EQ(text(call("describeFarm", busy)), text(call("describeFarm", farm)));
    EXPECT_EQ(text(call("describeFarm", farm)),
              "North field | 7 | 0.25 | true | Ada:90 | corn=-3,wheat=12 | fenced,watered | 1,-2,300 | "
              "day=Bo:40,night=Cy:20 | Di:1,Ed:2");
    // The object's loaded method runs once for the whole load, not once for each field or nested
    // object.
    EXPECT_EQ(text(field(busy, "loadedCalls")), "1");

    // Into a fresh farm as well, with each nested worker read through its own section.
    binding::Object fresh = call("newObject", "Farm");
    // A second reader over the same bytes, because the first one already stands at the end.
    ReadStream again(out.data(), out.size());
    deserialize(again, fresh);
    EXPECT_EQ(text(call("describeFarm", fresh)), text(call("describeFarm", farm)));
    EXPECT_EQ(again.position(), out.size());
  });
}

// ---- Versions of a class

TEST(LuaSerializer, OlderSavesLeaveNewFieldsAsConstructed) {
  inFixtureScripts([] {
    binding::Object objects = eval("return require('save.objects')");
    auto call = [&](const char* name, auto&&... args) {
      return field(objects, name).as<binding::Function>().call<binding::Object>(nullptr, args...);
    };
    WriteStream out;
    // Wraps both objects in an outer section. Its end tells the reader that no further object
    // follows, so a third one can be skipped without damage.
    out.partition();
    serialize(out, call("makePlant", 1, "fern"));
    serialize(out, call("makeCounter", 5));
    out.merge();

    binding::Object plant = call("newObject", "PlantV2");
    binding::Object counter = call("newObject", "Counter");
    binding::Object extra = call("newObject", "PlantV2");
    // Captured from Debug so that the lines about single objects, which are checked at the end,
    // are included.
    test::CaptureLog log(log::Debug);
    ReadStream in(out.data(), out.size());
    in.partition();
    deserialize(in, plant);
    deserialize(in, counter);
    // The outer section is used up by now. The object is left as constructed, its loaded method is
    // not called and a line about the skip is logged.
    deserialize(in, extra);  // added after the save was written: skipped
    in.merge();
    EXPECT_EQ(text(field(plant, "species")), "fern");
    EXPECT_EQ(text(field(plant, "stage")), "3");
    EXPECT_EQ(text(field(plant, "water")), "0.5");
    // The older save ends before this field. Running out of section is not an error but means that
    // the field is newer than the save, so it keeps the value it had.
    EXPECT_EQ(text(field(plant, "fertilized")), "true");  // the constructor's
    EXPECT_EQ(eval("return function(p) return table.concat(p.yields, ',') end").as<binding::Function>().call<std::string>(plant),
              "4,5");
    EXPECT_EQ(text(field(plant, "loadedCalls")), "1");
    EXPECT_EQ(text(field(counter, "value")), "5");
    EXPECT_EQ(text(field(extra, "loadedCalls")), "0");
    EXPECT_EQ(log.count("Skipping deserialization of " + text(extra)), 1u);
    EXPECT_EQ(log.count("Deserialized " + text(plant)), 1u);
  });
}

// The opposite direction: the save has fields at the end that the older class does not know.
// Closing the section jumps to its end, so the counter behind the plant starts at the right byte.
// This holds only if new fields are added after the existing ones.
TEST(LuaSerializer, NewerSavesPassOverFieldsTheReaderLacks) {
  inFixtureScripts([] {
    binding::Object objects = eval("return require('save.objects')");
    auto call = [&](const char* name, auto&&... args) {
      return field(objects, name).as<binding::Function>().call<binding::Object>(nullptr, args...);
    };
    WriteStream out;
    serialize(out, call("makePlant", 2, "rose"));
    serialize(out, call("makeCounter", 8));

    binding::Object plant = call("newObject", "PlantV1");
    binding::Object counter = call("newObject", "Counter");
    ReadStream in(out.data(), out.size());
    deserialize(in, plant);
    deserialize(in, counter);
    EXPECT_EQ(text(field(plant, "species")), "rose");
    EXPECT_EQ(text(field(plant, "loadedCalls")), "1");
    EXPECT_EQ(text(field(counter, "value")), "8");
    EXPECT_EQ(in.position(), out.size());
  });
}

// ---- Objects with their own methods

TEST(LuaSerializer, AFailingOwnDeserializeLeavesTheNextObjectReadable) {
  inFixtureScripts([] {
    binding::Object objects = eval("return require('save.objects')");
    auto call = [&](const char* name, auto&&... args) {
      return field(objects, name).as<binding::Function>().call<binding::Object>(nullptr, args...);
    };
    WriteStream out;
    serialize(out, call("newObject", "BrokenReader"));
    serialize(out, call("makeCounter", 12));
    // The first section is 8 bytes long and holds 41 and 42. The second is 13 bytes: the number
    // 12, then a text of 7 characters with its 2-byte length.
    EXPECT_EQ(hexBytes(out), "08 00 00 00 29 00 00 00 2a 00 00 00 0d 00 00 00 0c 00 00 00 07 00 63 6f 75 6e 74 65 72");

    binding::Object broken = call("newObject", "BrokenReader");
    binding::Object counter = call("newObject", "Counter");
    test::CaptureLog log(log::Warn);
    ReadStream in(out.data(), out.size());
    // The script error is caught and logged as a warning instead of reaching the test. What was
    // read before it stays, so value is 41, and the section is closed as usual.
    deserialize(in, broken);
    deserialize(in, counter);
    EXPECT_EQ(text(field(broken, "value")), "41");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].text.rfind("Failed to call deserialize: ", 0), 0u) << log.lines[0].text;
    EXPECT_NE(log.lines[0].text.find("cannot read the rest"), std::string::npos) << log.lines[0].text;
    // The counter reads only its number; `loaded` is not called for objects that read themselves.
    EXPECT_EQ(text(field(counter, "value")), "12");
    EXPECT_EQ(in.position(), out.size());
    // An error in the middle of an object must not leave its section open, or later reads would be
    // limited by the wrong end.
    EXPECT_EQ(in.openSections(), 0u);
  });
}

// Bytes written before the error are kept, not rolled back. The section is closed with the length
// reached so far, 1 for the single int8, which keeps the stream readable for what comes next.
TEST(LuaSerializer, AFailingOwnSerializeKeepsWhatItWrote) {
  inFixtureScripts([] {
    binding::Object object = eval(R"(
      return {serialize = function(self, stream) stream:int8(5) error("half done") end})");
    test::CaptureLog log(log::Warn);
    WriteStream out;
    serialize(out, object);
    EXPECT_EQ(hexBytes(out), "01 00 00 00 05");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].text.rfind("Failed to call serialize: ", 0), 0u) << log.lines[0].text;
    EXPECT_EQ(out.openSections(), 0u);
  });
}

// ---- Sections and edge cases of reading

TEST(LuaSerializer, NestedObjectsAreNestedSections) {
  inFixtureScripts([] {
    binding::Object object = eval(R"(
      local function schema(...) return Schema.new({...}) end
      local c = {SCHEMA = schema(SchemaField.new("v", DataTypes.UINT8)), v = 3}
      local b = {SCHEMA = schema(SchemaField.new("c", DataTypes.COMPLEX), SchemaField.new("v", DataTypes.UINT8)), c = c, v = 2}
      return {SCHEMA = schema(SchemaField.new("b", DataTypes.COMPLEX), SchemaField.new("v", DataTypes.UINT8)), b = b, v = 1})");
    test::CaptureLog log(log::Debug);
    WriteStream out;
    serialize(out, object);
    EXPECT_EQ(hexBytes(out), "0b 00 00 00 06 00 00 00 01 00 00 00 03 02 01");
    EXPECT_EQ(log.count("Serializing " + text(object)), 1u);
    EXPECT_EQ(log.lines.size(), 3u);  // one line per object
  });
}

// A length of zero is a valid object from before any of its fields existed. No field is touched,
// yet loaded still runs once, since the object did take part in the load.
TEST(LuaSerializer, AnEmptySectionKeepsValuesAndCallsLoaded) {
  inFixtureScripts([] {
    binding::Object object = eval(R"(
      return {SCHEMA = Schema.new({SchemaField.new("a", DataTypes.INT32), SchemaField.new("b", DataTypes.STRING)}),
              a = 4, b = "kept", loads = 0, loaded = function(self) self.loads = self.loads + 1 end})");
    const uint8_t bytes[] = {0, 0, 0, 0};
    ReadStream in(bytes, sizeof(bytes));
    deserialize(in, object);
    EXPECT_EQ(text(field(object, "a")), "4");
    EXPECT_EQ(text(field(object, "b")), "kept");
    EXPECT_EQ(text(field(object, "loads")), "1");
  });
}

TEST(LuaSerializer, AnObjectWithoutSchemaFailsTheSave) {
  inFixtureScripts([] {
    // A class without a SCHEMA (an object without any class raises "attempt to index" instead).
    binding::Object object = eval("return setmetatable({constructor = {}}, {__tostring = function() return 'Lonely' end})");
    test::CaptureLog log(log::Warn);
    WriteStream out;
    // The section is opened before the missing schema is noticed, so an empty one of 4 zero bytes
    // remains. It keeps the place of the object, and loading steps over it to position 4.
    serialize(out, object);
    EXPECT_TRUE(out.failed());
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Cannot save Lonely: it has no serialize method and no Schema"});
    EXPECT_EQ(hexBytes(out), "00 00 00 00");

    ReadStream in(out.data(), out.size());
    deserialize(in, object);
    EXPECT_EQ(log.lines.back().text, "Cannot load Lonely: it has no deserialize method and no Schema");
    EXPECT_EQ(in.position(), 4u);
  });
}

// The inner tags value has a size but none of a set's methods, so saving it raises an error after
// its count has been written. Unlike an error inside an object's own serialize method, this one
// travels on to the script, where pcall receives it.
TEST(LuaSerializer, LuaErrorsReachTheScriptAndLeaveTheStreamBalanced) {
  inFixtureScripts([] {
    binding::CallResult result = luaState().run(R"(
      local inner = {SCHEMA = Schema.new({SchemaField.new("tags", DataTypes.SET, DataTypes.STRING)}), tags = {size = 2}}
      local outer = {SCHEMA = Schema.new({SchemaField.new("inner", DataTypes.COMPLEX)}), inner = inner}
      local stream = WriteStream.new()
      local ok, message = pcall(stream.serialize, stream, outer)
      stream:uint8(9)
      return ok, message, stream:size())");
    ASSERT_TRUE(result.valid()) << result.error();
    EXPECT_FALSE(result.get<bool>(0));
    EXPECT_NE(result.get<std::string>(1).find("attempt to call"), std::string::npos) << result.get<std::string>(1);
    // Both sections were closed (4 + 4 + the count of 2) and the stream goes on.
    EXPECT_EQ(result.get<int>(2), 4 + 4 + 2 + 1);
  });
}

// ---- Handles in objects

TEST(LuaSerializer, HandlesAreRemappedOnRead) {
  inFixtureScripts([] {
    test::FakeRegistries registries;
    registries.entities.generationBytes = std::vector<uint8_t>(12, 0);
    registries.entities.saved = {10};
    registries.prefabs.add("a", 2);
    registries.atlases.add("grass", 0);
    registries.animations.add("walk", 0);
    registries.resources.add("tex", 0x00000601);  // slot 0 is a real resource
    binding::Object object = eval(R"(
      return {SCHEMA = Schema.new({SchemaField.new("e", DataTypes.ENTITY), SchemaField.new("a", DataTypes.ATLAS),
                                   SchemaField.new("n", DataTypes.ANIMATION), SchemaField.new("r", DataTypes.RESOURCE)}),
              e = 10, a = 0, n = 0})");
    object.as<binding::Table>().set("r", ResourceHandle{0x00000601});
    WriteStream out;
    // The handle block goes in front of the objects, because its tables must be loaded before the
    // first handle inside an object is read.
    out.writeHandles();
    serialize(out, object);

    // From here on the registries describe the next run: same names, other ids.
    registries.reset();
    registries.prefabs.add("b", 2);
    registries.prefabs.add("a", 3);
    registries.atlases.add("sand", 0);
    registries.atlases.add("grass", 1);
    registries.animations.add("run", 0);
    registries.animations.add("walk", 1);
    registries.resources.add("tex", 0x00050601);
    binding::Object fresh = eval("return {}");
    fresh.as<binding::Table>().set("SCHEMA", field(object, "SCHEMA"));
    ReadStream in(out.data(), out.size());
    ASSERT_TRUE(in.readHandles());
    deserialize(in, fresh);
    EXPECT_EQ(text(field(fresh, "e")), "11");
    EXPECT_EQ(text(field(fresh, "a")), "1");
    EXPECT_EQ(text(field(fresh, "n")), "1");
    EXPECT_EQ(fresh.as<binding::Table>().get<ResourceHandle>("r").uid, 0x00050601u);
  });
}

// ---- The Lua API of the streams and schemas

TEST(LuaSerializer, ScriptsWriteAndReadEveryTypedValue) {
  inFixtureScripts([] {
    binding::CallResult written = luaState().run(R"(
      local s = WriteStream.new(4)
      s:bool(true) s:int8(-1) s:int16(-2) s:int32(-3) s:int64(-4) s:uint8(250) s:uint16(65000) s:uint32(4000000000)
      s:uint64(5) s:float(0.5) s:double(0.25) s:string("hi") s:hashedString("tag")
      s:partition() s:writeEntity(7) s:merge()
      return s)");
    ASSERT_TRUE(written.valid()) << written.error();
    // A reference to the stream the script made, not a copy, so these are the very bytes written
    // from Lua.
    WriteStream& out = written.get<WriteStream&>(0);
    EXPECT_EQ(hexBytes(out),
              "01 ff fe ff fd ff ff ff fc ff ff ff ff ff ff ff fa e8 fd 00 28 6b ee 05 00 00 00 00 00 00 00 "
              "00 00 00 3f 00 00 00 00 00 00 d0 3f 02 00 68 69 03 00 74 61 67 04 00 00 00 07 00 00 00");

    ReadStream in(out.data(), out.size());
    binding::Function read = eval(R"(
      return function(s)
        local values = {tostring(s:bool()), s:int8(), s:int16(), s:int32(), s:int64(), s:uint8(), s:uint16(), s:uint32(),
                        s:uint64(), s:float(), s:double(), s:string(), s:hashedString():str()}
        s:partition()
        local atEnd = s:atPartitionEnd()
        s:merge()
        values[#values + 1] = tostring(atEnd) .. tostring(s:atPartitionEnd()) .. s:size()
        return table.concat(values, " ")
      end)").as<binding::Function>();
    // Inside the section atPartitionEnd() is false because the entity is still unread. merge()
    // then passes over it, and with no section open the answer is false again even though the data
    // has ended. The 60 is the stream's size.
    EXPECT_EQ(read.call<std::string>(&in), "true -1 -2 -3 -4 250 65000 4000000000 5 0.5 0.25 hi tag falsefalse60");
  });
}

// A script reading a save learns when the data ran short or its handle tables were damaged.
TEST(LuaSerializer, ScriptsLearnWhenAReadFailed) {
  inFixtureScripts([] {
    const uint8_t bytes[] = {1, 0, 0};
    ReadStream in(bytes, sizeof bytes);
    binding::Function read = eval(R"(
      return function(s)
        local before = s:failed()
        local value = s:uint16()
        local after = s:failed()
        s:uint32()
        return table.concat({tostring(before), value, tostring(after), tostring(s:failed()), tostring(s:readHandles())}, " ")
      end)").as<binding::Function>();
    test::CaptureLog log;
    EXPECT_EQ(read.call<std::string>(&in), "false 1 false true false");
  });
}

TEST(LuaSerializer, StreamConstructorsAndSchemaFieldArgumentLists) {
  inFixtureScripts([] {
    // Constructor arguments of the wrong type raise a Lua error with a fixed text, and so does a
    // ReadStream made without data.
    binding::CallResult bad = luaState().run("return WriteStream.new('x')");
    EXPECT_FALSE(bad.valid());
    EXPECT_NE(bad.error().find("sol: no matching function call takes this number of arguments and the specified types"),
              std::string::npos)
        << bad.error();
    EXPECT_FALSE(luaState().run("return ReadStream.new()").valid());

    // Each line is name:type/keyType/valueType/status/has a factory. For arrays and sets the third
    // argument is the element kind and lands in valueType, leaving keyType at 32, INVALID. For
    // maps the third and fourth arguments are key and value, so the factory and status move one
    // place to the right.
    binding::Object fields = eval(R"(
      local f = function() return {} end
      local all = {
        SchemaField.new("a", DataTypes.INT32),
        SchemaField.new("b", DataTypes.ARRAY, DataTypes.STRING),
        SchemaField.new("c", DataTypes.ARRAY, DataTypes.COMPLEX, f),
        SchemaField.new("d", DataTypes.SET, DataTypes.COMPLEX, f, FieldStatus.DEPRECATED),
        SchemaField.new("e", DataTypes.HASHMAP, DataTypes.STRING, DataTypes.INT8),
        SchemaField.new("f", DataTypes.HASHMAP, DataTypes.INT32, DataTypes.COMPLEX, f),
        SchemaField.new("g", DataTypes.HASHMAP, DataTypes.INT32, DataTypes.COMPLEX, f, FieldStatus.DEPRECATED),
      }
      local out = {}
      for _, x in ipairs(all) do
        out[#out + 1] = string.format("%s:%d/%d/%d/%d/%s", x.name, x.type, x.keyType, x.valueType, x.status,
                                      tostring(x.valueFactory ~= nil))
      end
      return table.concat(out, " "))");
    EXPECT_EQ(text(fields),
              "a:3/32/32/0/false b:13/32/11/0/false c:13/32/31/0/true d:14/32/31/1/true e:15/11/1/0/false "
              "f:15/3/31/0/true g:15/3/31/1/true");
    // Puts three constants into one number by decimal places: 31 for COMPLEX, 32 * 100 for INVALID
    // and 1 * 10000 for DEPRECATED add up to 13231. Saved data and schemas depend on these codes,
    // so they must not be renumbered.
    EXPECT_EQ(text(eval("return DataTypes.COMPLEX + DataTypes.INVALID * 100 + FieldStatus.DEPRECATED * 10000")), "13231");
  });
}

}  // namespace
}  // namespace torvo
