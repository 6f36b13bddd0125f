local ____lualib = require("lualib_bundle")
local __TS__ArrayForEach = ____lualib.__TS__ArrayForEach
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["6"] = 2,["7"] = 3,["8"] = 6,["9"] = 19,["10"] = 20,["11"] = 19,["12"] = 23,["13"] = 24,["14"] = 25,["15"] = 25,["16"] = 25,["18"] = 25,["20"] = 25,["21"] = 23,["22"] = 28,["23"] = 29,["24"] = 30,["27"] = 31,["28"] = 32,["29"] = 32,["30"] = 32,["31"] = 32,["32"] = 32,["33"] = 28,["34"] = 35,["35"] = 36,["36"] = 37,["37"] = 37,["38"] = 37,["39"] = 37,["40"] = 38,["41"] = 39,["42"] = 39,["43"] = 39,["44"] = 40,["45"] = 39,["46"] = 39,["47"] = 42,["48"] = 43,["49"] = 44,["50"] = 45,["51"] = 46,["52"] = 47,["53"] = 48,["55"] = 50,["56"] = 42,["57"] = 52,["58"] = 53,["59"] = 54,["60"] = 54,["61"] = 54,["62"] = 54,["63"] = 54,["64"] = 54,["66"] = 55,["67"] = 52,["69"] = 35,["70"] = 60,["71"] = 61,["72"] = 60});
local ____exports = {}
local InputId = 4
local Speed = 3
local Directions = {{-1, 0, {"KEY_LEFT", "KEY_A"}}, {1, 0, {"KEY_RIGHT", "KEY_D"}}, {0, -1, {"KEY_UP", "KEY_W"}}, {0, 1, {"KEY_DOWN", "KEY_S"}}}
function ____exports.spawn(at)
    return EntityManager.create("wisp", at).id
end
local function position(player)
    local entity = EntityManager.get(player.id)
    local ____entity_0
    if entity then
        ____entity_0 = entity:getTransform().position
    else
        ____entity_0 = nil
    end
    return ____entity_0
end
function ____exports.aim(player)
    local at = position(player)
    if not at then
        return
    end
    local size = Renderer.getSize()
    Renderer.setCamera(
        Rect.new(at.x - size.x / 2, at.y - size.y / 2, size.x, size.y),
        1,
        player.bounds
    )
end
function ____exports.bind(player)
    local input = InputManager.create(InputId)
    for ____, ____value in ipairs(Directions) do
        local dx = ____value[1]
        local dy = ____value[2]
        local keys = ____value[3]
        local action = input:create()
        __TS__ArrayForEach(
            keys,
            function(____, key, i)
                action.inputs[i + 1] = KeyInput.new(Keyboard[key], KeyModifier.MOD_NONE)
            end
        )
        action.whilePressed:listen(function()
            local at = position(player)
            if at then
                at.x = at.x + dx * Speed
                at.y = at.y + dy * Speed
                player.travelled = player.travelled + Speed
                ____exports.aim(player)
            end
            return true
        end)
        action.onChange:listen(function(changed)
            local at = position(player)
            if at and not changed.isPressed then
                log.info(locale.format(
                    "play.moved",
                    math.floor(at.x),
                    math.floor(at.y)
                ))
            end
            return true
        end)
    end
end
function ____exports.unbind()
    InputManager.destroy(InputId)
end
return ____exports
