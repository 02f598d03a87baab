-- A PNG writer for the sample game's drawing scripts, in plain Lua 5.4:
-- it stores the pixels in uncompressed deflate blocks, so it needs no
-- compression library. Loaded with dofile by the scripts beside it.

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

local png = {}

-- Writes `path`: rows is a list of `height` strings of pixel bytes;
-- colour_type 2 (RGB), 3 (palette, with `palette` a string of 768 bytes)
-- or 6 (RGBA).
function png.write(path, width, height, rows, colour_type, palette)
  local raw = {}
  for y = 1, #rows do raw[y] = "\0" .. rows[y] end
  local parts = {
    "\x89PNG\r\n\x1a\n",
    chunk("IHDR", string.pack(">I4I4I1I1I1I1I1", width, height, 8, colour_type, 0, 0, 0)),
  }
  if palette then parts[#parts + 1] = chunk("PLTE", palette) end
  parts[#parts + 1] = chunk("IDAT", zlib_stored(table.concat(raw)))
  parts[#parts + 1] = chunk("IEND", "")
  local file = assert(io.open(path, "wb"))
  file:write(table.concat(parts))
  file:close()
end

return png
