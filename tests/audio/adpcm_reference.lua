-- A reference Microsoft ADPCM encoding, written independently of the
-- engine's decoder: encodes a test signal and writes the samples a decoder
-- must give back.
--   lua5.4 adpcm_reference.lua CHANNELS BLOCK_ALIGN OUT.wav OUT.raw
-- OUT.wav is the ADPCM file; OUT.raw the expected 16-bit little-endian
-- samples (interleaved). Block b uses predictor (b + channel) % 7, so that
-- every coefficient pair is exercised; the signal mixes two tones and a
-- sweep and clips at the top to reach the clamp.
local channels = tonumber(arg[1])
local block_align = tonumber(arg[2])
local wav_path, raw_path = arg[3], arg[4]

local coefficients = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}}
local adaptation = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230}
local frames_per_block = 2 + (block_align - 7 * channels) * 2 // channels
local blocks = 5
local rate = 22050

local function clamp(v, lo, hi) return math.max(lo, math.min(hi, v)) end

local function signal(n, c)
  local t = n / rate
  local v = 0.6 * math.sin(2 * math.pi * (300 + 200 * c) * t) + 0.5 * math.sin(2 * math.pi * (40 + 3000 * t) * t)
  return clamp(math.floor(v * 32767 + 0.5), -32768, 32767)
end

-- Arithmetic shift right, as the decoder's (x * y) >> 8 on signed integers.
local function shr8(x) return x // 256 end

local function u16(v) return string.pack("<I2", v & 0xFFFF) end
local function s16(v) return string.pack("<i2", v) end

local data, expected = {}, {}
for b = 0, blocks - 1 do
  local start = b * frames_per_block
  local state = {}
  for c = 0, channels - 1 do
    local p = (b + c) % 7 + 1
    state[c] = {coef1 = coefficients[p][1], coef2 = coefficients[p][2], predictor = p - 1,
                sample2 = signal(start, c), sample1 = signal(start + 1, c),
                delta = math.max(16, math.abs(signal(start + 1, c) - signal(start, c)) // 2)}
  end
  for c = 0, channels - 1 do data[#data + 1] = string.char(state[c].predictor) end
  for c = 0, channels - 1 do data[#data + 1] = s16(state[c].delta) end
  for c = 0, channels - 1 do data[#data + 1] = s16(state[c].sample1) end
  for c = 0, channels - 1 do data[#data + 1] = s16(state[c].sample2) end
  for c = 0, channels - 1 do expected[#expected + 1] = s16(state[c].sample2) end
  for c = 0, channels - 1 do expected[#expected + 1] = s16(state[c].sample1) end
  local nibbles = {}
  for n = 2, frames_per_block - 1 do
    for c = 0, channels - 1 do
      local s = state[c]
      local predicted = shr8(s.sample1 * s.coef1 + s.sample2 * s.coef2)
      local code = clamp((signal(start + n, c) - predicted) // s.delta, -8, 7)
      local value = clamp(predicted + code * s.delta, -32768, 32767)
      s.sample2, s.sample1 = s.sample1, value
      local nibble = code & 15
      s.delta = math.max(16, shr8(adaptation[nibble + 1] * s.delta))
      nibbles[#nibbles + 1] = nibble
      expected[#expected + 1] = s16(value)
    end
  end
  for i = 1, #nibbles, 2 do data[#data + 1] = string.char(nibbles[i] * 16 + (nibbles[i + 1] or 0)) end
  -- Pad the block to its full size.
  local used = 7 * channels + (#nibbles + 1) // 2
  data[#data + 1] = string.rep("\0", block_align - used)
end

local format = {u16(2), u16(channels), string.pack("<I4", rate),
                string.pack("<I4", rate * block_align // frames_per_block), u16(block_align), u16(4),
                u16(4 + 4 * #coefficients), u16(frames_per_block), u16(#coefficients)}
for _, pair in ipairs(coefficients) do format[#format + 1] = s16(pair[1]) .. s16(pair[2]) end
local fmt, body = table.concat(format), table.concat(data)
-- A LIST chunk before the data, to be skipped.
local list = "LIST" .. string.pack("<I4", 4) .. "INFO"
local riff = "WAVE" .. "fmt " .. string.pack("<I4", #fmt) .. fmt .. list .. "data" .. string.pack("<I4", #body) .. body
local f = assert(io.open(wav_path, "wb"))
f:write("RIFF", string.pack("<I4", #riff), riff)
f:close()
f = assert(io.open(raw_path, "wb"))
f:write(table.concat(expected))
f:close()
