local ____lualib = require("lualib_bundle")
local __TS__Class = ____lualib.__TS__Class
local __TS__ClassExtends = ____lualib.__TS__ClassExtends
local __TS__New = ____lualib.__TS__New
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["8"] = 8,["9"] = 9,["10"] = 9,["11"] = 11,["12"] = 12,["13"] = 13,["14"] = 16,["15"] = 29,["16"] = 30,["17"] = 31,["18"] = 43,["19"] = 44,["20"] = 45,["21"] = 46,["22"] = 47,["23"] = 48,["24"] = 43,["25"] = 52,["26"] = 52,["27"] = 52,["29"] = 52,["30"] = 53,["31"] = 54,["32"] = 52,["33"] = 59,["34"] = 60,["35"] = 59,["36"] = 63,["37"] = 64,["38"] = 64,["40"] = 65,["41"] = 66,["44"] = 52,["47"] = 70,["54"] = 52,["56"] = 63,["57"] = 78,["58"] = 79,["59"] = 80,["60"] = 80,["61"] = 81,["62"] = 82,["65"] = 85,["66"] = 86,["67"] = 86,["68"] = 86,["69"] = 86,["71"] = 87,["72"] = 88,["73"] = 88,["74"] = 88,["75"] = 89,["76"] = 90,["77"] = 91,["78"] = 92,["80"] = 94,["83"] = 97,["84"] = 98,["85"] = 78,["86"] = 101,["87"] = 52,["88"] = 103,["90"] = 103,["91"] = 103,["93"] = 103,["96"] = 104,["97"] = 105,["98"] = 105,["99"] = 105,["100"] = 105,["101"] = 105,["102"] = 105,["105"] = 106,["108"] = 107,["109"] = 108,["110"] = 108,["111"] = 108,["112"] = 108,["113"] = 109,["114"] = 110,["115"] = 101,["116"] = 113,["117"] = 114,["120"] = 115,["121"] = 116,["122"] = 113,["123"] = 120});
local ____exports = {}
local checks = require("play.checks")
local ____play = require("scenes.play")
local PlayScene = ____play.PlayScene
local Seed = 4242
local CheckFile = "saves/playthrough.check"
local RunFrames = 90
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
    local saved = self:save() and checks.save(
        CheckFile,
        checks.take(game)
    )
    log.info(((("Playthrough: " .. (saved and "saved" or "could not save")) .. " after ") .. tostring(RunFrames)) .. " frames of play")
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
