local ____lualib = require("lualib_bundle")
local __TS__ArrayForEach = ____lualib.__TS__ArrayForEach
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["6"] = 13,["7"] = 14,["8"] = 15,["9"] = 16,["10"] = 17,["11"] = 18,["12"] = 19,["13"] = 20,["14"] = 21,["15"] = 22,["16"] = 23,["17"] = 24,["18"] = 51,["19"] = 52,["20"] = 58,["21"] = 60,["22"] = 61,["23"] = 62,["24"] = 63,["25"] = 64,["26"] = 64,["29"] = 66,["30"] = 60,["31"] = 71,["32"] = 71,["33"] = 71,["34"] = 74,["35"] = 75,["36"] = 71,["37"] = 80,["38"] = 81,["39"] = 82,["40"] = 83,["41"] = 84,["42"] = 85,["43"] = 85,["44"] = 85,["45"] = 86,["46"] = 85,["47"] = 85,["48"] = 88,["49"] = 89,["50"] = 89,["51"] = 90,["52"] = 90,["53"] = 91,["54"] = 88,["55"] = 93,["56"] = 94,["57"] = 95,["59"] = 97,["60"] = 93,["62"] = 71,["63"] = 102,["64"] = 103,["65"] = 103,["67"] = 105,["69"] = 106,["70"] = 106,["71"] = 106,["72"] = 106,["75"] = 107,["76"] = 108,["77"] = 109,["78"] = 110,["79"] = 112,["80"] = 113,["81"] = 114,["82"] = 115,["83"] = 115,["84"] = 115,["85"] = 115,["86"] = 116,["87"] = 117,["88"] = 119,["89"] = 120,["90"] = 119,["91"] = 122,["92"] = 123,["93"] = 127,["94"] = 128,["95"] = 129,["96"] = 130,["97"] = 131,["98"] = 132,["99"] = 133,["100"] = 134,["101"] = 135,["102"] = 136,["103"] = 137,["104"] = 138,["105"] = 137,["106"] = 71,["107"] = 144,["108"] = 145,["109"] = 146,["110"] = 147,["111"] = 147,["112"] = 147,["113"] = 147,["114"] = 147,["115"] = 149,["116"] = 149,["117"] = 149,["118"] = 149,["119"] = 149,["121"] = 151,["122"] = 151,["124"] = 152,["125"] = 152,["127"] = 71,["128"] = 155,["129"] = 156,["130"] = 157,["131"] = 158,["132"] = 71,["133"] = 161,["134"] = 162,["135"] = 163,["136"] = 164,["137"] = 164,["139"] = 165,["140"] = 166,["141"] = 166,["143"] = 167,["144"] = 168,["145"] = 169,["146"] = 170,["147"] = 71,["148"] = 174,["149"] = 175,["150"] = 176,["151"] = 177,["152"] = 178,["153"] = 179,["154"] = 180,["156"] = 71,["157"] = 71,["158"] = 184,["159"] = 186});
local ____exports = {}
local showcase = require("render.showcase")
local creatures = require("game.creatures")
local garden = require("game.garden")
local inventories = require("game.inventories")
local machines = require("game.machines")
local patrol = require("game.patrol")
local places = require("game.places")
local scenery = require("game.scenery")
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
        local out = WriteStream.new()
        out:writeHandles()
        EntityManager.serialize(out)
        file.save("saves/splash.sav", out)
        local back = file.load("saves/splash.sav")
        back:readHandles()
        EntityManager.deserialize(back)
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
