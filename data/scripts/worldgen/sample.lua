local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 66,["6"] = 67,["7"] = 69,["8"] = 69,["9"] = 69,["10"] = 70,["11"] = 70,["12"] = 70,["16"] = 77,["17"] = 78,["19"] = 79,["20"] = 79,["22"] = 80,["23"] = 80,["24"] = 81,["25"] = 81,["26"] = 81,["27"] = 81,["28"] = 81,["29"] = 80,["32"] = 79,["35"] = 77,["36"] = 89,["37"] = 90,["38"] = 91,["39"] = 92,["41"] = 93,["42"] = 93,["43"] = 93,["44"] = 93,["47"] = 94,["48"] = 95,["49"] = 96,["50"] = 97,["51"] = 95,["52"] = 99,["53"] = 100,["54"] = 100,["55"] = 100,["56"] = 100,["57"] = 100,["58"] = 100,["59"] = 100,["60"] = 100,["61"] = 99,["62"] = 99,["63"] = 99,["64"] = 89,["65"] = 109,["66"] = 110,["67"] = 111,["68"] = 112,["69"] = 113,["71"] = 114,["72"] = 114,["73"] = 115,["74"] = 116,["75"] = 117,["76"] = 118,["77"] = 119,["79"] = 114,["82"] = 122,["83"] = 109,["84"] = 125,["85"] = 126,["87"] = 127,["88"] = 127,["89"] = 128,["90"] = 128,["92"] = 127,["95"] = 130,["96"] = 125,["97"] = 133,["98"] = 134,["99"] = 135,["100"] = 136,["101"] = 137,["102"] = 137,["103"] = 137,["104"] = 137,["105"] = 137,["106"] = 137,["107"] = 137,["108"] = 137,["109"] = 138,["110"] = 138,["111"] = 138,["112"] = 138,["113"] = 138,["114"] = 138,["115"] = 138,["116"] = 138,["118"] = 140,["119"] = 133,["120"] = 143,["121"] = 144,["122"] = 145,["123"] = 145,["124"] = 145,["125"] = 145,["126"] = 145,["127"] = 150,["128"] = 150,["129"] = 150,["130"] = 150,["131"] = 150,["132"] = 150,["133"] = 145,["134"] = 157,["135"] = 157,["136"] = 157,["137"] = 157,["138"] = 157,["139"] = 157,["140"] = 157,["141"] = 157,["142"] = 157,["143"] = 157,["144"] = 157,["145"] = 145,["146"] = 145,["147"] = 145,["148"] = 145,["149"] = 145,["150"] = 145,["151"] = 145,["152"] = 145,["153"] = 145,["154"] = 145,["155"] = 145,["156"] = 145,["157"] = 145,["158"] = 143,["159"] = 180,["160"] = 186,["161"] = 187,["162"] = 188,["163"] = 189,["164"] = 190,["165"] = 191,["166"] = 192,["167"] = 192,["168"] = 192,["169"] = 192,["170"] = 192,["171"] = 192,["172"] = 192,["173"] = 192,["174"] = 192,["175"] = 192,["176"] = 192,["177"] = 192,["178"] = 192,["179"] = 192,["180"] = 192,["181"] = 192,["182"] = 192,["183"] = 209,["184"] = 210,["185"] = 211,["186"] = 180});
local ____exports = {}
local CampUid = 10
local CampSize = TileVector.new(16, 8)
local function id(____, prefab)
    return Prefab.getID(prefab)
end
local function tile(____, prefab)
    return Prefab.get(prefab).tile.id
end
--- Fills the empty cells under row `row` of the columns x .. x + width - 1 with the camp's stone,
-- each column down to its ground (at most 40 rows), so that what stands on the row stands on
-- the ground.
function ____exports.footing(ground, x, width, row)
    local stone = tile(nil, "tiles.stone")
    do
        local column = x
        while column < x + width do
            do
                local below = row + 1
                while below <= row + 40 and ground:isEmpty(TileVector.new(column, below)) do
                    ground:set(
                        TileVector.new(column, below),
                        stone,
                        1
                    )
                    below = below + 1
                end
            end
            column = column + 1
        end
    end
end
local function stampCamp(world, data)
    local start = data.regions[data.startRegionID + 1]
    local x = start.offset.x * 192 + 88
    local floor = data.surface[x + 1]
    do
        local column = x + 1
        while column < x + CampSize.x do
            floor = math.max(floor, data.surface[column + 1])
            column = column + 1
        end
    end
    local y = floor - CampSize.y + 1
    local function campFooting(stamped)
        ____exports.footing(stamped.map.ground, x, CampSize.x, floor)
        return {}
    end
    return {
        TerraformAction.new(
            "Stamp camp",
            terraform.applyLdtkLevel,
            false,
            {
                poi = CampUid,
                poiOffset = TileVector.new(x, y)
            }
        ),
        TerraformAction.new("Camp footing", campFooting, false)
    }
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
