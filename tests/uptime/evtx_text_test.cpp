// Texts of XML logs in the ANSI code page. Plain ASCII is copied in blocks
// of units, so a text that stops being plain must be caught at every
// position against those blocks, and at every length around their size.
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "evtx_record.h"
#include "little_endian.h"

namespace {

using evtx::Nul;

std::vector<unsigned char> Units(const std::u16string& text) {
  std::vector<unsigned char> bytes(2 * text.size());
  for (std::size_t i = 0; i < text.size(); ++i) little_endian::Store16(&bytes[2 * i], text[i]);
  return bytes;
}

struct Converted {
  std::string text;
  bool ended;
};

// Both ways of converting, which must agree: into kept room, and onto a string.
Converted Convert(const std::u16string& text, Nul nul) {
  const std::vector<unsigned char> units = Units(text);
  evtx::AnsiText kept;
  const bool ended = evtx::AppendAnsi(units.data(), text.size(), &kept, nul);
  std::string onto;
  EXPECT_EQ(evtx::AppendAnsi(units.data(), text.size(), &onto, nul), ended);
  const std::string from_kept(kept.data(), kept.size());
  EXPECT_EQ(from_kept, onto);
  return {from_kept, ended};
}

struct Odd {
  const char* what;
  char16_t unit;
  Nul nul;
  const char* becomes;  // with `length` bytes; nullptr where the text ends there
  std::size_t length;
};

const Odd kOdd[] = {
    {"e acute", u'\u00E9', Nul::kEnds, "\xE9", 1},
    {"euro sign", u'\u20AC', Nul::kEnds, "\x80", 1},
    {"outside the code page", u'\u4E00', Nul::kEnds, "?", 1},
    {"DEL, the last ASCII", u'\u007F', Nul::kEnds, "\x7F", 1},
    {"NUL that ends", u'\0', Nul::kEnds, nullptr, 0},
    {"NUL that is dropped", u'\0', Nul::kDropped, "", 0},
    {"NUL that is kept", u'\0', Nul::kKept, "\0", 1},
};

TEST(EvtxText, AnOddUnitAtEveryPositionOfEveryLengthIsCaughtWhereItIs) {
  for (const Odd& odd : kOdd) {
    for (std::size_t length = 1; length <= 41; ++length) {
      for (std::size_t at = 0; at < length; ++at) {
        std::u16string text;
        std::string want;
        for (std::size_t i = 0; i < length; ++i) {
          const char letter = static_cast<char>('a' + i % 26);
          text.push_back(i == at ? odd.unit : static_cast<char16_t>(letter));
          if (i != at) want.push_back(letter);
          if (i == at && odd.becomes != nullptr) want.append(odd.becomes, odd.length);
        }
        if (odd.becomes == nullptr) want.resize(at);
        const Converted got = Convert(text, odd.nul);
        EXPECT_EQ(got.text, want) << odd.what << ", length " << length << ", at " << at;
        EXPECT_EQ(got.ended, odd.becomes == nullptr)
            << odd.what << ", length " << length << ", at " << at;
      }
    }
  }
}

TEST(EvtxText, PlainTextOfEveryLengthIsCopiedAsItIs) {
  for (std::size_t length = 0; length <= 41; ++length) {
    std::u16string text;
    std::string want;
    for (std::size_t i = 0; i < length; ++i) {
      const char c = static_cast<char>(' ' + i * 7 % 95);
      text.push_back(static_cast<char16_t>(c));
      want.push_back(c);
    }
    const Converted got = Convert(text, Nul::kEnds);
    EXPECT_EQ(got.text, want) << length;
    EXPECT_FALSE(got.ended) << length;
  }
}

TEST(EvtxText, ASurrogatePairIsOneCharacterOnlyWhereANulEndsTheText) {
  const std::u16string text = u"a\U0001F600b";
  EXPECT_EQ(Convert(text, Nul::kEnds).text, "a?b");
  EXPECT_EQ(Convert(text, Nul::kKept).text, "a??b");
  // A lone half is a character of its own.
  EXPECT_EQ(Convert(u"a\xD83Dz", Nul::kEnds).text, "a?z");
}

TEST(EvtxText, KeptRoomHoldsOnlyWhatWasAppendedSinceItWasCleared) {
  const std::vector<unsigned char> long_text = Units(u"a long text of more than sixteen units");
  const std::vector<unsigned char> short_text = Units(u"short");
  evtx::AnsiText kept;
  evtx::AppendAnsi(long_text.data(), long_text.size() / 2, &kept);
  kept.clear();
  evtx::AppendAnsi(short_text.data(), short_text.size() / 2, &kept);
  kept.PushBack('\0');
  evtx::AppendAnsi(short_text.data(), short_text.size() / 2, &kept);
  EXPECT_EQ(std::string(kept.data(), kept.size()), std::string("short\0short", 11));
}

}  // namespace
