-- Draws the two characters of the sample game, each as a sheet of eight
-- 160 x 240 cells in one RGBA PNG written into the folder given as the
-- first argument (misaki.png, kenta.png); the build encodes the colours
-- with `r72tool img encode` and the alpha as the anti page with
-- `r72tool img companion`. The cells differ in the face only:
--   0  calm, mouth closed     4  smiling, mouth closed
--   1  calm, mouth half open  5  smiling, mouth half open
--   2  calm, mouth open       6  smiling, mouth open
--   3  calm, eyes closed      7  surprised
-- Plain Lua 5.4, with the PNG writer of png.lua beside it.

local out = arg[1] or "."
local CW, CH, CELLS = 160, 240, 8
local W, H = CW * CELLS, CH

-- ---- PNG writer ---------------------------------------------------------

local png = dofile((arg[0]:match("^(.*[/\\])") or "") .. "png.lua")

local function write_rgba_png(name, rows)
  png.write(out .. "/" .. name, W, H, rows, 6)
end

-- ---- shapes -------------------------------------------------------------
-- Each shape answers whether a point (in cell coordinates) lies inside.

local function ellipse(cx, cy, rx, ry)
  return function(x, y)
    local dx, dy = (x - cx) / rx, (y - cy) / ry
    return dx * dx + dy * dy <= 1
  end
end

local function box(x0, y0, x1, y1)
  return function(x, y) return x >= x0 and x < x1 and y >= y0 and y < y1 end
end

-- The upper (up = true) or lower half of a ring: smiling eyes and mouths.
local function arc(cx, cy, r, thick, up)
  return function(x, y)
    local d = math.sqrt((x - cx) ^ 2 + (y - cy) ^ 2)
    return math.abs(d - r) <= thick and ((y <= cy) == up)
  end
end

local function any(...)
  local shapes = { ... }
  return function(x, y)
    for _, s in ipairs(shapes) do if s(x, y) then return true end end
    return false
  end
end

-- ---- the faces ------------------------------------------------------------

local skin = { 252, 222, 200 }
local white = { 255, 255, 255 }
local mouth_colour = { 170, 50, 60 }

-- The face parts of a cell, added to a character's list of layers.
local function face(list, cell, eye)
  local calm_eyes = any(ellipse(64, 108, 7, 10), ellipse(96, 108, 7, 10))
  local shine = any(ellipse(66, 104, 2.5, 3), ellipse(98, 104, 2.5, 3))
  if cell <= 2 then
    list[#list + 1] = { calm_eyes, eye }
    list[#list + 1] = { shine, white }
  elseif cell == 3 then
    list[#list + 1] = { any(box(57, 109, 71, 112), box(89, 109, 103, 112)), eye }
  elseif cell <= 6 then
    list[#list + 1] = { any(arc(64, 112, 7, 1.6, true), arc(96, 112, 7, 1.6, true)), eye }
  else
    list[#list + 1] = { any(ellipse(64, 107, 8, 11), ellipse(96, 107, 8, 11)), white }
    list[#list + 1] = { any(ellipse(64, 108, 4, 5), ellipse(96, 108, 4, 5)), eye }
  end
  if cell == 1 or cell == 5 then
    list[#list + 1] = { ellipse(80, 136, 6, 3.5), mouth_colour }
  elseif cell == 2 or cell == 6 then
    list[#list + 1] = { ellipse(80, 137, 7, 7), mouth_colour }
    list[#list + 1] = { ellipse(80, 141, 4.5, 2.5), { 240, 120, 130 } }
  elseif cell == 4 then
    list[#list + 1] = { arc(80, 130, 8, 1.4, false), mouth_colour }
  elseif cell == 7 then
    list[#list + 1] = { ellipse(80, 138, 4, 5), mouth_colour }
  else
    list[#list + 1] = { box(74, 135, 86, 137), mouth_colour }
  end
  return list
end

local shoulders = ellipse(80, 262, 78, 70)

-- Misaki: long dark-brown hair, a navy sailor uniform with a red ribbon.
local function misaki(cell)
  local hair = { 60, 36, 30 }
  return face({
    { any(ellipse(80, 118, 56, 92), box(26, 110, 134, 205)), hair },
    { shoulders, { 40, 50, 96 } },
    { any(ellipse(80, 196, 28, 14), box(66, 176, 94, 200)), { 244, 244, 250 } },
    { ellipse(80, 211, 7, 7), { 210, 40, 60 } },
    { box(70, 150, 90, 184), skin },
    { ellipse(80, 108, 44, 52), skin },
    { any(ellipse(80, 66, 50, 30), ellipse(42, 100, 10, 34), ellipse(118, 100, 10, 34)), hair },
    { ellipse(62, 122, 8, 4), { 250, 180, 180 } },
    { ellipse(98, 122, 8, 4), { 250, 180, 180 } },
  }, cell, { 70, 40, 60 })
end

-- Kenta: short black hair, a dark school jacket over a white shirt.
local function kenta(cell)
  local hair = { 30, 30, 40 }
  return face({
    { ellipse(80, 96, 50, 58), hair },
    { shoulders, { 30, 34, 44 } },
    { any(ellipse(80, 200, 16, 22)), { 240, 240, 245 } },
    { box(76, 196, 84, 240), { 60, 80, 140 } },
    { box(68, 148, 92, 184), { 240, 210, 185 } },
    { ellipse(80, 110, 42, 50), { 240, 210, 185 } },
    { any(ellipse(80, 62, 48, 22), ellipse(58, 74, 22, 14), ellipse(104, 72, 20, 12),
          ellipse(40, 96, 7, 22), ellipse(120, 96, 7, 22)), hair },
    { any(box(54, 92, 74, 95), box(86, 92, 106, 95)), hair },   -- eyebrows
  }, cell, { 40, 40, 50 })
end

-- ---- the sheets -------------------------------------------------------------
-- Four samples per pixel give soft edges in colour and alpha.

local samples = { { 0.25, 0.25 }, { 0.75, 0.25 }, { 0.25, 0.75 }, { 0.75, 0.75 } }

local function pixel(list, x, y)
  local r, g, b, a = 0, 0, 0, 0
  for _, s in ipairs(samples) do
    local px, py = x + s[1], y + s[2]
    for i = #list, 1, -1 do
      if list[i][1](px, py) then
        local c = list[i][2]
        r, g, b, a = r + c[1], g + c[2], b + c[3], a + 1
        break
      end
    end
  end
  if a == 0 then return 0, 0, 0, 0 end
  return r // a, g // a, b // a, a * 255 // #samples
end

local function sheet(name, layers)
  local cell_layers = {}
  for cell = 0, CELLS - 1 do cell_layers[cell] = layers(cell) end
  local rows = {}
  for y = 0, H - 1 do
    local bytes = {}
    for x = 0, W - 1 do
      local r, g, b, a = pixel(cell_layers[x // CW], x % CW, y)
      bytes[#bytes + 1] = string.char(r, g, b, a)
    end
    rows[y + 1] = table.concat(bytes)
  end
  write_rgba_png(name, rows)
end

sheet("misaki.png", misaki)
sheet("kenta.png", kenta)
