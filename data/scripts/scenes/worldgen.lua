local ____lualib = require("lualib_bundle")
local __TS__Class = ____lualib.__TS__Class
local __TS__New = ____lualib.__TS__New
local __TS__ArrayForEach = ____lualib.__TS__ArrayForEach
local __TS__ArrayMap = ____lualib.__TS__ArrayMap
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["9"] = 10,["10"] = 11,["11"] = 13,["12"] = 14,["13"] = 15,["14"] = 15,["15"] = 15,["16"] = 15,["17"] = 15,["18"] = 15,["19"] = 15,["20"] = 16,["21"] = 17,["22"] = 18,["23"] = 19,["24"] = 36,["25"] = 37,["26"] = 38,["27"] = 38,["30"] = 40,["31"] = 36,["32"] = 43,["33"] = 43,["35"] = 48,["36"] = 49,["37"] = 43,["38"] = 44,["39"] = 45,["40"] = 44,["41"] = 62,["42"] = 63,["43"] = 64,["44"] = 65,["45"] = 66,["46"] = 67,["47"] = 68,["48"] = 69,["49"] = 70,["52"] = 71,["53"] = 72,["54"] = 73,["55"] = 74,["56"] = 74,["57"] = 74,["58"] = 74,["59"] = 75,["60"] = 68,["61"] = 77,["62"] = 62,["63"] = 81,["64"] = 82,["65"] = 83,["66"] = 84,["67"] = 85,["68"] = 85,["71"] = 82,["72"] = 88,["73"] = 81,["74"] = 91,["75"] = 92,["76"] = 93,["77"] = 94,["78"] = 96,["79"] = 96,["80"] = 96,["81"] = 97,["82"] = 96,["83"] = 96,["84"] = 99,["85"] = 100,["86"] = 101,["87"] = 102,["88"] = 103,["89"] = 104,["91"] = 106,["92"] = 99,["93"] = 108,["95"] = 91,["96"] = 112,["97"] = 113,["98"] = 114,["99"] = 114,["100"] = 114,["101"] = 114,["102"] = 114,["103"] = 112,["104"] = 123,["105"] = 124,["106"] = 124,["107"] = 125,["108"] = 125,["109"] = 125,["110"] = 126,["111"] = 126,["112"] = 126,["113"] = 126,["114"] = 130,["116"] = 131,["117"] = 131,["118"] = 132,["120"] = 133,["121"] = 133,["122"] = 134,["123"] = 134,["125"] = 133,["128"] = 131,["131"] = 137,["132"] = 138,["133"] = 139,["134"] = 140,["135"] = 141,["136"] = 142,["137"] = 143,["138"] = 143,["142"] = 146,["143"] = 147,["144"] = 148,["145"] = 149,["146"] = 149,["150"] = 152,["151"] = 153,["152"] = 154,["153"] = 155,["154"] = 156,["155"] = 156,["159"] = 159,["160"] = 123,["161"] = 166,["162"] = 167,["163"] = 167,["164"] = 167,["166"] = 167,["168"] = 167,["169"] = 168,["170"] = 168,["172"] = 169,["173"] = 170,["174"] = 171,["175"] = 172,["176"] = 166,["177"] = 176,["178"] = 177,["179"] = 177,["180"] = 177,["181"] = 178,["182"] = 178,["183"] = 178,["184"] = 178,["185"] = 178,["186"] = 176,["187"] = 181,["188"] = 182,["189"] = 183,["190"] = 184,["191"] = 184,["195"] = 187,["196"] = 181,["197"] = 190,["198"] = 191,["199"] = 192,["200"] = 193,["201"] = 194,["202"] = 195,["203"] = 196,["204"] = 190,["205"] = 199,["206"] = 200,["207"] = 201,["208"] = 202,["209"] = 203,["210"] = 203,["215"] = 207,["216"] = 208,["219"] = 209,["220"] = 210,["221"] = 211,["222"] = 212,["225"] = 215,["226"] = 216,["227"] = 216,["228"] = 216,["229"] = 216,["230"] = 217,["231"] = 221,["232"] = 222,["233"] = 223,["234"] = 199,["235"] = 226,["236"] = 227,["237"] = 226,["238"] = 231});
local ____exports = {}
local sample = require("worldgen.sample")
local Architect = require("worldgen.architect")
local RegionsX = 13
local RegionsY = 4
local Columns = {
    0,
    624,
    1248,
    1872,
    2495
}
local CampUid = 10
local InputId = 2
local Speed = 24
local Moves = {{x = -1, y = 0, keys = {"KEY_LEFT", "KEY_A"}}, {x = 1, y = 0, keys = {"KEY_RIGHT", "KEY_D"}}, {x = 0, y = -1, keys = {"KEY_UP", "KEY_W"}}, {x = 0, y = 1, keys = {"KEY_DOWN", "KEY_S"}}}
local function surfaceRow(self, map, x)
    for y = 0, map.height - 1 do
        if map:isSolid(TileVector.new(x, y)) then
            return y
        end
    end
    return -1
end
local WorldGen = __TS__Class()
WorldGen.name = "WorldGen"
function WorldGen.prototype.____constructor(self)
    self.frames = 0
    self.shown = 0
end
function WorldGen.create()
    return __TS__New(WorldGen)
end
function WorldGen.prototype.addProgressLayer(self)
    local font = resource.load(ResourceType.Font, "fonts/DejaVuSans.ttf")
    local text = Text.new()
    text.handle = font
    text.size = 24
    text.color = Color.new(240, 230, 250, 255)
    local function draw(renderer, layer, area)
        local details = self.details
        if details == nil or self.done then
            return
        end
        self.shown = self.shown + 1
        local progress = math.floor(details.progress * 100)
        text.value = ((("Generating the world: " .. tostring(progress)) .. " % (") .. tostring(details.isCompleted and "done" or details.status)) .. ")"
        text.position = PixelVector.new(
            math.floor(area.x + 24),
            math.floor(area.y + 24)
        )
        renderer:draw(text)
    end
    return Renderer.addLayer(20, RenderPassTypes.UI, draw)
end
function WorldGen.prototype.addEntityLayer(self)
    local function draw(renderer)
        for ____, id in ipairs(architect.placed) do
            local entity = EntityManager.get(id)
            if entity and entity.render and entity.transform then
                renderer:draw(entity.transform, entity.render)
            end
        end
    end
    return Renderer.addLayer(8, RenderPassTypes.Main, draw)
end
function WorldGen.prototype.bindCamera(self)
    local input = InputManager.create(InputId)
    for ____, move in ipairs(Moves) do
        local action = input:create()
        __TS__ArrayForEach(
            move.keys,
            function(____, key, i)
                action.inputs[i + 1] = KeyInput.new(Keyboard[key], KeyModifier.MOD_NONE)
            end
        )
        local function held()
            local camera = self.camera
            if camera then
                camera.x = camera.x + move.x * Speed
                camera.y = camera.y + move.y * Speed
                self:aim(camera)
            end
            return true
        end
        action.whilePressed:listen(held)
    end
end
function WorldGen.prototype.aim(self, camera)
    local size = Renderer.getSize()
    Renderer.setCamera(
        Rect.new(camera.x - size.x / 2, camera.y - size.y / 2, size.x, size.y),
        1,
        Rect.new(0, 0, RegionsX * 192 * 16, RegionsY * 192 * 16)
    )
end
function WorldGen.prototype.census(self)
    local world = self.world
    local data = self.data
    local ____world_map_0 = world.map
    local ground = ____world_map_0.ground
    local backwall = ____world_map_0.backwall
    local ores = {
        [Prefab.get("material.iron_ore").tile.id] = true,
        [Prefab.get("material.silver_ore").tile.id] = true
    }
    local oreCells = 0
    do
        local i = 0
        while i < #data.resourceNodes do
            local tiles = data.resourceNodes[i + 1].tiles
            do
                local j = 0
                while j < #tiles do
                    if ores[backwall:get(tiles[j + 1]).id] then
                        oreCells = oreCells + 1
                    end
                    j = j + 1
                end
            end
            i = i + 1
        end
    end
    local wellsprings = 0
    local entities = 0
    for ____, id in ipairs(architect.placed) do
        local entity = EntityManager.get(id)
        if entity then
            entities = entities + 1
            if entity.wellspring then
                wellsprings = wellsprings + 1
            end
        end
    end
    local foliage = 0
    for y = 0, ground.height - 1, 4 do
        for x = 0, ground.width - 1, 4 do
            if ground:get(TileVector.new(x, y)).foliage ~= 0 then
                foliage = foliage + 1
            end
        end
    end
    local stone = Prefab.get("tiles.stone").tile.id
    local camp = 0
    for y = 0, 7 do
        for x = 0, 15 do
            if ground:get(TileVector.new(self.campAt.x + x, self.campAt.y + y)).id == stone then
                camp = camp + 1
            end
        end
    end
    return ((((((tostring(oreCells) .. " ore cells in ") .. tostring(#data.resourceNodes)) .. " veins, ") .. tostring(wellsprings)) .. " wellsprings, ") .. ((tostring(entities) .. " entities, ") .. tostring(foliage)) .. " sampled foliage cells, ") .. ((((("camp at (" .. tostring(self.campAt.x)) .. ", ") .. tostring(self.campAt.y)) .. ") with ") .. tostring(camp)) .. " tiles"
end
function WorldGen.prototype.activate(self)
    local ____settings_hasEntry_result_1
    if settings.hasEntry("WorldSeed") then
        ____settings_hasEntry_result_1 = settings.getInt("WorldSeed")
    else
        ____settings_hasEntry_result_1 = 1234
    end
    self.seed = ____settings_hasEntry_result_1
    if settings.hasEntry("QuitAfterFrames") then
        self.quitAfter = settings.getInt("QuitAfterFrames")
    end
    Architect.install()
    self.layer = self:addProgressLayer()
    self:bindCamera()
    log.info((((("Worldgen: generating a world of " .. tostring(RegionsX)) .. " x ") .. tostring(RegionsY)) .. " regions from seed ") .. tostring(self.seed))
end
function WorldGen.prototype.start(self)
    local ____temp_2 = {sample.tables(RegionsX, RegionsY, self.seed)}
    self.world = ____temp_2[1]
    self.data = ____temp_2[2]
    self.generator = WorldGenerator.new(
        self.world,
        self.data,
        sample.actions()
    )
end
function WorldGen.prototype.update(self, time)
    self.frames = self.frames + 1
    if self.generator == nil then
        if #pois.getWorlds() > 0 and pois.getPOI(CampUid) ~= nil then
            self:start()
        end
        return
    end
    self.details = self.generator:getDetails()
end
function WorldGen.prototype.show(self)
    local world = self.world
    TileMapManager.add(world.map.backwall)
    TileMapManager.add(world.map.ground)
    self.entityLayer = self:addEntityLayer()
    self.camera = {x = (self.campAt.x + 8) * 16, y = (self.campAt.y + 4) * 16}
    self:aim(self.camera)
end
function WorldGen.prototype.cleanup(self)
    if self.done then
        if self.quitAfter ~= nil then
            self.quitAfter = self.quitAfter - 1
            if self.quitAfter <= 0 then
                isRunning = false
            end
        end
        return
    end
    local details = self.details
    if details == nil or not (details.isCompleted or details.failed) then
        return
    end
    self.done = true
    if details.failed then
        log.fail("Worldgen: the generation failed: " .. tostring(details.error))
        isRunning = false
        return
    end
    self.generator:finalize()
    local rows = __TS__ArrayMap(
        Columns,
        function(____, x) return surfaceRow(nil, self.world.map.ground, x) end
    )
    log.info((((((("Worldgen: seed " .. tostring(self.seed)) .. " generated in ") .. tostring(self.frames)) .. " frames, progress drawn ") .. tostring(self.shown)) .. " times, ") .. "surface rows " .. table.concat(rows, " "))
    self.campAt = self.data.poiOffset
    log.info("Worldgen: populated with " .. self:census())
    self:show()
end
function WorldGen.prototype.deactivate(self)
    InputManager.destroy(InputId)
end
____exports.scene = WorldGen
return ____exports
