--[[ Generated with https://github.com/TypeScriptToLua/TypeScriptToLua ]]
-- Lua Library inline imports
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
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["74"] = 66,["75"] = 67,["76"] = 69,["77"] = 69,["78"] = 69,["79"] = 70,["80"] = 70,["81"] = 70,["82"] = 73,["83"] = 74,["84"] = 75,["85"] = 76,["86"] = 77,["87"] = 78,["88"] = 78,["89"] = 78,["90"] = 78,["91"] = 78,["92"] = 78,["93"] = 78,["94"] = 77,["95"] = 73,["96"] = 86,["97"] = 87,["98"] = 88,["99"] = 89,["100"] = 90,["102"] = 91,["103"] = 91,["104"] = 92,["105"] = 93,["106"] = 94,["107"] = 95,["108"] = 96,["110"] = 91,["113"] = 99,["114"] = 86,["115"] = 102,["116"] = 103,["118"] = 104,["119"] = 104,["120"] = 105,["121"] = 105,["123"] = 104,["126"] = 107,["127"] = 102,["128"] = 110,["129"] = 111,["130"] = 112,["131"] = 113,["132"] = 114,["133"] = 114,["134"] = 114,["135"] = 114,["136"] = 114,["137"] = 114,["138"] = 114,["139"] = 114,["140"] = 115,["141"] = 115,["142"] = 115,["143"] = 115,["144"] = 115,["145"] = 115,["146"] = 115,["147"] = 115,["149"] = 117,["150"] = 110,["151"] = 120,["152"] = 121,["153"] = 122,["154"] = 122,["155"] = 122,["156"] = 122,["157"] = 122,["158"] = 127,["159"] = 127,["160"] = 127,["161"] = 127,["162"] = 127,["163"] = 127,["164"] = 122,["165"] = 134,["166"] = 134,["167"] = 134,["168"] = 134,["169"] = 134,["170"] = 134,["171"] = 134,["172"] = 134,["173"] = 134,["174"] = 134,["175"] = 134,["176"] = 122,["177"] = 122,["178"] = 122,["179"] = 122,["180"] = 122,["181"] = 122,["182"] = 122,["183"] = 122,["184"] = 122,["185"] = 122,["186"] = 122,["187"] = 122,["188"] = 122,["189"] = 120,["190"] = 157,["191"] = 163,["192"] = 164,["193"] = 165,["194"] = 166,["195"] = 167,["196"] = 168,["197"] = 169,["198"] = 169,["199"] = 169,["200"] = 169,["201"] = 169,["202"] = 169,["203"] = 169,["204"] = 169,["205"] = 169,["206"] = 169,["207"] = 169,["208"] = 169,["209"] = 169,["210"] = 169,["211"] = 169,["212"] = 169,["213"] = 169,["214"] = 186,["215"] = 187,["216"] = 188,["217"] = 157});
local ____exports = {}
local CampUid = 10
local CampSize = TileVector.new(16, 8)
local function id(____, prefab)
    return Prefab.getID(prefab)
end
local function tile(____, prefab)
    return Prefab.get(prefab).tile.id
end
local function stampCamp(world, data)
    local start = data.regions[data.startRegionID + 1]
    local x = start.offset.x * 192 + 88
    local y = data.surface[x + 1] - CampSize.y + 1
    return {TerraformAction.new(
        "Stamp camp",
        terraform.applyLdtkLevel,
        false,
        {
            poi = CampUid,
            poiOffset = TileVector.new(x, y)
        }
    )}
end
local function requireResources(world, data)
    local rows = data.regionSize.y
    local iron = id(nil, "material.iron_ore")
    local silver = id(nil, "material.silver_ore")
    local water = id(nil, "environment.water_wellspring")
    do
        local i = 0
        while i < #data.regions do
            local region = data.regions[i + 1]
            if region.id == data.startRegionID then
                region.requiredResources = {items = {[silver] = 2}}
            elseif region.offset.y == rows - 1 then
                region.requiredResources = {items = {[iron] = 4, [water] = 2}}
            end
            i = i + 1
        end
    end
    return {}
end
local function spreadSpawners(world, data)
    local den = id(nil, "monster.wolf_spawner")
    do
        local i = 0
        while i < #data.regions do
            if data.regions[i + 1].offset.y >= 2 then
                terraform.spreadMonsterSpawner(world, data, i, den)
            end
            i = i + 1
        end
    end
    return {}
end
local function cavernLife(world, data)
    local crystal = id(nil, "environment.crystal")
    local moss = FoliageData.get(Prefab.get("worldgen.cave_moss").foliage.id).tileID
    for c = 0, #data.caverns.caverns - 1 do
        terraform.createEntitiesInCavern(
            world,
            data,
            c,
            {crystal},
            {1},
            1
        )
        terraform.placeFoliageInCavern(
            world,
            data,
            c,
            {moss},
            {1},
            3
        )
    end
    return {}
end
function ____exports.actions()
    local stone = tile(nil, "material.stone")
    return {
        TerraformAction.new("Regions", terraform.setupRegions, false),
        TerraformAction.new("Biomes", terraform.assignRegionBiomes, false),
        TerraformAction.new("Surface", terraform.generateSurface, false),
        TerraformAction.new("Terrain", terraform.applySurfaceTerrain, false),
        TerraformAction.new("Stone", terraform.applyTileWithPerlinNoise, false, {
            tileID = stone,
            layer = TileLayerType.GROUND,
            frequency = 60,
            octaves = 3,
            threshold = 0.55
        }),
        TerraformAction.new(
            "Sand",
            terraform.applyTileWithPerlinNoise,
            false,
            {
                tileID = tile(nil, "material.sand"),
                layer = TileLayerType.BACKWALL,
                frequency = 30,
                octaves = 2,
                threshold = 0.6
            }
        ),
        TerraformAction.new("Adaptations", terraform.assignBiomeTileAdaptations, false),
        TerraformAction.new("Cavern types", terraform.assignCavernTypes, false),
        TerraformAction.new("Cave entrances", terraform.generateCaveEntrances, false),
        TerraformAction.new("Camp", stampCamp, false),
        TerraformAction.new("Required resources", requireResources, false),
        TerraformAction.new("Resources", terraform.spreadRegionResources, false),
        TerraformAction.new("Ancient tech", terraform.spreadAncientTech, false),
        TerraformAction.new("Spawners", spreadSpawners, false),
        TerraformAction.new("Cavern life", cavernLife, false),
        TerraformAction.new("Foliage", terraform.simulateFoliage, false),
        TerraformAction.new("Cleanup", terraform.cleanupRegions, false)
    }
end
function ____exports.tables(regionsX, regionsY, seed)
    local size = TileVector.new(regionsX * 192, regionsY * 192)
    local ground = TileMap.new(size, 4, 5, 6)
    local backwall = TileMap.new(size, 1, 2, 3)
    ground:initialize()
    backwall:initialize()
    local world = {size = size, map = {ground = ground, backwall = backwall}, id = 1}
    local data = {
        rng = Generator.new(seed),
        regionSize = PixelVector.new(regionsX, regionsY),
        surfaceLevel = 2 * 192 + 96,
        soilID = tile(nil, "tile.soil"),
        caveThreshold = 0.52,
        cavernThreshold = 40,
        densityMultiplier = 40,
        densityVariance = 0.2,
        nodeAmount = IntRange.new(40, 80),
        quantityBase = 300,
        quantityScale = 50,
        quantityVariance = 0.2,
        generationBase = 100,
        generationScale = 20,
        generationVariance = 0.3
    }
    world.foliage = FoliageHandler.new(ground, backwall)
    world.foliage:setGenerator(data.rng)
    return world, data
end
return ____exports
