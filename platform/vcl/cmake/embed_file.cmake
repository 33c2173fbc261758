# Script mode: writes OUTPUT, a C++ file that registers the bytes of INPUT
# as the resource NAME.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT}
"// Generated from ${INPUT}; do not edit.
#include <vcl/resources.h>

namespace {
const unsigned char kBytes[${size} + 1] = {
${bytes}
};
const TResourceRegistration kRegistration(\"${NAME}\", kBytes, ${size});
}
")
