local ____lualib = require("lualib_bundle")
local __TS__ArrayForEach = ____lualib.__TS__ArrayForEach
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["6"] = 13,["7"] = 14,["8"] = 15,["9"] = 16,["10"] = 17,["11"] = 18,["12"] = 19,["13"] = 20,["14"] = 21,["15"] = 22,["16"] = 23,["17"] = 24,["18"] = 25,["19"] = 52,["20"] = 53,["21"] = 59,["22"] = 60,["23"] = 62,["24"] = 63,["25"] = 64,["26"] = 65,["27"] = 66,["28"] = 66,["31"] = 68,["32"] = 62,["33"] = 73,["34"] = 73,["35"] = 73,["36"] = 76,["37"] = 77,["38"] = 73,["39"] = 82,["40"] = 83,["41"] = 84,["42"] = 85,["43"] = 86,["44"] = 87,["45"] = 87,["46"] = 87,["47"] = 88,["48"] = 87,["49"] = 87,["50"] = 90,["51"] = 91,["52"] = 91,["53"] = 92,["54"] = 92,["55"] = 93,["56"] = 90,["57"] = 95,["58"] = 96,["59"] = 97,["61"] = 99,["62"] = 95,["64"] = 73,["65"] = 104,["66"] = 105,["67"] = 105,["69"] = 107,["71"] = 108,["72"] = 108,["73"] = 108,["74"] = 108,["77"] = 109,["78"] = 110,["79"] = 110,["80"] = 110,["81"] = 110,["82"] = 111,["83"] = 112,["84"] = 114,["85"] = 115,["86"] = 114,["87"] = 118,["88"] = 119,["89"] = 119,["90"] = 119,["91"] = 119,["92"] = 119,["93"] = 120,["94"] = 121,["95"] = 125,["96"] = 126,["97"] = 127,["98"] = 128,["99"] = 129,["100"] = 130,["101"] = 131,["102"] = 132,["103"] = 133,["104"] = 134,["105"] = 135,["106"] = 136,["107"] = 135,["108"] = 73,["109"] = 142,["110"] = 143,["111"] = 144,["112"] = 145,["113"] = 145,["114"] = 145,["115"] = 145,["116"] = 145,["117"] = 147,["118"] = 147,["119"] = 147,["120"] = 147,["121"] = 147,["123"] = 149,["124"] = 149,["126"] = 150,["127"] = 150,["129"] = 73,["130"] = 153,["131"] = 154,["132"] = 155,["133"] = 156,["134"] = 157,["135"] = 73,["136"] = 160,["137"] = 161,["138"] = 162,["139"] = 163,["140"] = 163,["142"] = 164,["143"] = 165,["144"] = 165,["146"] = 166,["147"] = 167,["148"] = 168,["149"] = 169,["150"] = 73,["151"] = 173,["152"] = 174,["153"] = 175,["154"] = 176,["155"] = 177,["156"] = 178,["157"] = 179,["159"] = 73,["160"] = 73,["161"] = 183,["162"] = 185});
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
        local size = Renderer.getSize()
        Renderer.setCamera(
            Rect.new(0, 0, size.x, size.y),
            1,
            Rect.new(0, 0, size.x, size.y)
        )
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
