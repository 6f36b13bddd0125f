local ____lualib = require("lualib_bundle")
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["7"] = 7,["8"] = 8,["9"] = 9,["10"] = 10,["11"] = 22,["12"] = 23,["13"] = 23,["14"] = 23,["15"] = 23,["16"] = 24,["17"] = 24,["18"] = 24,["19"] = 24,["20"] = 24,["21"] = 24,["22"] = 25,["23"] = 25,["24"] = 25,["25"] = 25,["26"] = 25,["27"] = 25,["28"] = 26,["29"] = 27,["30"] = 27,["31"] = 27,["32"] = 27,["33"] = 28,["35"] = 29,["36"] = 29,["37"] = 30,["38"] = 30,["39"] = 30,["40"] = 30,["41"] = 30,["42"] = 30,["43"] = 30,["44"] = 30,["45"] = 30,["46"] = 29,["49"] = 32,["50"] = 33,["51"] = 34,["52"] = 34,["53"] = 34,["54"] = 34,["55"] = 34,["56"] = 34,["57"] = 34,["58"] = 22,["59"] = 37,["60"] = 38,["61"] = 39,["62"] = 40,["64"] = 42,["65"] = 43,["66"] = 44,["67"] = 45,["68"] = 46,["71"] = 49,["72"] = 37,["73"] = 52,["74"] = 53,["75"] = 52});
local ____exports = {}
---
-- @noSelfInFile
local Entries = 40
local EntryHeight = 16
local Width = 176
local ViewHeight = 96
function ____exports.start(parent)
    local group = ElementGroup.new(
        "scrolling",
        PixelVector.new(Width, ViewHeight + 24)
    )
    parent:addRelative(
        group,
        Alignment.TopLeft,
        Padding.new(0),
        Alignment.Bottom
    )
    local area = ScrollArea.new(
        "scrollList",
        PixelVector.new(Width, ViewHeight),
        ScrollAxes.ScrollY,
        ScrollAxes.ScrollY
    )
    group:add(area, Alignment.TopLeft)
    local column = ElementGroup.new(
        "entries",
        PixelVector.new(Width - 16, Entries * EntryHeight)
    )
    area:add(column, Alignment.TopLeft)
    do
        local i = 1
        while i <= Entries do
            column:addRelative(
                Label.new(
                    "entry" .. tostring(i),
                    "Entry " .. tostring(i)
                ),
                Alignment.TopLeft,
                Padding.new(0),
                Alignment.Bottom
            )
            i = i + 1
        end
    end
    local bar = Bar.new("scrolled", Width, 0)
    group:add(bar, Alignment.BottomLeft)
    return {
        offset = 0,
        range = Entries * EntryHeight - ViewHeight,
        group = group,
        area = area,
        bar = bar
    }
end
function ____exports.update(list)
    if list.offset >= list.range then
        list.area:scrollY(-list.range)
        list.offset = 0
    else
        list.area:scrollY(1)
        list.offset = list.offset + 1
        if list.offset == list.range and not list.reachedEnd then
            list.reachedEnd = true
            log.info(((("Scrolling: entry " .. tostring(Entries)) .. " of ") .. tostring(Entries)) .. " in view")
        end
    end
    list.bar:set(list.offset / list.range)
end
function ____exports.stop(list)
    list.area:cleanup()
end
return ____exports
