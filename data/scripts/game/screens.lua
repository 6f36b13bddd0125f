local ____lualib = require("lualib_bundle")
local __TS__Number = ____lualib.__TS__Number
local __TS__NumberIsNaN = ____lualib.__TS__NumberIsNaN
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["7"] = 9,["9"] = 12,["10"] = 14,["11"] = 14,["12"] = 14,["13"] = 17,["14"] = 18,["15"] = 18,["16"] = 18,["17"] = 18,["18"] = 18,["19"] = 18,["20"] = 18,["21"] = 18,["22"] = 18,["23"] = 18,["24"] = 14,["25"] = 14,["26"] = 14,["27"] = 14,["28"] = 14,["29"] = 30,["30"] = 32,["32"] = 35,["33"] = 36,["34"] = 37,["35"] = 35,["36"] = 41,["37"] = 42,["38"] = 43,["39"] = 44,["40"] = 43,["41"] = 46,["42"] = 41,["43"] = 49,["44"] = 51,["45"] = 52,["46"] = 53,["48"] = 55,["49"] = 55,["50"] = 55,["51"] = 55,["52"] = 55,["53"] = 55,["54"] = 55,["55"] = 55,["56"] = 58,["57"] = 58,["58"] = 58,["59"] = 58,["60"] = 58,["61"] = 58,["62"] = 59,["63"] = 59,["64"] = 59,["65"] = 59,["66"] = 59,["67"] = 59,["68"] = 60,["69"] = 61,["70"] = 61,["71"] = 61,["72"] = 61,["73"] = 62,["74"] = 62,["75"] = 62,["76"] = 62,["77"] = 62,["78"] = 62,["79"] = 63,["80"] = 64,["81"] = 65,["82"] = 65,["83"] = 65,["84"] = 65,["85"] = 65,["86"] = 65,["87"] = 66,["88"] = 66,["90"] = 68,["91"] = 68,["92"] = 68,["93"] = 68,["94"] = 69,["95"] = 70,["96"] = 71,["97"] = 71,["98"] = 71,["99"] = 71,["100"] = 71,["101"] = 71,["102"] = 71,["103"] = 71,["104"] = 71,["105"] = 71,["106"] = 73,["107"] = 73,["108"] = 73,["109"] = 73,["110"] = 73,["111"] = 74,["112"] = 75,["113"] = 75,["115"] = 76,["116"] = 76,["117"] = 76,["118"] = 76,["119"] = 76,["120"] = 77,["121"] = 76,["122"] = 76,["123"] = 76,["124"] = 76,["125"] = 76,["126"] = 76,["127"] = 79,["128"] = 81,["129"] = 82,["130"] = 49});
local ____exports = {}
local session = require("play.session")
--- The seed of a new world while the field holds none.
____exports.DefaultSeed = 1234
local MenuStyle = {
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
    )},
    numericOnly = {seed = true},
    maxCharacters = {seed = 9},
    fontColor = {["button:disabled"] = Color.new(130, 122, 108)}
}
local ButtonGap = 6
local initialized = false
--- The seed the field holds; the default one when it holds no number.
local function seedOf(text)
    local seed = math.floor(__TS__Number(text))
    return (text == "" or __TS__NumberIsNaN(seed)) and ____exports.DefaultSeed or seed
end
local function button(name, text, action)
    local made = Button.new(name, text)
    made.onActivate:listen(function()
        action()
    end)
    return made
end
function ____exports.open(fillBody)
    if not initialized then
        UIManager.finalizeInitialization()
        initialized = true
    end
    local dialog = UIManager.createDialog(
        {},
        "welcome",
        "menu.title",
        "welcome",
        DialogPlacement.Center,
        {MenuStyle}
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
    dialog:initialize({body, footer}, DialogFeatures.None)
    body:add(
        Label.new("greeting", "menu.welcome"),
        Alignment.TopLeft
    )
    body:addRelative(
        Label.new("seedLabel", "menu.seed"),
        Alignment.TopLeft,
        pad.top(8),
        Alignment.BottomLeft
    )
    local seed = EditLabel.new("seed", "menu.seed")
    seed:setText(tostring(____exports.DefaultSeed))
    body:addRelative(
        seed,
        Alignment.TopLeft,
        Padding.new(0),
        Alignment.BottomLeft
    )
    if fillBody then
        fillBody(body)
    end
    local buttons = Panel.new(
        "buttons",
        PixelVector.new(320, 28)
    )
    footer:add(buttons, Alignment.TopLeft)
    local gap = pad.left(ButtonGap)
    buttons:addRelative(
        button(
            "newWorld",
            "menu.newWorld",
            function() return session.newGame(seedOf(seed:getText())) end
        ),
        Alignment.Left,
        gap,
        Alignment.Right
    )
    local load = button(
        "loadGame",
        "menu.loadGame",
        function() return session.loadGame() end
    )
    buttons:addRelative(load, Alignment.Left, gap, Alignment.Right)
    if not session.hasSavedGame() then
        load:disable()
    end
    buttons:addRelative(
        button(
            "quit",
            "menu.quit",
            function()
                isRunning = false
            end
        ),
        Alignment.Left,
        gap,
        Alignment.Right
    )
    dialog:resizeToElements(true)
    UIManager.show("welcome")
    return dialog
end
return ____exports
