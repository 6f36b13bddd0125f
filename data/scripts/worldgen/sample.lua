local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 66,["6"] = 67,["7"] = 69,["8"] = 69,["9"] = 69,["10"] = 70,["11"] = 70,["12"] = 70,["13"] = 75,["14"] = 76,["15"] = 77,["16"] = 78,["18"] = 79,["19"] = 79,["20"] = 79,["21"] = 79,["24"] = 80,["25"] = 81,["26"] = 82,["27"] = 82,["28"] = 82,["29"] = 82,["30"] = 82,["31"] = 82,["32"] = 82,["33"] = 81,["34"] = 75,["35"] = 90,["36"] = 91,["37"] = 92,["38"] = 93,["39"] = 94,["41"] = 95,["42"] = 95,["43"] = 96,["44"] = 97,["45"] = 98,["46"] = 99,["47"] = 100,["49"] = 95,["52"] = 103,["53"] = 90,["54"] = 106,["55"] = 107,["57"] = 108,["58"] = 108,["59"] = 109,["60"] = 109,["62"] = 108,["65"] = 111,["66"] = 106,["67"] = 114,["68"] = 115,["69"] = 116,["70"] = 117,["71"] = 118,["72"] = 118,["73"] = 118,["74"] = 118,["75"] = 118,["76"] = 118,["77"] = 118,["78"] = 118,["79"] = 119,["80"] = 119,["81"] = 119,["82"] = 119,["83"] = 119,["84"] = 119,["85"] = 119,["86"] = 119,["88"] = 121,["89"] = 114,["90"] = 124,["91"] = 125,["92"] = 126,["93"] = 126,["94"] = 126,["95"] = 126,["96"] = 126,["97"] = 131,["98"] = 131,["99"] = 131,["100"] = 131,["101"] = 131,["102"] = 131,["103"] = 126,["104"] = 138,["105"] = 138,["106"] = 138,["107"] = 138,["108"] = 138,["109"] = 138,["110"] = 138,["111"] = 138,["112"] = 138,["113"] = 138,["114"] = 138,["115"] = 126,["116"] = 126,["117"] = 126,["118"] = 126,["119"] = 126,["120"] = 126,["121"] = 126,["122"] = 126,["123"] = 126,["124"] = 126,["125"] = 126,["126"] = 126,["127"] = 126,["128"] = 124,["129"] = 161,["130"] = 167,["131"] = 168,["132"] = 169,["133"] = 170,["134"] = 171,["135"] = 172,["136"] = 173,["137"] = 173,["138"] = 173,["139"] = 173,["140"] = 173,["141"] = 173,["142"] = 173,["143"] = 173,["144"] = 173,["145"] = 173,["146"] = 173,["147"] = 173,["148"] = 173,["149"] = 173,["150"] = 173,["151"] = 173,["152"] = 173,["153"] = 190,["154"] = 191,["155"] = 192,["156"] = 161});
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
    local floor = data.surface[x + 1]
    do
        local column = x + 1
        while column < x + CampSize.x do
            floor = math.max(floor, data.surface[column + 1])
            column = column + 1
        end
    end
    local y = floor - CampSize.y + 1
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
