-- Wolves that run a behaviour tree built here. Once their trees have ticked a few times the module
-- saves the entity store, loads it back and reports whether every wolf came back with its tree's
-- state and blackboard.
local Creatures = {}

-- Each pass: count a step on the blackboard, mark the wolf awake, check the wolf it watches (and
-- forget it once it is gone), then rest for three fixed steps.
function Creatures.wolfTree()
  return BehaviorTree.new("wolf"):root(
    SequenceNode.new("prowl")
      :add(ScriptTaskNode.new("count", {
        onUpdate = function(data)
          data:setInt("steps", data:getInt("steps") + 1)
          return BehaviorStatus.Success
        end,
      }))
      :add(SetEntryNode.new("wake", { entry = "awake", boolValue = true }))
      :add(SelectorNode.new("watch")
        :add(ValidateTargetNode.new("check", { entry = "target" }))
        :add(ForceSuccessNode.new("forget"):set(RemoveEntryNode.new("drop", { entry = "target" }))))
      :add(WaitNode.new("rest", 48)))
end

local function snapshot(ids)
  local state = {}
  for i, id in ipairs(ids) do
    local data = EntityManager.get(id):getBehavior().data
    state[i] = { steps = data:getInt("steps"), awake = data:getBool("awake"), target = data:getEntityEntry("target") }
  end
  return state
end

function Creatures.start()
  local ids = { EntityManager.create("wolf").id, EntityManager.create("wolf").id }
  -- Each wolf watches the other.
  EntityManager.get(ids[1]):getBehavior().data:setEntity("target", ids[2])
  EntityManager.get(ids[2]):getBehavior().data:setEntity("target", ids[1])
  return { ids = ids }
end

function Creatures.update(state)
  if state.saved or EntityManager.get(state.ids[1]):getBehavior().data:getInt("steps") < 3 then return end
  state.saved = true
  local before = snapshot(state.ids)
  local out = WriteStream.new()
  out:writeHandles()
  EntityManager.serialize(out)
  file.save("saves/creatures.sav", out)
  local back = file.load("saves/creatures.sav")
  back:readHandles()
  EntityManager.deserialize(back)

  local after = snapshot(state.ids)
  for i = 1, #before do
    local a, b = before[i], after[i]
    if a.steps ~= b.steps or a.awake ~= b.awake or a.target ~= b.target then
      log.warn("Creatures: wolf " .. i .. " came back with steps " .. b.steps .. " instead of " .. a.steps)
      return
    end
  end
  log.info("Creatures: " .. #after .. " wolves kept their trees through a save and load (steps " .. after[1].steps ..
    ", " .. after[2].steps .. ")")
end

return Creatures
