-- A script component: how brightly an entity glows. Saved as a Lua object.
require("game.events")

local Glow = { type = "glow", cid = hash.hash_str32("glow"), serialization = 254, prototype = {} }
Glow.prototype.__index = Glow.prototype

function Glow.prototype:____constructor(data)
  self.strength = data and data.strength or 1
end

function Glow.prototype:serialize(stream)
  stream:int32(self.strength)
end

function Glow.prototype:deserialize(stream)
  self.strength = stream:int32()
end

return { component = Glow }
