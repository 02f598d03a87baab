# The sample game's character: misaki.lua draws her four cells as one RGBA
# PNG; r72tool img encodes the colours as a 24-bit EDT picture and the
# alpha as the 8-bit anti data the sprite is blended with (and faded by).
find_program(R72_LUA NAMES lua5.4 lua REQUIRED)
set(R72_CHARA_WORK ${CMAKE_CURRENT_BINARY_DIR}/chara_sources)
set(R72_CHARA_OUTPUTS ${R72_SAMPLE_OUT}/chara/misaki.edt ${R72_SAMPLE_OUT}/chara/misaki_m.ed8)
add_custom_command(
  OUTPUT ${R72_CHARA_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${R72_CHARA_WORK} ${R72_SAMPLE_OUT}/chara
  COMMAND ${R72_LUA} ${CMAKE_CURRENT_SOURCE_DIR}/sample/sprites/misaki.lua ${R72_CHARA_WORK}/misaki.png
  COMMAND r72tool img encode ${R72_CHARA_WORK}/misaki.png ${R72_SAMPLE_OUT}/chara/misaki.edt
  COMMAND r72tool img companion ${R72_CHARA_WORK}/misaki.png ${R72_SAMPLE_OUT}/chara/misaki_m.ed8
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/sample/sprites/misaki.lua r72tool
  COMMENT "Drawing the sample game's character")
list(APPEND R72_SAMPLE_OUTPUTS ${R72_CHARA_OUTPUTS})
