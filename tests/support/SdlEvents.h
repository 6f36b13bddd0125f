#pragma once

// Lua that game tests put before a test scene to act as a player: SDL is a library of the game
// executable, so LuaJIT's FFI reaches it and events pushed here take the main loop's way to the
// input bindings and the UI, like real ones. It defines:
//   key(sym, down)      a key press (down true) or release (down false); down defaults to true
//   typeText(text)      text typed into a focused field
//   click(x, y)         the mouse moved to (x, y) in the window, left button pressed and released
//   element(dialog, ...) the screen box (x, y, width, height) of the dialog's element reached by
//                       the names given, group by group
//   centre(dialog, ...)  the screen point at the middle of that element
namespace torvo::test {

inline constexpr const char* SdlEventsLua = R"(
local ffi = package.loaded.ffi or require("ffi")
ffi.cdef[[
typedef struct {
  uint32_t type, timestamp, windowID, which;
  uint8_t button, state, clicks, padding1;
  int32_t x, y;
} TestButtonEvent;
typedef struct {
  uint32_t type, timestamp, windowID;
  uint8_t state, repeated, padding2, padding3;
  int32_t scancode, sym;
  uint16_t mod;
  uint32_t unused;
} TestKeyEvent;
typedef struct { uint32_t type, timestamp, windowID; char text[32]; } TestTextEvent;
typedef union { TestButtonEvent button; TestKeyEvent key; TestTextEvent text; uint8_t padding[56]; } TestEvent;
int SDL_PushEvent(TestEvent* event);
void* SDL_GL_GetCurrentWindow(void);
void SDL_WarpMouseInWindow(void* window, int x, int y);
]]

local function push(fill)
  local event = ffi.new("TestEvent")
  fill(event)
  assert(ffi.C.SDL_PushEvent(event) == 1)
end

local function key(sym, down)
  if down == nil then down = true end
  push(function(event)
    event.key.type = down and 0x300 or 0x301
    event.key.state = down and 1 or 0
    event.key.sym = sym
  end)
end

local function typeText(text)
  push(function(event) event.text.type = 0x303; ffi.copy(event.text.text, text) end)
end

local function click(x, y)
  ffi.C.SDL_WarpMouseInWindow(ffi.C.SDL_GL_GetCurrentWindow(), x, y)
  for _, down in ipairs({ true, false }) do
    push(function(event)
      event.button.type = down and 0x401 or 0x402
      event.button.button = 1
      event.button.state = down and 1 or 0
      event.button.x, event.button.y = x, y
    end)
  end
end

local function element(dialog, ...)
  local at = dialog:getPosition()
  local x, y, found = at.x, at.y, dialog
  for _, name in ipairs({ ... }) do
    found = found:getElement(name)
    local p = found:getPosition()  -- an element's position is its group's
    x, y = x + p.x, y + p.y
  end
  local area = found:getArea()
  return x, y, area.width, area.height
end

local function centre(dialog, ...)
  local x, y, w, h = element(dialog, ...)
  return x + math.floor(w / 2), y + math.floor(h / 2)
end
)";

}  // namespace torvo::test
