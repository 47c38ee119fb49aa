// Font faces for the report engine: Windows family names mapped to installed fonts.
//
// Templates name Windows fonts (Arial, Times New Roman, Tahoma ...). The original engine
// measured text with Windows GDI, so each name maps to an installed face with the same
// advance widths where one exists (Liberation for Arial/Times/Courier, Carlito for
// Calibri ...), and line heights come from the OS/2 winAscent/winDescent, as GDI's text
// height does. Shaping is one glyph per code point, without kerning, as GDI draws by
// default: the cmap and the hmtx are all the layout needs.
//
// The registry is process-wide and thread-safe. A face, once created, lives until the
// process ends and never changes, so a FaceId and a `const FontFace&` can be kept and used
// from any thread without locking.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct hb_face_t;
struct hb_font_t;

namespace ventor::report {

// Small id of a face in the registry; 0 is never a valid face.
using FaceId = uint16_t;

class FontFace {
 public:
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  FaceId id() const { return id_; }
  // The installed family ("Liberation Sans") and the file the face comes from.
  const std::string& family() const { return family_; }
  const std::string& filePath() const { return filePath_; }
  const std::string& postScriptName() const { return postScriptName_; }
  bool bold() const { return bold_; }
  bool italic() const { return italic_; }
  // The style was asked for but the family has no such file: outputs embolden or slant.
  bool syntheticBold() const { return syntheticBold_; }
  bool syntheticItalic() const { return syntheticItalic_; }

  // Metrics in font units.
  int unitsPerEm() const { return unitsPerEm_; }
  int winAscent() const { return winAscent_; }
  int winDescent() const { return winDescent_; }
  int underlinePosition() const { return underlinePosition_; }  // negative: below the baseline
  int underlineThickness() const { return underlineThickness_; }
  int strikeoutPosition() const { return strikeoutPosition_; }
  int strikeoutThickness() const { return strikeoutThickness_; }
  int capHeight() const { return capHeight_; }
  int glyphCount() const { return static_cast<int>(advances_.size()); }

  // The glyph of a code point, 0 when the face has none.
  uint16_t glyph(char32_t cp) const {
    if (cp < kDirectRange) return direct_[cp];
    return glyphSlow(cp);
  }
  // Advance width of a glyph in font units.
  uint16_t advance(uint16_t gid) const { return gid < advances_.size() ? advances_[gid] : 0; }
  // The code point a glyph stands for (the lowest one that maps to it), 0 when none does.
  // Used for ToUnicode maps; the reverse map is built on first use.
  char32_t codePointOf(uint16_t gid) const;

  // The font file's bytes, for embedding and for QRawFont.
  const std::string& data() const { return data_; }
  hb_face_t* hbFace() const { return hbFace_; }

 private:
  friend class FontRegistry;
  FontFace() = default;
  uint16_t glyphSlow(char32_t cp) const;

  static constexpr char32_t kDirectRange = 0x600;  // Latin, Greek, Cyrillic

  FaceId id_ = 0;
  std::string family_, filePath_, postScriptName_;
  bool bold_ = false, italic_ = false, syntheticBold_ = false, syntheticItalic_ = false;
  int unitsPerEm_ = 1000, winAscent_ = 0, winDescent_ = 0;
  int underlinePosition_ = 0, underlineThickness_ = 0, strikeoutPosition_ = 0, strikeoutThickness_ = 0;
  int capHeight_ = 0;
  std::string data_;
  hb_face_t* hbFace_ = nullptr;
  hb_font_t* hbFont_ = nullptr;
  std::array<uint16_t, kDirectRange> direct_{};
  std::vector<uint16_t> advances_;
  mutable std::once_flag reverseOnce_;
  mutable std::vector<char32_t> reverse_;
};

// A font as a text object uses it: face, em size and decorations.
struct TextFont {
  FaceId face = 0;
  float sizePx = 13;     // em height in px at 96 dpi (Font.Height = -13 is 10 pt)
  uint32_t color = 0xFF000000;  // ARGB
  bool underline = false;
  bool strikeOut = false;
  bool operator==(const TextFont&) const = default;
};

// Em size in px from the template's Font.Height (negative = em height, positive = cell
// height including internal leading) for a given face.
float emSizeFromHeight(int fontHeight, const FontFace& face);
// Em size in px from a size in points.
inline float emSizeFromPoints(double points) { return static_cast<float>(points * 96.0 / 72.0); }

class FontRegistry {
 public:
  static FontRegistry& instance();

  // The face for a family name as templates write it (case-insensitive), with the style.
  // Unknown names take the house default (Arial's substitute). Never fails while any font
  // at all is installed; throws std::runtime_error when none is.
  FaceId resolve(std::string_view windowsFamily, bool bold, bool italic);
  // The same family as `base` in another style (HTML <b>/<i>).
  FaceId styled(FaceId base, bool bold, bool italic);
  const FontFace& face(FaceId id) const;

  // The installed family a Windows name maps to ("Arial" -> "Liberation Sans").
  std::string mappedFamily(std::string_view windowsFamily);

  // Faces tried, in order, for a character the face lacks; finds the glyph and its face.
  // Returns false (and the primary's .notdef) when no installed face has it.
  bool fallback(FaceId primary, char32_t cp, FaceId& face, uint16_t& glyph);

  // Folders searched for font files (in this order). Set before the first resolve.
  static std::vector<std::string>& searchPaths();

 private:
  FontRegistry();
  // The known installed family of that name whose regular file exists, or null.
  const void* installedFamily(std::string_view family);
  FaceId load(const void* family, bool bold, bool italic);
  std::string findFile(const std::string& fileName);

  std::mutex mutex_;
  bool scanned_ = false;
  std::unordered_map<std::string, std::string> files_;   // file name -> path
  std::unordered_map<std::string, FaceId> byKey_;        // "family|b|i" -> face
  std::unordered_map<std::string, FaceId> byRequest_;    // "windows name|b|i" -> face
  std::array<FontFace*, 1024> faces_{};                   // written once per slot under mutex_
  std::vector<std::unique_ptr<FontFace>> owned_;
  int count_ = 0;
  std::vector<FaceId> fallbackRegular_, fallbackBold_;
};

}  // namespace ventor::report
