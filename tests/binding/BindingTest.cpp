#include "base/HashedString.h"
#include "binding/Binding.h"
#include "binding/Path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace torvo::binding {
namespace {

// ---- toy types ---------------------------------------------------------------------------------

struct Chooser {
  std::string picked;
  Chooser() : picked("none") {}
  explicit Chooser(int) : picked("number") {}
  explicit Chooser(std::string) : picked("string") {}
  Chooser(int, int) : picked("two numbers") {}
};

struct Point {
  double x = 0, y = 0;
  int id = 7;
  double sum() const { return x + y; }
  static int instances;
  Point() { ++instances; }
  Point(double x, double y) : x(x), y(y) { ++instances; }
  Point(const Point& other) : x(other.x), y(other.y), id(other.id) { ++instances; }
  ~Point() { --instances; }
};
int Point::instances = 0;

struct Root {
  virtual ~Root() = default;
  int rootValue() const { return 1; }
  virtual std::string name() const { return "root"; }
  int padding = 0;
};
struct Other {
  virtual ~Other() = default;
  int otherValue = 5;
};
struct Middle : Other, Root {
  std::string name() const override { return "middle"; }
};
struct Leaf : Middle, std::enable_shared_from_this<Leaf> {
  std::string name() const override { return "leaf"; }
  std::string hidden() const { return "leaf's own"; }
};

struct Element {
  explicit Element(int id) : id(id) {}
  virtual ~Element() = default;
  int id;
};
struct Label : Element {
  using Element::Element;
};
struct Button : Element {
  using Element::Element;
};

// A listener list member that scripts add to through the owner: the owner's own member.
struct Listeners {
  std::vector<std::string> names;
  void add(const std::string& name) { names.push_back(name); }
};
struct Owner {
  Listeners changed;
  std::vector<int> values{1, 2, 3};
  std::map<std::string, int> counts{{"a", 1}};
  std::function<int(int)> transform;
};

enum class Fluid : uint8_t { None = 0, Water = 1, Lava = 2 };

int rootValueOf(const Root& root) {
  return root.rootValue();
}
std::string nameOf(const Middle* middle) {
  return middle ? middle->name() : "null";
}
long sharedUses(std::shared_ptr<Root> root) {
  return root.use_count();
}
int64_t roundTrip(int64_t value) {
  return value;
}
uint8_t toByte(uint8_t value) {
  return value;
}

class BindingTest : public testing::Test {
protected:
  void SetUp() override {
    Point::instances = 0;
    luaL_openlibs(state);
    state.usertype<Chooser>("Chooser")
        .constructors<Chooser(), Chooser(int), Chooser(std::string), Chooser(int, int)>()
        .readonly("picked", &Chooser::picked);
    state.usertype<Point>("Point")
        .constructors<Point(), Point(double, double)>()
        .field("x", &Point::x)
        .field("y", &Point::y)
        .readonly("id", &Point::id)
        .fn("sum", &Point::sum)
        .meta(Meta::Add, [](const Point& a, const Point& b) { return Point(a.x + b.x, a.y + b.y); })
        .meta(Meta::Unm, [](const Point& a) { return Point(-a.x, -a.y); })
        .meta(Meta::Lt, [](const Point& a, const Point& b) { return a.sum() < b.sum(); })
        .meta(Meta::ToString, [](const Point& a) { return "Point<" + std::to_string(int(a.x)) + ", " + std::to_string(int(a.y)) + ">"; })
        .meta(Meta::Len, [](const Point&) { return 2; })
        .meta(Meta::Call, [](const Point& a, double scale) { return a.sum() * scale; });
    // The most-derived type first: bases are found by C++ type at call time.
    state.usertype<Leaf>("Leaf").factory([] { return std::make_shared<Leaf>(); }).bases<Middle, Other, Root>().fn("hidden", &Leaf::hidden);
    state.usertype<Middle>("Middle").bases<Other, Root>().fn("hidden", [](const Middle&) { return "middle's"; });
    state.usertype<Root>("Root").fn("name", &Root::name).fn("rootValue", &Root::rootValue);
    state.fn("rootValueOf", &rootValueOf).fn("nameOf", &nameOf).fn("sharedUses", &sharedUses);
    state.usertype<Element>("Element").meta(Meta::Eq, [](const Element& a, const Element& b) { return a.id == b.id; });
    state.usertype<Label>("Label").bases<Element>().factory([](int id) { return std::make_unique<Label>(id); });
    state.usertype<Button>("Button").bases<Element>().factory([](int id) { return std::make_shared<Button>(id); });
    state.enumeration("Fluid", {{"None", Fluid::None}, {"Water", Fluid::Water}, {"Lava", Fluid::Lava}});
    state.fn("roundTrip", &roundTrip).fn("toByte", &toByte);
  }

  // Runs a chunk; the text of its first result (through tostring), or "error: " and the message.
  std::string run(const std::string& code) {
    CallResult result = state.run(code);
    if (!result.valid()) return "error: " + result.error();
    if (result.count() == 0) return "";
    lua_getglobal(state, "tostring");
    lua_pushvalue(state, result.index(0));
    lua_call(state, 1, 1);
    std::string text = lua_tostring(state, -1);
    lua_pop(state, 1);
    return text;
  }
  // The message of a failing chunk, without the traceback the handler appends.
  std::string errorOf(const std::string& code) {
    std::string text = run(code);
    EXPECT_EQ(text.rfind("error: ", 0), 0u) << text;
    return withoutTraceback(text);
  }
  static std::string withoutTraceback(const std::string& text) {
    const size_t traceback = text.find("\nstack traceback:");
    return traceback == std::string::npos ? text : text.substr(0, traceback);
  }

  State state;
};

TEST_F(BindingTest, ConstructorsChooseByCountThenStrictType) {
  EXPECT_EQ(run("return Chooser.new().picked"), "none");
  EXPECT_EQ(run("return Chooser.new(2).picked"), "number");
  EXPECT_EQ(run("return Chooser.new('2').picked"), "string");  // a numeric string is no number
  EXPECT_EQ(run("return Chooser.new(1, 2).picked"), "two numbers");
  EXPECT_EQ(errorOf("return Chooser.new(true)"),
            "error: sol: no matching function call takes this number of arguments and the specified types");
  EXPECT_EQ(errorOf("return Chooser.new(1, 2, 3)"),
            "error: sol: no matching function call takes this number of arguments and the specified types");
}

TEST_F(BindingTest, FieldsAndReadOnlyFields) {
  EXPECT_EQ(run("local p = Point.new(1, 2); p.x = 5; return p.x + p.y"), "7");
  EXPECT_EQ(run("local p = Point.new(1, 2); return p:sum()"), "3");
  std::string error = errorOf("local p = Point.new(); p.id = 9");
  EXPECT_NE(error.find("read-only member 'id'"), std::string::npos) << error;
  EXPECT_EQ(run("local p = Point.new(); pcall(function() p.id = 9 end); return p.id"), "7");
  EXPECT_EQ(run("return Chooser.new().missing"), "nil");
}

TEST_F(BindingTest, Metamethods) {
  EXPECT_EQ(run("return tostring(Point.new(1, 2) + Point.new(3, 4))"), "Point<4, 6>");
  EXPECT_EQ(run("return tostring(-Point.new(1, 2))"), "Point<-1, -2>");
  EXPECT_EQ(run("return Point.new(1, 1) < Point.new(2, 2)"), "true");
  EXPECT_EQ(run("return #Point.new()"), "2");
  EXPECT_EQ(run("return Point.new(1, 2)(10)"), "30");
}

TEST_F(BindingTest, BasesAcrossLevelsWithDerivedRegisteredFirst) {
  EXPECT_EQ(run("return rootValueOf(Leaf.new())"), "1");   // two levels up, through the second base
  EXPECT_EQ(run("return nameOf(Leaf.new())"), "leaf");     // a pointer to the middle type
  EXPECT_EQ(run("return Leaf.new():rootValue()"), "1");    // a base method on the derived object
  EXPECT_EQ(run("return Leaf.new():name()"), "leaf");
  EXPECT_EQ(run("return nameOf(nil)"), "null");
  EXPECT_EQ(run("return Leaf.new():hidden()"), "leaf's own");  // the derived member hides the base's
  EXPECT_EQ(errorOf("local name = nameOf(Point.new())"), "error: chunk:1: bad argument #1 to 'nameOf' (Middle expected, got Point)");
}

TEST_F(BindingTest, SharedOwnershipAndMostDerivedPush) {
  // Created as shared: a shared_ptr parameter shares the owner (the userdata and the argument).
  EXPECT_EQ(run("return sharedUses(Leaf.new())"), "2");
  // A raw reference to an object owned elsewhere comes back through enable_shared_from_this.
  auto leaf = std::make_shared<Leaf>();
  state.set("leaf", static_cast<Root*>(leaf.get()));
  EXPECT_EQ(run("return sharedUses(leaf)"), "2");  // this owner and the argument
  // Pushed through a base pointer, the object arrives as its most-derived usertype.
  EXPECT_EQ(run("return leaf:hidden()"), "leaf's own");
  EXPECT_EQ(run("return leaf.hidden == Leaf.hidden"), "true");
  state.set("leaf", nullptr);
  EXPECT_EQ(run("return sharedUses(nil)"), "0");
}

TEST_F(BindingTest, OneEqualityAcrossTypes) {
  EXPECT_EQ(run("return Label.new(3) == Button.new(3)"), "true");
  EXPECT_EQ(run("return Label.new(3) == Button.new(4)"), "false");
  EXPECT_EQ(run("return Label.new(3) == Label.new(3)"), "true");
  // A type without an equality of its own compares by object.
  EXPECT_EQ(run("return Point.new() == Point.new()"), "false");
  EXPECT_EQ(run("local p = Point.new(); return p == p"), "true");
}

TEST_F(BindingTest, EnumerationsAreReadOnly) {
  EXPECT_EQ(run("return Fluid.Water"), "1");
  EXPECT_EQ(errorOf("Fluid.Water = 5"), "error: chunk:1: sol: cannot modify the elements of an enumeration table");
  EXPECT_EQ(run("pcall(function() Fluid.Water = 5 end); return Fluid.Water"), "1");
  EXPECT_EQ(errorOf("Fluid.Steam = 5"), "error: chunk:1: sol: cannot modify the elements of an enumeration table");
}

struct RoundCase {
  const char* name;
  const char* argument;
  const char* expected;
};

class IntegerRounding : public BindingTest, public testing::WithParamInterface<RoundCase> {};

TEST_P(IntegerRounding, HalvesAwayFromZero) {
  // In parentheses, the call is no tail call: an error names the function and the line.
  EXPECT_EQ(withoutTraceback(run(std::string("return (roundTrip(") + GetParam().argument + "))")), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Binding, IntegerRounding,
                         testing::Values(RoundCase{"Half", "2.5", "3"}, RoundCase{"NegativeHalf", "-2.5", "-3"},
                                         RoundCase{"BelowHalf", "2.49", "2"}, RoundCase{"NaN", "0/0", "0"},
                                         RoundCase{"Infinity", "1/0", "0"}, RoundCase{"OutOfRange", "2^64", "0"},
                                         // Only numbers round: a numeric string is refused, not converted.
                                         RoundCase{"NumericString", "'7.5'",
                                                   "error: chunk:1: bad argument #1 to 'roundTrip' (number expected, got string)"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BindingTest, NarrowIntegersKeepTheLowBits) {
  EXPECT_EQ(run("return toByte(256)"), "0");
  EXPECT_EQ(run("return toByte(-1)"), "255");
  EXPECT_EQ(run("return roundTrip(2^53)"), "9.007199254741e+15");
  EXPECT_EQ(errorOf("roundTrip('x')"), "error: chunk:1: bad argument #1 to 'roundTrip' (number expected, got string)");
}

struct Token : Tracked {
  int value = 4;
};

// A function of one signature takes exactly what it would take as one member of a set: the count of
// arguments, then each type, strictly (a numeric string is no number, nil is no boolean). A wrong
// count raises the error of a set; an argument of the wrong type raises Lua's own argument error,
// which tells a script's author which argument it was, what was expected and what came (usertypes
// by name). A getter or setter of a member names the member, with the object as argument #1 and an
// assigned value as #3, as Lua passes them to __index and __newindex.
TEST_F(BindingTest, SingleSignaturesNameTheRefusedArgument) {
  struct Flag {
    bool on = false;
  };
  state.usertype<Flag>("Flag")
      .constructors<Flag(bool)>()
      .readonly("on", &Flag::on)
      .property("state", [](const Flag& flag) { return flag.on; }, [](Flag& flag, bool on) { flag.on = on; })
      .fn("set", [](Flag& flag, bool on) { flag.on = on; })
      .fn("flip", [](bool on) { return !on; });
  state.usertype<Token>("Token").fn("get", [](const Token& token) { return token.value; });
  state.fn("hashOf", [](HashedString name) { return static_cast<double>(name.hash % 1000); });
  EXPECT_EQ(run("return Flag.new(true).on"), "true");
  EXPECT_EQ(run("local f = Flag.new(false) f.state = true return f.state"), "true");
  EXPECT_EQ(run("local f = Flag.new(false) f:set(true) return f.on"), "true");
  EXPECT_EQ(run("return Flag.flip(false)"), "true");
  EXPECT_EQ(run("return rootValueOf(Leaf.new())"), "1");
  auto token = std::make_unique<Token>();
  state.set("token", token.get());
  EXPECT_EQ(run("return token:get()"), "4");
  token.reset();

  const std::string noMatch = "sol: no matching function call takes this number of arguments and the specified types";
  struct Case {
    const char* code;
    std::string error;  // after "error: "
  };
  const Case cases[] = {
      // A wrong count.
      {"Flag.new()", "chunk:1: " + noMatch},
      {"Flag.new(true, false)", "chunk:1: " + noMatch},
      {"rootValueOf()", "chunk:1: " + noMatch},  // a missing object
      {"rootValueOf(Leaf.new(), 1)", "chunk:1: " + noMatch},
      {"Point.new():sum(1)", "chunk:1: " + noMatch},  // a method given more than it takes
      {"Point.sum()", "chunk:1: " + noMatch},         // a method without its object
      // Constructors, free and static functions.
      {"Flag.new('x')", "chunk:1: bad argument #1 to 'new' (boolean expected, got string)"},
      {"Flag.new(nil)", "chunk:1: bad argument #1 to 'new' (boolean expected, got nil)"},
      {"Flag.flip(0)", "chunk:1: bad argument #1 to 'flip' (boolean expected, got number)"},
      {"nameOf(Point.new())", "chunk:1: bad argument #1 to 'nameOf' (Middle expected, got Point)"},
      {"rootValueOf(Chooser.new())", "chunk:1: bad argument #1 to 'rootValueOf' (Root expected, got Chooser)"},
      {"roundTrip('7.5')", "chunk:1: bad argument #1 to 'roundTrip' (number expected, got string)"},
      {"toByte(true)", "chunk:1: bad argument #1 to 'toByte' (number expected, got boolean)"},
      {"hashOf({})", "chunk:1: bad argument #1 to 'hashOf' (HashedString expected, got table)"},
      {"local f = hashOf f(1, 2)", "chunk:1: " + noMatch},
      // Methods: called with a colon, Lua counts the arguments after the object and names a
      // refused object "self"; called with a dot, the object is argument #1.
      {"Flag.new(false):set(1)", "chunk:1: bad argument #1 to 'set' (boolean expected, got number)"},
      {"local t = {set = Flag.set} t:set(true)", "chunk:1: calling 'set' on bad self (Flag expected, got table)"},
      {"Flag.set(Point.new(), true)", "chunk:1: bad argument #1 to 'set' (Flag expected, got Point)"},
      {"Point.sum(Chooser.new())", "chunk:1: bad argument #1 to 'sum' (Point expected, got Chooser)"},
      // A reference to an object that is gone says so; an object of another type is refused as such.
      {"token:get()", "bad argument #1 (Token expected, got a destroyed Token)"},
      {"Flag.set(token, true)", "chunk:1: bad argument #1 to 'set' (Flag expected, got Token)"},
      // Data members and properties.
      {"local p = Point.new() p.x = 'a'", "chunk:1: bad argument #3 to 'x' (number expected, got string)"},
      {"local p = Point.new() p.x = '5'", "chunk:1: bad argument #3 to 'x' (number expected, got string)"},
      {"local p = Point.new() p.x = nil", "chunk:1: bad argument #3 to 'x' (number expected, got nil)"},
      {"local f = Flag.new(false) f.state = 1", "chunk:1: bad argument #3 to 'state' (boolean expected, got number)"},
      {"local x = getmetatable(Point.new()).__index(Chooser.new(), 'x')",
       "chunk:1: bad argument #1 to 'x' (Point expected, got Chooser)"},
      {"local x = getmetatable(Flag.new(true)).__index(Chooser.new(), 'state')",
       "chunk:1: bad argument #1 to 'state' (Flag expected, got Chooser)"},
      {"getmetatable(Flag.new(true)).__newindex(Chooser.new(), 'state', true)",
       "chunk:1: bad argument #1 to 'state' (Flag expected, got Chooser)"},
  };
  for (const Case& c : cases) EXPECT_EQ(errorOf(c.code), "error: " + c.error) << c.code;
  // Refused before anything was read or assigned.
  EXPECT_EQ(run("local p = Point.new(1, 2) pcall(function() p.x = 'a' end) return p.x"), "1");
  EXPECT_EQ(run("local f = Flag.new(true) pcall(function() f.state = 0 end) return f.on"), "true");
  // Called through pcall or in a tail call, the function has no name Lua can find.
  EXPECT_EQ(run("return select(2, pcall(Flag.flip, 'x'))"), "bad argument #1 to '?' (boolean expected, got string)");
  EXPECT_EQ(errorOf("return Flag.flip('x')"), "error: bad argument #1 to '?' (boolean expected, got string)");
  // An overload set refuses arguments that fit none of its members as a whole.
  EXPECT_EQ(errorOf("Chooser.new({})"), "error: chunk:1: " + noMatch);
}

int exceptionHandlerCalls = 0;
int recordingHandler(lua_State* L, const std::exception* exception, std::string_view description) {
  ++exceptionHandlerCalls;
  std::string text = std::string(exception ? "exception: " : "description: ") + std::string(description);
  lua_pushlstring(L, text.data(), text.size());
  return 1;
}

TEST_F(BindingTest, NativeExceptionsBecomeLuaErrors) {
  state.fn("fails", [] { throw std::runtime_error("the native text"); return 0; });
  state.fn("failsOddly", [] { throw 42; });
  EXPECT_EQ(errorOf("fails()"), "error: the native text");
  EXPECT_EQ(run("local ok, e = pcall(fails); return e"), "the native text");
  exceptionHandlerCalls = 0;
  state.setExceptionHandler(&recordingHandler);
  EXPECT_EQ(run("local ok, e = pcall(fails); return e"), "exception: the native text");
  EXPECT_EQ(run("local ok, e = pcall(failsOddly); return e"), "description: caught (...) exception");
  EXPECT_EQ(exceptionHandlerCalls, 2);
  // A Lua error raised inside a bound function passes the boundary untouched.
  state.fn("callsBack", [](Function f) { f.call(); });
  EXPECT_EQ(run("local ok, e = pcall(callsBack, function() error('from lua', 0) end); return e"), "from lua");
  EXPECT_EQ(exceptionHandlerCalls, 2);
}

// Outside any protected call (and any C++ handler that would take Lua's own unwinding), an error
// reaches the panic function, which throws its text.
std::string panicText(lua_State* L, bool stringError) {
  std::string text = "no exception";
  std::thread([&] {
    try {
      if (stringError) lua_pushstring(L, "raised outside");
      else lua_newtable(L);
      lua_error(L);
    } catch (const Error& error) {
      text = error.what();
    }
  }).join();
  lua_settop(L, 0);
  return text;
}

TEST_F(BindingTest, PanicOutsideProtectedCalls) {
  EXPECT_EQ(panicText(state, true), "raised outside");
  EXPECT_EQ(panicText(state, false), "An unexpected error occurred and panic has been invoked");
  EXPECT_EQ(run("return 1 + 1"), "2");  // the state stays usable
  // An unprotected call from C++ throws the error text.
  run("function failing() error('from a call', 0) end");
  try {
    state.get<Function>("failing").call();
    FAIL() << "no exception";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), "from a call");
  }
}

TEST_F(BindingTest, MessageHandlerAddsTraceback) {
  std::string text = run("local function inner() error('deep') end inner()");
  EXPECT_NE(text.find("deep\nstack traceback:\n"), std::string::npos) << text;
  EXPECT_NE(text.find("in function 'inner'"), std::string::npos) << text;
  text = run("error({})");
  EXPECT_EQ(text.rfind("error: An unknown error has triggered the default error handler\nstack traceback:", 0), 0u) << text;
}

TEST_F(BindingTest, ProtectedCallResults) {
  run("function pair(a) return a, a * 2 end function broken() error('bad', 0) end");
  const int height = lua_gettop(state);
  {
    CallResult result = state.get<ProtectedFunction>("pair").call(4);
    ASSERT_TRUE(result.valid());
    EXPECT_EQ(result.count(), 2);
    EXPECT_EQ(result.get<int>(0), 4);
    EXPECT_EQ(result.get<int>(1), 8);
  }
  {
    CallResult result = state.get<ProtectedFunction>("broken")();
    EXPECT_FALSE(result.valid());
    EXPECT_EQ(result.status(), LUA_ERRRUN);
    EXPECT_EQ(result.error().rfind("bad\nstack traceback:", 0), 0u) << result.error();
  }
  EXPECT_EQ(lua_gettop(state), height);
  // Arguments are copies: a script that keeps and changes one does not reach the caller's object.
  run("function keep(p) kept = p p.x = 99 end");
  Point point(1, 2);
  state.get<ProtectedFunction>("keep").call(point);
  EXPECT_EQ(point.x, 1);
  EXPECT_EQ(run("return kept.x"), "99");
  state.get<ProtectedFunction>("keep").call(&point);  // a pointer refers
  EXPECT_EQ(point.x, 99);
  run("kept = nil");
}

struct Bag {
  std::map<std::string, int> extra;
  int size = 1;
};
struct SmallBag : Bag {};

TEST_F(BindingTest, IndexFallbacksComeAfterMembers) {
  state.usertype<SmallBag>("SmallBag").bases<Bag>().constructors<SmallBag()>();  // derived first
  state.usertype<Bag>("Bag")
      .constructors<Bag()>()
      .field("size", &Bag::size)
      .meta(Meta::Index, [](Bag& bag, const std::string& key) -> std::optional<int> {
        auto found = bag.extra.find(key);
        if (found == bag.extra.end()) return std::nullopt;
        return found->second;
      })
      .meta(Meta::NewIndex, [](Bag& bag, const std::string& key, int value) { bag.extra[key] = value; });
  EXPECT_EQ(run("local b = Bag.new() b.apples = 3 b.size = 2 return b.apples + b.size"), "5");
  EXPECT_EQ(run("local b = SmallBag.new() b.pears = 4 return b.pears .. ' ' .. tostring(b.plums) .. ' ' .. b.size"), "4 nil 1");
}

// A member every object of a type shares is read from the type alone; whatever may be an object's
// own (a property, an __index fallback, a script's own __index) is left to reading the object.
TEST_F(BindingTest, SharedMembersAgreeWithReadingAnObject) {
  state.usertype<Bag>("Bag").constructors<Bag()>().meta(Meta::Index, [](Bag&, const std::string&) { return 3; });
  // References, as engine objects reach scripts.
  Point point;
  Leaf leaf;
  Bag bag;
  state.set("Point_", &point);
  state.set("Leaf_", &leaf);
  state.set("Bag_", &bag);
  struct Case {
    const char* type;
    const char* name;
    const char* script;  // run first
    const char* expected;  // "object" when only the object can tell
  };
  const Case cases[] = {
      {"Point", "sum", "", "same"},           // a method of a type with properties
      {"Point", "x", "", "object"},           // a property
      {"Point", "nothing", "", "same"},       // nil: neither a property nor a fallback has it
      {"Leaf", "rootValue", "", "same"},      // from a base, through the class table's bases
      {"Leaf", "nothing", "", "same"},
      {"Bag", "apples", "", "object"},        // the __index fallback
      {"Leaf", "nothing", "setmetatable(Root, {__index = function() return 'odd' end})", "object"},
      {"Point", "sum", "getmetatable(Point_).__index = function() return 'odd' end", "object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + "." + c.name + " " + c.script);
    run(c.script);
    detail::TypeInfo& type = std::string_view(c.type) == "Point" ? detail::typeFor<Point>()
                             : std::string_view(c.type) == "Leaf" ? detail::typeFor<Leaf>()
                                                                  : detail::typeFor<Bag>();
    const int top = lua_gettop(state);
    if (!detail::pushSharedMember(state, type, c.name)) {
      EXPECT_EQ(lua_gettop(state), top);
      EXPECT_STREQ(c.expected, "object");
      continue;
    }
    EXPECT_EQ(lua_gettop(state), top + 1);
    lua_setglobal(state, "shared");
    EXPECT_STREQ(c.expected, "same");
    EXPECT_EQ(run(std::string("return rawequal(shared, ") + c.type + "_." + c.name + ")"), "true");
  }
}

TEST_F(BindingTest, MembersAddedLaterAndSecondNames) {
  state.usertype<Point>().fn("scaled", [](const Point& p, double f) { return Point(p.x * f, p.y * f); });
  EXPECT_EQ(run("return Point.new(1, 2):scaled(2).y"), "4");
  EXPECT_EQ(run("function Point.twice(p) return p:sum() * 2 end return Point.new(1, 2):twice()"), "6");
  state.usertype<Point>("Position");
  EXPECT_EQ(run("return Position.new(2, 2):sum()"), "4");
  state.globals().get<Table>("Point").set("SCHEMA", 12);
  EXPECT_EQ(run("return Point.new().SCHEMA"), "12");
}

TEST_F(BindingTest, MembersAliasTheOwnersObjects) {
  Owner owner;
  state.usertype<Listeners>("Listeners").fn("add", &Listeners::add);
  state.usertype<Owner>("Owner")
      .readonly("changed", &Owner::changed)
      .field("values", &Owner::values)
      .field("counts", &Owner::counts)
      .field("transform", &Owner::transform);
  state.set("owner", &owner);
  run("owner.changed:add('first')");
  EXPECT_EQ(owner.changed.names, std::vector<std::string>{"first"});
  // Lists and maps by reference: 1-based, `#`, edits visible in C++, iteration by method.
  EXPECT_EQ(run("local v = owner.values; v[1] = 10; v[#v + 1] = 4; return #v"), "4");
  EXPECT_EQ(owner.values, (std::vector<int>{10, 2, 3, 4}));
  EXPECT_EQ(run("local s = 0; for i, v in owner.values:ipairs() do s = s + i * v end; return s"), "39");
  EXPECT_EQ(run("owner.counts.b = 2; owner.counts.a = nil; return owner.counts.b"), "2");
  EXPECT_EQ(owner.counts, (std::map<std::string, int>{{"b", 2}}));
  EXPECT_EQ(errorOf("owner.values[9] = 1").find("index out of range") != std::string::npos, true);
  // A Lua table assigned to a list field is read from index 0 when present, then 1 to the first nil.
  run("owner.values = {[0] = 5, 6, 7, nil, 9}");
  EXPECT_EQ(owner.values, (std::vector<int>{5, 6, 7}));
  // Function fields: a Lua function, a C++ callable, or nil for none.
  run("owner.transform = function(x) return x * 3 end");
  ASSERT_TRUE(owner.transform);
  EXPECT_EQ(owner.transform(5), 15);
  owner.transform = [](int x) { return x + 1; };
  EXPECT_EQ(run("return owner.transform(1)"), "2");
  run("owner.transform = nil");
  EXPECT_FALSE(owner.transform);
  state.set("owner", nullptr);
}

TEST_F(BindingTest, OptionalMultipleAndVariadic) {
  state.fn("optional", [](int a, std::optional<int> b) { return b ? a + *b : -a; });
  state.fn("maybe", [](bool give) { return give ? std::optional<int>(3) : std::nullopt; });
  state.fn("both", [] { return std::tuple<int, std::string>(1, "two"); });
  state.fn("count", [](int first, Variadic rest) { return first + static_cast<int>(rest.values.size()); });
  state.fn("array", [] { return std::vector<int>{4, 5}; });
  EXPECT_EQ(run("return optional(2)"), "-2");
  EXPECT_EQ(run("return optional(2, 3)"), "5");
  EXPECT_EQ(run("return maybe(false)"), "nil");
  EXPECT_EQ(run("return maybe(true)"), "3");
  EXPECT_EQ(run("local a, b = both(); return a .. b"), "1two");
  EXPECT_EQ(run("return count(1, 'x', nil, {})"), "4");
  EXPECT_EQ(run("local a = array(); return type(a) .. #a .. a[2]"), "table25");
}

TEST_F(BindingTest, ValuesAndReferencesAreReleased) {
  EXPECT_EQ(run("for i = 1, 10 do local p = Point.new(i, i) end collectgarbage(); collectgarbage(); return 0"), "0");
  EXPECT_EQ(Point::instances, 0);
  run("weak = setmetatable({}, {__mode = 'v'}) weak[1] = {} collected = false "
      "local proxy = newproxy(true) getmetatable(proxy).__gc = function() collected = true end weak[2] = proxy");
  {
    Object table = state.get<Table>("weak").get<Object>(1);
    Object proxy = state.get<Table>("weak").get<Object>(2);
    Object copy = proxy;  // a copy holds a reference of its own
    proxy.reset();
    EXPECT_EQ(run("collectgarbage(); collectgarbage(); return weak[1] ~= nil and not collected"), "true");
  }
  EXPECT_EQ(run("collectgarbage(); collectgarbage(); return weak[1] == nil and collected"), "true");
  // Empty and nil are distinct.
  Object empty;
  Object nil = state.get("nothing");
  EXPECT_TRUE(empty.empty());
  EXPECT_FALSE(nil.empty());
  EXPECT_TRUE(nil.isNil());
  EXPECT_FALSE(nil.valid());
}

TEST_F(BindingTest, ReferencesFromCoroutinesUseTheMainState) {
  Object kept;
  state.fn("keep", [&kept](Object value) { kept = value; });
  run("local co = coroutine.create(function() keep(function(x) return x + 1 end) end) coroutine.resume(co)");
  EXPECT_EQ(kept.lua(), state.lua());
  CallResult result = ProtectedFunction(kept).call(1);
  EXPECT_EQ(result.get<int>(), 2);
}

struct Tag {};
struct Badge {};

// Values pushed into several states, in turn and into states made after others closed (which may
// reuse their addresses), each get the metatable of their own state.
TEST(BindingStates, ValuesTakeTheirOwnStatesMetatable) {
  auto open = [](const char* answer, bool badgeFirst) {
    auto state = std::make_unique<State>();
    luaL_openlibs(*state);
    // Registering another type first moves the registry references of the next one.
    if (badgeFirst) state->usertype<Badge>("Badge").fn("which", [](const Badge&) { return "badge"; });
    state->usertype<Tag>("Tag").fn("which", [answer](const Tag&) { return std::string(answer); });
    state->fn("make", [] { return Tag{}; });
    return state;
  };
  auto which = [](State& state, const char* code) {
    state.set("tag", Tag{});
    CallResult result = state.run(code);
    return result.valid() ? result.get<std::string>() : result.error();
  };
  auto first = open("first", false);
  auto second = open("second", true);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(which(*first, "return tag:which()"), "first");
    EXPECT_EQ(which(*second, "return tag:which()"), "second");
  }
  // From a coroutine: another thread of the same state.
  EXPECT_EQ(which(*second, "return coroutine.wrap(function() return make():which() end)()"), "second");
  for (auto [name, badgeFirst] : {std::pair{"third", true}, std::pair{"fourth", false}, std::pair{"fifth", true}}) {
    first.reset();
    first = open(name, badgeFirst);
    EXPECT_EQ(which(*first, "return tag:which()"), name);
    EXPECT_EQ(which(*second, "return tag:which()"), "second");
  }
}

TEST_F(BindingTest, ValueTraitsFromTheirOwnHeaders) {
  state.fn("hashOf", [](HashedString name) { return static_cast<double>(name.hash % 1000000); });
  state.fn("named", [](const std::string& text) { return HashString(text); });
  state.fn("extension", [](const std::filesystem::path& path) { return path.extension(); });
  const std::string expected = std::to_string(hash_str("wheat") % 1000000);
  EXPECT_EQ(run("return hashOf('wheat')"), expected);
  EXPECT_EQ(run("return hashOf(named('wheat'))"), expected);
  EXPECT_EQ(errorOf("hashOf({})"), "error: chunk:1: bad argument #1 to 'hashOf' (HashedString expected, got table)");
  EXPECT_EQ(run("return extension('data/scripts/main.lua')"), ".lua");
  EXPECT_EQ(run("return type(extension('x.ts'))"), "string");
}

}  // namespace
}  // namespace torvo::binding
