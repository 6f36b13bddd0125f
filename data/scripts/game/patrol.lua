local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 6,["6"] = 6,["8"] = 9,["9"] = 29,["10"] = 30,["11"] = 32,["12"] = 32,["13"] = 32,["14"] = 32,["15"] = 32,["16"] = 32,["17"] = 31,["18"] = 33,["19"] = 33,["20"] = 33,["21"] = 33,["22"] = 33,["23"] = 33,["24"] = 33,["25"] = 33,["26"] = 33,["27"] = 30,["28"] = 29,["29"] = 45,["30"] = 46,["31"] = 46,["32"] = 46,["33"] = 46,["34"] = 47,["35"] = 48,["36"] = 48,["37"] = 51,["38"] = 51,["39"] = 53,["40"] = 54,["41"] = 51,["42"] = 56,["43"] = 57,["44"] = 51,["45"] = 48,["46"] = 48,["47"] = 48,["48"] = 62,["49"] = 63,["50"] = 64,["51"] = 65,["52"] = 66,["53"] = 67,["54"] = 68,["55"] = 68,["59"] = 71,["60"] = 48,["61"] = 48,["62"] = 74,["63"] = 76,["64"] = 77,["65"] = 78,["66"] = 45,["67"] = 82,["68"] = 83,["69"] = 84,["70"] = 85,["73"] = 86,["74"] = 87,["75"] = 88,["76"] = 89,["79"] = 91,["80"] = 91,["81"] = 92,["82"] = 93,["83"] = 94,["84"] = 95,["85"] = 96,["86"] = 97,["87"] = 98,["88"] = 99,["89"] = 100,["90"] = 101,["94"] = 91,["97"] = 82});
local ____exports = {}
local ____realms = require("game.realms")
local World = ____realms.default
--- The realm the prowlers live in.
____exports.Realm = 1
function ____exports.prowlerTree()
    return BehaviorTree.new("prowler"):root(SequenceNode.new("patrol"):add(PathRoamNode.new(
        "pick",
        {
            movement = MovementType.Walk,
            entry = "home",
            distance = FloatRange.new(48, 160)
        }
    )):add(ForceSuccessNode.new("go"):set(MoveToNode.new(
        "walk",
        {
            movement = MovementType.Walk,
            acceleration = Vector.new(0.5, 0),
            speed = Vector.new(1.5, 8),
            acceptableRadius = 8,
            horizontalOnly = true,
            timeout = 4000
        }
    ))):add(WaitNode.new("look", 600)))
end
function ____exports.start(map, playerId, at)
    local physics = PhysicsWorld.new(
        Vector.new(0, 0.25),
        Vector.new(map.width * 16, map.height * 16)
    )
    physics:setTileMap(map)
    local realm = {
        physics = physics,
        ground = {
            map = map,
            create = function(self)
                return false
            end,
            damage = function(self)
                return false
            end
        },
        players = {playerId},
        time = WorldTime.new(),
        isPlayerWithinRange = function(self, position, range)
            for ____, id in ipairs(self.players) do
                local player = EntityManager.get(id)
                if player then
                    local p = player:getTransform().position
                    local dx, dy = p.x - position.x, p.y - position.y
                    if dx * dx + dy * dy <= range * range then
                        return true
                    end
                end
            end
            return false
        end
    }
    World:set(____exports.Realm, realm)
    local den = EntityManager.create("den", at)
    den:getRender().center = at
    return {realm = realm, denId = den.id, walked = {}}
end
function ____exports.step(state, time)
    state.realm.physics:updateFixed(time)
    local den = EntityManager.get(state.denId)
    if not den then
        return
    end
    local monsters = den:getSpawner().monsters
    if not state.full and #monsters == den:getSpawner().total then
        state.full = true
        log.info(("Patrol: the den keeps " .. tostring(#monsters)) .. " prowlers near the player")
    end
    do
        local i = 0
        while i < #monsters do
            local id = monsters[i + 1]
            local prowler = EntityManager.get(id)
            if prowler and not state.walked[id] then
                local home = prowler:getBehavior().data:getVector("home")
                local p = prowler:getTransform().position
                if math.abs(p.x - home.x) >= 32 then
                    state.walked[id] = true
                    state.walks = (state.walks or 0) + 1
                    if state.walks == 1 then
                        log.info((("Patrol: a prowler walked from x " .. tostring(math.floor(home.x))) .. " to x ") .. tostring(math.floor(p.x)))
                    end
                end
            end
            i = i + 1
        end
    end
end
return ____exports
