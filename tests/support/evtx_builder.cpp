/*
 * Builds event log bytes in memory from plain event structs. EvtxChunk appends records to one
 * ChunkWriter, and WriteEvent fills each with a template instance followed by the values its
 * placeholders index. The writer only moves forward; sizes known later are patched in behind it
 * with Put. Names and templates are remembered as offsets from the chunk's start, so a ChunkWriter
 * serves a single chunk. EvtxFile joins finished chunks behind a header and seals the result last,
 * since checksums depend on the final bytes; AsExported seals again after its own edits.
 */
#include "evtx_builder.h"

#include <cstring>
#include <map>
#include <stdexcept>

#include "binxml_value_types.h"
#include "evtx_format.h"
#include "text_primitives.h"

namespace {

using namespace evtx;

// Stores the low `bytes` bytes of value, lowest first: 4096 in 2 bytes becomes 00 10. Higher bits
// are dropped, and the range must already lie inside the vector, as nothing here grows or checks
// it.
void Put(std::vector<unsigned char>* out, std::size_t at, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    (*out)[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
}

// Two bytes per UTF-16 unit, low byte first, without a terminator; an empty string gives an empty
// vector, which Optional turns into an absent value.
std::vector<unsigned char> Utf16(const std::string& utf8) {
  const std::u16string units = text::Utf8ToUtf16(utf8);
  std::vector<unsigned char> bytes(2 * units.size());
  for (std::size_t i = 0; i < units.size(); ++i) little_endian::Store16(&bytes[2 * i], units[i]);
  return bytes;
}

// Writes BinXML into a chunk, names shared by offset after their first use.
class ChunkWriter {
 public:
  ChunkWriter() : chunk_(evtx::kChunkSize, 0), at_(evtx::kChunkHeaderSize) {}

  std::vector<unsigned char>& chunk() { return chunk_; }
  std::size_t at() const { return at_; }
  // at_ never passes the end of the chunk, so the subtraction cannot wrap. The exception leaves
  // through EvtxChunk to the test that asked for too many events.
  void Room(std::size_t count) const {
    if (count > chunk_.size() - at_) throw std::length_error("the events do not fit one chunk");
  }
  void Int(std::uint64_t value, int bytes) {
    Room(static_cast<std::size_t>(bytes));
    Put(&chunk_, at_, value, bytes);
    at_ += static_cast<std::size_t>(bytes);
  }
  // An empty value returns early because at_ may equal the chunk's size, where chunk_[at_] would
  // be out of range.
  void Bytes(const std::vector<unsigned char>& bytes) {
    if (bytes.empty()) return;
    Room(bytes.size());
    std::memcpy(&chunk_[at_], bytes.data(), bytes.size());
    at_ += bytes.size();
  }

  // The first use writes an offset that points just past itself and then the name there; later
  // uses write the offset alone. At position 1000 that is 1004, followed by the name. Bytes are
  // widened to 16 bits one by one, so names have to be ASCII. The stored length leaves out the
  // closing zero.
  void Name(const std::string& name) {
    auto known = names_.find(name);
    if (known != names_.end()) return Int(known->second, 4);
    const std::uint32_t here = static_cast<std::uint32_t>(at_ + 4);
    names_[name] = here;
    Int(here, 4);
    Int(0, 4);  // the next name
    Int(0, 2);  // hash
    Int(name.size(), 2);
    for (char c : name) Int(static_cast<unsigned char>(c), 2);
    Int(0, 2);
  }

  // An element's start; End closes it with its size filled in.
  std::size_t Start(const std::string& name, bool attributes) {
    // The returned position is what End needs. The size field sits 3 bytes in, after the token and
    // a 2-byte field, and 0x40 is added to the token when an attribute list follows the name.
    const std::size_t start = at_;
    Int(attributes ? 0x41 : 0x01, 1);
    Int(0xFFFF, 2);
    Int(0, 4);
    Name(name);
    return start;
  }
  // The size counts what follows the size field, hence 7 less than the whole element: started at
  // 600 and ended at 650, it stores 43 at 603.
  void End(std::size_t start) { Put(&chunk_, start + 3, at_ - start - 7, 4); }

  // The index refers to the list that Values writes after the template, so both must keep the same
  // order.
  void Substitution(std::uint16_t index, std::uint8_t type, bool optional) {
    Int(optional ? 0x0E : 0x0D, 1);
    Int(index, 2);
    Int(type, 1);
  }

  // An element's list of one attribute of literal text.
  void LiteralAttribute(const std::string& name, const std::string& text) {
    // The list's size is patched in at the end and leaves out its own 4 bytes. The text is widened
    // byte by byte like a name, so it has to be ASCII too.
    const std::size_t list = at_;
    Int(0, 4);
    Int(0x06, 1);
    Name(name);
    Int(0x05, 1);
    Int(kTypeString, 1);
    Int(text.size(), 2);
    for (char c : text) Int(static_cast<unsigned char>(c), 2);
    Put(&chunk_, list, at_ - list - 4, 4);
  }

  // <name attribute="text">content</name>, all literal text; no attribute
  // when `attribute` is empty.
  void LiteralLeaf(const std::string& name, const std::string& content,
                   const std::string& attribute = "", const std::string& text = "") {
    const std::size_t start = Start(name, !attribute.empty());
    if (!attribute.empty()) LiteralAttribute(attribute, text);
    Int(0x02, 1);
    Int(0x05, 1);
    Int(kTypeString, 1);
    Int(content.size(), 2);
    for (char c : content) Int(static_cast<unsigned char>(c), 2);
    Int(0x04, 1);
    End(start);
  }

  // <name>%index</name>, or with an attribute that takes literal text.
  void Leaf(const std::string& name, std::uint16_t index, std::uint8_t type,
            const std::string& attribute = "", const std::string& text = "") {
    const std::size_t start = Start(name, !attribute.empty());
    if (!attribute.empty()) LiteralAttribute(attribute, text);
    Int(0x02, 1);
    Substitution(index, type, false);
    Int(0x04, 1);
    End(start);
  }

  // <name a1=%i1 a2=%i2 .../> or with content %content, each attribute an
  // optional value.
  void WithAttributes(const std::string& name,
                      const std::vector<std::pair<std::string, std::uint16_t>>& attributes,
                      const std::vector<std::uint8_t>& types, int content = -1,
                      std::uint8_t content_type = 0) {
    const std::size_t start = Start(name, true);
    const std::size_t list = at_;
    Int(0, 4);
    for (std::size_t i = 0; i < attributes.size(); ++i) {
      // 0x46 announces a further attribute and 0x06 marks the last. types runs parallel to
      // attributes and needs an entry for each.
      Int(i + 1 < attributes.size() ? 0x46 : 0x06, 1);
      Name(attributes[i].first);
      Substitution(attributes[i].second, types[i], true);
    }
    Put(&chunk_, list, at_ - list - 4, 4);
    // Without content the element closes at once with 0x03; otherwise 0x02 ends the start tag and
    // 0x04 closes the element after its content.
    if (content < 0) {
      Int(0x03, 1);
    } else {
      Int(0x02, 1);
      Substitution(static_cast<std::uint16_t>(content), content_type, false);
      Int(0x04, 1);
    }
    End(start);
  }

  // A template instance; the first use of a template in the chunk carries
  // its definition, which `define` writes.
  template <typename Define>
  void Instance(const std::string& key, Define define) {
    Int(0x0C, 1);
    Int(0x01, 1);
    Int(std::hash<std::string>()(key) & 0xFFFFFFFF, 4);
    // A known key writes only the definition's offset and never calls define. Whatever changes the
    // layout or the literal text must therefore be part of the key, or an event would get
    // another's template.
    auto known = templates_.find(key);
    if (known != templates_.end()) return Int(known->second, 4);
    const std::uint32_t here = static_cast<std::uint32_t>(at_ + 4);
    templates_[key] = here;
    Int(here, 4);
    Int(0, 4);
    // Sixteen bytes made from the key's length: "data-2" has 6 characters and gives 42 to 57.
    for (int i = 0; i < 16; ++i)
      Int(static_cast<unsigned char>(key.size() * 7 + static_cast<std::size_t>(i)), 1);
    // Patched below with the length of the definition's BinXML, from the 0x0F that opens it to the
    // closing 0x00, without these 4 bytes.
    const std::size_t size_at = at_;
    Int(0, 4);
    Int(0x0F, 1);
    Int(0x01, 1);
    Int(0x01, 1);
    Int(0x00, 1);
    define();
    Int(0x00, 1);
    Put(&chunk_, size_at, at_ - size_at - 4, 4);
  }

  // The values of an instance; a value of type kTypeBinXml is written by
  // `nested` in its place.
  template <typename Nested>
  void Values(const std::vector<EvtxValue>& values, Nested nested) {
    Int(values.size(), 4);
    // Descriptors of 4 bytes each (size, type, a zero) come before all the values, so a nested
    // value's size is not known yet when its descriptor is written.
    const std::size_t descriptors = at_;
    for (const EvtxValue& value : values) {
      Int(value.bytes.size(), 2);
      Int(value.type, 1);
      Int(0, 1);
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
      const std::size_t start = at_;
      if (values[i].type == kTypeBinXml) {
        nested();
      } else {
        Bytes(values[i].bytes);
      }
      // Puts the size actually written into descriptor i; for nested BinXML this replaces the 0
      // from the loop above. The third value's descriptor is at descriptors + 8.
      Put(&chunk_, descriptors + 4 * i, at_ - start, 2);
    }
  }

 private:
  std::vector<unsigned char> chunk_;
  std::size_t at_;
  std::map<std::string, std::uint32_t> names_;
  std::map<std::string, std::uint32_t> templates_;
};

EvtxValue Number(std::uint8_t type, std::uint64_t value, int bytes) {
  EvtxValue v{type, std::vector<unsigned char>(static_cast<std::size_t>(bytes))};
  Put(&v.bytes, 0, value, bytes);
  return v;
}

// Type 0 with no bytes stands for an absent value; its index stays taken, so the values after it
// keep theirs.
EvtxValue Optional(std::uint8_t type, std::vector<unsigned char> bytes) {
  return bytes.empty() ? EvtxValue{0, {}} : EvtxValue{type, std::move(bytes)};
}

// The list's order is the numbering the template uses: 0 to 9 are the System values, and 10
// onwards is the event's own data. With two strings these are 10 and 11, and the binary is 12;
// with user_data, 10 is the nested BinXML.
void WriteEvent(ChunkWriter* w, std::uint64_t number, const EvtxEvent& e) {
  std::vector<EvtxValue> values = {
      {kTypeString, Utf16(e.provider)},
      Optional(kTypeString, Utf16(e.source_name)),
      e.qualifiers != 0 ? Number(kTypeUInt16, e.qualifiers, 2) : EvtxValue{0, {}},
      Number(kTypeUInt16, e.event_id, 2),
      Number(kTypeUInt8, e.level, 1),
      Number(kTypeUInt16, e.task, 2),
      Number(kTypeFiletime, e.created, 8),
      Number(kTypeUInt64, number, 8),
      {kTypeString, Utf16(e.computer)},
      Optional(kTypeSid, e.sid),
  };
  const bool user = !e.user_data.empty();
  if (user) {
    values.push_back({kTypeBinXml, {}});
  } else {
    for (const std::string& s : e.strings) values.push_back({kTypeString, Utf16(s)});
    values.push_back(Optional(kTypeBinary, e.binary));
  }
  // Replaced after the list is complete, so that an index can reach the strings too; at() throws
  // for one beyond the list. The template keeps its declared types, so only the value's descriptor
  // shows the other type.
  for (const auto& [index, value] : e.values_as) values.at(index) = value;
  const std::size_t strings = e.strings.size();
  // The inner template declares a type per value, so the types make up its key: types 8 and 4 give
  // "values-8-4".
  std::string inner_key = "values";
  for (const EvtxValue& v : e.user_data) inner_key += "-" + std::to_string(v.type);

  w->Int(0x0F, 1);
  w->Int(0x01, 1);
  w->Int(0x01, 1);
  w->Int(0x00, 1);
  std::string key = user ? "user-" + inner_key : "data-" + std::to_string(strings);
  // The stray System is literal text inside the template, its time included. Without both in the
  // key, a later event with another time would repeat the first one's.
  if (!e.stray_system.empty()) key += "-" + e.stray_system + "-" + e.stray_created;
  w->Instance(key, [&] {
    const std::size_t event = w->Start("Event", true);
    w->LiteralAttribute("xmlns", "http://schemas.microsoft.com/win/2004/08/events/event");
    w->Int(0x02, 1);
    const std::size_t system = w->Start("System", false);
    w->Int(0x02, 1);
    w->WithAttributes("Provider", {{"Name", 0}, {"EventSourceName", 1}},
                      {kTypeString, kTypeString});
    w->WithAttributes("EventID", {{"Qualifiers", 2}}, {kTypeUInt16}, 3, kTypeUInt16);
    w->Leaf("Level", 4, kTypeUInt8);
    w->Leaf("Task", 5, kTypeUInt16);
    w->WithAttributes("TimeCreated", {{"SystemTime", 6}}, {kTypeFiletime});
    w->Leaf("EventRecordID", 7, kTypeUInt64);
    w->Leaf("Computer", 8, kTypeString);
    w->WithAttributes("Security", {{"UserID", 9}}, {kTypeSid});
    w->Int(0x04, 1);
    w->End(system);
    if (!e.stray_system.empty()) {
      // A second System goes directly under Event, beside the real one; any other name gets an
      // element wrapped around it, and only then is outer used.
      const bool second = e.stray_system == "System";
      const std::size_t outer = second ? 0 : w->Start(e.stray_system, false);
      if (!second) w->Int(0x02, 1);
      const std::size_t stray = w->Start("System", false);
      w->Int(0x02, 1);
      w->LiteralLeaf("Provider", "", "Name", "EventLog");
      w->LiteralLeaf("EventID", "6009", "Qualifiers", "32768");
      w->LiteralLeaf("TimeCreated", "", "SystemTime", e.stray_created);
      w->LiteralLeaf("Computer", "STRAY");
      w->Int(0x04, 1);
      w->End(stray);
      if (!second) {
        w->Int(0x04, 1);
        w->End(outer);
      }
    }
    if (user) {
      const std::size_t data = w->Start("UserData", false);
      w->Int(0x02, 1);
      w->Substitution(10, kTypeBinXml, false);
      w->Int(0x04, 1);
      w->End(data);
    } else {
      const std::size_t data = w->Start("EventData", false);
      w->Int(0x02, 1);
      for (std::size_t i = 0; i < strings; ++i) {
        w->Leaf("Data", static_cast<std::uint16_t>(10 + i), kTypeString, "Name",
                "param" + std::to_string(i + 1));
      }
      // The Binary element is left out with its optional value.
      const std::size_t binary = w->Start("Binary", false);
      w->Int(0x02, 1);
      w->Substitution(static_cast<std::uint16_t>(10 + strings), kTypeBinary, true);
      w->Int(0x04, 1);
      w->End(binary);
      w->Int(0x04, 1);
      w->End(data);
    }
    w->Int(0x04, 1);
    w->End(event);
  });
  w->Values(values, [&] {
    w->Int(0x0F, 1);
    w->Int(0x01, 1);
    w->Int(0x01, 1);
    w->Int(0x00, 1);
    // The inner instance has a value list of its own, so its indexes start again at 0.
    w->Instance(inner_key, [&] {
      const std::size_t outer = w->Start("Values", false);
      w->Int(0x02, 1);
      for (std::size_t i = 0; i < e.user_data.size(); ++i) {
        w->Leaf("Value", static_cast<std::uint16_t>(i), e.user_data[i].type);
      }
      w->Int(0x04, 1);
      w->End(outer);
    });
    w->Values(e.user_data, [] {});
  });
  w->Int(0x00, 1);  // the end of the event's BinXML
}

}  // namespace

std::vector<unsigned char> EvtxChunk(std::uint64_t first, const std::vector<EvtxEvent>& events) {
  ChunkWriter w;
  std::uint64_t number = first;
  // Stays at the header's end when there are no events; otherwise it ends up at the start of the
  // last record, which the header names.
  std::size_t last_record = evtx::kChunkHeaderSize;
  for (const EvtxEvent& e : events) {
    last_record = w.at();
    w.Int(evtx::kRecordSignature, 4);
    w.Int(0, 4);
    w.Int(number, 8);
    w.Int(e.written, 8);
    WriteEvent(&w, number, e);
    // Covers the whole record, including the copy of the size that closes it. The same number goes
    // in at offset 4, so a record can be walked from either end.
    const std::size_t size = w.at() + 4 - last_record;
    w.Int(size, 4);
    Put(&w.chunk(), last_record + 4, size, 4);
    ++number;
  }
  std::vector<unsigned char>& chunk = w.chunk();
  // The literal's closing zero is the eighth byte of the signature.
  std::memcpy(chunk.data(), "ElfChnk", 8);
  Put(&chunk, 8, first, 8);
  // number is already one past the last record: three events from 10 leave it at 13, and 12 is
  // stored.
  Put(&chunk, 16, number - 1, 8);
  Put(&chunk, 24, first, 8);
  Put(&chunk, 32, number - 1, 8);
  Put(&chunk, 40, 128, 4);
  Put(&chunk, 44, last_record, 4);
  Put(&chunk, 48, w.at(), 4);
  Put(&chunk, 120, 1, 4);
  return chunk;
}

std::vector<unsigned char> EvtxFile(const std::vector<std::vector<unsigned char>>& chunks,
                                    std::uint64_t oldest, std::uint64_t current,
                                    std::uint16_t count, std::uint32_t flags) {
  std::vector<unsigned char> file(evtx::kFileHeaderSize, 0);
  std::memcpy(file.data(), "ElfFile", 8);
  // The chunk numbers and the count are stored as given, without a check against chunks, so a test
  // can describe a file whose header disagrees with its content.
  Put(&file, 8, oldest, 8);
  Put(&file, 16, current, 8);
  Put(&file, 32, 128, 4);
  Put(&file, 36, 1, 2);
  Put(&file, 38, 3, 2);
  Put(&file, 40, evtx::kFileHeaderSize, 2);
  Put(&file, 42, count, 2);
  Put(&file, 120, flags, 4);
  for (const auto& chunk : chunks) file.insert(file.end(), chunk.begin(), chunk.end());
  SealEvtx(&file);
  return file;
}

// Moves the start from 1970 back to 1601 and counts in 100 ns steps: 1333739528 becomes
// 129782131280000000. The sum is made while still signed, so times before 1970 work back to 1601.
std::uint64_t FiletimeOf(std::int64_t seconds) {
  return static_cast<std::uint64_t>(seconds + 11644473600) * 10000000u;
}

std::vector<unsigned char> AsExported(std::vector<unsigned char> log,
                                      const std::map<std::uint64_t, std::uint64_t>& created) {
  for (std::size_t chunk = 4096; chunk + 65536 <= log.size(); chunk += 65536) {
    // A slot without the signature is passed over, and its bytes stay as they are.
    if (std::memcmp(&log[chunk], "ElfChnk", 8) != 0) continue;
    const std::size_t free_space = little_endian::Load32(&log[chunk + 48]);
    for (std::size_t at = chunk + 512; at + 24 <= chunk + free_space;) {
      const std::size_t size = little_endian::Load32(&log[at + 4]);
      // 28 is the 24-byte record header plus the closing size. Stopping at anything smaller also
      // keeps a size of 0 from holding the loop in place.
      if (little_endian::Load32(&log[at]) != 0x2A2A || size < 28) break;
      // Record 5 gets the creation time listed for record 6. A number without a successor in the
      // map gets 0, which is how the newest ends up with it.
      const auto next = created.find(little_endian::Load64(&log[at + 8]) + 1);
      const std::uint64_t written = next == created.end() ? 0 : next->second;
      little_endian::Store64(&log[at + 16], written);
      at += size;
    }
  }
  SealEvtx(&log);
  return log;
}

// Fields not set here keep EvtxEvent's defaults, and the two strings give it the template key
// "data-2".
EvtxEvent ServiceEvent(std::int64_t seconds) {
  EvtxEvent e;
  e.written = e.created = FiletimeOf(seconds);
  e.event_id = 7036;
  e.qualifiers = 0x4000;
  e.provider = "Service Control Manager";
  e.strings = {"Windows Update", "running"};
  return e;
}
