// The grammar of a text form description:
//
//   object   = "object" [name ":"] class {property} {object} "end"
//   property = name {"." name} "=" value
//   value    = ["-"] integer | string {"+" string} | identifier
//            | "[" [identifier {"," identifier}] "]" | "{" hex "}"
//
// Keywords compare without case.
#ifndef VCL_DFM_PARSER_H
#define VCL_DFM_PARSER_H

#include <string_view>

#include "dfm/dfm_lexer.h"
#include "dfm/dfm_tree.h"

namespace vcl {

// Reads a whole description into Root; false with Error on the first fault.
bool ParseDfm(std::string_view Source, DfmObject& Root, DfmError& Error);

class DfmParser {
 public:
  DfmParser(std::string_view Source, DfmError& Error) : lexer_(Source), error_(Error) {}

  bool ParseDescription(DfmObject& Root);

 private:
  bool ParseObject(DfmObject& Object);
  bool ParseProperty(DfmProperty& Property);
  bool ParseValue(DfmValue& Value);
  bool ParseInteger(DfmValue& Value);
  bool ParseString(DfmValue& Value);
  bool ParseSet(DfmValue& Value);

  bool Advance() { return lexer_.Next(token_, error_); }
  bool IsKeyword(const char* Word) const;
  bool IsSymbol(char Symbol) const;
  bool ExpectSymbol(char Symbol);
  bool ExpectIdentifier(std::string& Name, const char* What);
  bool Fail(const std::string& Expected);

  DfmLexer lexer_;
  DfmError& error_;
  DfmToken token_;
};

}  // namespace vcl

#endif
