local ____lualib = require("lualib_bundle")
local __TS__ArrayForEach = ____lualib.__TS__ArrayForEach
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["6"] = 3,["7"] = 52,["8"] = 53,["11"] = 54,["12"] = 55,["13"] = 55,["15"] = 56,["17"] = 57,["18"] = 52,["19"] = 3,["20"] = 4,["21"] = 16,["22"] = 17,["23"] = 18,["24"] = 18,["25"] = 18,["26"] = 18,["27"] = 18,["28"] = 18,["29"] = 18,["30"] = 18,["31"] = 19,["32"] = 19,["33"] = 19,["34"] = 19,["35"] = 19,["36"] = 19,["37"] = 20,["38"] = 21,["39"] = 26,["40"] = 26,["41"] = 26,["42"] = 26,["43"] = 26,["44"] = 26,["45"] = 26,["46"] = 26,["47"] = 26,["48"] = 27,["49"] = 27,["50"] = 27,["51"] = 27,["52"] = 28,["53"] = 28,["55"] = 29,["56"] = 29,["57"] = 29,["58"] = 29,["59"] = 29,["60"] = 29,["62"] = 30,["63"] = 31,["64"] = 32,["65"] = 33,["66"] = 34,["67"] = 32,["68"] = 26,["69"] = 26,["70"] = 37,["71"] = 16,["72"] = 40,["73"] = 41,["74"] = 42,["75"] = 43,["76"] = 44,["77"] = 45,["78"] = 46,["79"] = 46,["81"] = 47,["82"] = 45,["83"] = 49,["84"] = 40,["85"] = 60,["86"] = 61,["87"] = 60});
local ____exports = {}
local Key
function ____exports.setOpen(menu, open)
    if menu.open == open then
        return
    end
    menu.open = open
    if open then
        UIManager.show(Key)
    else
        UIManager.hide(Key)
    end
    audio.start(open and "event:/UI/UI_WINDOW_OPEN" or "event:/UI/UI_WINDOW_CLOSE")
end
Key = "playmenu"
local InputId = 5
local function build(actions)
    UIManager.finalizeInitialization()
    local dialog = UIManager.createDialog(
        {},
        Key,
        locale.get("play.menu"),
        Key,
        DialogPlacement.Center,
        {}
    )
    local body = Section.new(
        SectionType.Content,
        "body",
        PixelVector.new(0, 0),
        Padding.new(8)
    )
    dialog:initialize({body}, DialogFeatures.None)
    local entries = {{"save", "play.save", actions.save}, {"load", "play.load", actions.load}, {"quit", "play.quit", actions.quit}}
    __TS__ArrayForEach(
        entries,
        function(____, ____bindingPattern0, i)
            local act
            local text
            local name
            name = ____bindingPattern0[1]
            text = ____bindingPattern0[2]
            act = ____bindingPattern0[3]
            local row = Panel.new(
                name,
                PixelVector.new(160, 28)
            )
            if i == 0 then
                body:add(row, Alignment.TopLeft)
            else
                body:addRelative(
                    row,
                    Alignment.TopLeft,
                    Padding.new(0),
                    Alignment.Bottom
                )
            end
            local button = Button.new(name, text)
            row:add(button, Alignment.Center)
            button.onActivate:listen(function()
                act()
                return true
            end)
        end
    )
    dialog:resizeToElements(true)
end
function ____exports.create(actions)
    build(actions)
    local menu = {open = false}
    local toggle = InputManager.create(InputId):create()
    toggle.inputs[1] = KeyInput.new(Keyboard.KEY_ESCAPE, KeyModifier.MOD_NONE)
    toggle.onChange:listen(function(changed)
        if changed.isPressed then
            ____exports.setOpen(menu, not menu.open)
        end
        return true
    end)
    return menu
end
function ____exports.destroy()
    InputManager.destroy(InputId)
end
return ____exports
