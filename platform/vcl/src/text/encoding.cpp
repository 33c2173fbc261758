#include "text/encoding.h"

#include <cstddef>

namespace vcl {

namespace {

// Bytes 0x80 to 0x9F; the rest of the code page equals Latin-1.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

char32_t DecodeUtf8(std::string_view Text, std::size_t At, std::size_t& Size)
{
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(Text[i]); };
    const unsigned char lead = byte(At);
    Size = 1;
    std::size_t length = 0;
    char32_t min = 0;
    char32_t value = 0;
    if (lead < 0x80) return lead;
    if (lead >= 0xC2 && lead <= 0xDF) { length = 2; min = 0x80; value = lead & 0x1Fu; }
    else if (lead >= 0xE0 && lead <= 0xEF) { length = 3; min = 0x800; value = lead & 0x0Fu; }
    else if (lead >= 0xF0 && lead <= 0xF4) { length = 4; min = 0x10000; value = lead & 0x07u; }
    else return Cp1252ToUnicode(lead);
    if (At + length > Text.size()) return Cp1252ToUnicode(lead);
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(At + i);
        if ((next & 0xC0u) != 0x80u) return Cp1252ToUnicode(lead);
        value = (value << 6) | (next & 0x3Fu);
    }
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    if (value < min || value > 0x10FFFF || surrogate) return Cp1252ToUnicode(lead);
    Size = length;
    return value;
}

bool IsCombiningMark(char32_t Character)
{
    struct Range {
        char32_t first;
        char32_t last;
    };
    constexpr Range kMarks[] = {
        {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2},
        {0x05C4, 0x05C5}, {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670},
        {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
    };
    for (const Range& range : kMarks) {
        if (Character >= range.first && Character <= range.last) return true;
    }
    return false;
}

char32_t Cp1252ToUnicode(unsigned char Byte)
{
    if (Byte >= 0x80 && Byte <= 0x9F) return kHighControls[Byte - 0x80];
    return Byte;
}

void AppendUtf8(std::string& Text, char32_t Character)
{
    auto put = [&](char32_t bits) { Text.push_back(static_cast<char>(bits)); };
    if (Character < 0x80) {
        put(Character);
    } else if (Character < 0x800) {
        put(0xC0 | (Character >> 6));
        put(0x80 | (Character & 0x3F));
    } else if (Character < 0x10000) {
        put(0xE0 | (Character >> 12));
        put(0x80 | ((Character >> 6) & 0x3F));
        put(0x80 | (Character & 0x3F));
    } else {
        put(0xF0 | (Character >> 18));
        put(0x80 | ((Character >> 12) & 0x3F));
        put(0x80 | ((Character >> 6) & 0x3F));
        put(0x80 | (Character & 0x3F));
    }
}

std::string BytesToUtf8(std::string_view Bytes)
{
    std::string text;
    for (std::size_t at = 0, size = 0; at < Bytes.size(); at += size) AppendUtf8(text, DecodeUtf8(Bytes, at, size));
    return text;
}

}  // namespace vcl
