# The sample game's sounds, made from their tone descriptions by r72tool
# sound: sound/NAME.EXT.tone becomes NAME.EXT in the game folder.
file(GLOB R72_SAMPLE_TONES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/sample/sound/*.tone)
foreach(tone ${R72_SAMPLE_TONES})
  get_filename_component(file ${tone} NAME)
  string(REGEX REPLACE "\\.tone$" "" file ${file})
  add_custom_command(
    OUTPUT ${R72_SAMPLE_OUT}/${file}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${R72_SAMPLE_OUT}
    COMMAND r72tool sound ${tone} -o ${R72_SAMPLE_OUT}/${file}
    DEPENDS ${tone} r72tool
    COMMENT "Making the sample game's ${file}")
  list(APPEND R72_SAMPLE_OUTPUTS ${R72_SAMPLE_OUT}/${file})
endforeach()
