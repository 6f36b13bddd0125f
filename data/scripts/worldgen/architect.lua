-- The sample's placement scripts for world generation: the global `architect` the terraform rules
-- ask to place entities, and `World.move`, which hears of every entity a level stamp creates. Every
-- entity placed is listed in `architect.placed` (ids), so the scene can draw them. A cell takes
-- one entity: a second placement there is refused.
local Architect = {}

function Architect.install()
  architect = { placed = {}, taken = {} }

  local function place(prototype, x, y)
    local key = y * 65536 + x
    if architect.taken[key] then return nil end
    architect.taken[key] = true
    local entity = EntityManager.create(prototype, Vector.new(x * 16, y * 16))
    architect.placed[#architect.placed + 1] = entity.id
    return entity
  end

  function architect:calculateCreatePlacement(worldId, prototype, position, count)
    return place(prototype, math.floor(position.x / 16), math.floor(position.y / 16))
  end

  function architect:forcePlacement(world, prototype, cell, count)
    return place(prototype, cell.x, cell.y)
  end

  World = World or {}
  function World:move(entity, worldId)
    architect.placed[#architect.placed + 1] = entity.id
  end
end

return Architect
