// Code page 850, the OEM code page of the consoles uptime writes to (every
// byte it prints is one of it): its characters, and the bytes Windows-1252
// text becomes in it. Standard C++ only, as text_primitives.h.
#ifndef PLATFORM_TEXT_CODE_PAGE_850_H
#define PLATFORM_TEXT_CODE_PAGE_850_H

#include "text_primitives.h"

namespace text {

// The characters of code page 850 bytes 0x80..0xFF; bytes below are ASCII.
constexpr char16_t kCodePage850High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80: Ç ü é â ä à å ç
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88: ê ë è ï î ì Ä Å
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90: É æ Æ ô ö ò û ù
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 98: ÿ Ö Ü ø £ Ø × ƒ
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0: á í ó ú ñ Ñ ª º
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8: ¿ ® ¬ ½ ¼ ¡ « »
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0: ░ ▒ ▓ │ ┤ Á Â À
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // B8: © ╣ ║ ╗ ╝ ¢ ¥ ┐
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0: └ ┴ ┬ ├ ─ ┼ ã Ã
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8: ╚ ╔ ╩ ╦ ╠ ═ ╬ ¤
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // D0: ð Ð Ê Ë È ı Í Î
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // D8: Ï ┘ ┌ █ ▄ ¦ Ì ▀
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // E0: Ó ß Ô Ò õ Õ µ þ
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // E8: Þ Ú Û Ù ý Ý ¯ ´
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0: shy ± ‗ ¾ ¶ § ÷ ¸
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // F8: ° ¨ · ¹ ³ ² ■ nbsp
};

constexpr char32_t FromCodePage850(unsigned char byte) {
  return byte < 0x80 ? byte : kCodePage850High[byte - 0x80];
}

// '?' for a character the code page lacks.
constexpr unsigned char ToCodePage850(char32_t character) {
  if (character < 0x80) return static_cast<unsigned char>(character);
  for (unsigned i = 0; i < 128; ++i) {
    if (kCodePage850High[i] == character) return static_cast<unsigned char>(0x80 + i);
  }
  return '?';
}

// Windows-1252 bytes 0x80..0x9F in code page 850, as the platform's best
// fit gives them: the character where the code page has it (ƒ), else a
// look-alike, else '?'. The bytes above are Latin-1, all in code page 850.
constexpr unsigned char kWindows1252Row80InCodePage850[32] = {
    0x3F, 0x3F, 0x27, 0x9F, 0x22, 0x2E, 0xC5, 0xCE,  // 80: € - ‚ ƒ „ … † ‡
    0x5E, 0x25, 0x53, 0x3C, 0x4F, 0x3F, 0x5A, 0x3F,  // 88: ˆ ‰ Š ‹ Œ - Ž -
    0x3F, 0x27, 0x27, 0x22, 0x22, 0x07, 0x2D, 0x2D,  // 90: - ‘ ’ “ ” • – —
    0x7E, 0x54, 0x73, 0x3E, 0x6F, 0x3F, 0x7A, 0x59,  // 98: ˜ ™ š › œ - ž Ÿ
};

constexpr unsigned char Windows1252ToCodePage850(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? kWindows1252Row80InCodePage850[byte - 0x80]
                                     : ToCodePage850(byte);
}

// Windows-1252 text converted in place; returns it.
inline char* Windows1252TextToCodePage850(char* text) {
  for (char* at = text; *at != '\0'; ++at)
    *at = static_cast<char>(Windows1252ToCodePage850(static_cast<unsigned char>(*at)));
  return text;
}

}  // namespace text

#endif
