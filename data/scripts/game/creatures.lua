local ____lualib = require("lualib_bundle")
local __TS__ArrayMap = ____lualib.__TS__ArrayMap
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["6"] = 6,["7"] = 23,["8"] = 24,["9"] = 26,["10"] = 26,["11"] = 28,["12"] = 28,["13"] = 28,["14"] = 28,["15"] = 29,["16"] = 26,["17"] = 24,["18"] = 23,["19"] = 39,["20"] = 40,["21"] = 40,["22"] = 40,["23"] = 41,["24"] = 42,["25"] = 42,["26"] = 42,["27"] = 42,["28"] = 42,["29"] = 40,["30"] = 40,["31"] = 39,["32"] = 46,["33"] = 47,["34"] = 47,["35"] = 47,["36"] = 47,["37"] = 49,["38"] = 50,["39"] = 51,["40"] = 46,["41"] = 54,["42"] = 55,["45"] = 56,["46"] = 57,["47"] = 58,["48"] = 60,["50"] = 61,["51"] = 61,["52"] = 62,["53"] = 63,["54"] = 64,["57"] = 61,["60"] = 68,["61"] = 54});
local ____exports = {}
local store = require("game.store")
function ____exports.wolfTree()
    return BehaviorTree.new("wolf"):root(SequenceNode.new("prowl"):add(ScriptTaskNode.new(
        "count",
        {onUpdate = function(data)
            data:setInt(
                "steps",
                data:getInt("steps") + 1
            )
            return BehaviorStatus.Success
        end}
    )):add(SetEntryNode.new("wake", {entry = "awake", boolValue = true})):add(SelectorNode.new("watch"):add(ValidateTargetNode.new("check", {entry = "target"})):add(ForceSuccessNode.new("forget"):set(RemoveEntryNode.new("drop", {entry = "target"})))):add(WaitNode.new("rest", 48)))
end
local function snapshot(ids)
    return __TS__ArrayMap(
        ids,
        function(____, id)
            local data = EntityManager.get(id):getBehavior().data
            return {
                steps = data:getInt("steps"),
                awake = data:getBool("awake"),
                target = data:getEntityEntry("target")
            }
        end
    )
end
function ____exports.start()
    local ids = {
        EntityManager.create("wolf").id,
        EntityManager.create("wolf").id
    }
    EntityManager.get(ids[1]):getBehavior().data:setEntity("target", ids[2])
    EntityManager.get(ids[2]):getBehavior().data:setEntity("target", ids[1])
    return {ids = ids}
end
function ____exports.update(state)
    if state.saved or EntityManager.get(state.ids[1]):getBehavior().data:getInt("steps") < 3 then
        return
    end
    state.saved = true
    local before = snapshot(state.ids)
    store.saveAndReload("saves/creatures.sav")
    local after = snapshot(state.ids)
    do
        local i = 0
        while i < #before do
            local a, b = before[i + 1], after[i + 1]
            if a.steps ~= b.steps or a.awake ~= b.awake or a.target ~= b.target then
                log.warn((((("Creatures: wolf " .. tostring(i + 1)) .. " came back with steps ") .. tostring(b.steps)) .. " instead of ") .. tostring(a.steps))
                return
            end
            i = i + 1
        end
    end
    log.info((((("Creatures: " .. tostring(#after)) .. " wolves kept their trees through a save and load (steps ") .. tostring(after[1].steps)) .. ", ") .. tostring(after[2].steps) .. ")")
end
return ____exports
