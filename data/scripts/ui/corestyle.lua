local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 5,["6"] = 6,["7"] = 6,["8"] = 6,["9"] = 7,["10"] = 7,["11"] = 7,["12"] = 7,["13"] = 7,["14"] = 7,["15"] = 7,["16"] = 7,["17"] = 7,["18"] = 7,["19"] = 7,["20"] = 7,["21"] = 5,["22"] = 15,["23"] = 16,["24"] = 17,["25"] = 19,["26"] = 20,["27"] = 20,["28"] = 20,["29"] = 20,["30"] = 20,["31"] = 20,["32"] = 20,["33"] = 19,["34"] = 19,["35"] = 19,["36"] = 19,["37"] = 19,["38"] = 19,["39"] = 19,["40"] = 19,["41"] = 19,["42"] = 19,["43"] = 19,["44"] = 19,["45"] = 19,["46"] = 19,["47"] = 19,["48"] = 19,["49"] = 43,["50"] = 43,["51"] = 43,["52"] = 43,["53"] = 19,["54"] = 19,["55"] = 19,["56"] = 46,["57"] = 46,["58"] = 46,["59"] = 19,["60"] = 19,["61"] = 19,["62"] = 19,["63"] = 19,["64"] = 19,["65"] = 19,["66"] = 19,["67"] = 19,["68"] = 55,["69"] = 55,["70"] = 55,["71"] = 55,["72"] = 55,["73"] = 19,["74"] = 19,["75"] = 19,["76"] = 19});
local ____exports = {}
local function slices(self, x, inset)
    local function cell(____, cx, cy)
        return PixelRect.new(x + cx * 8, cy * 8, 8, 8)
    end
    return ExpandData.new(
        cell(nil, 0, 0),
        cell(nil, 1, 0),
        cell(nil, 2, 0),
        cell(nil, 0, 1),
        cell(nil, 1, 1),
        cell(nil, 2, 1),
        cell(nil, 0, 2),
        cell(nil, 1, 2),
        cell(nil, 2, 2),
        PixelVector.new(inset, inset)
    )
end
local Font = "fonts/DejaVuSans.ttf"
local border = slices(nil, 0, 8)
local section = slices(nil, 24, 0)
____exports.corestyle = {
    image = {
        dialog = "gloamwick_window",
        dialogue = "gloamwick_window",
        handle = "gloamwick_window",
        button = "gloamwick_window",
        editLabel = "gloamwick_window",
        bar = "gloamwick_window"
    },
    borderData = {dialog = border},
    handleData = {dialog = border},
    handlePadding = {dialog = Padding.new(4, 6, 4, 6)},
    data = {handle = border},
    fillBackground = {handle = true},
    headerBackground = {dialog = section},
    subheaderBackground = {dialog = section},
    subheaderInsetBackground = {dialog = section},
    contentBackground = {dialog = section},
    footerBackground = {dialog = section},
    closeButtonOffset = {dialog = PixelVector.new(4, 4)},
    imageData = {button = section},
    backgroundData = {editLabel = section},
    fulltime = {editLabel = true},
    frame = {bar = border},
    fill = {bar = SpanData.new(
        PixelRect.new(8, 0, 8, 8),
        PixelRect.new(8, 0, 8, 8),
        PixelRect.new(8, 0, 8, 8)
    )},
    placeholderFontColor = {editLabel = Color.new(170, 160, 140)},
    outlineData = {editLabel = border},
    size = {
        button = PixelVector.new(64, 24),
        editLabel = PixelVector.new(176, 24)
    },
    padding = {button = Padding.new(6, 4, 6, 4)},
    dialogue = {dialogue = border},
    dialogueOpen = {dialogue = border},
    font = {label = Font, dialogue = Font, button = Font, editLabel = Font},
    bold = {dialogue = Font},
    italic = {dialogue = Font},
    italicBold = {dialogue = Font},
    fontSize = {label = 16, dialogue = 16, button = 16, editLabel = 16},
    fontColor = {
        label = Color.new(240, 230, 210),
        dialogue = Color.new(240, 230, 210),
        button = Color.new(240, 230, 210),
        editLabel = Color.new(240, 230, 210)
    },
    lineHeight = {dialogue = 4},
    revealSpeed = {dialogue = 30}
}
return ____exports
