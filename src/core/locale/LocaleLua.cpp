/*
 * Registers the localization types and the `locale` function table in a Lua state. Arguments of
 * `format` go through their own wrapper type, whose trait accepts strings and numbers and copies
 * their text into C++, so one overload per argument count covers both. The last step hooks the
 * closing of the state, which gives back the styling references held for it.
 */
#include "core/locale/Locale.h"
#include "scripting/LuaApi.h"

namespace torvo {
namespace {

// A format argument: a Lua string, or a number in Lua's own text for it.
struct FormatArgument {
  std::string text;
};

}  // namespace

template <>
struct binding::Trait<FormatArgument> {
  static constexpr const char* name = "string";
  // Looks at the real Lua type and converts nothing: nil, booleans and tables are refused even
  // where Lua could print them.
  static bool check(lua_State* L, int index) {
    const int type = lua_type(L, index);
    return type == LUA_TSTRING || type == LUA_TNUMBER;
  }
  static FormatArgument get(lua_State* L, int index) {
    if (!check(L, index)) detail::throwArgument(L, index, "string");
    lua_pushvalue(L, index);  // lua_tolstring turns a number into a string in place
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    // Built with the length from Lua, so zero bytes inside the text survive. The copy must come
    // before the pop, because the pointer is only good while the string is on the stack.
    FormatArgument argument{std::string(text, length)};
    lua_pop(L, 1);
    return argument;
  }
  static int push(lua_State* L, const FormatArgument& value) {
    lua_pushlstring(L, value.text.data(), value.text.size());
    return 1;
  }
};

void lua_expose_usertypes_Locale(binding::StateView state) {
  using locale::Localization;
  using locale::LocalizationEntry;
  using Arg = const FormatArgument&;
  state.usertype<LocalizationEntry>("LocalizationEntry")
      .field("category", &LocalizationEntry::category)
      .field("key", &LocalizationEntry::key)
      .field("value", &LocalizationEntry::value)
      .field("uid", &LocalizationEntry::uid);
  state.usertype<Localization>("Localization")
      .factory([](const std::string& name, const std::string& code) { return std::make_shared<Localization>(name, code); })
      .fn("add", &Localization::add)
      .field("name", &Localization::name)
      .field("code", &Localization::code)
      .field("wordWrap", &Localization::wordWrap)
      .field("styling", &Localization::styling);
  // `format` takes one to three arguments after the key; a number 5 arrives there as the text "5".
  state.table("locale")
      .fn("current", &locale::current)
      .fn("change", &locale::change)
      .fn("getLocalization", binding::resolve<std::shared_ptr<Localization>()>(&locale::getLocalization),
          binding::resolve<std::shared_ptr<Localization>(const std::string&)>(&locale::getLocalization))
      .fn("getStyling", &locale::getStyling)
      .fn("has", &locale::has)
      .fn("get", binding::resolve<std::string(const std::string&)>(&locale::get),
          binding::resolve<std::string(HashedString)>(&locale::get))
      .fn("format", [](const std::string& key, Arg a) { return locale::format(key, a.text); },
          [](const std::string& key, Arg a, Arg b) { return locale::format(key, a.text, b.text); },
          [](const std::string& key, Arg a, Arg b, Arg c) { return locale::format(key, a.text, b.text, c.text); });
  // Styling tables die with their state.
  state.onClose([L = state.lua()] { locale::releaseReferences(L); });
}

}  // namespace torvo
