// The script codes of movies, wallpapers and the video capture, and the
// capture the command line asks for.
#pragma once

namespace r72 {

// Installs the codes; with --capture on the command line the capture of
// the whole run starts here.
void movie_codes_install();
// The per-game reset: a movie left open is closed.
void movie_codes_reset();

}  // namespace r72
