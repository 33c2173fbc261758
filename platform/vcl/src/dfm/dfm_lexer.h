// Splits a text form description into tokens.
#ifndef VCL_DFM_LEXER_H
#define VCL_DFM_LEXER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dfm/dfm_tree.h"

namespace vcl {

struct DfmToken {
  enum class Kind { End, Identifier, Integer, String, Binary, Symbol };
  Kind kind = Kind::End;
  std::string text;  // identifier; string in UTF-8; the symbol character
  std::int64_t integer = 0;
  std::vector<unsigned char> bytes;
  DfmPosition where;
};

class DfmLexer {
 public:
  explicit DfmLexer(std::string_view Source) : source_(Source) {}

  // Reads the next token; false with Error set on malformed input.
  bool Next(DfmToken& Token, DfmError& Error);

 private:
  bool ReadIdentifier(DfmToken& Token);
  bool ReadInteger(DfmToken& Token, DfmError& Error);
  bool ReadString(DfmToken& Token, DfmError& Error);
  bool ReadQuoted(std::string& Text, DfmError& Error);
  bool ReadCharCode(std::string& Text, DfmError& Error);
  bool ReadBinary(DfmToken& Token, DfmError& Error);
  void SkipBlanks();

  bool AtEnd() const { return at_ >= source_.size(); }
  char Peek() const { return AtEnd() ? '\0' : source_[at_]; }
  void Advance();
  bool Fail(DfmError& Error, std::string Message) const;

  std::string_view source_;
  std::size_t at_ = 0;
  DfmPosition where_;
};

}  // namespace vcl

#endif
