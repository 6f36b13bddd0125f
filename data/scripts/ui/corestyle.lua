--[[ Generated with https://github.com/TypeScriptToLua/TypeScriptToLua ]]
-- Lua Library inline imports
local function __TS__StringIncludes(self, searchString, position)
    if not position then
        position = 1
    else
        position = position + 1
    end
    local index = string.find(self, searchString, position, true)
    return index ~= nil
end

local __TS__Match = string.match

local function __TS__SourceMapTraceBack(fileName, sourceMap)
    _G.__TS__sourcemap = _G.__TS__sourcemap or ({})
    _G.__TS__sourcemap[fileName] = sourceMap
    if _G.__TS__originalTraceback == nil then
        local originalTraceback = debug.traceback
        _G.__TS__originalTraceback = originalTraceback
        debug.traceback = function(thread, message, level)
            local trace
            if thread == nil and message == nil and level == nil then
                trace = originalTraceback()
            elseif __TS__StringIncludes(_VERSION, "Lua 5.0") then
                trace = originalTraceback((("[Level " .. tostring(level)) .. "] ") .. tostring(message))
            else
                trace = originalTraceback(thread, message, level)
            end
            if type(trace) ~= "string" then
                return trace
            end
            local function replacer(____, file, srcFile, line)
                local fileSourceMap = _G.__TS__sourcemap[file]
                if fileSourceMap ~= nil and fileSourceMap[line] ~= nil then
                    local data = fileSourceMap[line]
                    if type(data) == "number" then
                        return (srcFile .. ":") .. tostring(data)
                    end
                    return (data.file .. ":") .. tostring(data.line)
                end
                return (file .. ":") .. line
            end
            local result = string.gsub(
                trace,
                "([^%s<]+)%.lua:(%d+)",
                function(file, line) return replacer(nil, file .. ".lua", file .. ".ts", line) end
            )
            local function stringReplacer(____, file, line)
                local fileSourceMap = _G.__TS__sourcemap[file]
                if fileSourceMap ~= nil and fileSourceMap[line] ~= nil then
                    local chunkName = (__TS__Match(file, "%[string \"([^\"]+)\"%]"))
                    local sourceName = string.gsub(chunkName, ".lua$", ".ts")
                    local data = fileSourceMap[line]
                    if type(data) == "number" then
                        return (sourceName .. ":") .. tostring(data)
                    end
                    return (data.file .. ":") .. tostring(data.line)
                end
                return (file .. ":") .. line
            end
            result = string.gsub(
                result,
                "(%[string \"[^\"]+\"%]):(%d+)",
                function(file, line) return stringReplacer(nil, file, line) end
            )
            return result
        end
    end
end
-- End of Lua Library inline imports
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["74"] = 5,["75"] = 6,["76"] = 6,["77"] = 6,["78"] = 7,["79"] = 7,["80"] = 7,["81"] = 7,["82"] = 7,["83"] = 7,["84"] = 7,["85"] = 7,["86"] = 7,["87"] = 7,["88"] = 7,["89"] = 7,["90"] = 5,["91"] = 15,["92"] = 16,["93"] = 17,["94"] = 19,["95"] = 20,["96"] = 20,["97"] = 20,["98"] = 20,["99"] = 20,["100"] = 20,["101"] = 20,["102"] = 19,["103"] = 19,["104"] = 19,["105"] = 19,["106"] = 19,["107"] = 19,["108"] = 19,["109"] = 19,["110"] = 19,["111"] = 19,["112"] = 19,["113"] = 19,["114"] = 19,["115"] = 19,["116"] = 19,["117"] = 19,["118"] = 43,["119"] = 43,["120"] = 43,["121"] = 43,["122"] = 19,["123"] = 19,["124"] = 19,["125"] = 46,["126"] = 46,["127"] = 46,["128"] = 19,["129"] = 19,["130"] = 19,["131"] = 19,["132"] = 19,["133"] = 19,["134"] = 19,["135"] = 19,["136"] = 19,["137"] = 55,["138"] = 55,["139"] = 55,["140"] = 55,["141"] = 55,["142"] = 19,["143"] = 19,["144"] = 19,["145"] = 19});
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
