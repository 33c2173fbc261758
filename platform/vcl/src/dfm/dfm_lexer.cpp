/*
 * Splits the text of a form description into tokens: identifiers, numbers, strings, binary blocks
 * and single symbols. Next skips blanks, picks a reading method by the first character and leaves
 * the position just behind the token. Line and column move along with each character taken, so an
 * error carries the place where reading stopped. Strings come out as UTF-8, whatever mixture of
 * quoted text and character codes they were written in.
 */
#include "dfm/dfm_lexer.h"

#include <cctype>
#include <limits>

#include "text/encoding.h"
#include "text_primitives.h"

namespace vcl {

namespace {

bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || std::isdigit(static_cast<unsigned char>(c)); }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Returns -1 for anything but a hex digit, which callers use as the end of a number or as an
// error.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Describe(char c) {
  unsigned char byte = static_cast<unsigned char>(c);
  if (byte >= 0x21 && byte < 0x7F) return std::string("'") + c + "'";
  static const char kDigits[] = "0123456789ABCDEF";
  return std::string("byte 0x") + kDigits[byte >> 4] + kDigits[byte & 0x0F];
}

}  // namespace

// Must not be called at the end of the text. Columns count bytes, and a line feed alone starts a
// new line, so the '\r' before it is just one more column.
void DfmLexer::Advance() {
  if (source_[at_] == '\n') {
    ++where_.line;
    where_.column = 1;
  } else {
    ++where_.column;
  }
  ++at_;
}

// Returns false so that callers can report and leave in one statement. The place is the current
// position, not the start of the token: an unterminated string is reported where its line ends.
bool DfmLexer::Fail(DfmError& Error, std::string Message) const {
  Error.where = where_;
  Error.message = std::move(Message);
  return false;
}

void DfmLexer::SkipBlanks() {
  while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\r' || Peek() == '\n'))
    Advance();
}

bool DfmLexer::Next(DfmToken& Token, DfmError& Error) {
  SkipBlanks();
  Token = DfmToken();
  Token.where = where_;
  // The end of the text is no error: the caller gets true and a token in its default state.
  if (AtEnd()) return true;

  char c = Peek();
  if (IsIdentStart(c)) return ReadIdentifier(Token);
  if (IsDigit(c) || c == '$') return ReadInteger(Token, Error);
  if (c == '\'' || c == '#') return ReadString(Token, Error);
  if (c == '{') return ReadBinary(Token, Error);
  // Printable ASCII left over becomes a symbol of one character, '-' among them, so "-5" arrives
  // as two tokens.
  if (static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F) {
    Token.kind = DfmToken::Kind::Symbol;
    Token.text = std::string(1, c);
    Advance();
    return true;
  }
  return Fail(Error, "unexpected " + Describe(c));
}

bool DfmLexer::ReadIdentifier(DfmToken& Token) {
  Token.kind = DfmToken::Kind::Identifier;
  while (!AtEnd() && IsIdentChar(Peek())) {
    Token.text.push_back(Peek());
    Advance();
  }
  return true;
}

// Decimal, or hexadecimal after '$'; the sign is the grammar's business.
bool DfmLexer::ReadInteger(DfmToken& Token, DfmError& Error) {
  Token.kind = DfmToken::Kind::Integer;
  int base = 10;
  if (Peek() == '$') {
    base = 16;
    Advance();
  }
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  bool any = false;
  while (!AtEnd()) {
    int digit = base == 16 ? HexValue(Peek()) : (IsDigit(Peek()) ? Peek() - '0' : -1);
    if (digit < 0) break;
    // Tests before multiplying, so the signed value never overflows. With 922337203685477580 read
    // so far, a digit 7 still fits and gives the largest value, while 8 is refused.
    if (Token.integer > (kMax - digit) / base) return Fail(Error, "number too large");
    Token.integer = Token.integer * base + digit;
    any = true;
    Advance();
  }
  // A '$' without hex digits after it ends up here.
  if (!any) return Fail(Error, "digits expected");
  // Refuses "12ab" and "1.5" as a whole, rather than splitting them into a number and further
  // tokens.
  if (!AtEnd() && (IsIdentChar(Peek()) || Peek() == '.'))
    return Fail(Error, "unexpected " + Describe(Peek()) + " in number");
  return true;
}

// Quoted pieces and #nnn character codes, written next to each other,
// make one string.
bool DfmLexer::ReadString(DfmToken& Token, DfmError& Error) {
  Token.kind = DfmToken::Kind::String;
  // Peek is also called at the end of the text here, so it must return something there that is
  // neither a quote nor '#'.
  while (Peek() == '\'' || Peek() == '#') {
    bool ok = Peek() == '\'' ? ReadQuoted(Token.text, Error) : ReadCharCode(Token.text, Error);
    if (!ok) return false;
  }
  return true;
}

// The file is Windows-1252 text, so bytes inside quotes are read as such.
bool DfmLexer::ReadQuoted(std::string& Text, DfmError& Error) {
  Advance();
  for (;;) {
    if (AtEnd() || Peek() == '\n' || Peek() == '\r') return Fail(Error, "unterminated string");
    char c = Peek();
    Advance();
    if (c == '\'') {
      // Two quotes in a row stand for one in the text: 'It''s' gives It's. A single one closes the
      // piece.
      if (Peek() != '\'') return true;
      Advance();
    }
    AppendUtf8(Text, text::FromWindows1252(static_cast<unsigned char>(c)));
  }
}

// #nnn or #$hh: a character of the form's code page, Windows-1252.
bool DfmLexer::ReadCharCode(std::string& Text, DfmError& Error) {
  Advance();
  DfmToken code;
  if (!IsDigit(Peek()) && Peek() != '$') return Fail(Error, "character code expected after '#'");
  // The number reader stops at the next '#' or quote, so #13#10 gives two characters, and #$0D is
  // the same as #13.
  if (!ReadInteger(code, Error)) return false;
  // The code must fit into one byte before the cast below; 256 would otherwise turn into 0.
  if (code.integer > 255) return Fail(Error, "character code above 255");
  AppendUtf8(Text, text::FromWindows1252(static_cast<unsigned char>(code.integer)));
  return true;
}

// { hex digits, blanks and line breaks allowed between byte pairs }
bool DfmLexer::ReadBinary(DfmToken& Token, DfmError& Error) {
  Token.kind = DfmToken::Kind::Binary;
  Advance();
  for (;;) {
    // Blanks are skipped only here, between pairs: "FF D8" is read as two bytes, but "F FD8" fails
    // after its first digit.
    SkipBlanks();
    if (AtEnd()) return Fail(Error, "binary data not closed by '}'");
    if (Peek() == '}') {
      Advance();
      return true;
    }
    int high = HexValue(Peek());
    if (high < 0) return Fail(Error, "hex digit expected, found " + Describe(Peek()));
    Advance();
    char next = Peek();
    // Told apart from a wrong character, so that a missing digit gets its own message.
    if (AtEnd() || next == '}' || next == ' ' || next == '\t' || next == '\r' || next == '\n')
      return Fail(Error, "odd number of hex digits");
    int low = HexValue(next);
    if (low < 0) return Fail(Error, "hex digit expected, found " + Describe(next));
    Advance();
    // "4A" becomes 4 * 16 + 10 = 74.
    Token.bytes.push_back(static_cast<unsigned char>(high * 16 + low));
  }
}

}  // namespace vcl
