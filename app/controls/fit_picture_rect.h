// Where a picture view draws a picture: stretched, proportional, at its top-left.
#pragma once

namespace vantile {

struct DrawnSize {
    int width;
    int height;

    friend bool operator==(const DrawnSize&, const DrawnSize&) = default;
};

// The size a w x h picture (both above 0) is drawn at in a cw x ch view; the
// quotient or product of the double ratio is formed in extended precision, then
// truncated, so 16 x 10 in 200 x 200 gives 200 x 124, not 200 x 125.
DrawnSize FitPictureRect(int w, int h, int cw, int ch);

}  // namespace vantile
