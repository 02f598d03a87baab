/*
 * Replaces libjpeg's fatal exit: the library's message is formatted into JpegErrors and control
 * longjmps to the caller's setjmp. Warnings can be muted instead of printed.
 */
#include "graphics/jpeg_errors.h"

namespace r72 {

namespace {

[[noreturn]] void error_exit(j_common_ptr info)
{
    // Valid because err points at manager, the struct's first member.
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

void no_output(j_common_ptr) {}

}  // namespace

jpeg_error_mgr* jpeg_errors_install(JpegErrors& errors)
{
    jpeg_error_mgr* manager = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = error_exit;
    return manager;
}

void jpeg_errors_silence_warnings(JpegErrors& errors) { errors.manager.output_message = no_output; }

}  // namespace r72
