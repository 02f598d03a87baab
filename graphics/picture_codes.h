// The picture value functions of scripts: whether a picture exists, its
// width and height, whether it has transparency, whether it is
// true-colour.
#pragma once

namespace r72 {

// Installs the value functions and makes the picture files the video
// pages' picture loader.
void picture_codes_install();

}  // namespace r72
