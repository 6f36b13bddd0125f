local ____lualib = require("lualib_bundle")
local __TS__ArrayForEach = ____lualib.__TS__ArrayForEach
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["6"] = 13,["7"] = 14,["8"] = 15,["9"] = 16,["10"] = 17,["11"] = 18,["12"] = 19,["13"] = 20,["14"] = 21,["15"] = 22,["16"] = 23,["17"] = 24,["18"] = 25,["19"] = 52,["20"] = 53,["21"] = 59,["22"] = 60,["23"] = 62,["24"] = 63,["25"] = 64,["26"] = 65,["27"] = 66,["28"] = 66,["31"] = 68,["32"] = 62,["33"] = 73,["34"] = 73,["35"] = 73,["36"] = 76,["37"] = 77,["38"] = 73,["39"] = 82,["40"] = 83,["41"] = 84,["42"] = 85,["43"] = 86,["44"] = 87,["45"] = 87,["46"] = 87,["47"] = 88,["48"] = 87,["49"] = 87,["50"] = 90,["51"] = 91,["52"] = 91,["53"] = 92,["54"] = 92,["55"] = 93,["56"] = 90,["57"] = 95,["58"] = 96,["59"] = 97,["61"] = 99,["62"] = 95,["64"] = 73,["65"] = 104,["66"] = 105,["67"] = 105,["69"] = 107,["71"] = 108,["72"] = 108,["73"] = 108,["74"] = 108,["77"] = 109,["78"] = 110,["79"] = 110,["80"] = 110,["81"] = 110,["82"] = 111,["83"] = 112,["84"] = 114,["85"] = 115,["86"] = 114,["87"] = 117,["88"] = 118,["89"] = 122,["90"] = 123,["91"] = 124,["92"] = 125,["93"] = 126,["94"] = 127,["95"] = 128,["96"] = 129,["97"] = 130,["98"] = 131,["99"] = 132,["100"] = 133,["101"] = 132,["102"] = 73,["103"] = 139,["104"] = 140,["105"] = 141,["106"] = 142,["107"] = 142,["108"] = 142,["109"] = 142,["110"] = 142,["111"] = 144,["112"] = 144,["113"] = 144,["114"] = 144,["115"] = 144,["117"] = 146,["118"] = 146,["120"] = 147,["121"] = 147,["123"] = 73,["124"] = 150,["125"] = 151,["126"] = 152,["127"] = 153,["128"] = 154,["129"] = 73,["130"] = 157,["131"] = 158,["132"] = 159,["133"] = 160,["134"] = 160,["136"] = 161,["137"] = 162,["138"] = 162,["140"] = 163,["141"] = 164,["142"] = 165,["143"] = 166,["144"] = 73,["145"] = 170,["146"] = 171,["147"] = 172,["148"] = 173,["149"] = 174,["150"] = 175,["151"] = 176,["153"] = 73,["154"] = 73,["155"] = 180,["156"] = 182});
local ____exports = {}
local showcase = require("render.showcase")
local creatures = require("game.creatures")
local garden = require("game.garden")
local inventories = require("game.inventories")
local machines = require("game.machines")
local patrol = require("game.patrol")
local places = require("game.places")
local scenery = require("game.scenery")
local store = require("game.store")
local screens = require("game.screens")
local scrolling = require("game.scrolling")
local transport = require("game.transport")
local world = require("game.world")
local Speed = 2
local Moves = {{x = -1, y = 0, keys = {"KEY_LEFT", "KEY_A"}}, {x = 1, y = 0, keys = {"KEY_RIGHT", "KEY_D"}}, {x = 0, y = -1, keys = {"KEY_UP", "KEY_W"}}, {x = 0, y = 1, keys = {"KEY_DOWN", "KEY_S"}}}
local InputId = 1
local ShowcaseLayer = 10
local function countGlowing(ids)
    local count = 0
    for ____, id in ipairs(ids) do
        local entity = EntityManager.get(id)
        if entity and entity.glow.strength == 3 then
            count = count + 1
        end
    end
    return count
end
local Splash
Splash = {
    __index = nil,
    create = function(self)
        return setmetatable({frames = 0, hooked = 0, lantern = {x = 0, y = 0}}, Splash)
    end,
    bindMoves = function(self)
        local input = InputManager.create(InputId)
        for ____, move in ipairs(Moves) do
            local action = input:create()
            local inputs = action.inputs
            __TS__ArrayForEach(
                move.keys,
                function(____, key, i)
                    inputs[i + 1] = KeyInput.new(Keyboard[key], KeyModifier.MOD_NONE)
                end
            )
            action.whilePressed:listen(function()
                local ____self_lantern_0, ____x_1 = self.lantern, "x"
                ____self_lantern_0[____x_1] = ____self_lantern_0[____x_1] + move.x * Speed
                local ____self_lantern_2, ____y_3 = self.lantern, "y"
                ____self_lantern_2[____y_3] = ____self_lantern_2[____y_3] + move.y * Speed
                return true
            end)
            action.onChange:listen(function(changed)
                if not changed.isPressed then
                    log.info(((("Splash: lantern moved to (" .. tostring(self.lantern.x)) .. ", ") .. tostring(self.lantern.y)) .. ")")
                end
                return true
            end)
        end
    end,
    activate = function(self)
        if settings.hasEntry("QuitAfterFrames") then
            self.quitAfter = settings.getInt("QuitAfterFrames")
        end
        local lanterns = {}
        do
            local i = 0
            while i < 3 do
                lanterns[i + 1] = EntityManager.create("lantern").id
                i = i + 1
            end
        end
        store.saveAndReload("saves/splash.sav")
        log.info(locale.format(
            "splash.lanterns",
            countGlowing(lanterns)
        ))
        audio.start("event:/UI/UI_WINDOW_OPEN")
        inventories.run()
        GameEvents.update:listen(function()
            self.hooked = self.hooked + 1
        end)
        self.layer = showcase.add(ShowcaseLayer)
        self.tileMap = world.create(4)
        local wisp = EntityManager.create("wisp")
        self.wispId = wisp.id
        local flame = EntityManager.create("flame")
        wisp:getAttachment():attach("flame", flame.id, "flame", "flame")
        self:bindMoves()
        self.creatures = creatures.start()
        self.garden = garden.start()
        self.transport = transport.start()
        self.scenery = scenery.start()
        self.machines = machines.start()
        self.dialog = screens.open(function(body)
            self.scrolling = scrolling.start(body)
        end)
    end,
    updateFixed = function(self, time)
        transport.update(self.transport, time)
        if not self.drop and self.creatures and self.creatures.saved then
            self.drop = world.drop(
                self.tileMap,
                Vector.new(300, 300),
                11
            )
            self.patrol = patrol.start(
                self.tileMap,
                self.wispId,
                Vector.new(160, 404)
            )
        end
        if self.drop then
            world.step(self.drop, time)
        end
        if self.patrol then
            patrol.step(self.patrol, time)
        end
    end,
    deactivate = function(self)
        InputManager.destroy(InputId)
        showcase.remove(ShowcaseLayer)
        scenery.stop(self.scenery)
        scrolling.stop(self.scrolling)
    end,
    update = function(self, time)
        self.frames = self.frames + 1
        local wisp = EntityManager.get(self.wispId)
        if wisp then
            wisp:getTransform().position.x = 64 + math.sin(self.frames / 30) * 16
        end
        creatures.update(self.creatures)
        if not self.placesReported then
            self.placesReported = places.report()
        end
        garden.update(self.garden, time)
        scenery.update(self.scenery, time)
        scrolling.update(self.scrolling)
        machines.update(self.machines, time)
    end,
    cleanup = function(self)
        if self.quitAfter ~= nil and self.frames >= self.quitAfter then
            log.info(((("Splash: " .. tostring(self.frames)) .. " frames, update hook called ") .. tostring(self.hooked)) .. " times")
            log.info((("Splash: garden at day " .. tostring(self.garden.clock:getDay())) .. ", ") .. garden.describe(self.garden))
            log.info("Splash: " .. machines.describe(self.machines))
            audio.start("event:/UI/UI_WINDOW_CLOSE")
            isRunning = false
        end
    end
}
Splash.__index = Splash
____exports.scene = Splash
return ____exports
