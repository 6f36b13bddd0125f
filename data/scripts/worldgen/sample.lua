local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 66,["6"] = 67,["7"] = 69,["8"] = 69,["9"] = 69,["10"] = 70,["11"] = 70,["12"] = 70,["13"] = 73,["14"] = 74,["15"] = 75,["16"] = 76,["17"] = 77,["18"] = 78,["19"] = 78,["20"] = 78,["21"] = 78,["22"] = 78,["23"] = 78,["24"] = 78,["25"] = 77,["26"] = 73,["27"] = 86,["28"] = 87,["29"] = 88,["30"] = 89,["31"] = 90,["33"] = 91,["34"] = 91,["35"] = 92,["36"] = 93,["37"] = 94,["38"] = 95,["39"] = 96,["41"] = 91,["44"] = 99,["45"] = 86,["46"] = 102,["47"] = 103,["49"] = 104,["50"] = 104,["51"] = 105,["52"] = 105,["54"] = 104,["57"] = 107,["58"] = 102,["59"] = 110,["60"] = 111,["61"] = 112,["62"] = 113,["63"] = 114,["64"] = 114,["65"] = 114,["66"] = 114,["67"] = 114,["68"] = 114,["69"] = 114,["70"] = 114,["71"] = 115,["72"] = 115,["73"] = 115,["74"] = 115,["75"] = 115,["76"] = 115,["77"] = 115,["78"] = 115,["80"] = 117,["81"] = 110,["82"] = 120,["83"] = 121,["84"] = 122,["85"] = 122,["86"] = 122,["87"] = 122,["88"] = 122,["89"] = 127,["90"] = 127,["91"] = 127,["92"] = 127,["93"] = 127,["94"] = 127,["95"] = 122,["96"] = 134,["97"] = 134,["98"] = 134,["99"] = 134,["100"] = 134,["101"] = 134,["102"] = 134,["103"] = 134,["104"] = 134,["105"] = 134,["106"] = 134,["107"] = 122,["108"] = 122,["109"] = 122,["110"] = 122,["111"] = 122,["112"] = 122,["113"] = 122,["114"] = 122,["115"] = 122,["116"] = 122,["117"] = 122,["118"] = 122,["119"] = 122,["120"] = 120,["121"] = 157,["122"] = 163,["123"] = 164,["124"] = 165,["125"] = 166,["126"] = 167,["127"] = 168,["128"] = 169,["129"] = 169,["130"] = 169,["131"] = 169,["132"] = 169,["133"] = 169,["134"] = 169,["135"] = 169,["136"] = 169,["137"] = 169,["138"] = 169,["139"] = 169,["140"] = 169,["141"] = 169,["142"] = 169,["143"] = 169,["144"] = 169,["145"] = 186,["146"] = 187,["147"] = 188,["148"] = 157});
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
