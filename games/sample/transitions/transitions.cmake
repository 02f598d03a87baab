# The pictures of the sample game's transition tour: scenes.lua draws them
# as PNG files, r72tool img encodes the scenes as 24-bit EDT pictures and
# the wipe mask as an 8-bit ED8 (its grey palette keeps index = level).
find_program(R72_LUA NAMES lua5.4 lua REQUIRED)
set(R72_SCENE_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/sample/transitions)
set(R72_SCENE_WORK ${CMAKE_CURRENT_BINARY_DIR}/scene_sources)
set(R72_SCENE_OUTPUTS
  ${R72_SAMPLE_OUT}/scene/dawn.edt ${R72_SAMPLE_OUT}/scene/hills.edt
  ${R72_SAMPLE_OUT}/scene/night.edt ${R72_SAMPLE_OUT}/scene/iris.ed8)
add_custom_command(
  OUTPUT ${R72_SCENE_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${R72_SCENE_WORK} ${R72_SAMPLE_OUT}/scene
  COMMAND ${R72_LUA} ${R72_SCENE_SOURCES}/scenes.lua ${R72_SCENE_WORK}
  COMMAND r72tool img encode ${R72_SCENE_WORK}/dawn.png ${R72_SAMPLE_OUT}/scene/dawn.edt
  COMMAND r72tool img encode ${R72_SCENE_WORK}/hills.png ${R72_SAMPLE_OUT}/scene/hills.edt
  COMMAND r72tool img encode ${R72_SCENE_WORK}/night.png ${R72_SAMPLE_OUT}/scene/night.edt
  COMMAND r72tool img encode ${R72_SCENE_WORK}/iris.png ${R72_SAMPLE_OUT}/scene/iris.ed8
  DEPENDS ${R72_SCENE_SOURCES}/scenes.lua r72tool
  COMMENT "Drawing the sample game's scenes")
list(APPEND R72_SAMPLE_OUTPUTS ${R72_SCENE_OUTPUTS})
