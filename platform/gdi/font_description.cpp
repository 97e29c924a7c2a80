#include "platform/gdi/font_description.h"

#include <cstring>

namespace gdi {

std::string face_name_of(const FontDescription& f) {
  std::size_t n = 0;
  while (n < sizeof f.lfFaceName && f.lfFaceName[n] != '\0') ++n;
  return std::string(f.lfFaceName, n);
}

void set_face_name(FontDescription& f, std::string_view name) {
  std::memset(f.lfFaceName, 0, sizeof f.lfFaceName);
  std::size_t n = name.size() < sizeof f.lfFaceName - 1 ? name.size() : sizeof f.lfFaceName - 1;
  std::memcpy(f.lfFaceName, name.data(), n);
}

namespace {

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Drawings name the faces of the machines they were made on. Each entry is a
// fragment of the lower-cased face name; the first match wins, so the more
// specific fragments ("sans serif") stand before the general ones ("serif").
struct FaceRule {
  const char* fragment;
  FontFamily family;
};
constexpr FaceRule kFaceRules[] = {
    {"courier", FontFamily::Mono},
    {"mono", FontFamily::Mono},
    {"fixedsys", FontFamily::Mono},
    {"terminal", FontFamily::Mono},
    {"lucida console", FontFamily::Mono},
    {"sans serif", FontFamily::Sans},
    {"sans", FontFamily::Sans},
    {"arial", FontFamily::Sans},
    {"helv", FontFamily::Sans},
    {"tahoma", FontFamily::Sans},
    {"verdana", FontFamily::Sans},
    {"system", FontFamily::Sans},
    {"times", FontFamily::Serif}, // "Times New Roman Cyr", "TIMES NEW ROMAN CYR"
    {"time new roman", FontFamily::Serif},
    {"roman", FontFamily::Serif},
    {"serif", FontFamily::Serif},
    {"georgia", FontFamily::Serif},
    {"garamond", FontFamily::Serif},
};

} // namespace

FontFamily family_for_face(std::string_view face_name) {
  const std::string face = lower_ascii(face_name);
  for (const FaceRule& rule : kFaceRules)
    if (face.find(rule.fragment) != std::string::npos) return rule.family;
  return FontFamily::Sans;
}

const char* family_name(FontFamily family) {
  switch (family) {
  case FontFamily::Serif: return "Liberation Serif";
  case FontFamily::Mono: return "Liberation Mono";
  case FontFamily::Sans: break;
  }
  return "Liberation Sans";
}

} // namespace gdi
