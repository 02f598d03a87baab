// The media decoder's choice of a picture's time from its own stamp and
// the decoding stamp of the packet that brings it out, shared by the
// module's counted pictures and the built-in MPEG-1 reader so that both
// give the same times.
#pragma once

#include <cstdint>
#include <limits>

namespace r72 {

// A missing stamp (the media libraries' "no presentation time").
inline constexpr int64_t no_stamp = std::numeric_limits<int64_t>::min();

struct BestEffortStamp {
    int64_t faulty_pts = 0, faulty_dts = 0, last_pts = no_stamp, last_dts = no_stamp;

    int64_t pick(int64_t pts, int64_t dts)
    {
        if (dts != no_stamp) {
            faulty_dts += dts <= last_dts;
            last_dts = dts;
        } else if (pts != no_stamp) {
            last_dts = pts;
        }
        if (pts != no_stamp) {
            faulty_pts += pts <= last_pts;
            last_pts = pts;
        } else if (dts != no_stamp) {
            last_pts = dts;
        }
        if ((faulty_pts <= faulty_dts || dts == no_stamp) && pts != no_stamp)
            return pts;
        return dts;
    }
};

}  // namespace r72
