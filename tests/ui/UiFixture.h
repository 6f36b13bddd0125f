#pragma once

#include "base/LuaState.h"
#include "support/LuaRun.h"
#include "ui/Element.h"
#include "ui/Stylesheet.h"
#include "ui/UIEnums.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace torvo::test {

// A stylesheet loaded from a Lua chunk that returns the style table, and elements linked into a
// chain the way containers link their children (parent link and shared stylesheet).
class UiTest : public testing::Test {
protected:
  void TearDown() override {
    ui::setUiScale(1.0f);
    ui::setTextScale(1.0f);
    runLua(luaState(), "collectgarbage()");
  }

  std::shared_ptr<Stylesheet> style(const std::string& chunk) {
    auto sheet = std::make_shared<Stylesheet>();
    binding::CallResult result = luaState().run(chunk);
    EXPECT_TRUE(result.valid()) << result.error();
    if (result.valid()) sheet->load(binding::Object(result.lua(), result.index(0)));
    return sheet;
  }

  template <class E = Element>
  std::shared_ptr<E> element(const std::string& id, const std::shared_ptr<Element>& parent = nullptr,
                             const std::shared_ptr<Stylesheet>& sheet = nullptr) {
    auto made = std::make_shared<E>(id);
    made->setParent(parent);
    made->setStylesheet(sheet ? sheet : parent ? parent->getStylesheet() : nullptr);
    return made;
  }

  // Runs a chunk with `e` bound to the element.
  std::string withElement(const std::shared_ptr<Element>& e, const std::string& code) {
    luaState().set("e", e);
    std::string result = runLua(luaState(), code);
    luaState().set("e", binding::Object());
    return result;
  }
};

}  // namespace torvo::test
