-- Makes the pictures and the sound of the sample game's intro movie:
--   lua intro.lua OUTDIR
-- writes OUTDIR/intro1.ppm .. intro3.ppm (320x240) and OUTDIR/intro.wav
-- (44100 Hz, 16-bit stereo); r72tool movie make turns them into the movie.
local out = arg[1] or "."
local W, H = 320, 240

local function clamp(v) return math.max(0, math.min(255, math.floor(v))) end

local function picture(name, pixel)
  local rows = {}
  for y = 0, H - 1 do
    local row = {}
    for x = 0, W - 1 do
      local r, g, b = pixel(x, y)
      row[#row + 1] = string.char(clamp(r), clamp(g), clamp(b))
    end
    rows[#rows + 1] = table.concat(row)
  end
  local f = assert(io.open(out .. "/" .. name, "wb"))
  f:write(string.format("P6\n%d %d\n255\n", W, H), table.concat(rows))
  f:close()
end

-- 5x7 letters for the title card.
local font = {
  r = {"00000", "00000", "10110", "11001", "10000", "10000", "10000"},
  ["7"] = {"11111", "00001", "00010", "00100", "01000", "01000", "01000"},
  ["2"] = {"01110", "10001", "00001", "00010", "00100", "01000", "11111"},
}
local function title_pixel(text, x, y, left, top, scale)
  local cx = math.floor((x - left) / scale)
  local cy = math.floor((y - top) / scale)
  if cy < 0 or cy > 6 or cx < 0 then return false end
  local index = math.floor(cx / 6) + 1
  local column = cx % 6
  local letter = font[text:sub(index, index)]
  if not letter or column > 4 then return false end
  return letter[cy + 1]:sub(column + 1, column + 1) == "1"
end

-- 1: a sunset, the sun sinking behind a dark sea.
picture("intro1.ppm", function(x, y)
  local sky = y / (H * 0.6)
  if y > H * 0.6 then
    local wave = math.sin(x * 0.15 + y * 0.7) > 0.6 and 30 or 0
    return 20 + wave, 30 + wave, 70 + wave
  end
  local dx, dy = x - W / 2, y - H * 0.55
  if dx * dx + dy * dy < 40 * 40 then return 255, 220, 120 end
  return 250 - 60 * sky, 120 + 40 * sky, 60 + 100 * sky
end)

-- 2: night, stars over the hills.
picture("intro2.ppm", function(x, y)
  local hill = H * 0.7 + math.sin(x * 0.03) * 20
  if y > hill then return 10, 40, 20 end
  local star = (((x * 73856093) ~ (y * 19349663)) % 613) == 0
  if star then return 255, 255, 230 end
  return 10, 10, 40 + 60 * y / H
end)

-- 3: the title card.
picture("intro3.ppm", function(x, y)
  if title_pixel("r72", x, y, 70, 80, 10) then return 240, 240, 250 end
  local shade = 40 + 40 * (1 - y / H)
  return shade, shade * 0.6, shade * 1.4
end)

-- The sound: a slow arpeggio over a low drone, fading at the end.
local rate, seconds = 44100, 6
local notes = {261.63, 329.63, 392.00, 523.25, 392.00, 329.63, 293.66, 392.00, 493.88, 587.33, 493.88, 392.00}
local frames = rate * seconds
local samples = {}
for i = 0, frames - 1 do
  local t = i / rate
  local step = math.floor(t * 2) % #notes + 1
  local local_t = t * 2 - math.floor(t * 2)
  local note = math.sin(2 * math.pi * notes[step] * t) * (1 - local_t) * 7000
  local drone = math.sin(2 * math.pi * 65.41 * t) * 2500
  local fade = math.min(1, (seconds - t) / 1.5)
  local left = math.floor((note + drone) * fade)
  local right = math.floor((note * 0.7 + drone) * fade)
  samples[#samples + 1] = string.pack("<i2<i2", left, right)
end
local data = table.concat(samples)
local f = assert(io.open(out .. "/intro.wav", "wb"))
f:write("RIFF", string.pack("<I4", 36 + #data), "WAVE")
f:write("fmt ", string.pack("<I4I2I2I4I4I2I2", 16, 1, 2, rate, rate * 4, 4, 16))
f:write("data", string.pack("<I4", #data), data)
f:close()
