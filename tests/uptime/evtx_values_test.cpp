// Values of XML logs as text, against the C library's formatting of the
// same numbers, at the edges of each type and over many values between;
// and the text read back as the records take it.
#include <time.h>

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "binxml_value_types.h"
#include "evtx_values.h"
#include "little_endian.h"

namespace {

using Bytes = std::vector<unsigned char>;

constexpr std::uint64_t kTicksPerSecond = 10000000;
constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;

std::string Printed(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printed(const char* format, ...) {
  char text[128];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  return text;
}

Bytes LittleEndian(std::uint64_t value, std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(value >> 8 * i);
  return bytes;
}

std::string Text(std::uint8_t type, const Bytes& bytes) {
  std::string text = "kept";  // the value's text goes after what is there
  EXPECT_TRUE(
      evtx::AppendValue(type, bytes.data(), static_cast<std::uint32_t>(bytes.size()), &text))
      << +type;
  return text.substr(4);
}

// The text the quick way writes of a value of one item; "" where it takes
// none. Given exactly the room it asks for, so the sanitizers see any byte
// written past it.
std::string QuickText(std::uint8_t type, const Bytes& bytes) {
  std::vector<char> room(evtx::kItemTextLimit);
  return std::string(
      room.data(),
      evtx::PutItemText(type, bytes.data(), static_cast<std::uint32_t>(bytes.size()), room.data()));
}

// The C library's text of one item of each fixed-size type.
std::string Oracle(std::uint8_t type, const Bytes& b) {
  std::uint64_t value = 0;
  for (std::size_t i = b.size() < 8 ? b.size() : 8; i-- > 0;) value = value << 8 | b[i];
  switch (type) {
    case evtx::kTypeInt8:
      return Printed("%d", static_cast<std::int8_t>(value));
    case evtx::kTypeInt16:
      return Printed("%d", static_cast<std::int16_t>(value));
    case evtx::kTypeInt32:
      return Printed("%" PRId32, static_cast<std::int32_t>(value));
    case evtx::kTypeInt64:
      return Printed("%" PRId64, static_cast<std::int64_t>(value));
    case evtx::kTypeUInt8:
    case evtx::kTypeUInt16:
    case evtx::kTypeUInt32:
    case evtx::kTypeUInt64:
      return Printed("%" PRIu64, value);
    case evtx::kTypeReal32: {
      float real;
      std::memcpy(&real, b.data(), 4);
      return Printed("%g", static_cast<double>(real));
    }
    case evtx::kTypeReal64: {
      double real;
      std::memcpy(&real, b.data(), 8);
      return Printed("%g", real);
    }
    case evtx::kTypeBool:
      return value != 0 ? "true" : "false";
    case evtx::kTypeGuid:
      return Printed("{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                     little_endian::Load32(b.data()), little_endian::Load16(b.data() + 4),
                     little_endian::Load16(b.data() + 6), b[8], b[9], b[10], b[11], b[12], b[13],
                     b[14], b[15]);
    case evtx::kTypeSizeT:
    case evtx::kTypeHexInt32:
    case evtx::kTypeHexInt64:
      return Printed("0x%0*" PRIx64, static_cast<int>(2 * b.size()), value);
    case evtx::kTypeFiletime: {
      const time_t seconds = static_cast<time_t>(value / kTicksPerSecond) - kSecondsFrom1601To1970;
      struct tm civil;
      EXPECT_NE(gmtime_r(&seconds, &civil), nullptr) << value;
      return Printed("%04d-%02d-%02dT%02d:%02d:%02d.%07u00Z", civil.tm_year + 1900,
                     civil.tm_mon + 1, civil.tm_mday, civil.tm_hour, civil.tm_min, civil.tm_sec,
                     static_cast<unsigned>(value % kTicksPerSecond));
    }
    case evtx::kTypeSystemtime: {
      const auto field = [&b](int i) { return unsigned{little_endian::Load16(b.data() + 2 * i)}; };
      return Printed("%04u-%02u-%02uT%02u:%02u:%02u.%03uZ", field(0), field(1), field(3), field(4),
                     field(5), field(6), field(7));
    }
    default:
      ADD_FAILURE() << "no oracle for type " << +type;
      return "";
  }
}

struct ItemType {
  std::uint8_t type;
  std::size_t size;
};

const ItemType kItemTypes[] = {
    {evtx::kTypeInt8, 1},     {evtx::kTypeUInt8, 1},    {evtx::kTypeInt16, 2},
    {evtx::kTypeUInt16, 2},   {evtx::kTypeInt32, 4},    {evtx::kTypeUInt32, 4},
    {evtx::kTypeInt64, 8},    {evtx::kTypeUInt64, 8},   {evtx::kTypeReal32, 4},
    {evtx::kTypeReal64, 8},   {evtx::kTypeBool, 4},     {evtx::kTypeGuid, 16},
    {evtx::kTypeSizeT, 4},    {evtx::kTypeSizeT, 8},    {evtx::kTypeHexInt32, 4},
    {evtx::kTypeHexInt64, 8}, {evtx::kTypeFiletime, 8}, {evtx::kTypeSystemtime, 16},
};

// The values at the edges of a width: zero, one, the largest, the signed
// extremes, each number of digits and its last value, every bit alone.
std::vector<std::uint64_t> EdgeValues(std::size_t size) {
  const std::uint64_t all = size == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << 8 * size) - 1;
  const std::uint64_t sign = std::uint64_t{1} << (8 * size - 1);
  std::vector<std::uint64_t> values = {0, 1, 2, all, all - 1, sign, sign - 1, sign + 1};
  for (std::uint64_t power = 1; power <= all / 10;) {
    power *= 10;
    values.insert(values.end(), {power - 1, power, power + 1});
  }
  for (std::size_t bit = 0; bit < 8 * size; ++bit) values.push_back(std::uint64_t{1} << bit);
  for (std::uint64_t& v : values) v &= all;
  return values;
}

// Items for a type: its edge values in one word of it, zeros around, and in
// every word; then random ones, numbers of every length as likely as long
// ones. GUIDs and SYSTEMTIMEs are taken in 16-bit words.
std::vector<Bytes> Items(const ItemType& t, std::mt19937_64* random) {
  std::vector<Bytes> items;
  const std::size_t word = t.size == 16 ? 2 : t.size;
  for (std::uint64_t edge : EdgeValues(word)) {
    const Bytes edge_bytes = LittleEndian(edge, word);
    Bytes everywhere(t.size);
    for (std::size_t at = 0; at < t.size; at += word) {
      Bytes alone(t.size, 0);
      std::copy(edge_bytes.begin(), edge_bytes.end(), &alone[at]);
      std::copy(edge_bytes.begin(), edge_bytes.end(), &everywhere[at]);
      items.push_back(alone);
    }
    items.push_back(everywhere);
  }
  for (int i = 0; i < 4000; ++i) {
    Bytes bytes(t.size);
    for (std::size_t at = 0; at < t.size; at += word) {
      const std::uint64_t value = (*random)() >> ((*random)() % 64);
      const Bytes part = LittleEndian(value, word);
      std::copy(part.begin(), part.end(), &bytes[at]);
    }
    items.push_back(bytes);
  }
  return items;
}

TEST(EvtxValueText, EveryFixedSizeTypeAsTheCLibraryFormatsIt) {
  std::mt19937_64 random(20261218);
  for (const ItemType& t : kItemTypes) {
    const std::vector<Bytes> items = Items(t, &random);
    for (const Bytes& item : items) {
      ASSERT_EQ(Text(t.type, item), Oracle(t.type, item))
          << "type " << +t.type << ", first byte " << +item[0];
      ASSERT_EQ(QuickText(t.type, item), Oracle(t.type, item))
          << "type " << +t.type << ", first byte " << +item[0];
    }
    EXPECT_EQ(QuickText(t.type, Bytes(t.size - 1, 0)), "") << +t.type;
    EXPECT_EQ(QuickText(t.type | evtx::kTypeArray, items[0]), "") << +t.type;
    if (t.type == evtx::kTypeSizeT) continue;  // no arrays of it
    // Arrays: the items' texts joined by commas.
    for (std::size_t at = 0; at + 3 <= items.size(); at += 97) {
      Bytes array;
      std::string expected;
      for (std::size_t i = at; i < at + 3; ++i) {
        array.insert(array.end(), items[i].begin(), items[i].end());
        expected += (i == at ? "" : ",") + Oracle(t.type, items[i]);
      }
      ASSERT_EQ(Text(t.type | evtx::kTypeArray, array), expected) << +t.type;
    }
  }
}

// The text of a value read back gives what the value gives at once.
TEST(EvtxValueText, ReadBackAsRecordsTakeIt) {
  std::mt19937_64 random(6009);
  // Times around those a record can hold (1970 to 2106), and any other.
  std::vector<Bytes> filetimes = Items({evtx::kTypeFiletime, 8}, &random);
  std::uniform_int_distribution<std::uint64_t> near_records(100000000000000000, 170000000000000000);
  for (int i = 0; i < 4000; ++i) filetimes.push_back(LittleEndian(near_records(random), 8));
  for (const Bytes& item : filetimes) {
    const std::uint64_t value = little_endian::Load64(item.data());
    std::uint32_t from_text = 1, at_once = 2;
    const bool held = evtx::SecondsFromFiletime(value, &at_once);
    ASSERT_EQ(evtx::SecondsFromXmlTime(Text(evtx::kTypeFiletime, item), &from_text), held) << value;
    if (held) {
      ASSERT_EQ(from_text, at_once) << value;
    }
  }
  for (std::uint64_t value : EdgeValues(4)) {
    EXPECT_EQ(evtx::Decimal(Text(evtx::kTypeUInt32, LittleEndian(value, 4))), value);
  }
  std::vector<Bytes> sids = {Bytes(8, 0), Bytes(8 + 4 * 15, 0xFF)};
  sids[1][1] = 15;
  for (int i = 0; i < 2000; ++i) {
    Bytes sid(8 + 4 * (random() % 16));
    for (unsigned char& b : sid) b = static_cast<unsigned char>(random() >> (random() % 64));
    sid[1] = static_cast<unsigned char>((sid.size() - 8) / 4);
    sids.push_back(sid);
  }
  for (const Bytes& sid : sids) {
    Bytes back;
    ASSERT_TRUE(evtx::SidFromText(Text(evtx::kTypeSid, sid), &back)) << Text(evtx::kTypeSid, sid);
    ASSERT_EQ(back, sid);
  }
  for (int i = 0; i < 2000; ++i) {
    Bytes bytes(random() % 40);
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(random());
    Bytes back;
    ASSERT_TRUE(evtx::BytesFromHex(Text(evtx::kTypeBinary, bytes), &back));
    ASSERT_EQ(back, bytes);
  }
}

}  // namespace
