--[[ Generated with https://github.com/TypeScriptToLua/TypeScriptToLua ]]
-- Lua Library inline imports
local function __TS__Class(self)
    local c = {prototype = {}}
    c.prototype.__index = c.prototype
    c.prototype.constructor = c
    return c
end

local function __TS__New(target, ...)
    local instance = setmetatable({}, target.prototype)
    instance:____constructor(...)
    return instance
end

local function __TS__ArrayForEach(self, callbackFn, thisArg)
    for i = 1, #self do
        callbackFn(thisArg, self[i], i - 1, self)
    end
end

local function __TS__ArrayMap(self, callbackfn, thisArg)
    local result = {}
    for i = 1, #self do
        result[i] = callbackfn(thisArg, self[i], i - 1, self)
    end
    return result
end

local function __TS__StringIncludes(self, searchString, position)
    if not position then
        position = 1
    else
        position = position + 1
    end
    local index = string.find(self, searchString, position, true)
    return index ~= nil
end

local __TS__Match = string.match

local function __TS__SourceMapTraceBack(fileName, sourceMap)
    _G.__TS__sourcemap = _G.__TS__sourcemap or ({})
    _G.__TS__sourcemap[fileName] = sourceMap
    if _G.__TS__originalTraceback == nil then
        local originalTraceback = debug.traceback
        _G.__TS__originalTraceback = originalTraceback
        debug.traceback = function(thread, message, level)
            local trace
            if thread == nil and message == nil and level == nil then
                trace = originalTraceback()
            elseif __TS__StringIncludes(_VERSION, "Lua 5.0") then
                trace = originalTraceback((("[Level " .. tostring(level)) .. "] ") .. tostring(message))
            else
                trace = originalTraceback(thread, message, level)
            end
            if type(trace) ~= "string" then
                return trace
            end
            local function replacer(____, file, srcFile, line)
                local fileSourceMap = _G.__TS__sourcemap[file]
                if fileSourceMap ~= nil and fileSourceMap[line] ~= nil then
                    local data = fileSourceMap[line]
                    if type(data) == "number" then
                        return (srcFile .. ":") .. tostring(data)
                    end
                    return (data.file .. ":") .. tostring(data.line)
                end
                return (file .. ":") .. line
            end
            local result = string.gsub(
                trace,
                "([^%s<]+)%.lua:(%d+)",
                function(file, line) return replacer(nil, file .. ".lua", file .. ".ts", line) end
            )
            local function stringReplacer(____, file, line)
                local fileSourceMap = _G.__TS__sourcemap[file]
                if fileSourceMap ~= nil and fileSourceMap[line] ~= nil then
                    local chunkName = (__TS__Match(file, "%[string \"([^\"]+)\"%]"))
                    local sourceName = string.gsub(chunkName, ".lua$", ".ts")
                    local data = fileSourceMap[line]
                    if type(data) == "number" then
                        return (sourceName .. ":") .. tostring(data)
                    end
                    return (data.file .. ":") .. tostring(data.line)
                end
                return (file .. ":") .. line
            end
            result = string.gsub(
                result,
                "(%[string \"[^\"]+\"%]):(%d+)",
                function(file, line) return stringReplacer(nil, file, line) end
            )
            return result
        end
    end
end
-- End of Lua Library inline imports
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["101"] = 10,["102"] = 11,["103"] = 13,["104"] = 14,["105"] = 15,["106"] = 15,["107"] = 15,["108"] = 15,["109"] = 15,["110"] = 15,["111"] = 15,["112"] = 16,["113"] = 17,["114"] = 18,["115"] = 19,["116"] = 36,["117"] = 37,["118"] = 38,["119"] = 38,["122"] = 40,["123"] = 36,["124"] = 43,["125"] = 43,["127"] = 48,["128"] = 49,["129"] = 43,["130"] = 44,["131"] = 45,["132"] = 44,["133"] = 62,["134"] = 63,["135"] = 64,["136"] = 65,["137"] = 66,["138"] = 67,["139"] = 68,["140"] = 69,["141"] = 70,["144"] = 71,["145"] = 72,["146"] = 73,["147"] = 74,["148"] = 74,["149"] = 74,["150"] = 74,["151"] = 75,["152"] = 68,["153"] = 77,["154"] = 62,["155"] = 81,["156"] = 82,["157"] = 83,["158"] = 84,["159"] = 85,["160"] = 85,["163"] = 82,["164"] = 88,["165"] = 81,["166"] = 91,["167"] = 92,["168"] = 93,["169"] = 94,["170"] = 96,["171"] = 96,["172"] = 96,["173"] = 97,["174"] = 96,["175"] = 96,["176"] = 99,["177"] = 100,["178"] = 101,["179"] = 102,["180"] = 103,["181"] = 104,["183"] = 106,["184"] = 99,["185"] = 108,["187"] = 91,["188"] = 112,["189"] = 113,["190"] = 114,["191"] = 114,["192"] = 114,["193"] = 114,["194"] = 114,["195"] = 112,["196"] = 123,["197"] = 124,["198"] = 124,["199"] = 125,["200"] = 125,["201"] = 125,["202"] = 126,["203"] = 126,["204"] = 126,["205"] = 126,["206"] = 130,["208"] = 131,["209"] = 131,["210"] = 132,["212"] = 133,["213"] = 133,["214"] = 134,["215"] = 134,["217"] = 133,["220"] = 131,["223"] = 137,["224"] = 138,["225"] = 139,["226"] = 140,["227"] = 141,["228"] = 142,["229"] = 143,["230"] = 143,["234"] = 146,["235"] = 147,["236"] = 148,["237"] = 149,["238"] = 149,["242"] = 152,["243"] = 153,["244"] = 154,["245"] = 155,["246"] = 156,["247"] = 156,["251"] = 159,["252"] = 123,["253"] = 166,["254"] = 167,["255"] = 167,["256"] = 167,["258"] = 167,["260"] = 167,["261"] = 168,["262"] = 168,["264"] = 169,["265"] = 170,["266"] = 171,["267"] = 172,["268"] = 166,["269"] = 176,["270"] = 177,["271"] = 177,["272"] = 177,["273"] = 178,["274"] = 178,["275"] = 178,["276"] = 178,["277"] = 178,["278"] = 176,["279"] = 181,["280"] = 182,["281"] = 183,["282"] = 184,["283"] = 184,["287"] = 187,["288"] = 181,["289"] = 190,["290"] = 191,["291"] = 192,["292"] = 193,["293"] = 194,["294"] = 195,["295"] = 196,["296"] = 190,["297"] = 199,["298"] = 200,["299"] = 201,["300"] = 202,["301"] = 203,["302"] = 203,["307"] = 207,["308"] = 208,["311"] = 209,["312"] = 210,["313"] = 211,["314"] = 212,["317"] = 215,["318"] = 216,["319"] = 216,["320"] = 216,["321"] = 216,["322"] = 217,["323"] = 221,["324"] = 222,["325"] = 223,["326"] = 199,["327"] = 226,["328"] = 227,["329"] = 226,["330"] = 231});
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
