local ____lualib = require("lualib_bundle")
local __TS__ArrayMap = ____lualib.__TS__ArrayMap
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["6"] = 21,["7"] = 22,["8"] = 24,["9"] = 24,["10"] = 26,["11"] = 26,["12"] = 26,["13"] = 26,["14"] = 27,["15"] = 24,["16"] = 22,["17"] = 21,["18"] = 37,["19"] = 38,["20"] = 38,["21"] = 38,["22"] = 39,["23"] = 40,["24"] = 40,["25"] = 40,["26"] = 40,["27"] = 40,["28"] = 38,["29"] = 38,["30"] = 37,["31"] = 44,["32"] = 45,["33"] = 45,["34"] = 45,["35"] = 45,["36"] = 47,["37"] = 48,["38"] = 49,["39"] = 44,["40"] = 52,["41"] = 53,["44"] = 54,["45"] = 55,["46"] = 56,["47"] = 57,["48"] = 58,["49"] = 59,["50"] = 60,["51"] = 61,["52"] = 62,["53"] = 64,["55"] = 65,["56"] = 65,["57"] = 66,["58"] = 67,["59"] = 68,["62"] = 65,["65"] = 72,["66"] = 52});
local ____exports = {}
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
    local out = WriteStream.new()
    out:writeHandles()
    EntityManager.serialize(out)
    file.save("saves/creatures.sav", out)
    local back = file.load("saves/creatures.sav")
    back:readHandles()
    EntityManager.deserialize(back)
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
