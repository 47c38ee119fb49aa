#include "report/text/fonts.h"

#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "util/text_file.h"

namespace ventor::report {

namespace {

// An installed family and its four style files (empty: the family has no such style).
struct FamilyFiles {
  const char* family;
  const char* regular;
  const char* bold;
  const char* italic;
  const char* boldItalic;
};

// Installed families we know by file name. Searching a fixed set of files instead of asking
// fontconfig keeps the choice the same on every machine: a user's own fonts never change
// where a line wraps.
constexpr FamilyFiles kFamilies[] = {
    {"Liberation Sans", "LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf",
     "LiberationSans-BoldItalic.ttf"},
    {"Liberation Sans Narrow", "LiberationSansNarrow-Regular.ttf", "LiberationSansNarrow-Bold.ttf",
     "LiberationSansNarrow-Italic.ttf", "LiberationSansNarrow-BoldItalic.ttf"},
    {"Liberation Serif", "LiberationSerif-Regular.ttf", "LiberationSerif-Bold.ttf", "LiberationSerif-Italic.ttf",
     "LiberationSerif-BoldItalic.ttf"},
    {"Liberation Mono", "LiberationMono-Regular.ttf", "LiberationMono-Bold.ttf", "LiberationMono-Italic.ttf",
     "LiberationMono-BoldItalic.ttf"},
    {"Carlito", "Carlito-Regular.ttf", "Carlito-Bold.ttf", "Carlito-Italic.ttf", "Carlito-BoldItalic.ttf"},
    {"Caladea", "Caladea-Regular.ttf", "Caladea-Bold.ttf", "Caladea-Italic.ttf", "Caladea-BoldItalic.ttf"},
    {"Tahoma", "tahoma.ttf", "tahomabd.ttf", "", ""},
    {"DejaVu Sans", "DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf"},
    {"DejaVu Sans Condensed", "DejaVuSansCondensed.ttf", "DejaVuSansCondensed-Bold.ttf",
     "DejaVuSansCondensed-Oblique.ttf", "DejaVuSansCondensed-BoldOblique.ttf"},
    {"DejaVu Serif", "DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf", "DejaVuSerif-Italic.ttf",
     "DejaVuSerif-BoldItalic.ttf"},
    {"DejaVu Sans Mono", "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf", "DejaVuSansMono-Oblique.ttf",
     "DejaVuSansMono-BoldOblique.ttf"},
};

// Windows family names (lower case) and the installed families to use, best first. The
// first of each list has the same advance widths as the Windows font where the comment says
// "metric-compatible"; the others are what is left when it is not installed.
struct NameMap {
  const char* windowsName;
  const char* families[3];
};
constexpr NameMap kNameMap[] = {
    // metric-compatible
    {"arial", {"Liberation Sans", "DejaVu Sans"}},
    {"helvetica", {"Liberation Sans", "DejaVu Sans"}},
    {"arial narrow", {"Liberation Sans Narrow", "Liberation Sans", "DejaVu Sans Condensed"}},
    {"times new roman", {"Liberation Serif", "DejaVu Serif"}},
    {"times", {"Liberation Serif", "DejaVu Serif"}},
    {"courier new", {"Liberation Mono", "DejaVu Sans Mono"}},
    {"courier", {"Liberation Mono", "DejaVu Sans Mono"}},
    {"calibri", {"Carlito", "Liberation Sans"}},
    {"cambria", {"Caladea", "Liberation Serif"}},
    // Wine's Tahoma is drawn to Tahoma's metrics; DejaVu Sans Condensed is the nearest
    // shape when it is missing.
    {"tahoma", {"Tahoma", "DejaVu Sans Condensed"}},
    // Not metric-compatible; the nearest installed design.
    {"verdana", {"DejaVu Sans"}},            // Vera/DejaVu share Verdana's wide proportions
    {"ms sans serif", {"Liberation Sans"}},  // a Helvetica-like sans with Arial-like widths
    {"microsoft sans serif", {"Liberation Sans"}},
    {"ms shell dlg", {"Liberation Sans"}},
    {"ms shell dlg 2", {"Tahoma", "DejaVu Sans Condensed"}},
    {"segoe ui", {"Liberation Sans"}},
    {"arial black", {"Liberation Sans"}},
    {"arial rounded mt bold", {"Liberation Sans"}},
    {"lucida console", {"Liberation Mono", "DejaVu Sans Mono"}},
    {"consolas", {"Liberation Mono", "DejaVu Sans Mono"}},
    {"georgia", {"DejaVu Serif", "Liberation Serif"}},
    {"book antiqua", {"Liberation Serif"}},
    {"garamond", {"Liberation Serif"}},
    {"century gothic", {"DejaVu Sans"}},
    {"trebuchet ms", {"DejaVu Sans"}},
};

constexpr const char* kDefaultFamilies[] = {"Liberation Sans", "DejaVu Sans"};
// Faces asked for a character the primary face lacks.
constexpr const char* kFallbackFamilies[] = {"DejaVu Sans", "Liberation Sans", "DejaVu Serif", "DejaVu Sans Mono"};

std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  // Trim, and collapse the "Arial CE" / "Arial CYR" charset suffixes of old Windows names.
  while (!r.empty() && r.back() == ' ') r.pop_back();
  while (!r.empty() && r.front() == ' ') r.erase(r.begin());
  for (const char* suffix : {" ce", " cyr", " baltic", " greek", " tur"}) {
    size_t n = std::char_traits<char>::length(suffix);
    if (r.size() > n && r.compare(r.size() - n, n, suffix) == 0) {
      r.resize(r.size() - n);
      break;
    }
  }
  return r;
}

hb_position_t metric(hb_font_t* font, hb_ot_metrics_tag_t tag, hb_position_t dflt) {
  hb_position_t v = 0;
  return hb_ot_metrics_get_position(font, tag, &v) ? v : dflt;
}

}  // namespace

FontFace::~FontFace() {
  if (hbFont_) hb_font_destroy(hbFont_);
  if (hbFace_) hb_face_destroy(hbFace_);
}

uint16_t FontFace::glyphSlow(char32_t cp) const {
  hb_codepoint_t g = 0;
  if (!hb_font_get_nominal_glyph(hbFont_, cp, &g) || g > 0xFFFF) return 0;
  return static_cast<uint16_t>(g);
}

char32_t FontFace::codePointOf(uint16_t gid) const {
  std::call_once(reverseOnce_, [this] {
    reverse_.assign(advances_.size(), 0);
    hb_set_t* set = hb_set_create();
    hb_face_collect_unicodes(hbFace_, set);
    hb_codepoint_t cp = HB_SET_VALUE_INVALID;
    while (hb_set_next(set, &cp)) {
      hb_codepoint_t g = 0;
      // The lowest code point wins: U+0020 before U+00A0 for the space glyph.
      if (hb_font_get_nominal_glyph(hbFont_, cp, &g) && g < reverse_.size() && reverse_[g] == 0) reverse_[g] = cp;
    }
    hb_set_destroy(set);
  });
  return gid < reverse_.size() ? reverse_[gid] : 0;
}

float emSizeFromHeight(int fontHeight, const FontFace& face) {
  if (fontHeight < 0) return static_cast<float>(-fontHeight);
  if (fontHeight == 0) return 13.0f;
  // A positive height is the cell height: ascent plus descent.
  const int cell = face.winAscent() + face.winDescent();
  if (cell <= 0) return static_cast<float>(fontHeight);
  return static_cast<float>(fontHeight) * static_cast<float>(face.unitsPerEm()) / static_cast<float>(cell);
}

std::vector<std::string>& FontRegistry::searchPaths() {
  // Liberation 2 comes before the older Liberation 1 that also holds the Narrow family: both
  // name their files alike, and the first folder that has a file wins.
  static std::vector<std::string> paths{"/usr/share/fonts/truetype/liberation2", "/usr/share/fonts",
                                        "/usr/local/share/fonts", "/usr/share/wine/fonts"};
  return paths;
}

FontRegistry& FontRegistry::instance() {
  static FontRegistry registry;
  return registry;
}

FontRegistry::FontRegistry() = default;

std::string FontRegistry::findFile(const std::string& fileName) {
  if (!scanned_) {
    scanned_ = true;
    namespace fs = std::filesystem;
    for (const auto& root : searchPaths()) {
      std::error_code ec;
      if (!fs::is_directory(root, ec)) continue;
      for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
           !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        // The first folder of the search order wins for a name found twice.
        files_.emplace(it->path().filename().string(), it->path().string());
      }
    }
  }
  auto it = files_.find(fileName);
  return it == files_.end() ? std::string() : it->second;
}

const void* FontRegistry::installedFamily(std::string_view name) {
  for (const auto& f : kFamilies) {
    if (name == f.family && !findFile(f.regular).empty()) return &f;
  }
  return nullptr;
}

FaceId FontRegistry::load(const void* family, bool bold, bool italic) {
  const FamilyFiles& f = *static_cast<const FamilyFiles*>(family);
  const std::string key = std::string(f.family) + (bold ? "|b" : "|-") + (italic ? "i" : "-");
  if (auto it = byKey_.find(key); it != byKey_.end()) return it->second;

  // The nearest existing style file; what is missing is drawn synthetically.
  const char* candidates[4] = {f.regular, nullptr, nullptr, nullptr};
  if (bold && italic) {
    candidates[0] = f.boldItalic; candidates[1] = f.bold; candidates[2] = f.italic; candidates[3] = f.regular;
  } else if (bold) {
    candidates[0] = f.bold; candidates[1] = f.regular;
  } else if (italic) {
    candidates[0] = f.italic; candidates[1] = f.regular;
  }
  std::string path, chosen;
  for (const char* c : candidates) {
    if (!c || !*c) continue;
    path = findFile(c);
    if (!path.empty()) {
      chosen = c;
      break;
    }
  }
  if (path.empty()) throw std::runtime_error("Písmo " + std::string(f.family) + " není nainstalováno");

  auto face = std::unique_ptr<FontFace>(new FontFace());
  face->data_ = util::ReadFileBytes(path);
  face->family_ = f.family;
  face->filePath_ = path;
  face->bold_ = bold;
  face->italic_ = italic;
  const bool fileBold = chosen == f.bold || chosen == f.boldItalic;
  const bool fileItalic = chosen == f.italic || chosen == f.boldItalic;
  face->syntheticBold_ = bold && !fileBold;
  face->syntheticItalic_ = italic && !fileItalic;

  hb_blob_t* blob = hb_blob_create(face->data_.data(), static_cast<unsigned>(face->data_.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  face->hbFace_ = hb_face_create(blob, 0);
  hb_blob_destroy(blob);
  face->hbFont_ = hb_font_create(face->hbFace_);
  hb_ot_font_set_funcs(face->hbFont_);
  face->unitsPerEm_ = static_cast<int>(hb_face_get_upem(face->hbFace_));
  hb_font_set_scale(face->hbFont_, face->unitsPerEm_, face->unitsPerEm_);
  hb_font_make_immutable(face->hbFont_);
  hb_face_make_immutable(face->hbFace_);
  const unsigned glyphs = hb_face_get_glyph_count(face->hbFace_);
  if (glyphs == 0) throw std::runtime_error("Soubor písma " + path + " je poškozený");

  hb_font_extents_t ext{};
  hb_font_get_h_extents(face->hbFont_, &ext);
  face->winAscent_ = std::abs(metric(face->hbFont_, HB_OT_METRICS_TAG_HORIZONTAL_CLIPPING_ASCENT, ext.ascender));
  face->winDescent_ = std::abs(metric(face->hbFont_, HB_OT_METRICS_TAG_HORIZONTAL_CLIPPING_DESCENT, ext.descender));
  const int upem = face->unitsPerEm_;
  face->underlinePosition_ = metric(face->hbFont_, HB_OT_METRICS_TAG_UNDERLINE_OFFSET, -upem / 10);
  face->underlineThickness_ = std::max(1, static_cast<int>(metric(face->hbFont_, HB_OT_METRICS_TAG_UNDERLINE_SIZE, upem / 14)));
  face->strikeoutPosition_ = metric(face->hbFont_, HB_OT_METRICS_TAG_STRIKEOUT_OFFSET, upem / 4);
  face->strikeoutThickness_ = std::max(1, static_cast<int>(metric(face->hbFont_, HB_OT_METRICS_TAG_STRIKEOUT_SIZE, upem / 14)));
  face->capHeight_ = metric(face->hbFont_, HB_OT_METRICS_TAG_CAP_HEIGHT, upem * 7 / 10);

  face->advances_.resize(glyphs);
  for (unsigned g = 0; g < glyphs; ++g) {
    const hb_position_t a = hb_font_get_glyph_h_advance(face->hbFont_, g);
    face->advances_[g] = static_cast<uint16_t>(std::clamp(a, 0, 0xFFFF));
  }
  for (char32_t cp = 0; cp < FontFace::kDirectRange; ++cp) face->direct_[cp] = face->glyphSlow(cp);

  char name[128];
  unsigned len = sizeof name;
  if (hb_ot_name_get_utf8(face->hbFace_, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &len, name) > 0) {
    face->postScriptName_.assign(name, len);
  }
  if (face->postScriptName_.empty()) {
    for (char c : face->family_) {
      if (c != ' ') face->postScriptName_ += c;
    }
  }

  if (count_ + 1 >= static_cast<int>(faces_.size())) throw std::runtime_error("Příliš mnoho písem");
  face->id_ = static_cast<FaceId>(++count_);
  faces_[face->id_] = face.get();
  const FaceId id = face->id_;
  owned_.push_back(std::move(face));
  byKey_.emplace(key, id);
  return id;
}

FaceId FontRegistry::resolve(std::string_view windowsFamily, bool bold, bool italic) {
  std::string name = lower(windowsFamily);
  std::lock_guard lock(mutex_);
  const std::string req = name + (bold ? "|b" : "|-") + (italic ? "i" : "-");
  if (auto it = byRequest_.find(req); it != byRequest_.end()) return it->second;

  const void* fam = nullptr;
  for (const auto& m : kNameMap) {
    if (name == m.windowsName) {
      for (const char* candidate : m.families) {
        if (candidate && (fam = installedFamily(candidate))) break;
      }
      break;
    }
  }
  // An installed family named directly ("DejaVu Sans").
  if (!fam) {
    for (const auto& f : kFamilies) {
      if (name == lower(f.family) && (fam = installedFamily(f.family))) break;
    }
  }
  if (!fam) {
    for (const char* candidate : kDefaultFamilies) {
      if ((fam = installedFamily(candidate))) break;
    }
  }
  if (!fam) {
    for (const auto& f : kFamilies) {
      if ((fam = installedFamily(f.family))) break;
    }
  }
  if (!fam) throw std::runtime_error("Není nainstalováno žádné použitelné písmo");
  const FaceId id = load(fam, bold, italic);
  byRequest_.emplace(req, id);
  return id;
}

FaceId FontRegistry::styled(FaceId base, bool bold, bool italic) {
  const FontFace& f = face(base);
  if (f.bold() == bold && f.italic() == italic) return base;
  return resolve(f.family(), bold, italic);
}

const FontFace& FontRegistry::face(FaceId id) const {
  const FontFace* f = id < faces_.size() ? faces_[id] : nullptr;
  if (!f) throw std::out_of_range("Neplatné písmo");
  return *f;
}

std::string FontRegistry::mappedFamily(std::string_view windowsFamily) {
  return face(resolve(windowsFamily, false, false)).family();
}

bool FontRegistry::fallback(FaceId primary, char32_t cp, FaceId& outFace, uint16_t& outGlyph) {
  const FontFace& p = face(primary);
  for (const char* fam : kFallbackFamilies) {
    FaceId id = 0;
    try {
      id = resolve(fam, p.bold(), p.italic());
    } catch (const std::exception&) {
      continue;
    }
    if (id == primary) continue;
    if (uint16_t g = face(id).glyph(cp)) {
      outFace = id;
      outGlyph = g;
      return true;
    }
  }
  outFace = primary;
  outGlyph = 0;
  return false;
}

}  // namespace ventor::report
