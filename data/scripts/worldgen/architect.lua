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
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["74"] = 6,["75"] = 7,["76"] = 8,["77"] = 8,["79"] = 9,["80"] = 10,["81"] = 10,["82"] = 10,["83"] = 10,["84"] = 11,["85"] = 11,["86"] = 12,["87"] = 6,["88"] = 15,["89"] = 16,["90"] = 16,["91"] = 16,["92"] = 19,["93"] = 20,["94"] = 20,["95"] = 20,["96"] = 20,["97"] = 20,["98"] = 20,["99"] = 16,["100"] = 22,["101"] = 23,["102"] = 16,["103"] = 16,["104"] = 28,["105"] = 28,["106"] = 28,["108"] = 28,["109"] = 29,["110"] = 30,["111"] = 30,["112"] = 29,["113"] = 15});
local ____exports = {}
local function place(self, prototype, x, y)
    local key = y * 65536 + x
    if architect.taken[key] then
        return nil
    end
    architect.taken[key] = true
    local entity = EntityManager.create(
        prototype,
        Vector.new(x * 16, y * 16)
    )
    local ____architect_placed_0 = architect.placed
    ____architect_placed_0[#____architect_placed_0 + 1] = entity.id
    return entity
end
function ____exports.install()
    architect = {
        placed = {},
        taken = {},
        calculateCreatePlacement = function(self, worldId, prototype, position, count)
            return place(
                nil,
                prototype,
                math.floor(position.x / 16),
                math.floor(position.y / 16)
            )
        end,
        forcePlacement = function(self, world, prototype, cell, count)
            return place(nil, prototype, cell.x, cell.y)
        end
    }
    local ____G_1, ____World_2 = _G, "World"
    if ____G_1[____World_2] == nil then
        ____G_1[____World_2] = {}
    end
    local world = _G.World
    world.move = function(self, entity, worldId)
        local ____architect_placed_4 = architect.placed
        ____architect_placed_4[#____architect_placed_4 + 1] = entity.id
    end
end
return ____exports
