// What every copy between pages does first: find the two buffers, clip
// the rectangles against both, and read the source safely when it is the
// destination itself.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "graphics/palette_row.h"
#include "graphics/rect.h"
#include "graphics/video_buffer.h"

namespace r72 {

// The buffer of a page number; a number with no buffer means the current
// drawing target (null when there is none either).
VideoBuffer* copy_buffer(int32_t number);

struct CopyArea {
    const VideoBuffer* src = nullptr;
    VideoBuffer* dst = nullptr;
    Rect from;  // in the source
    Rect to;    // in the destination, of the same size
};

// The clipped copy of `rect` of page `src` to (dx, dy) of page `dst`;
// nothing when either buffer is missing or nothing is left.
std::optional<CopyArea> copy_area(int32_t src, const Rect& rect, int32_t dst, int32_t dx, int32_t dy);

// The source rows of a copy. When source and destination are one buffer
// the source rectangle is taken aside first, so that writing the
// destination never changes what is still to be read.
class SourceRows {
public:
    explicit SourceRows(const CopyArea& area);
    // Row `i` of the source rectangle, from its left edge.
    const uint8_t* row(int i) const;

private:
    const CopyArea& area_;
    std::vector<uint8_t> copy_;
    size_t copy_pitch_ = 0;
};

}  // namespace r72
