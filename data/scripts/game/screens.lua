local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["7"] = 9,["8"] = 9,["9"] = 9,["10"] = 12,["11"] = 13,["12"] = 13,["13"] = 13,["14"] = 13,["15"] = 13,["16"] = 13,["17"] = 13,["18"] = 13,["19"] = 13,["20"] = 13,["21"] = 9,["22"] = 9,["23"] = 19,["24"] = 21,["25"] = 23,["26"] = 24,["27"] = 25,["29"] = 27,["30"] = 27,["31"] = 27,["32"] = 27,["33"] = 27,["34"] = 27,["35"] = 27,["36"] = 27,["37"] = 30,["38"] = 30,["39"] = 30,["40"] = 30,["41"] = 30,["42"] = 30,["43"] = 31,["44"] = 31,["45"] = 31,["46"] = 31,["47"] = 31,["48"] = 31,["49"] = 32,["50"] = 33,["51"] = 33,["52"] = 33,["53"] = 33,["54"] = 34,["55"] = 35,["56"] = 35,["57"] = 35,["58"] = 35,["59"] = 35,["60"] = 35,["61"] = 36,["62"] = 36,["64"] = 37,["65"] = 37,["66"] = 37,["67"] = 37,["68"] = 38,["69"] = 39,["70"] = 40,["71"] = 41,["72"] = 42,["73"] = 41,["74"] = 44,["75"] = 46,["76"] = 47,["77"] = 21});
local ____exports = {}
---
-- @noSelfInFile
local ButtonArea = {
    image = {buttons = "gloamwick_window"},
    fillBackground = {buttons = true},
    data = {buttons = ExpandData.new(
        PixelRect.new(24, 0, 8, 8),
        PixelRect.new(32, 0, 8, 8),
        PixelRect.new(40, 0, 8, 8),
        PixelRect.new(24, 8, 8, 8),
        PixelRect.new(32, 8, 8, 8),
        PixelRect.new(40, 8, 8, 8),
        PixelRect.new(24, 16, 8, 8),
        PixelRect.new(32, 16, 8, 8),
        PixelRect.new(40, 16, 8, 8),
        PixelVector.new(0, 0)
    )}
}
local initialized = false
function ____exports.open(fillBody)
    if not initialized then
        UIManager.finalizeInitialization()
        initialized = true
    end
    local dialog = UIManager.createDialog(
        {},
        "welcome",
        "Gloamwick",
        "welcome",
        DialogPlacement.Center,
        {ButtonArea}
    )
    local body = Section.new(
        SectionType.Content,
        "body",
        PixelVector.new(0, 0),
        Padding.new(8)
    )
    local footer = Section.new(
        SectionType.Footer,
        "footer",
        PixelVector.new(0, 0),
        Padding.new(8)
    )
    dialog:initialize({body, footer}, DialogFeatures.Closable)
    body:add(
        Label.new("greeting", "screens.welcome"),
        Alignment.TopLeft
    )
    local name = EditLabel.new("name", "screens.name")
    body:addRelative(
        name,
        Alignment.TopLeft,
        Padding.new(0),
        Alignment.Bottom
    )
    if fillBody then
        fillBody(body)
    end
    local buttons = Panel.new(
        "buttons",
        PixelVector.new(160, 28)
    )
    footer:add(buttons, Alignment.TopLeft)
    local ok = Button.new("ok", "screens.ok")
    buttons:add(ok, Alignment.Center)
    ok.onActivate:listen(function()
        UIManager.hide("welcome")
    end)
    dialog:resizeToElements(true)
    UIManager.show("welcome")
    return dialog
end
return ____exports
