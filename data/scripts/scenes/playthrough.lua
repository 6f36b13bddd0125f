local ____lualib = require("lualib_bundle")
local __TS__Class = ____lualib.__TS__Class
local __TS__ClassExtends = ____lualib.__TS__ClassExtends
local __TS__New = ____lualib.__TS__New
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["8"] = 8,["9"] = 9,["10"] = 9,["11"] = 11,["12"] = 12,["13"] = 13,["14"] = 16,["15"] = 19,["16"] = 32,["17"] = 33,["18"] = 34,["19"] = 46,["20"] = 47,["21"] = 48,["22"] = 49,["23"] = 50,["24"] = 51,["25"] = 46,["26"] = 55,["27"] = 55,["28"] = 55,["30"] = 55,["31"] = 56,["32"] = 57,["33"] = 55,["34"] = 62,["35"] = 63,["36"] = 62,["37"] = 66,["38"] = 67,["39"] = 67,["41"] = 68,["42"] = 69,["45"] = 55,["48"] = 73,["55"] = 55,["57"] = 66,["58"] = 81,["59"] = 82,["60"] = 83,["61"] = 83,["62"] = 84,["63"] = 85,["66"] = 88,["67"] = 89,["68"] = 89,["69"] = 89,["70"] = 89,["72"] = 90,["73"] = 91,["74"] = 91,["75"] = 91,["76"] = 92,["77"] = 93,["78"] = 94,["79"] = 95,["81"] = 97,["84"] = 100,["85"] = 101,["86"] = 81,["87"] = 104,["88"] = 55,["89"] = 106,["91"] = 106,["92"] = 106,["94"] = 106,["97"] = 107,["98"] = 108,["99"] = 108,["100"] = 108,["101"] = 108,["102"] = 108,["103"] = 108,["106"] = 109,["109"] = 110,["110"] = 111,["111"] = 111,["114"] = 112,["115"] = 112,["116"] = 112,["117"] = 112,["118"] = 113,["119"] = 114,["120"] = 104,["121"] = 117,["122"] = 118,["125"] = 119,["126"] = 120,["127"] = 117,["128"] = 124});
local ____exports = {}
local checks = require("play.checks")
local ____play = require("scenes.play")
local PlayScene = ____play.PlayScene
local Seed = 4242
local CheckFile = "saves/playthrough.check"
local RunFrames = 90
local MostFrames = 3600
local Presses = {{10, "KEY_RIGHT", true}, {30, "KEY_RIGHT", false}, {40, "KEY_S", true}, {60, "KEY_S", false}}
local luaRequire = _G.require
local ffi = luaRequire("ffi")
ffi.cdef("\ntypedef struct {\n  uint32_t type, timestamp, windowID;\n  uint8_t state, repeated, padding2, padding3;\n  int32_t scancode, sym;\n  uint16_t mod;\n  uint32_t unused;\n} PlaythroughKeyEvent;\ntypedef union { PlaythroughKeyEvent key; uint8_t padding[56]; } PlaythroughEvent;\nint SDL_PushEvent(PlaythroughEvent* event);\n")
local function push(key, down)
    local event = ffi.new("PlaythroughEvent")
    event.key.type = down and 768 or 769
    event.key.state = down and 1 or 0
    event.key.sym = Keyboard[key]
    ffi.C.SDL_PushEvent(event)
end
local Playthrough = __TS__Class()
Playthrough.name = "Playthrough"
__TS__ClassExtends(Playthrough, PlayScene)
function Playthrough.prototype.____constructor(self, ...)
    PlayScene.prototype.____constructor(self, ...)
    self.phase = "save"
    self.frames = 0
end
function Playthrough.create()
    return __TS__New(Playthrough)
end
function Playthrough.prototype.activate(self)
    if settings.hasEntry("Phase") then
        self.phase = settings.getString("Phase")
    end
    log.info("Playthrough: phase " .. self.phase)
    if self.phase == "load" then
        do
            local ____try, ____error = pcall(function()
                PlayScene.prototype.activate(self, {load = true})
            end)
            do
                self:check()
            end
            if not ____try then
                error(____error, 0)
            end
        end
    else
        PlayScene.prototype.activate(self, {seed = Seed})
    end
end
function Playthrough.prototype.check(self)
    local saved = checks.load(CheckFile)
    local ____opt_0 = self.game
    if not (____opt_0 and ____opt_0.ready) or not saved then
        log.fail(saved and "Playthrough: the saved game did not load" or ("Playthrough: " .. CheckFile) .. " cannot be read")
        self.result = 1
        return
    end
    local loaded = {}
    for ____, ____value in ipairs(checks.take(self.game)) do
        local what = ____value[1]
        local value = ____value[2]
        loaded[what] = value
    end
    local held = 0
    for ____, ____value in ipairs(saved) do
        local what = ____value[1]
        local value = ____value[2]
        local now = loaded[what]
        if now == value then
            held = held + 1
            log.info(((("Playthrough: " .. what) .. " held (") .. value) .. ")")
        else
            log.fail((((("Playthrough: " .. what) .. " differs: saved ") .. value) .. ", loaded ") .. now)
        end
    end
    log.info(((("Playthrough: " .. tostring(held)) .. " of ") .. tostring(#saved)) .. " checks held")
    self.result = held == #saved and held > 0 and 0 or 1
end
function Playthrough.prototype.update(self, time)
    PlayScene.prototype.update(self, time)
    local ____temp_4 = self.phase ~= "save"
    if not ____temp_4 then
        local ____opt_2 = self.game
        ____temp_4 = not (____opt_2 and ____opt_2.ready)
    end
    if ____temp_4 or self.result ~= nil then
        return
    end
    self.frames = self.frames + 1
    for ____, ____value in ipairs(Presses) do
        local frame = ____value[1]
        local key = ____value[2]
        local down = ____value[3]
        if frame == self.frames then
            push(key, down)
        end
    end
    if self.frames < RunFrames then
        return
    end
    local game = self.game
    local ____opt_5 = game.patrol
    if not (____opt_5 and ____opt_5.full) and self.frames < MostFrames then
        return
    end
    local saved = self:save() and checks.save(
        CheckFile,
        checks.take(game)
    )
    log.info(((("Playthrough: " .. (saved and "saved" or "could not save")) .. " after ") .. tostring(self.frames)) .. " frames of play")
    self.result = saved and 0 or 1
end
function Playthrough.prototype.cleanup(self)
    if self.result == nil then
        return
    end
    exitCode = self.result
    isRunning = false
end
____exports.scene = Playthrough
return ____exports
