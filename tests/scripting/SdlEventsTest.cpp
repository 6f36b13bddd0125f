/*
 * Checks how handleEventInLua turns an SDL_Event into a method call on a Lua table. Each
 * parameterised case builds a fresh handler table in the state luaState() returns, passes one
 * event and compares the returned bool. The handlers leave what they received as one line of text
 * in the Lua global lastCall, which the C++ side fetches and clears. A second set of cases varies
 * only what the handler answers, and the last test has a handler raise an error.
 */
#include "scripting/SdlEvents.h"

#include "base/LuaState.h"
#include "support/CaptureLog.h"

#include <gtest/gtest.h>

#include <functional>

namespace torvo {
namespace {

// A scene-like table whose handlers record their name and arguments (the table itself as "self")
// and answer `answer`. The record starts empty, whatever an earlier case's handlers left in it.
binding::Object recordingHandlers(const char* answer) {
  // The answer is pasted in as Lua source after the word return, so "" makes the handler return no
  // value at all, while "''" makes it return an empty string. select('#', ...) counts trailing
  // nils too, so a nil argument would still show up in the record. The Lua code keeps to single
  // quotes, since a closing parenthesis followed by a double quote would end the raw string.
  const binding::CallResult made = luaState().run(std::string(R"(
    lastCall = nil
    local function text(v)
      if type(v) == 'userdata' then return '(' .. v.x .. ',' .. v.y .. ')' end
      return tostring(v)
    end
    local handlers = {}
    for _, name in ipairs({'handleWindowSizeChanged', 'handleKeyDown', 'handleKeyUp', 'handleMouseMotion',
        'handleMouseButtonDown', 'handleMouseButtonUp', 'handleJoyAxisMotion', 'handleJoyBallMotion',
        'handleJoyHatMotion', 'handleJoyButtonDown', 'handleJoyButtonUp', 'handleJoyDeviceAdded',
        'handleJoyDeviceRemoved', 'handleControllerAxisMotion', 'handleControllerButtonDown',
        'handleControllerButtonUp', 'handleControllerDeviceAdded', 'handleControllerDeviceRemoved'}) do
      handlers[name] = function(self, ...)
        local parts = {name, self == handlers and 'self' or 'other'}
        for i = 1, select('#', ...) do parts[#parts + 1] = text((select(i, ...))) end
        lastCall = table.concat(parts, ' ')
        return )") + answer + R"(
      end
    end
    return handlers)");
  // EXPECT rather than ASSERT, because the ASSERT macros return without a value and so compile
  // only in void functions.
  EXPECT_TRUE(made.valid()) << made.error();
  return made.get<binding::Object>();
}

// Reading clears the global, so a second call gives "". If no handler ran, the nil becomes "" as
// well, which equals the expectedCall of events that have no handler.
std::string lastCall() {
  const std::string call = luaState().run("return lastCall or ''").get<std::string>();
  luaState().run("lastCall = nil");
  return call;
}

struct EventCase {
  // Becomes the last part of the test's name, so it must be unique in its list and hold no spaces.
  const char* name;
  std::function<void(SDL_Event&)> build;
  const char* expectedCall;  // empty: no handler is called
};

// Cases set only the fields they care about, and the expected texts count on 0 for the others:
// KeyUp sets no state and no modifiers, and expects "0 0" before the key 27.
SDL_Event made(const EventCase& c) {
  SDL_Event event{};
  c.build(event);
  return event;
}

class HandleEventInLua : public testing::TestWithParam<EventCase> {};

TEST_P(HandleEventInLua, PassesArgumentsInTheirOrder) {
  const binding::Object handlers = recordingHandlers("true");
  // The position handed in differs from the 100 and 200 in the mouse motion case, so the record
  // shows which of the two the handler got.
  const bool taken = handleEventInLua(handlers, Vector(5.5f, 6), made(GetParam()));
  // The handlers here answer true, so the event counts as taken exactly when one was called.
  EXPECT_EQ(taken, *GetParam().expectedCall != '\0');
  EXPECT_EQ(lastCall(), GetParam().expectedCall);
}

INSTANTIATE_TEST_SUITE_P(
    SdlEvents, HandleEventInLua,
    testing::Values(
        EventCase{"KeyDown",
                  [](SDL_Event& e) {
                    // SDL_PRESSED and KMOD_LSHIFT are both 1 and SDLK_a is the character code 97,
                    // which gives "1 1 97".
                    e.type = SDL_KEYDOWN, e.key.state = SDL_PRESSED, e.key.keysym.mod = KMOD_LSHIFT;
                    e.key.keysym.sym = SDLK_a;
                  },
                  "handleKeyDown self 1 1 97"},
        EventCase{"KeyUp", [](SDL_Event& e) { e.type = SDL_KEYUP, e.key.keysym.sym = SDLK_ESCAPE; },
                  "handleKeyUp self 0 0 27"},
        EventCase{"SizeChanged",
                  [](SDL_Event& e) {
                    // SDL_WINDOWEVENT covers many kinds of change, so the inner event field
                    // decides too: the next case has the same outer type and expects no call.
                    e.type = SDL_WINDOWEVENT, e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED, e.window.data1 = 800;
                    e.window.data2 = 600;
                  },
                  "handleWindowSizeChanged self 800 600"},
        EventCase{"ResizedIsNotOffered",
                  [](SDL_Event& e) { e.type = SDL_WINDOWEVENT, e.window.event = SDL_WINDOWEVENT_RESIZED; }, ""},
        EventCase{"MouseMotionUsesTheCallersPosition",
                  [](SDL_Event& e) {
                    e.type = SDL_MOUSEMOTION, e.motion.x = 100, e.motion.y = 200, e.motion.xrel = -3;
                    e.motion.yrel = 4;
                  },
                  "handleMouseMotion self (5.5,6) (-3,4)"},
        EventCase{"MouseButtonStateBeforePosition",
                  [](SDL_Event& e) {
                    e.type = SDL_MOUSEBUTTONDOWN, e.button.state = SDL_PRESSED, e.button.button = 3;
                    e.button.clicks = 2;
                  },
                  "handleMouseButtonDown self 1 (5.5,6) 3 2"},
        EventCase{"MouseButtonUp", [](SDL_Event& e) { e.type = SDL_MOUSEBUTTONUP, e.button.button = 1, e.button.clicks = 1; },
                  "handleMouseButtonUp self 0 (5.5,6) 1 1"},
        EventCase{"WheelWithoutHandler", [](SDL_Event& e) { e.type = SDL_MOUSEWHEEL, e.wheel.y = -1; }, ""},
        EventCase{"JoyAxisMostNegative",
                  [](SDL_Event& e) { e.type = SDL_JOYAXISMOTION, e.jaxis.which = 2, e.jaxis.axis = 1, e.jaxis.value = -32768; },
                  "handleJoyAxisMotion self 2 1 -32768"},
        EventCase{"JoyBall",
                  [](SDL_Event& e) { e.type = SDL_JOYBALLMOTION, e.jball.which = 1, e.jball.ball = 0, e.jball.xrel = -2, e.jball.yrel = 9; },
                  "handleJoyBallMotion self 1 0 (-2,9)"},
        EventCase{"JoyHatBeforeValue",
                  [](SDL_Event& e) { e.type = SDL_JOYHATMOTION, e.jhat.which = 1, e.jhat.hat = 2, e.jhat.value = SDL_HAT_UP; },
                  "handleJoyHatMotion self 1 2 1"},
        EventCase{"JoyButtonStateBeforeButton",
                  [](SDL_Event& e) { e.type = SDL_JOYBUTTONDOWN, e.jbutton.which = 4, e.jbutton.state = 1, e.jbutton.button = 7; },
                  "handleJoyButtonDown self 4 1 7"},
        EventCase{"JoyDeviceRemoved", [](SDL_Event& e) { e.type = SDL_JOYDEVICEREMOVED, e.jdevice.which = 3; },
                  "handleJoyDeviceRemoved self 3"},
        EventCase{"ControllerAxis",
                  [](SDL_Event& e) { e.type = SDL_CONTROLLERAXISMOTION, e.caxis.which = 1, e.caxis.axis = 5, e.caxis.value = 32767; },
                  "handleControllerAxisMotion self 1 5 32767"},
        EventCase{"ControllerButtonUp",
                  [](SDL_Event& e) { e.type = SDL_CONTROLLERBUTTONUP, e.cbutton.which = 1, e.cbutton.button = 11; },
                  "handleControllerButtonUp self 1 0 11"},
        EventCase{"ControllerAdded", [](SDL_Event& e) { e.type = SDL_CONTROLLERDEVICEADDED, e.cdevice.which = 0; },
                  "handleControllerDeviceAdded self 0"},
        EventCase{"TextInputHasNoHandler", [](SDL_Event& e) { e.type = SDL_TEXTINPUT; }, ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct AnswerCase {
  const char* name;
  // Lua source for the handler's return value, not the value itself; an empty text means a bare
  // return.
  const char* answer;
  bool taken;
};

class HandlerAnswer : public testing::TestWithParam<AnswerCase> {};

// Follows Lua's own truth rule: only nil and false count as no, so 0 and an empty string mean the
// event was taken. A handler that returns nothing is read like nil.
TEST_P(HandlerAnswer, DecidesWhetherTheEventWasTaken) {
  const binding::Object handlers = recordingHandlers(GetParam().answer);
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  EXPECT_EQ(handleEventInLua(handlers, Vector(), event), GetParam().taken);
}

INSTANTIATE_TEST_SUITE_P(SdlEvents, HandlerAnswer,
                         testing::Values(AnswerCase{"True", "true", true}, AnswerCase{"Zero", "0", true},
                                         AnswerCase{"EmptyText", "''", true}, AnswerCase{"Nothing", "", false},
                                         AnswerCase{"Nil", "nil", false}, AnswerCase{"False", "false", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SdlEvents, FailingHandlerLogsItsContextAndIsNotTaken) {
  const binding::Object handlers = luaState().run("return {handleKeyDown = function() error('no keys') end}").get<binding::Object>();
  test::CaptureLog log;
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  EXPECT_FALSE(handleEventInLua(handlers, Vector(), event));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].level, log::Warn);
  // Only the start is compared, since error() puts a chunk name and line before 'no keys'.
  EXPECT_TRUE(log.lines[0].text.starts_with("handleEvent SDL_KEYDOWN error: ")) << log.lines[0].text;
  // An Object with nothing in it is accepted and leaves the event untaken.
  EXPECT_FALSE(handleEventInLua(binding::Object(), Vector(), event));
}

}  // namespace
}  // namespace torvo
