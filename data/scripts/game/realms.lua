-- The realms of the world, by number: the global `World` that the engine's creature leaves and its
-- spawner system ask for a realm's world table (its physics, ground, clock and players).
World = World or { realms = {} }

function World:get(realm) return self.realms[realm] end

-- An entity joins a realm: its body is simulated by that realm's physics world.
function World:move(entity, realm)
  local world = self.realms[realm]
  if world and world.physics and entity:getPhysics() then world.physics:add(entity) end
end

function World:set(realm, world) self.realms[realm] = world end

return World
