local ____lualib = require("lualib_bundle")
local __TS__ArrayForEach = ____lualib.__TS__ArrayForEach
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["6"] = 13,["7"] = 14,["8"] = 15,["9"] = 16,["10"] = 17,["11"] = 18,["12"] = 19,["13"] = 20,["14"] = 21,["15"] = 22,["16"] = 23,["17"] = 24,["18"] = 25,["19"] = 52,["20"] = 53,["21"] = 59,["22"] = 61,["23"] = 62,["24"] = 63,["25"] = 64,["26"] = 65,["27"] = 65,["30"] = 67,["31"] = 61,["32"] = 72,["33"] = 72,["34"] = 72,["35"] = 75,["36"] = 76,["37"] = 72,["38"] = 81,["39"] = 82,["40"] = 83,["41"] = 84,["42"] = 85,["43"] = 86,["44"] = 86,["45"] = 86,["46"] = 87,["47"] = 86,["48"] = 86,["49"] = 89,["50"] = 90,["51"] = 90,["52"] = 91,["53"] = 91,["54"] = 92,["55"] = 89,["56"] = 94,["57"] = 95,["58"] = 96,["60"] = 98,["61"] = 94,["63"] = 72,["64"] = 103,["65"] = 104,["66"] = 104,["68"] = 106,["70"] = 107,["71"] = 107,["72"] = 107,["73"] = 107,["76"] = 108,["77"] = 109,["78"] = 109,["79"] = 109,["80"] = 109,["81"] = 110,["82"] = 111,["83"] = 113,["84"] = 114,["85"] = 113,["86"] = 116,["87"] = 117,["88"] = 121,["89"] = 122,["90"] = 123,["91"] = 124,["92"] = 125,["93"] = 126,["94"] = 127,["95"] = 128,["96"] = 129,["97"] = 130,["98"] = 131,["99"] = 132,["100"] = 131,["101"] = 72,["102"] = 138,["103"] = 139,["104"] = 140,["105"] = 141,["106"] = 141,["107"] = 141,["108"] = 141,["109"] = 141,["110"] = 143,["111"] = 143,["112"] = 143,["113"] = 143,["114"] = 143,["116"] = 145,["117"] = 145,["119"] = 146,["120"] = 146,["122"] = 72,["123"] = 149,["124"] = 150,["125"] = 151,["126"] = 152,["127"] = 72,["128"] = 155,["129"] = 156,["130"] = 157,["131"] = 158,["132"] = 158,["134"] = 159,["135"] = 160,["136"] = 160,["138"] = 161,["139"] = 162,["140"] = 163,["141"] = 164,["142"] = 72,["143"] = 168,["144"] = 169,["145"] = 170,["146"] = 171,["147"] = 172,["148"] = 173,["149"] = 174,["151"] = 72,["152"] = 72,["153"] = 178,["154"] = 180});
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
        self.layer = showcase.add(10)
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
