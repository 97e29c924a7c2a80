// The 60-byte font description that text entities store in drawings and
// dumps, and the table that maps its face names to installed font families.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace gdi {

// Heights and widths are in logical units of the device context the font is
// used on; a positive height is the character cell height, a negative one the
// character height without internal leading, 0 a default. Angles are tenths
// of a degree. The face name is code page 1251, NUL-ended.
struct FontDescription {
  std::int32_t lfHeight;
  std::int32_t lfWidth;
  std::int32_t lfEscapement;
  std::int32_t lfOrientation;
  std::int32_t lfWeight;
  std::uint8_t lfItalic;
  std::uint8_t lfUnderline;
  std::uint8_t lfStrikeOut;
  std::uint8_t lfCharSet;
  std::uint8_t lfOutPrecision;
  std::uint8_t lfClipPrecision;
  std::uint8_t lfQuality;
  std::uint8_t lfPitchAndFamily;
  char lfFaceName[32];
};

static_assert(sizeof(FontDescription) == 60);
static_assert(offsetof(FontDescription, lfHeight) == 0);
static_assert(offsetof(FontDescription, lfWidth) == 4);
static_assert(offsetof(FontDescription, lfEscapement) == 8);
static_assert(offsetof(FontDescription, lfOrientation) == 12);
static_assert(offsetof(FontDescription, lfWeight) == 16);
static_assert(offsetof(FontDescription, lfItalic) == 20);
static_assert(offsetof(FontDescription, lfCharSet) == 23);
static_assert(offsetof(FontDescription, lfPitchAndFamily) == 27);
static_assert(offsetof(FontDescription, lfFaceName) == 28);

constexpr std::int32_t kWeightNormal = 400;
constexpr std::int32_t kWeightBold = 700;
constexpr std::uint8_t kCharSetAnsi = 0;
constexpr std::uint8_t kCharSetCyrillic = 204;

// The face name as a string (stops at the first NUL or after 32 bytes).
std::string face_name_of(const FontDescription& f);
// Stores a face name, cut to 31 bytes, NUL-filled.
void set_face_name(FontDescription& f, std::string_view name);

// Installed families that stand for the faces drawings name.
enum class FontFamily : std::uint8_t { Sans, Serif, Mono };
// Case-insensitive match of the face name through the mapping table; faces
// that the table does not know are drawn with the sans family.
FontFamily family_for_face(std::string_view face_name);
// "Liberation Sans", "Liberation Serif" or "Liberation Mono".
const char* family_name(FontFamily family);

} // namespace gdi
