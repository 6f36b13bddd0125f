-- The frame hooks the engine calls. They exist before the start scene loads: the engine looks them
-- up once, after the component scripts (which require this module) have run.
GameEvents = GameEvents or {
  updateStart = EventUpdate.new(),
  update = EventUpdate.new(),
  updateFixed = EventUpdate.new(),
  resolutionResize = {
    invoke = function(self, size) log.info("Window size " .. size.x .. "x" .. size.y) end,
  },
}
return GameEvents
