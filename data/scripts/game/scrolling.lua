-- A long list in a scroll area and a bar that shows how far down the list is. The area draws the
-- list into a texture of its own every frame; the script scrolls it a pixel a frame, back to the
-- top after the last entry, and logs once when the last entry came into view. Everything sits in
-- one group (`list.group`) that joins the given parent first, so everything added to it afterwards
-- is styled from the parent's stylesheet (the sample dialog's body, game.screens).
local Entries = 40
local EntryHeight = 16
local Width = 176
local ViewHeight = 96

local M = {}

function M.start(parent)
  local list = { offset = 0, range = Entries * EntryHeight - ViewHeight }
  list.group = ElementGroup.new("scrolling", PixelVector.new(Width, ViewHeight + 24))
  parent:addRelative(list.group, Alignment.TopLeft, Padding.new(0), Alignment.Bottom)
  list.area = ScrollArea.new("scrollList", PixelVector.new(Width, ViewHeight), ScrollAxes.ScrollY, ScrollAxes.ScrollY)
  list.group:add(list.area, Alignment.TopLeft)
  local column = ElementGroup.new("entries", PixelVector.new(Width - 16, Entries * EntryHeight))
  list.area:add(column, Alignment.TopLeft)
  for i = 1, Entries do
    column:addRelative(Label.new("entry" .. i, "Entry " .. i), Alignment.TopLeft, Padding.new(0), Alignment.Bottom)
  end
  list.bar = Bar.new("scrolled", Width, 0)
  list.group:add(list.bar, Alignment.BottomLeft)
  return list
end

function M.update(list)
  if list.offset >= list.range then
    list.area:scrollY(-list.range)
    list.offset = 0
  else
    list.area:scrollY(1)
    list.offset = list.offset + 1
    if list.offset == list.range and not list.reachedEnd then
      list.reachedEnd = true
      log.info("Scrolling: entry " .. Entries .. " of " .. Entries .. " in view")
    end
  end
  list.bar:set(list.offset / list.range)
end

function M.stop(list)
  list.area:cleanup()
end

return M
