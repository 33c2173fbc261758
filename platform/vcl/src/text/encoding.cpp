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

// Length of the valid UTF-8 sequence at Text[At], or 0 if none starts there.
std::size_t ValidSequenceLength(std::string_view Text, std::size_t At)
{
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(Text[i]); };
    unsigned char lead = byte(At);
    std::size_t length = 0;
    char32_t min = 0;
    char32_t value = 0;
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) { length = 2; min = 0x80; value = lead & 0x1Fu; }
    else if (lead >= 0xE0 && lead <= 0xEF) { length = 3; min = 0x800; value = lead & 0x0Fu; }
    else if (lead >= 0xF0 && lead <= 0xF4) { length = 4; min = 0x10000; value = lead & 0x07u; }
    else return 0;
    if (At + length > Text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        unsigned char next = byte(At + i);
        if ((next & 0xC0u) != 0x80u) return 0;
        value = (value << 6) | (next & 0x3Fu);
    }
    bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    if (value < min || value > 0x10FFFF || surrogate) return 0;
    return length;
}

}  // namespace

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
    std::size_t at = 0;
    while (at < Bytes.size()) {
        std::size_t length = ValidSequenceLength(Bytes, at);
        if (length > 0) {
            text.append(Bytes.substr(at, length));
            at += length;
        } else {
            AppendUtf8(text, Cp1252ToUnicode(static_cast<unsigned char>(Bytes[at])));
            ++at;
        }
    }
    return text;
}

}  // namespace vcl
