-- The measuring scene (appended to the SDL event helpers of tests/support/SdlEvents.h by ./run):
-- it starts a new game from the start menu as a player would, lets the camp settle, then times
-- frames with glFinish at every update, so that the wall time between two updates holds all the
-- GPU work of a frame:
--   scene    the game's frame as it is, the wisp standing still
--   passes   the same frame with Extra full-screen composites of "main_pass" added to the Final
--            pass (material "fullscreen", onto the back buffer): (passes - scene) / Extra is the
--            cost of one full-screen textured pass at the window's size
--   scene    the game's frame again, to see the drift over the run
-- and logs "Framecost: <phase> median <ms> mean <ms> cpu <ms> frames <n> window <w> <h>", where cpu is
-- the median of the processor time the process took per frame on all its threads (the software
-- rasterizer's included): a measure that waiting for a busy machine's processors leaves out.
ffi.cdef[[
void* SDL_GL_GetProcAddress(const char* proc);
uint64_t SDL_GetPerformanceCounter(void);
uint64_t SDL_GetPerformanceFrequency(void);
typedef void (*FramecostFinish)(void);
typedef struct { long seconds, nanoseconds; } FramecostTime;
int clock_gettime(int clock, FramecostTime* time);
void gltrace_detail_next(void);
]]
local finish = ffi.cast("FramecostFinish", ffi.C.SDL_GL_GetProcAddress("glFinish"))
local frequency = tonumber(ffi.C.SDL_GetPerformanceFrequency())
local Frames = tonumber(os.getenv("FRAMECOST_FRAMES") or "150")
local Extra = tonumber(os.getenv("FRAMECOST_EXTRA") or "8")
local Traced = tonumber(os.getenv("FRAMECOST_TRACED") or "5")

local frame, step, mark = 0, "menu", 0
local function after(frames) return frame - mark >= frames end
local function go(next) step, mark = next, frame end
local scene = function() return SceneManager.get() end
local function playing()
  local s = scene()
  return s and s.game and s.game.ready and s
end

local samples, cpuSamples, last, lastCpu = {}, {}, nil, nil
local cpuTime = ffi.new("FramecostTime")
local function processorMs()
  ffi.C.clock_gettime(2, cpuTime)  -- CLOCK_PROCESS_CPUTIME_ID
  return tonumber(cpuTime.seconds) * 1000 + tonumber(cpuTime.nanoseconds) / 1e6
end
local function report(phase)
  table.sort(samples)
  table.sort(cpuSamples)
  local sum = 0
  for _, t in ipairs(samples) do sum = sum + t end
  local size = Renderer.getSize()
  log.info(string.format("Framecost: %s median %.3f mean %.3f cpu %.3f frames %d window %d %d", phase,
    samples[math.floor(#samples / 2) + 1], sum / #samples, cpuSamples[math.floor(#cpuSamples / 2) + 1], #samples,
    size.x, size.y))
  samples, cpuSamples = {}, {}
end
local function sample()
  finish()
  local now = tonumber(ffi.C.SDL_GetPerformanceCounter())
  local cpu = processorMs()
  if last then
    samples[#samples + 1] = (now - last) * 1000 / frequency
    cpuSamples[#cpuSamples + 1] = cpu - lastCpu
  end
  last, lastCpu = now, cpu
end

local extraLayers = {}
local function addPasses()
  local fullscreen = Renderer.getMaterialHandle("fullscreen")
  local region = atlases.get("main_pass")
  for i = 1, Extra do
    extraLayers[i] = Renderer.addLayer(100 + i, RenderPassTypes.Final, function(renderer, _layer, area)
      local sprite = Sprite.new()
      sprite.atlas = region
      sprite.material = fullscreen
      sprite.position = Vector.new(area.x, area.y)
      renderer:draw(sprite, 0)
    end)
  end
end
local function removePasses()
  for i = 1, Extra do Renderer.removeLayer(RenderPassTypes.Final, 100 + i) end
end

local steps = {
  menu = function()
    if not after(30) then return end
    click(centre(scene().dialog, "footer", "buttons", "newWorld"))
    go("generating")
  end,
  generating = function()
    if not playing() then mark = frame return end
    if after(60) then go("scene") end
  end,
  scene = function()
    -- With tools/gltrace loaded, the first FRAMECOST_TRACED frames measured (5) are also traced in
    -- detail.
    if #samples < Traced then pcall(function() ffi.C.gltrace_detail_next() end) end
    sample()
    if #samples >= Frames then report("scene") addPasses() go("warm") last = nil end
  end,
  warm = function()
    if after(10) then go("passes") end
  end,
  passes = function()
    sample()
    if #samples >= Frames then report("passes") removePasses() go("warm2") last = nil end
  end,
  warm2 = function()
    if after(10) then go("again") end
  end,
  again = function()
    sample()
    if #samples >= Frames then report("scene") isRunning = false step = "done" end
  end,
  done = function() end,
}

local Splash = require("scenes.splash").scene
local Framecost = setmetatable({}, { __index = Splash })
Framecost.__index = Framecost
function Framecost.create() return setmetatable(Splash.create(), Framecost) end
function Framecost:activate()
  Splash.activate(self)
  GameEvents.update:listen(function()
    frame = frame + 1
    local ok, fault = pcall(steps[step])
    if not ok then
      log.fail("Framecost: " .. step .. " failed: " .. tostring(fault))
      exitCode, isRunning, step = 1, false, "done"
    end
    return true
  end)
end
return { scene = Framecost }
