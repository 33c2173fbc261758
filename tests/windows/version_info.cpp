// Prints what the system reads from an executable's resources: the fixed
// version, the translations, the standard string values of each string
// table, and the icon group MAINICON if there is one. One fact per line, in
// UTF-8, for comparison with an expected file.
//
//   version_info FILE
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

#include "wide_text.h"

namespace {

// The names the platform's documentation lists for string tables.
const wchar_t* const kStringNames[] = {
    L"Comments",     L"CompanyName",    L"FileDescription", L"FileVersion",
    L"InternalName", L"LegalCopyright", L"LegalTrademarks", L"OriginalFilename",
    L"PrivateBuild", L"ProductName",    L"ProductVersion",  L"SpecialBuild",
};

// Each DWORD carries two 16-bit parts, the upper one first: 0x00010002 and 0x00030004 print as
// 1.2.3.4.
void PrintVersion(const char* what, DWORD high, DWORD low) {
  std::printf("%s %u.%u.%u.%u\n", what, HIWORD(high), LOWORD(high), HIWORD(low), LOWORD(low));
}

// Returns false when the resource, its fixed part or the translation list cannot be read, which
// main turns into exit status 1. A string value that is absent is just left out and does not count
// as a failure.
bool PrintVersionResource(const std::wstring& file) {
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
  if (size == 0) {
    std::printf("no version resource (error %lu)\n", GetLastError());
    return false;
  }
  std::vector<unsigned char> data(size);
  if (!GetFileVersionInfoW(file.c_str(), 0, size, data.data())) {
    std::printf("version resource unreadable (error %lu)\n", GetLastError());
    return false;
  }
  // VerQueryValueW returns pointers into data, so the vector must stay unchanged for as long as
  // they are used.
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // The length is tested before the signature, so that the signature is read only from a complete
  // structure.
  if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) ||
      length < sizeof *fixed || fixed->dwSignature != 0xFEEF04BD) {
    std::printf("no fixed version part\n");
    return false;
  }
  PrintVersion("file version", fixed->dwFileVersionMS, fixed->dwFileVersionLS);
  PrintVersion("product version", fixed->dwProductVersionMS, fixed->dwProductVersionLS);
  // Only flag bits that the mask marks as valid are printed.
  std::printf("flags 0x%lx os 0x%lx type 0x%lx\n", fixed->dwFileFlags & fixed->dwFileFlagsMask,
              fixed->dwFileOS, fixed->dwFileType);

  // One entry of the translation list, 4 bytes long; the size returned in bytes divided by that
  // gives the number of entries.
  struct Translation {
    WORD language;
    WORD code_page;
  };
  Translation* translations = nullptr;
  UINT translations_size = 0;
  if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                      reinterpret_cast<void**>(&translations), &translations_size)) {
    std::printf("no translations\n");
    return false;
  }
  for (UINT i = 0; i < translations_size / sizeof(Translation); ++i) {
    const Translation& t = translations[i];
    std::printf("translation %04x %u\n", t.language, t.code_page);
    wchar_t block[64];
    for (const wchar_t* name : kStringNames) {
      // The string table's name is language and code page as four hex digits each, so 0x0409 with
      // code page 1200 gives 040904b0, although the line above prints the code page in decimal.
      // The longest path here has 41 characters and fits the 64 of block.
      swprintf(block, sizeof block / sizeof block[0], L"\\StringFileInfo\\%04x%04x\\%ls",
               t.language, t.code_page, name);
      wchar_t* value = nullptr;
      if (VerQueryValueW(data.data(), block, reinterpret_cast<void**>(&value), &length) &&
          value != nullptr) {
        std::printf("  %s = \"%s\"\n", Utf8(name).c_str(), Utf8(value).c_str());
      }
    }
  }
  return true;
}

#pragma pack(push, 2)
// Laid out as in the resource, 14 bytes per entry. Default alignment would pad it to 16, and each
// entry after the first would be read from the wrong place.
struct IconGroupEntry {
  BYTE width;
  BYTE height;
  BYTE colour_count;
  BYTE reserved;
  WORD planes;
  WORD bit_count;
  DWORD bytes;
  WORD id;
};
// A 6-byte header followed by count entries; the array of one only marks where they begin.
struct IconGroup {
  WORD reserved;
  WORD type;
  WORD count;
  IconGroupEntry entries[1];
};
#pragma pack(pop)

// Findings and failures are only printed here; they do not affect the exit status.
void PrintIcon(const std::wstring& file) {
  // Loaded as data, the file is mapped for its resources without any of its code being run.
  HMODULE module = LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) {
    std::printf("cannot load for resources (error %lu)\n", GetLastError());
    return;
  }
  HRSRC found = FindResourceW(module, L"MAINICON", MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
  if (found == nullptr) {
    std::printf("no icon MAINICON\n");
    FreeLibrary(module);
    return;
  }
  // The pointer leads into the loaded module, so FreeLibrary has to wait until the last use of
  // group and of the image bits.
  const auto* group = static_cast<const IconGroup*>(LockResource(LoadResource(module, found)));
  for (WORD i = 0; i < group->count; ++i) {
    const IconGroupEntry& e = group->entries[i];
    // A byte cannot hold 256, so the format stores that size as 0.
    std::printf("icon MAINICON %ux%u, %u colours, %u bits per pixel\n", e.width ? e.width : 256u,
                e.height ? e.height : 256u, e.colour_count, e.bit_count);
  }
  // The system's own reading of the icon it would pick at 32 x 32.
  int id = LookupIconIdFromDirectoryEx(reinterpret_cast<PBYTE>(const_cast<IconGroup*>(group)), TRUE,
                                       32, 32, LR_DEFAULTCOLOR);
  // The group only describes the images; the bits of the chosen one are a resource of their own
  // under this id.
  HRSRC image = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(3));  // RT_ICON
  if (image != nullptr) {
    auto* bits = static_cast<PBYTE>(LockResource(LoadResource(module, image)));
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(bits);
    HICON icon = CreateIconFromResourceEx(bits, SizeofResource(module, image), TRUE, 0x00030000, 32,
                                          32, LR_DEFAULTCOLOR);
    // The height in an icon's bitmap header covers the colour bitmap and the mask below it, so 64
    // stands for 32 rows.
    std::printf("icon image: bitmap %ldx%ld, %u bits per pixel, %s\n", header->biWidth,
                header->biHeight / 2, header->biBitCount,
                icon != nullptr ? "loads" : "does not load");
    if (icon != nullptr) DestroyIcon(icon);
  }
  FreeLibrary(module);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: version_info FILE\n");
    return 2;
  }
  _setmode(_fileno(stdout), _O_BINARY);  // LF only, as the expected files have it
  const std::wstring file = Wide(argv[1]);
  // The result is kept until the end so that the icon is reported even when the version part
  // fails.
  bool ok = PrintVersionResource(file);
  PrintIcon(file);
  return ok ? 0 : 1;
}
