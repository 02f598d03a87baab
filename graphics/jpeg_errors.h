// The JPEG library's error handling for the picture decoder and encoder:
// a fatal error keeps the library's message and jumps back to the call
// that started the failing step, instead of ending the process.
#pragma once

#include <csetjmp>

// jpeglib.h needs the stdio declarations first.
#include <cstdio>
#include <jpeglib.h>

namespace r72 {

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Sets up `errors` with the replaced fatal exit; the result goes into the
// library object's `err`. Callers setjmp on `errors.jump` before each step.
jpeg_error_mgr* jpeg_errors_install(JpegErrors& errors);
// Warnings (damaged but usable data) are not printed.
void jpeg_errors_silence_warnings(JpegErrors& errors);

}  // namespace r72
