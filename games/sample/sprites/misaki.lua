-- Draws Misaki, the sample game's character, as a sheet of four 160 x 240
-- cells in one RGBA PNG (the first argument names it); the build encodes
-- the colours with `r72tool img encode` and the alpha as the anti page
-- with `r72tool img companion`. The cells differ in the face only:
--   0  mouth closed        2  mouth open
--   1  mouth half open     3  eyes closed (a blink), mouth closed
-- Plain Lua 5.4: the PNG writer stores its pixels in uncompressed deflate
-- blocks, so it needs no compression library.

local out = arg[1] or "misaki.png"
local CW, CH, CELLS = 160, 240, 4
local W, H = CW * CELLS, CH

-- ---- PNG writer ---------------------------------------------------------

local crc_table = {}
for n = 0, 255 do
  local c = n
  for _ = 1, 8 do
    if c & 1 ~= 0 then c = 0xEDB88320 ~ (c >> 1) else c = c >> 1 end
  end
  crc_table[n] = c
end

local function crc32(s)
  local c = 0xFFFFFFFF
  for i = 1, #s do c = crc_table[(c ~ s:byte(i)) & 0xFF] ~ (c >> 8) end
  return c ~ 0xFFFFFFFF
end

local function adler32(s)
  local a, b = 1, 0
  for i = 1, #s do
    a = (a + s:byte(i)) % 65521
    b = (b + a) % 65521
  end
  return (b << 16) | a
end

local function chunk(kind, data)
  return string.pack(">I4", #data) .. kind .. data .. string.pack(">I4", crc32(kind .. data))
end

local function zlib_stored(raw)
  local parts = { "\x78\x01" }
  local pos, size = 1, #raw
  repeat
    local len = math.min(65535, size - pos + 1)
    local final = (pos + len > size) and 1 or 0
    parts[#parts + 1] = string.pack("<I1I2I2", final, len, len ~ 0xFFFF)
    parts[#parts + 1] = raw:sub(pos, pos + len - 1)
    pos = pos + len
  until pos > size
  parts[#parts + 1] = string.pack(">I4", adler32(raw))
  return table.concat(parts)
end

local function write_rgba_png(name, rows)
  local raw = {}
  for y = 1, #rows do raw[y] = "\0" .. rows[y] end
  local file = assert(io.open(name, "wb"))
  file:write("\x89PNG\r\n\x1a\n",
             chunk("IHDR", string.pack(">I4I4I1I1I1I1I1", W, H, 8, 6, 0, 0, 0)),
             chunk("IDAT", zlib_stored(table.concat(raw))),
             chunk("IEND", ""))
  file:close()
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

local function any(...)
  local shapes = { ... }
  return function(x, y)
    for _, s in ipairs(shapes) do if s(x, y) then return true end end
    return false
  end
end

-- Shoulders: a wide ellipse cut off at the cell's bottom.
local shoulders = ellipse(80, 262, 78, 70)

-- The layers of a cell from back to front: {shape, {r, g, b}}.
local function layers(cell)
  local hair = { 60, 36, 30 }
  local skin = { 252, 222, 200 }
  local eye = { 70, 40, 60 }
  local list = {
    { any(ellipse(80, 118, 56, 92), box(26, 110, 134, 205)), hair },  -- long hair behind
    { shoulders, { 40, 50, 96 } },                                   -- navy uniform
    { any(ellipse(80, 196, 28, 14), box(66, 176, 94, 200)), { 244, 244, 250 } },  -- collar
    { ellipse(80, 211, 7, 7), { 210, 40, 60 } },                     -- ribbon
    { box(70, 150, 90, 184), skin },                                 -- neck
    { ellipse(80, 108, 44, 52), skin },                              -- face
    { any(ellipse(80, 66, 50, 30), ellipse(42, 100, 10, 34), ellipse(118, 100, 10, 34)), hair },  -- fringe
    { ellipse(62, 122, 8, 4), { 250, 180, 180 } },                   -- cheeks
    { ellipse(98, 122, 8, 4), { 250, 180, 180 } },
  }
  if cell == 3 then
    list[#list + 1] = { any(box(57, 109, 71, 112), box(89, 109, 103, 112)), eye }  -- closed eyes
  else
    list[#list + 1] = { any(ellipse(64, 108, 7, 10), ellipse(96, 108, 7, 10)), eye }
    list[#list + 1] = { any(ellipse(66, 104, 2.5, 3), ellipse(98, 104, 2.5, 3)), { 255, 255, 255 } }
  end
  local mouth = { 170, 50, 60 }
  if cell == 1 then
    list[#list + 1] = { ellipse(80, 136, 6, 3.5), mouth }
  elseif cell == 2 then
    list[#list + 1] = { ellipse(80, 137, 7, 7), mouth }
    list[#list + 1] = { ellipse(80, 141, 4.5, 2.5), { 240, 120, 130 } }  -- tongue
  else
    list[#list + 1] = { box(74, 135, 86, 137), mouth }
  end
  return list
end

-- ---- the sheet ----------------------------------------------------------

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
  -- The colour of the covered samples, the alpha of their share.
  return r // a, g // a, b // a, a * 255 // #samples
end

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
write_rgba_png(out, rows)
