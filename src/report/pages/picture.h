// Pictures on prepared pages: finding the image in stored bytes and placing it in its box.
#pragma once

#include <string>
#include <string_view>

#include "report/pages/prepared.h"

namespace ventor::report {

// The image inside bytes as templates and blob fields hold them: a bare PNG, JPEG, BMP or GIF
// file, or one behind a graphic class header ("\x0ATPNGObject" ...). Empty when no known
// image signature is found near the start.
std::string_view findImage(std::string_view bytes);

struct PicturePlacement {
  bool stretched = true;   // scale into the box; false = natural size (image pixels at 96 dpi)
  bool keepAspect = true;  // when stretched, scale uniformly
  bool center = false;     // centre in the box
};

// Where an image of the given pixel size is drawn in box: the destination and, when the
// image is larger than the box at natural size, the part of it that shows.
PictureItem placePicture(const RectF& box, uint32_t picture, int imageWidth, int imageHeight,
                         const PicturePlacement& placement);

// Stores the image of bytes in the report's pictures (once per distinct image) and places
// it on the page. False when the bytes hold no image that can be read.
bool addPicture(PreparedPage& page, PictureStore& store, const RectF& box, std::string_view bytes,
                const PicturePlacement& placement);

}  // namespace ventor::report
