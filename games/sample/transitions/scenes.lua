-- Draws the pictures of the sample game's transition tour as PNG files
-- into the folder given as the first argument; the build encodes them
-- with `r72tool img encode`:
--   dawn.png   a sunrise over the sea
--   hills.png  green hills under a day sky with clouds
--   night.png  a starry night with a crescent moon
--   iris.png   the wipe mask: a paletted grey picture whose index grows
--              towards the centre, so a wipe opens like an iris
-- Plain Lua 5.4: the PNG writer stores its pixels in uncompressed deflate
-- blocks, so it needs no compression library.

local out = arg[1] or "."
local W, H = 640, 480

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
  for i = 1, #s do
    c = crc_table[(c ~ s:byte(i)) & 0xFF] ~ (c >> 8)
  end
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

-- rows: a list of H strings of pixel bytes; colour_type 2 (RGB) or 3
-- (palette, with `palette` a string of 768 bytes).
local function write_png(name, rows, colour_type, palette)
  local raw = {}
  for y = 1, #rows do raw[y] = "\0" .. rows[y] end
  local parts = {
    "\x89PNG\r\n\x1a\n",
    chunk("IHDR", string.pack(">I4I4I1I1I1I1I1", W, H, 8, colour_type, 0, 0, 0)),
  }
  if palette then parts[#parts + 1] = chunk("PLTE", palette) end
  parts[#parts + 1] = chunk("IDAT", zlib_stored(table.concat(raw)))
  parts[#parts + 1] = chunk("IEND", "")
  local file = assert(io.open(out .. "/" .. name, "wb"))
  file:write(table.concat(parts))
  file:close()
end

-- ---- drawing helpers ----------------------------------------------------

local function clamp(v)
  if v < 0 then return 0 elseif v > 255 then return 255 end
  return math.floor(v + 0.5)
end

local function mix(a, b, t)
  return { a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t, a[3] + (b[3] - a[3]) * t }
end

-- Calls shade(x, y) -> {r, g, b} for every pixel and writes an RGB PNG.
local function paint(name, shade)
  local rows = {}
  for y = 0, H - 1 do
    local bytes = {}
    for x = 0, W - 1 do
      local c = shade(x, y)
      bytes[#bytes + 1] = clamp(c[1])
      bytes[#bytes + 1] = clamp(c[2])
      bytes[#bytes + 1] = clamp(c[3])
    end
    local pieces = {}
    for i = 1, #bytes, 480 do
      pieces[#pieces + 1] = string.char(table.unpack(bytes, i, math.min(i + 479, #bytes)))
    end
    rows[y + 1] = table.concat(pieces)
  end
  write_png(name, rows, 2)
end

-- A repeatable pseudo-random sequence (no dependence on Lua's generator).
local seed = 12345
local function random()
  seed = (seed * 1103515245 + 12345) % 2147483648
  return seed / 2147483648
end

-- ---- the scenes ---------------------------------------------------------

local horizon = 300

paint("dawn.png", function(x, y)
  if y < horizon then
    local sky = mix({ 40, 20, 80 }, { 255, 150, 70 }, (y / horizon) ^ 1.5)
    local d = math.sqrt((x - 320) ^ 2 + (y - horizon) ^ 2)
    if d < 60 then return { 255, 230, 140 } end
    local glow = math.max(0, 1 - d / 220) ^ 2
    return mix(sky, { 255, 210, 120 }, glow)
  end
  local depth = (y - horizon) / (H - horizon)
  local sea = mix({ 90, 60, 90 }, { 15, 25, 60 }, depth)
  -- The sun's path on the water: broken bright streaks around x = 320.
  local spread = 40 + depth * 120
  if math.abs(x - 320) < spread and math.sin(y * 0.9 + x * 0.05) > 0.3 then
    local t = (1 - math.abs(x - 320) / spread) * (1 - depth * 0.7)
    return mix(sea, { 255, 200, 120 }, t)
  end
  return sea
end)

local clouds = { { 140, 90, 70, 22 }, { 420, 60, 90, 26 }, { 560, 130, 60, 18 } }

paint("hills.png", function(x, y)
  local far = 280 + 30 * math.sin(x * 0.012) + 12 * math.sin(x * 0.031 + 1)
  local near = 360 + 40 * math.sin(x * 0.008 + 2) + 10 * math.sin(x * 0.05)
  if y > near then
    return mix({ 70, 150, 50 }, { 30, 90, 25 }, (y - near) / (H - near + 1))
  end
  if y > far then
    return mix({ 110, 170, 110 }, { 80, 140, 80 }, (y - far) / (near - far + 1))
  end
  local sky = mix({ 70, 130, 220 }, { 190, 220, 250 }, y / far)
  for _, c in ipairs(clouds) do
    local dx, dy = (x - c[1]) / c[3], (y - c[2]) / c[4]
    local d = dx * dx + dy * dy
    if d < 1 then return mix(sky, { 255, 255, 255 }, math.min(1, (1 - d) * 2.5)) end
  end
  return sky
end)

local stars = {}
for _ = 1, 160 do
  stars[#stars + 1] = { math.floor(random() * W), math.floor(random() * 330), random() }
end
local star_at = {}
for _, s in ipairs(stars) do star_at[s[2] * W + s[1]] = s[3] end

paint("night.png", function(x, y)
  local ridge = 390 + 25 * math.sin(x * 0.01 + 0.5) + 8 * math.sin(x * 0.07)
  if y > ridge then return { 8, 10, 20 } end
  local sky = mix({ 5, 8, 30 }, { 30, 40, 90 }, y / ridge)
  local moon = (x - 480) ^ 2 + (y - 110) ^ 2 < 45 ^ 2 and (x - 500) ^ 2 + (y - 95) ^ 2 > 40 ^ 2
  if moon then return { 250, 240, 190 } end
  local s = star_at[y * W + x]
  if s then return mix(sky, { 255, 255, 230 }, 0.4 + 0.6 * s) end
  return sky
end)

-- The mask: palette index = grey level, highest at the centre.
do
  local palette = {}
  for i = 0, 255 do palette[#palette + 1] = string.char(i, i, i) end
  local rows = {}
  local reach = math.sqrt(320 ^ 2 + 240 ^ 2)
  for y = 0, H - 1 do
    local bytes = {}
    for x = 0, W - 1 do
      local d = math.sqrt((x - 320) ^ 2 + (y - 240) ^ 2) / reach
      bytes[x + 1] = clamp(255 * (1 - d))
    end
    rows[y + 1] = string.char(table.unpack(bytes))
  end
  write_png("iris.png", rows, 3, table.concat(palette))
end
