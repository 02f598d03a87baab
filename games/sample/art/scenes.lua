-- Draws the backgrounds of the sample game as PNG files into the folder
-- given as the first argument; the build encodes them with
-- `r72tool img encode`:
--   title.png  the title screen: falling stars over the hill at dusk
--   dawn.png   a sunrise over the sea (scene 1, the beach)
--   hills.png  green hills under a day sky with clouds (scene 2)
--   night.png  a starry night with a crescent moon (scene 3, the hill)
--   stars.png  the ending's picture, kept in the gallery: two friends on
--              the hill under a shower of falling stars
--   iris.png   a wipe mask: a paletted grey picture whose index grows
--              towards the centre, so a wipe opens like an iris
--   sweep.png  a wipe mask that grows from left to right, slanted
-- Plain Lua 5.4, with the PNG writer of png.lua beside it.

local out = arg[1] or "."
local W, H = 640, 480

-- ---- PNG writer ---------------------------------------------------------

local png = dofile((arg[0]:match("^(.*[/\\])") or "") .. "png.lua")

local function write_png(name, rows, colour_type, palette)
  png.write(out .. "/" .. name, W, H, rows, colour_type, palette)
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
  -- The moon in the top right corner, clear of the characters' heads.
  local moon = (x - 582) ^ 2 + (y - 68) ^ 2 < 42 ^ 2 and (x - 600) ^ 2 + (y - 54) ^ 2 > 37 ^ 2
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

-- The sweep: a slanted wipe from left to right.
do
  local palette = {}
  for i = 0, 255 do palette[#palette + 1] = string.char(i, i, i) end
  local rows = {}
  for y = 0, H - 1 do
    local bytes = {}
    for x = 0, W - 1 do
      bytes[x + 1] = clamp(255 * (1 - (x + (H - y) * 0.4) / (W + H * 0.4)))
    end
    rows[y + 1] = string.char(table.unpack(bytes))
  end
  write_png("sweep.png", rows, 3, table.concat(palette))
end

-- Falling stars: streaks from upper right to lower left, brightest at the head.
local meteors = {}
for _ = 1, 9 do
  meteors[#meteors + 1] = { 120 + random() * 500, 20 + random() * 200, 50 + random() * 90 }
end
local function meteor_light(x, y)
  local best = 0
  for _, m in ipairs(meteors) do
    -- Along the streak (direction (-0.8, 0.6)) from its head.
    local dx, dy = x - m[1], y - m[2]
    local along = dx * -0.8 + dy * 0.6
    local across = dx * 0.6 + dy * 0.8
    if along > -m[3] and along < 2 and math.abs(across) < 1.6 then
      best = math.max(best, (1 - math.abs(across) / 1.6) * (1 + along / m[3]))
    end
  end
  return best
end

local function hill_line(x) return 360 + 50 * math.sin(x * 0.006 + 2.2) + 10 * math.sin(x * 0.03) end

paint("title.png", function(x, y)
  local ridge = hill_line(x)
  if y > ridge then return mix({ 20, 16, 40 }, { 8, 6, 16 }, (y - ridge) / (H - ridge + 1)) end
  local sky = mix({ 12, 14, 50 }, { 190, 90, 120 }, (y / ridge) ^ 2.2)
  local s = star_at[y * W + x]
  if s and y < 300 then sky = mix(sky, { 255, 255, 230 }, 0.3 + 0.7 * s) end
  local m = meteor_light(x, y)
  if m > 0 then sky = mix(sky, { 255, 250, 220 }, math.min(1, m)) end
  return sky
end)

-- Two friends sitting on the hill, seen from behind: dark shapes. A head,
-- a neck, round shoulders narrowing to the waist; long hair for Misaki.
local function figure(x, y, cx, top, tall, long_hair)
  local r = tall * 0.15
  if (x - cx) ^ 2 + (y - (top + r)) ^ 2 < r * r then return true end
  if long_hair and math.abs(x - cx) < r * 1.05 and y > top + r and y < top + tall * 0.55 then return true end
  if math.abs(x - cx) < r * 0.45 and y > top + r and y < top + tall * 0.42 then return true end
  local shoulder = top + tall * 0.38
  if y < shoulder then return false end
  local dy = (y - shoulder) / (tall * 0.62)
  local half = tall * (0.26 + 0.08 * math.sin(math.min(1, dy) * math.pi * 0.5))
  if dy < 0.12 then half = half * (0.6 + dy * 3.3) end
  return math.abs(x - cx) < half and dy < 1.2
end

paint("stars.png", function(x, y)
  local ridge = hill_line(x) + 20
  if figure(x, y, 296, 318, 64, true) or figure(x, y, 346, 306, 76, false) then return { 10, 8, 20 } end
  if y > ridge then return mix({ 25, 30, 50 }, { 8, 8, 18 }, (y - ridge) / (H - ridge + 1)) end
  local sky = mix({ 8, 10, 40 }, { 60, 50, 110 }, (y / ridge) ^ 1.5)
  local moon = (x - 110) ^ 2 + (y - 90) ^ 2 < 35 ^ 2 and (x - 125) ^ 2 + (y - 80) ^ 2 > 31 ^ 2
  if moon then return { 250, 240, 190 } end
  local s = star_at[y * W + x]
  if s then sky = mix(sky, { 255, 255, 230 }, 0.4 + 0.6 * s) end
  local m = meteor_light(x, y)
  if m > 0 then sky = mix(sky, { 255, 240, 200 }, math.min(1, m)) end
  m = meteor_light(x - 160, y + 40)
  if m > 0 then sky = mix(sky, { 200, 230, 255 }, math.min(1, m)) end
  return sky
end)
