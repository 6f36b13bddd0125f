-- A scene that writes the TypeScript declarations of every global the engine registers, then
-- ends the game. Run by tools/tstl/declare-api with the output path in the
-- environment variable DECLARE_API_OUT.
local Dump = {}
Dump.__index = Dump
function Dump.create() return setmetatable({}, Dump) end
local skip = { _G=1, string=1, table=1, math=1, io=1, os=1, coroutine=1, debug=1, package=1, bit=1, jit=1, ffi=1,
  _VERSION=1, assert=1, collectgarbage=1, dofile=1, error=1, getfenv=1, getmetatable=1, ipairs=1, load=1, loadfile=1,
  loadstring=1, module=1, next=1, pairs=1, pcall=1, print=1, rawequal=1, rawget=1, rawset=1, require=1, select=1,
  setfenv=1, setmetatable=1, tonumber=1, tostring=1, type=1, unpack=1, xpcall=1, gcinfo=1, newproxy=1, isRunning=1, exitCode=1, GameEvents=1,
  var=1, __TS__sourcemap=1 }
local function members(v)
  local fns, vals = {}, {}
  local function scan(tab)
    for k, x in pairs(tab) do
      if type(k) == "string" and not k:match("^__") and k:match("^[%a_][%w_]*$") then
        if type(x) == "function" then fns[k] = true else vals[k] = type(x) end
      end
    end
  end
  if type(v) == "table" then scan(v) end
  local mt = getmetatable(v)
  if type(mt) == "table" then scan(mt); if type(mt.__index) == "table" then scan(mt.__index) end end
  return fns, vals
end
local function sorted(t) local r = {} for k in pairs(t) do r[#r+1] = k end table.sort(r) return r end
function Dump:activate()
  local names = {}
  for k in pairs(_G) do if type(k) == "string" and not skip[k] then names[#names+1] = k end end
  table.sort(names)
  local out = {}
  for _, k in ipairs(names) do
    local v = _G[k]
    local t = type(v)
    if t == "function" then out[#out+1] = "declare function " .. k .. "(this: void, ...args: any[]): any;"
    elseif t == "number" or t == "boolean" or t == "string" then out[#out+1] = "declare const " .. k .. ": " .. t .. ";"
    else
      local fns, vals = members(v)
      local lines = { "declare const " .. k .. ": {" }
      for _, f in ipairs(sorted(fns)) do lines[#lines+1] = '    "' .. f .. '"(this: void, ...args: any[]): any;' end
      for _, f in ipairs(sorted(vals)) do
        local ty = vals[f]
        lines[#lines+1] = "    readonly " .. f .. ": " .. ((ty == "number" or ty == "string" or ty == "boolean") and ty or "any") .. ";"
      end
      lines[#lines+1] = "    [member: string]: any;"
      lines[#lines+1] = "};"
      out[#out+1] = table.concat(lines, "\n")
    end
  end
  local f = io.open(os.getenv("DECLARE_API_OUT"), "w"); f:write(table.concat(out, "\n") .. "\n"); f:close()
  -- The loop starts after the start scene: end it on its first frame.
  GameEvents.update:listen(function() isRunning = false end)
end
return { scene = Dump }
