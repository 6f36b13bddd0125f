-- A crystal growing on cavern floors.
local crystal = Prefab.getCurrent()
crystal:addTransform()
crystal:addRender("gem_0", { layer = 2 })
