/*
 * Builds the object tree by recursive descent with one token of lookahead. token_ holds the token
 * not yet consumed: a parse method starts on the first token of its construct and, on success,
 * leaves token_ on the first one after it. ParseObject calls itself for nested objects, and
 * ParseProperty hands what follows the "=" to ParseValue, which picks its branch from the token's
 * kind. The first fault makes each caller return false in turn, so the tree then holds only what
 * was read up to it.
 */
#include "dfm/dfm_parser.h"

#include "text/same_text.h"

namespace vcl {

bool ParseDfm(std::string_view Source, DfmObject& Root, DfmError& Error) {
  DfmParser parser(Source, Error);
  return parser.ParseDescription(Root);
}

bool DfmParser::IsKeyword(const char* Word) const {
  return token_.kind == DfmToken::Kind::Identifier && SameText(token_.text, Word);
}

// text[0] is read without a length check, so this relies on the lexer storing the character in
// each Symbol token.
bool DfmParser::IsSymbol(char Symbol) const {
  return token_.kind == DfmToken::Kind::Symbol && token_.text[0] == Symbol;
}

// Returns false in every case, so a caller can report and leave in one statement. The position is
// that of the token that did not fit.
bool DfmParser::Fail(const std::string& Expected) {
  std::string found;
  switch (token_.kind) {
    case DfmToken::Kind::End:
      found = "end of file";
      break;
    case DfmToken::Kind::Identifier:
      found = "'" + token_.text + "'";
      break;
    case DfmToken::Kind::Integer:
      found = "a number";
      break;
    case DfmToken::Kind::String:
      found = "a string";
      break;
    case DfmToken::Kind::Binary:
      found = "binary data";
      break;
    case DfmToken::Kind::Symbol:
      found = "'" + token_.text + "'";
      break;
  }
  error_.where = token_.where;
  error_.message = Expected + " expected but " + found + " found";
  return false;
}

bool DfmParser::ExpectSymbol(char Symbol) {
  if (!IsSymbol(Symbol)) return Fail(std::string("'") + Symbol + "'");
  return Advance();
}

bool DfmParser::ExpectIdentifier(std::string& Name, const char* What) {
  // Keywords arrive as ordinary identifiers, so they are refused here; otherwise "object end"
  // would take "end" for the class name.
  if (token_.kind != DfmToken::Kind::Identifier || IsKeyword("object") || IsKeyword("end"))
    return Fail(What);
  Name = token_.text;
  return Advance();
}

bool DfmParser::ParseDescription(DfmObject& Root) {
  // The first Advance loads token_, which the parse methods expect to be filled already.
  if (!Advance() || !ParseObject(Root)) return false;
  if (token_.kind != DfmToken::Kind::End) return Fail("end of file");
  return true;
}

bool DfmParser::ParseObject(DfmObject& Object) {
  if (!IsKeyword("object")) return Fail("'object'");
  Object.where = token_.where;
  // Whether this is a name or a class shows only at the next token. "object Button1: TButton"
  // first puts Button1 in class_name, then moves it to name; without the colon it stays the class
  // and name stays empty.
  if (!Advance() || !ExpectIdentifier(Object.class_name, "object name")) return false;
  if (IsSymbol(':')) {
    Object.name = Object.class_name;
    if (!Advance() || !ExpectIdentifier(Object.class_name, "class name")) return false;
  }
  // Properties come before nested objects: one placed after a child ends the second loop and fails
  // the check for "end". At the end of the text this loop is still entered, and ParseProperty
  // reports the missing name.
  while (!IsKeyword("end") && !IsKeyword("object")) {
    Object.properties.emplace_back();
    if (!ParseProperty(Object.properties.back())) return false;
  }
  while (IsKeyword("object")) {
    Object.children.emplace_back();
    if (!ParseObject(Object.children.back())) return false;
  }
  if (!IsKeyword("end")) return Fail("'end'");
  return Advance();
}

bool DfmParser::ParseProperty(DfmProperty& Property) {
  Property.where = token_.where;
  if (!ExpectIdentifier(Property.name, "property name")) return false;
  while (IsSymbol('.')) {
    std::string part;
    if (!Advance() || !ExpectIdentifier(part, "property name")) return false;
    Property.name += "." + part;
  }
  return ExpectSymbol('=') && ParseValue(Property.value);
}

bool DfmParser::ParseValue(DfmValue& Value) {
  Value.where = token_.where;
  switch (token_.kind) {
    case DfmToken::Kind::Integer:
      return ParseInteger(Value);
    case DfmToken::Kind::String:
      return ParseString(Value);
    case DfmToken::Kind::Identifier:
      Value.kind = DfmValue::Kind::Identifier;
      Value.text = token_.text;
      return Advance();
    case DfmToken::Kind::Binary:
      Value.kind = DfmValue::Kind::Binary;
      // The bytes can be moved out because Advance reads the next token straight after.
      Value.bytes = std::move(token_.bytes);
      return Advance();
    case DfmToken::Kind::Symbol:
      if (IsSymbol('-')) return ParseInteger(Value);
      if (IsSymbol('[')) return ParseSet(Value);
      break;
    case DfmToken::Kind::End:
      break;
  }
  return Fail("value");
}

bool DfmParser::ParseInteger(DfmValue& Value) {
  Value.kind = DfmValue::Kind::Integer;
  // The minus sign is a symbol token of its own, so -13 arrives as "-" and 13 and is negated here.
  bool negative = IsSymbol('-');
  if (negative && !Advance()) return false;
  if (token_.kind != DfmToken::Kind::Integer) return Fail("number");
  Value.integer = negative ? -token_.integer : token_.integer;
  return Advance();
}

// Long texts are written as pieces joined by '+', one piece a line.
bool DfmParser::ParseString(DfmValue& Value) {
  Value.kind = DfmValue::Kind::String;
  Value.text = token_.text;
  if (!Advance()) return false;
  while (IsSymbol('+')) {
    if (!Advance()) return false;
    if (token_.kind != DfmToken::Kind::String) return Fail("string");
    Value.text += token_.text;
    if (!Advance()) return false;
  }
  return true;
}

bool DfmParser::ParseSet(DfmValue& Value) {
  Value.kind = DfmValue::Kind::Set;
  if (!Advance()) return false;
  if (IsSymbol(']')) return Advance();
  // Each comma must be followed by another identifier, so "[a,]" is refused while "[]" was
  // accepted above.
  for (;;) {
    std::string item;
    if (!ExpectIdentifier(item, "set element")) return false;
    Value.items.push_back(item);
    if (IsSymbol(']')) return Advance();
    if (!IsSymbol(',')) return Fail("',' or ']'");
    if (!Advance()) return false;
  }
}

}  // namespace vcl
