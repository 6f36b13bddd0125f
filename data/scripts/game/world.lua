local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 14,["6"] = 15,["7"] = 16,["8"] = 18,["9"] = 19,["10"] = 18,["11"] = 22,["13"] = 23,["14"] = 23,["15"] = 24,["16"] = 24,["17"] = 24,["18"] = 24,["19"] = 24,["21"] = 25,["22"] = 25,["23"] = 25,["24"] = 25,["25"] = 25,["26"] = 25,["27"] = 25,["28"] = 25,["31"] = 23,["35"] = 27,["36"] = 27,["37"] = 27,["38"] = 27,["39"] = 27,["40"] = 27,["41"] = 27,["42"] = 27,["46"] = 28,["47"] = 28,["48"] = 28,["49"] = 28,["50"] = 28,["51"] = 28,["52"] = 28,["53"] = 28,["56"] = 29,["57"] = 22,["58"] = 33,["59"] = 34,["60"] = 35,["61"] = 36,["62"] = 36,["63"] = 36,["64"] = 36,["65"] = 36,["66"] = 36,["67"] = 37,["68"] = 38,["69"] = 40,["70"] = 41,["71"] = 42,["72"] = 43,["73"] = 45,["74"] = 45,["75"] = 45,["76"] = 45,["77"] = 45,["78"] = 45,["79"] = 46,["80"] = 47,["81"] = 48,["82"] = 49,["83"] = 49,["85"] = 50,["86"] = 51,["87"] = 52,["88"] = 33,["89"] = 57,["90"] = 58,["91"] = 58,["92"] = 58,["93"] = 58,["94"] = 59,["95"] = 60,["96"] = 61,["97"] = 62,["98"] = 63,["99"] = 63,["100"] = 63,["101"] = 63,["102"] = 64,["103"] = 65,["104"] = 65,["105"] = 65,["106"] = 65,["107"] = 65,["109"] = 63,["110"] = 63,["111"] = 67,["112"] = 57,["113"] = 71,["114"] = 72,["115"] = 73,["116"] = 74,["117"] = 75,["118"] = 76,["119"] = 77,["121"] = 71});
local ____exports = {}
local Width = 64
local Height = 32
local FloorRow = 26
local function at(x, y)
    return TileVector.new(x, y)
end
local function build(map, stone, moss)
    do
        local x = 0
        while x < Width do
            map:set(
                at(x, FloorRow),
                moss,
                1
            )
            do
                local y = FloorRow + 1
                while y < Height do
                    map:set(
                        at(x, y),
                        stone,
                        1
                    )
                    y = y + 1
                end
            end
            x = x + 1
        end
    end
    do
        local x = 12
        while x <= 17 do
            map:set(
                at(x, 20),
                stone,
                1
            )
            x = x + 1
        end
    end
    do
        local x = 30
        while x <= 33 do
            map:set(
                at(x, 23),
                moss,
                1
            )
            x = x + 1
        end
    end
    map:destroy(at(40, FloorRow))
end
function ____exports.create(layer)
    local stone = Prefab.get("tiles.stone").tile.id
    local moss = Prefab.get("tiles.moss").tile.id
    local built = TileMap.new(
        at(Width, Height),
        layer,
        layer + 1,
        layer + 2
    )
    built:initialize()
    build(built, stone, moss)
    local out = WriteStream.new()
    out:writeHandles()
    built:serialize(out)
    file.save("saves/world.sav", out)
    local map = TileMap.new(
        at(Width, Height),
        layer,
        layer + 1,
        layer + 2
    )
    map:initialize()
    local input = file.load("saves/world.sav")
    input:readHandles()
    if not map:deserialize(input) then
        log.fail("World: saves/world.sav did not load")
    end
    log.info((("World: tile map loaded, floor at row " .. tostring(FloorRow)) .. ", hole open: ") .. tostring(map:isEmpty(at(40, FloorRow))))
    TileMapManager.add(map)
    return map
end
function ____exports.drop(map, from, layer)
    local physics = PhysicsWorld.new(
        Vector.new(0, 0.25),
        Vector.new(Width * 16, Height * 16)
    )
    physics:setTileMap(map)
    local crate = EntityManager.create("crate", from)
    physics:add(crate)
    local state = {physics = physics, crateId = crate.id}
    state.layer = Renderer.addLayer(
        layer,
        RenderPassTypes.Main,
        function(renderer)
            local entity = EntityManager.get(state.crateId)
            if entity then
                renderer:draw(
                    entity:getTransform(),
                    entity:getRender()
                )
            end
        end
    )
    return state
end
function ____exports.step(state, time)
    state.physics:updateFixed(time)
    local crate = EntityManager.get(state.crateId)
    if crate and not state.rested and not crate:getPhysics():isAwake() then
        state.rested = true
        local p = crate:getTransform().position
        log.info(((("World: the crate came to rest at (" .. tostring(p.x)) .. ", ") .. tostring(p.y)) .. ")")
    end
end
return ____exports
