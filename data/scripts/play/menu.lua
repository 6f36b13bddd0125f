local ____lualib = require("lualib_bundle")
local __TS__ArrayForEach = ____lualib.__TS__ArrayForEach
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["6"] = 3,["7"] = 53,["8"] = 54,["11"] = 55,["12"] = 56,["13"] = 56,["15"] = 57,["17"] = 58,["18"] = 53,["19"] = 3,["20"] = 4,["21"] = 17,["22"] = 18,["23"] = 19,["24"] = 19,["25"] = 19,["26"] = 19,["27"] = 19,["28"] = 19,["29"] = 19,["30"] = 19,["31"] = 20,["32"] = 20,["33"] = 20,["34"] = 20,["35"] = 20,["36"] = 20,["37"] = 21,["38"] = 22,["39"] = 27,["40"] = 27,["41"] = 27,["42"] = 27,["43"] = 27,["44"] = 27,["45"] = 27,["46"] = 27,["47"] = 27,["48"] = 28,["49"] = 28,["50"] = 28,["51"] = 28,["52"] = 29,["53"] = 29,["55"] = 30,["56"] = 30,["57"] = 30,["58"] = 30,["59"] = 30,["60"] = 30,["62"] = 31,["63"] = 32,["64"] = 33,["65"] = 34,["66"] = 35,["67"] = 33,["68"] = 27,["69"] = 27,["70"] = 38,["71"] = 39,["72"] = 17,["73"] = 42,["74"] = 43,["75"] = 43,["76"] = 43,["77"] = 43,["78"] = 44,["79"] = 45,["80"] = 46,["81"] = 47,["82"] = 47,["84"] = 48,["85"] = 46,["86"] = 50,["87"] = 42,["88"] = 61,["89"] = 62,["90"] = 61});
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
    return dialog
end
function ____exports.create(actions)
    local menu = {
        open = false,
        dialog = build(actions)
    }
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
