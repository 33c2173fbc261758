# Turns the resource script that windres decompiles from an executable into
# the facts that version_info.exe prints from the system's reading of the
# same file: the fixed version part, each translation with its string
# values in the platform's order of names, and the icon group MAINICON.

# hex("0x407"): the number a hexadecimal literal stands for.
function hex(text,    digits, value, i) {
  digits = "0123456789abcdef"
  text = tolower(text)
  sub(/^0x/, "", text)
  sub(/l$/, "", text)
  value = 0
  for (i = 1; i <= length(text); i++) value = value * 16 + index(digits, substr(text, i, 1)) - 1
  return value
}

# oct("040"): the number an octal escape stands for.
function oct(text,    value, i) {
  value = 0
  for (i = 1; i <= length(text); i++) value = value * 8 + substr(text, i, 1)
  return value
}

function number(text) {
  return text ~ /^0x/ ? hex(text) : text + 0
}

# and_mask(a, b): a AND b, for awks without bit functions.
function and_mask(a, b,    result, bit) {
  result = 0
  for (bit = 1; a > 0 || b > 0; bit *= 2) {
    if (a % 2 == 1 && b % 2 == 1) result += bit
    a = int(a / 2); b = int(b / 2)
  }
  return result
}

# utf8(code): the UTF-8 bytes of a character code.
function utf8(code) {
  if (code < 128) return sprintf("%c", code)
  if (code < 2048) return sprintf("%c%c", 192 + int(code / 64), 128 + code % 64)
  return sprintf("%c%c%c", 224 + int(code / 4096), 128 + int(code / 64) % 64, 128 + code % 64)
}

# unquote(literal): the text of a string literal of the resource script,
# "..." or L"...", with its octal and character escapes resolved.
function unquote(literal,    out, i, c, code, n) {
  sub(/^L?"/, "", literal)
  sub(/"$/, "", literal)
  out = ""
  for (i = 1; i <= length(literal); i++) {
    c = substr(literal, i, 1)
    if (c != "\\") { out = out c; continue }
    c = substr(literal, ++i, 1)
    if (c ~ /[0-7]/) {
      code = 0
      for (n = 0; n < 3 && c ~ /[0-7]/; n++) {
        code = code * 8 + c
        c = substr(literal, ++i, 1)
      }
      i--
      out = out utf8(code)
    } else if (c == "n") out = out "\n"
    else if (c == "t") out = out "\t"
    else out = out c
  }
  return out
}

BEGIN {
  split("Comments CompanyName FileDescription FileVersion InternalName LegalCopyright LegalTrademarks " \
        "OriginalFilename PrivateBuild ProductName ProductVersion SpecialBuild", names, " ")
  flags = "0x0"
}

/^\/\* Type: / { type = $0; sub(/^\/\* Type: /, "", type) }
/^   Name: / { name = $0; sub(/^   Name: /, "", name); sub(/\.  \*\/$/, "", name) }

type == "version" && $1 == "FILEVERSION" { sub(/^ *FILEVERSION /, ""); gsub(/, */, "."); file_version = $0 }
type == "version" && $1 == "PRODUCTVERSION" { sub(/^ *PRODUCTVERSION /, ""); gsub(/, */, "."); product_version = $0 }
type == "version" && $1 == "FILEFLAGSMASK" { mask = hex($2) }
type == "version" && $1 == "FILEFLAGS" { flags = $2 }
type == "version" && $1 == "FILEOS" { os = $2 }
type == "version" && $1 == "FILETYPE" { file_type = $2 }
type == "version" && $1 == "BLOCK" && $2 ~ /^"[0-9A-Fa-f]+"$/ { block = tolower(substr($2, 2, 8)) }
type == "version" && $1 == "VALUE" && $2 == "\"Translation\"," {
  line = $0
  sub(/^ *VALUE "Translation", */, "", line)
  count = split(line, parts, /, */)
  for (i = 1; i + 1 <= count; i += 2) translations[++translation_count] = sprintf("%04x %u", number(parts[i]), number(parts[i + 1]))
}
type == "version" && $1 == "VALUE" && $2 != "\"Translation\"," {
  line = $0
  sub(/^ *VALUE "/, "", line)
  key = line
  sub(/".*/, "", key)
  sub(/^[^"]*", */, "", line)
  values[block, key] = unquote(line)
  present[block, key] = 1
}

# The entries of an icon group: "width height colours reserved", planes,
# bits per pixel, bytes, id.
type == "group icon" && name == "\"MAINICON\"" && /^ +"\\/ {
  entry = $0
  sub(/^ *"/, "", entry)
  sizes = entry
  sub(/".*/, "", sizes)
  gsub(/\\/, " ", sizes)
  split(sizes, size, " ")
  width = size[1] == "000" ? 256 : oct(size[1]); height = size[2] == "000" ? 256 : oct(size[2])
  sub(/^[^"]*", */, "", entry)
  split(entry, rest, /, */)
  icons[++icon_count] = sprintf("icon MAINICON %ux%u, %u colours, %u bits per pixel", width, height, oct(size[3]), rest[2])
}

END {
  printf "file version %s\nproduct version %s\n", file_version, product_version
  printf "flags 0x%x os %s type %s\n", and_mask(hex(flags), mask), os, file_type
  for (t = 1; t <= translation_count; t++) {
    print "translation " translations[t]
    split(translations[t], lc, " ")
    key = lc[1] sprintf("%04x", lc[2] + 0)
    for (n = 1; n in names; n++)
      if ((key, names[n]) in present) printf "  %s = \"%s\"\n", names[n], values[key, names[n]]
  }
  if (icon_count == 0) print "no icon MAINICON"
  for (i = 1; i <= icon_count; i++) print icons[i]
}
