-- A script component: the realm an entity is in. Creatures and spawners carry it; the engine's
-- behaviour leaves and the spawner system read its "realm" to ask `World` for the realm's world.
local Location = { type = "location", cid = 0x0bf5a9a6, serialization = 254, prototype = {} }
Location.prototype.__index = Location.prototype

function Location.prototype:____constructor(data)
  self.realm = data and data.realm or 0
end

function Location.prototype:serialize(stream)
  stream:int32(self.realm)
end

function Location.prototype:deserialize(stream)
  self.realm = stream:int32()
end

return { component = Location }
