-- The garden's ground: a tile type that moss covers and vines hang from.
local soil = Prefab.getCurrent()
soil:addRender("gloam", { layer = 1 })
soil:addTile({ tags = { "soil" } })
