#include "report/pages/picture.h"

#include <algorithm>

#include "report/model/template.h"

namespace ventor::report {

std::string_view findImage(std::string_view b) {
  // The class name header is short: a length byte, the name, sometimes a 4-byte size.
  const size_t window = std::min<size_t>(b.size(), 64);
  for (size_t at = 0; at < window; ++at) {
    switch (imageFormatOf(b.substr(at))) {
      case ImageFormat::Png:
      case ImageFormat::Jpeg:
      case ImageFormat::Bmp:
      case ImageFormat::Gif: return b.substr(at);
      default: break;
    }
  }
  return {};
}

PictureItem placePicture(const RectF& box, uint32_t picture, int imageWidth, int imageHeight, const PicturePlacement& p) {
  PictureItem item;
  item.picture = picture;
  const float iw = static_cast<float>(std::max(imageWidth, 1)), ih = static_cast<float>(std::max(imageHeight, 1));
  float w = iw, h = ih;
  if (p.stretched) {
    w = box.w;
    h = box.h;
    if (p.keepAspect) {
      const float s = std::min(box.w / iw, box.h / ih);
      w = iw * s;
      h = ih * s;
    }
  }
  float x = box.x, y = box.y;
  if (p.center) {
    x += (box.w - w) / 2;
    y += (box.h - h) / 2;
  }
  // At natural size a picture larger than its box shows only what falls inside the box.
  if (!p.stretched && (w > box.w || h > box.h || x < box.x || y < box.y)) {
    const float x0 = std::max(x, box.x), y0 = std::max(y, box.y);
    const float x1 = std::min(x + w, box.x + box.w), y1 = std::min(y + h, box.y + box.h);
    item.source = {x0 - x, y0 - y, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)};
    item.dest = {x0, y0, item.source.w, item.source.h};
    return item;
  }
  item.dest = {x, y, w, h};
  return item;
}

bool addPicture(PreparedPage& page, PictureStore& store, const RectF& box, std::string_view bytes,
                const PicturePlacement& placement) {
  const std::string_view image = findImage(bytes);
  if (image.empty()) return false;
  const uint32_t id = store.add(std::string(image));
  auto pic = store.get(id);
  if (!pic || pic->width <= 0 || pic->height <= 0) return false;
  const PictureItem item = placePicture(box, id, pic->width, pic->height, placement);
  if (item.dest.w > 0 && item.dest.h > 0) page.addPicture(item);
  return true;
}

}  // namespace ventor::report
