-- The points of interest of data/pois: their level files load asynchronously after start-up, so
-- this waits for the first world and then logs what a few queries find.
local Places = {}

local function names(levels)
  local out = {}
  for i = 1, #levels do out[#out + 1] = levels[i].identifier end
  return table.concat(out, ", ")
end

-- True once the worlds were there and the report was logged.
function Places.report()
  if #pois.getWorlds() == 0 then return false end
  local camp = pois.getPOI(10)
  log.info("Places: " .. #pois.getWorld(0).levels .. " levels; NPC places: "
    .. names(pois.queryPOIs(POIQuery.new(PointOfInterestType.Npc)))
    .. "; underground: " .. names(pois.queryPOIs(POIQuery.new(0, 64, 0, "", false)))
    .. "; on the surface: " .. names(pois.queryPOIs(POIQuery.new(true)))
    .. "; " .. camp.identifier .. " lies " .. camp.relationships[1].distance.min .. " to "
    .. camp.relationships[1].distance.max .. " from a " .. camp.relationships[1].name)
  return true
end

return Places
