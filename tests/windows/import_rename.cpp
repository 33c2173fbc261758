// Writes a copy of a Windows executable whose import directory names
// another DLL in place of one it imports from: the new name, of the same
// length, written over the old one, and not one other byte changed. The
// tests run such a copy of uptime.exe to have its event log calls answered
// by the test provider instead of the system. Built for the host; reads
// PE32 and PE32+ alike.
//
//   import_rename IN OUT OLD.dll NEW.dll
#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "little_endian.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Executables are small; anything larger is not one of ours.
constexpr std::size_t kMaxFileSize = 64u << 20;

// Little-endian fields at an offset already checked to lie in the file.
std::uint32_t Read16(const Bytes& file, std::size_t at) { return little_endian::Load16(&file[at]); }
std::uint32_t Read32(const Bytes& file, std::size_t at) { return little_endian::Load32(&file[at]); }

bool Fits(const Bytes& file, std::size_t at, std::size_t length) {
  return at <= file.size() && length <= file.size() - at;
}

struct Section {
  std::uint32_t address;  // relative virtual address
  std::uint32_t raw_offset;
  std::uint32_t raw_size;
};

struct Image {
  std::vector<Section> sections;
  std::uint32_t import_address = 0;  // of the import directory
};

// Reads the headers of a PE image. Returns nullptr, or what is wrong.
const char* ReadHeaders(const Bytes& file, Image* image) {
  if (!Fits(file, 0, 64) || file[0] != 'M' || file[1] != 'Z')
    return "not an executable (no MZ header)";
  const std::size_t pe = Read32(file, 0x3C);
  if (!Fits(file, pe, 24) || std::memcmp(&file[pe], "PE\0\0", 4) != 0) return "not a PE image";
  const std::uint32_t section_count = Read16(file, pe + 6);
  const std::size_t optional = pe + 24;
  const std::size_t optional_size = Read16(file, pe + 20);
  if (optional_size < 2 || !Fits(file, optional, optional_size)) return "optional header cut short";
  // The data directories follow the fields of PE32 or the wider ones of
  // PE32+, after their count; the import directory is the second.
  const std::uint32_t magic = Read16(file, optional);
  if (magic != 0x10B && magic != 0x20B) return "neither PE32 nor PE32+";
  const std::size_t directories = optional + (magic == 0x20B ? 112 : 96);
  if (directories + 16 > optional + optional_size || Read32(file, directories - 4) < 2)
    return "no import directory";
  image->import_address = Read32(file, directories + 8);
  const std::size_t table = optional + optional_size;
  if (!Fits(file, table, section_count * 40u)) return "section table cut short";
  for (std::uint32_t i = 0; i < section_count; ++i) {
    const std::size_t entry = table + i * 40u;
    image->sections.push_back(
        {Read32(file, entry + 12), Read32(file, entry + 20), Read32(file, entry + 16)});
  }
  return nullptr;
}

// The file offset of a relative virtual address, or 0 where the file holds
// no byte of it.
std::size_t FileOffset(const Image& image, std::uint32_t address) {
  for (const Section& s : image.sections) {
    if (address >= s.address && address - s.address < s.raw_size) {
      return static_cast<std::size_t>(s.raw_offset) + (address - s.address);
    }
  }
  return 0;
}

// Writes new_name over each name old_name (in any case) in the import
// directory. Returns nullptr, or what is wrong.
const char* RenameImport(Bytes* file, const Image& image, const std::string& old_name,
                         const std::string& new_name) {
  int renamed = 0;
  // 20-byte descriptors up to one of zeros; the name's address is at 12,
  // the import address table's at 16.
  for (std::size_t descriptor = FileOffset(image, image.import_address);
       descriptor != 0 && Fits(*file, descriptor, 20); descriptor += 20) {
    const std::uint32_t name_address = Read32(*file, descriptor + 12);
    if (name_address == 0 && Read32(*file, descriptor + 16) == 0) break;
    const std::size_t name = FileOffset(image, name_address);
    if (name == 0 || !Fits(*file, name, old_name.size() + 1)) continue;
    const char* text = reinterpret_cast<const char*>(&(*file)[name]);
    if (text[old_name.size()] == '\0' &&
        strncasecmp(text, old_name.c_str(), old_name.size()) == 0) {
      std::memcpy(&(*file)[name], new_name.data(), new_name.size());
      ++renamed;
    }
  }
  return renamed == 0 ? "imports nothing from that DLL" : nullptr;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: import_rename IN OUT OLD.dll NEW.dll\n");
    return 2;
  }
  const std::string old_name = argv[3];
  const std::string new_name = argv[4];
  if (old_name.empty() || old_name.size() != new_name.size()) {
    std::fprintf(stderr,
                 "import_rename: %s and %s differ in length; the name is written in place\n",
                 argv[3], argv[4]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  Bytes file;
  if (in) file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  const char* problem = nullptr;
  Image image;
  if (!in.is_open() || in.bad() || file.empty() || file.size() > kMaxFileSize) {
    problem = "cannot be read, or is no executable of a sensible size";
  } else if ((problem = ReadHeaders(file, &image)) == nullptr) {
    problem = RenameImport(&file, image, old_name, new_name);
  }
  if (problem != nullptr) {
    std::fprintf(stderr, "import_rename: %s: %s (renaming %s)\n", argv[1], problem, argv[3]);
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "import_rename: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
