-- Prowlers on the sample's tile map. A den (a spawner) on the floor keeps three of them alive while
-- the player (the wisp) is within range; each runs a behaviour tree that picks a spot on the floor
-- near its home, walks there and looks about. The realm's world table is what the engine's leaves
-- and spawner ask `World` for.
local World = require("game.realms")

local Patrol = { Realm = 1 }

-- Pick a spot 48 to 160 pixels from home, walk there (giving up after 4 s), look about.
function Patrol.prowlerTree()
  return BehaviorTree.new("prowler"):root(
    SequenceNode.new("patrol")
      :add(PathRoamNode.new("pick", { movement = MovementType.Walk, entry = "home", distance = FloatRange.new(48, 160) }))
      :add(ForceSuccessNode.new("go"):set(MoveToNode.new("walk", {
        movement = MovementType.Walk,
        acceleration = Vector.new(0.5, 0),
        speed = Vector.new(1.5, 8),
        acceptableRadius = 8,
        horizontalOnly = true,
        timeout = 4000,
      })))
      :add(WaitNode.new("look", 600)))
end

-- The realm over `map` with the wisp as its player, and the den on the floor at `at`.
function Patrol.start(map, playerId, at)
  local physics = PhysicsWorld.new(Vector.new(0, 0.25), Vector.new(map.width * 16, map.height * 16))
  physics:setTileMap(map)
  local realm = {
    physics = physics,
    ground = { map = map },
    players = { playerId },
    time = WorldTime.new(),
  }
  function realm:isPlayerWithinRange(position, range)
    for _, id in ipairs(self.players) do
      local player = EntityManager.get(id)
      if player then
        local p = player:getTransform().position
        local dx, dy = p.x - position.x, p.y - position.y
        if dx * dx + dy * dy <= range * range then return true end
      end
    end
    return false
  end
  -- The prowlers neither dig nor build: the ground refuses.
  function realm.ground:create() return false end
  function realm.ground:damage() return false end
  World:set(Patrol.Realm, realm)

  local den = EntityManager.create("den", at)
  den:getRender().center = at
  return { realm = realm, denId = den.id, walked = {} }
end

-- One physics step of the realm; reports the den's population and the prowlers' first walks.
function Patrol.step(state, time)
  state.realm.physics:updateFixed(time)
  local den = EntityManager.get(state.denId)
  if not den then return end
  local monsters = den:getSpawner().monsters
  if not state.full and #monsters == den:getSpawner().total then
    state.full = true
    log.info("Patrol: the den keeps " .. #monsters .. " prowlers near the player")
  end
  for i = 1, #monsters do
    local id = monsters[i]
    local prowler = EntityManager.get(id)
    if prowler and not state.walked[id] then
      local home = prowler:getBehavior().data:getVector("home")
      local p = prowler:getTransform().position
      if math.abs(p.x - home.x) >= 32 then
        state.walked[id] = true
        state.walks = (state.walks or 0) + 1
        if state.walks == 1 then
          log.info("Patrol: a prowler walked from x " .. math.floor(home.x) .. " to x " .. math.floor(p.x))
        end
      end
    end
  end
end

return Patrol
