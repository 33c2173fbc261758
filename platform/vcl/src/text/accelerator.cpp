#include "text/accelerator.h"

namespace vcl {

namespace {

// The bytes of the UTF-8 character that starts at Text[At]: a lead byte and
// the continuation bytes after it, or one byte where that is broken.
std::size_t CharacterSize(const std::string& Text, std::size_t At)
{
    std::size_t size = 1;
    while (At + size < Text.size() && (static_cast<unsigned char>(Text[At + size]) & 0xC0) == 0x80) ++size;
    return static_cast<unsigned char>(Text[At]) >= 0xC0 ? size : 1;
}

}  // namespace

ShownCaption ShowAccelerators(const std::string& Caption)
{
    ShownCaption shown;
    shown.text.reserve(Caption.size());
    bool line_marked = false;
    bool after_tab = false;
    for (std::size_t at = 0; at < Caption.size();) {
        const char c = Caption[at];
        if (c == '\r' || c == '\n') {
            line_marked = false;
            after_tab = false;
        } else if (c == '\t') {
            after_tab = true;
        }
        if (c != '&') {
            const std::size_t size = CharacterSize(Caption, at);
            shown.text.append(Caption, at, size);
            at += size;
            continue;
        }
        ++at;
        if (at == Caption.size() || Caption[at] == '&') {
            shown.text += '&';
            ++at;
            continue;
        }
        const std::size_t size = CharacterSize(Caption, at);
        if (!after_tab) {
            if (line_marked) shown.marks.pop_back();
            shown.marks.push_back({shown.text.size(), size});
            line_marked = true;
        }
        // The character marked is shown as any other.
    }
    return shown;
}

}  // namespace vcl
