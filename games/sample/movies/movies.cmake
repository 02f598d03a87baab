# The sample game's intro movie: intro.lua draws its pictures and writes
# its sound, r72tool movie make turns them into movie/intro.mpg (MPEG-1, as
# movies of the engine's era).
find_program(R72_LUA NAMES lua5.4 lua REQUIRED)
set(R72_MOVIE_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/sample/movies)
set(R72_MOVIE_WORK ${CMAKE_CURRENT_BINARY_DIR}/movie_sources)
add_custom_command(
  OUTPUT ${R72_SAMPLE_OUT}/movie/intro.mpg
  COMMAND ${CMAKE_COMMAND} -E make_directory ${R72_MOVIE_WORK} ${R72_SAMPLE_OUT}/movie
  COMMAND ${R72_LUA} ${R72_MOVIE_SOURCES}/intro.lua ${R72_MOVIE_WORK}
  COMMAND r72tool movie make ${R72_SAMPLE_OUT}/movie/intro.mpg --size 640x480 --seconds 6
          --picture ${R72_MOVIE_WORK}/intro1.ppm --picture ${R72_MOVIE_WORK}/intro2.ppm
          --picture ${R72_MOVIE_WORK}/intro3.ppm --sound ${R72_MOVIE_WORK}/intro.wav
  DEPENDS ${R72_MOVIE_SOURCES}/intro.lua r72tool
  COMMENT "Making the sample game's intro movie")
list(APPEND R72_SAMPLE_OUTPUTS ${R72_SAMPLE_OUT}/movie/intro.mpg)
