#include "backend/fltk/look_fltk.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include "backend/fltk/font_resolver_fltk.h"
#include "text/encoding.h"

namespace vcl::fltk {

namespace {

std::unique_ptr<FontResolver> g_fonts;

// The end of the character at Text and the combining marks after it, which
// are drawn on it.
const char* ClusterEnd(const char* Text, const char* End) {
  const char* c = Text + CharacterSize(Text, End);
  std::size_t size = 0;
  while (c < End && IsCombiningMark(DecodeUtf8(
                        std::string_view(c, static_cast<std::size_t>(End - c)), 0, size)))
    c += size;
  return c;
}

// The face that draws the cluster Text .. End: the chosen one where it has
// every character; else the one fontconfig offers for the first it lacks.
// Control characters are not drawn.
const std::string& ClusterFace(const FaceChoice& Chosen, const char* Text, const char* End) {
  const std::string_view cluster(Text, static_cast<std::size_t>(End - Text));
  for (std::size_t at = 0, size = 0; at < cluster.size(); at += size) {
    const char32_t character = DecodeUtf8(cluster, at, size);
    if (character >= 0x20 && !g_fonts->Has(Chosen.face, character))
      return g_fonts->FaceFor(character, Chosen.face);
  }
  return Chosen.face;
}

// Calls Each(Begin, End, Face) for each run of Text .. End that one face
// draws, its face selected.
template <class Function>
void ForEachRun(const FaceChoice& Chosen, const char* Text, const char* End, Function Each) {
  while (Text < End) {
    const char* run_end = ClusterEnd(Text, End);
    const std::string* face = &ClusterFace(Chosen, Text, run_end);
    while (run_end < End) {
      const char* next = ClusterEnd(run_end, End);
      if (ClusterFace(Chosen, run_end, next) != *face) break;
      run_end = next;
    }
    fl_font(g_fonts->FlFace(*face), Chosen.size);
    Each(Text, run_end);
    Text = run_end;
  }
}

// The number of characters in Text .. End.
int CharacterCount(const char* Text, const char* End) {
  int characters = 0;
  for (; Text < End; Text += CharacterSize(Text, End)) ++characters;
  return characters;
}

}  // namespace

void OpenFonts() {
  if (!g_fonts) g_fonts = std::make_unique<FontResolver>();
}

bool SelectFont(const TFont& Font, const String& Text, FaceChoice& Chosen) {
  if (!g_fonts) return false;
  Chosen = ChooseFace(*g_fonts, Font, Text);
  return true;
}

int CharacterSize(const char* Text, const char* End) {
  std::size_t size = 0;
  DecodeUtf8(std::string_view(Text, static_cast<std::size_t>(End - Text)), 0, size);
  return static_cast<int>(size);
}

double TextWidth(const FaceChoice& Chosen, const char* Text, const char* End) {
  // Measured in pieces: the X font library reports a text's advance in
  // 16 bits, which a few thousand characters overrun.
  constexpr int kPiece = 256;
  double width = 0;
  ForEachRun(Chosen, Text, End, [&](const char* Begin, const char* RunEnd) {
    while (Begin < RunEnd) {
      const char* piece_end = Begin;
      while (piece_end < RunEnd && piece_end - Begin < kPiece)
        piece_end += CharacterSize(piece_end, RunEnd);
      width += fl_width(Begin, static_cast<int>(piece_end - Begin));
      Begin = piece_end;
    }
  });
  return width + static_cast<double>(CharacterCount(Text, End)) * Chosen.pen.overstrike;
}

std::vector<Line> SplitLines(const String& Text) {
  std::vector<Line> lines;
  const char* begin = Text.data();
  const char* end = begin + Text.size();
  const char* start = begin;
  for (const char* c = begin; c < end; ++c) {
    if (*c != '\r' && *c != '\n') continue;
    lines.push_back({start, c});
    if (*c == '\r' && c + 1 < end && c[1] == '\n') ++c;
    start = c + 1;
  }
  lines.push_back({start, end});
  return lines;
}

double NextTabStop(const FaceChoice& Chosen, double Offset) {
  const double stop = 8.0 * std::max(1, Chosen.pen.average_width);
  return (std::floor(Offset / stop) + 1) * stop;
}

double LineWidth(const FaceChoice& Chosen, const Line& Line) {
  double width = 0;
  const char* segment = Line.begin;
  for (const char* c = Line.begin; c <= Line.end; ++c) {
    if (c < Line.end && *c != '\t') continue;
    width += TextWidth(Chosen, segment, c);
    if (c < Line.end) width = NextTabStop(Chosen, width);
    segment = c + 1;
  }
  // Overstruck bold reaches past the last advance by its shift, which the
  // platform counts in a text's extent once.
  if (width > 0) width += Chosen.pen.overstrike;
  return width;
}

void DrawText(const FaceChoice& Chosen, const char* Text, const char* End, double X, int Baseline) {
  const int overstrike = Chosen.pen.overstrike;
  const double left = X;
  ForEachRun(Chosen, Text, End, [&](const char* Begin, const char* RunEnd) {
    if (overstrike == 0) {
      fl_draw(Begin, static_cast<int>(RunEnd - Begin), static_cast<int>(std::lround(X)), Baseline);
      X += fl_width(Begin, static_cast<int>(RunEnd - Begin));
      return;
    }
    while (Begin < RunEnd) {
      const int size = CharacterSize(Begin, RunEnd);
      const int at = static_cast<int>(std::lround(X));
      for (int shift = 0; shift <= overstrike; ++shift) fl_draw(Begin, size, at + shift, Baseline);
      X += fl_width(Begin, size) + overstrike;
      Begin += size;
    }
  });
  if (Chosen.pen.underline && X > left) {
    fl_rectf(static_cast<int>(std::lround(left)), Baseline + 1,
             static_cast<int>(std::lround(X - left)), 1);
  }
}

Fl_Color ToFlColor(TColor Color) {
  auto value = static_cast<std::uint32_t>(Color);
  switch (value) {
    case static_cast<std::uint32_t>(clWindow):
      return fl_rgb_color(255, 255, 255);
    case static_cast<std::uint32_t>(clWindowText):
      return fl_rgb_color(0, 0, 0);
    case static_cast<std::uint32_t>(clBtnFace):
      return fl_rgb_color(212, 208, 200);
    default:
      break;
  }
  return fl_rgb_color(static_cast<uchar>(value & 0xFF), static_cast<uchar>((value >> 8) & 0xFF),
                      static_cast<uchar>((value >> 16) & 0xFF));
}

}  // namespace vcl::fltk
