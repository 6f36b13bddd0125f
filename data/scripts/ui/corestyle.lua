local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["5"] = 5,["6"] = 6,["7"] = 6,["8"] = 6,["9"] = 7,["10"] = 7,["11"] = 7,["12"] = 7,["13"] = 7,["14"] = 7,["15"] = 7,["16"] = 7,["17"] = 7,["18"] = 7,["19"] = 7,["20"] = 7,["21"] = 5,["22"] = 15,["23"] = 16,["24"] = 17,["25"] = 21,["26"] = 22,["27"] = 22,["28"] = 22,["29"] = 23,["30"] = 23,["31"] = 23,["32"] = 23,["33"] = 23,["34"] = 23,["35"] = 23,["36"] = 23,["37"] = 23,["38"] = 23,["39"] = 23,["40"] = 23,["41"] = 21,["42"] = 27,["43"] = 29,["44"] = 30,["45"] = 30,["46"] = 30,["47"] = 30,["48"] = 30,["49"] = 30,["50"] = 30,["51"] = 29,["52"] = 29,["53"] = 29,["54"] = 29,["55"] = 29,["56"] = 29,["57"] = 29,["58"] = 29,["59"] = 29,["60"] = 29,["61"] = 29,["62"] = 29,["63"] = 29,["64"] = 29,["65"] = 29,["66"] = 29,["67"] = 29,["68"] = 29,["69"] = 29,["70"] = 57,["71"] = 57,["72"] = 57,["73"] = 29,["74"] = 29,["75"] = 29,["76"] = 29,["77"] = 29,["78"] = 29,["79"] = 29,["80"] = 29,["81"] = 29,["82"] = 29,["83"] = 29,["84"] = 69,["85"] = 69,["86"] = 69,["87"] = 69,["88"] = 69,["89"] = 29,["90"] = 29,["91"] = 29,["92"] = 29});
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
local function slimBorder(self)
    local function cell(____, x, y)
        return PixelRect.new(x, y, 4, 4)
    end
    return ExpandData.new(
        cell(nil, 0, 0),
        cell(nil, 8, 0),
        cell(nil, 20, 0),
        cell(nil, 0, 8),
        cell(nil, 8, 8),
        cell(nil, 20, 8),
        cell(nil, 0, 20),
        cell(nil, 8, 20),
        cell(nil, 20, 20),
        PixelVector.new(4, 4)
    )
end
local barFill = PixelRect.new(24, 8, 1, 4)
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
    backgroundData = {editLabel = border},
    fulltime = {editLabel = true},
    frame = {bar = slimBorder(nil)},
    fill = {bar = SpanData.new(barFill, barFill, barFill)},
    placeholderFontColor = {editLabel = Color.new(170, 160, 140)},
    outlineData = {editLabel = border},
    size = {
        button = PixelVector.new(64, 24),
        editLabel = PixelVector.new(176, 24)
    },
    textOffset = {editLabel = PixelVector.new(6, 4)},
    caretOffset = {editLabel = PixelVector.new(6, 4)},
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
