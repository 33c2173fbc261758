// The event log service's requests as they go on the wire, and the checks
// that keep a reply whose sizes do not add up from being read.
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "eventlog_calls.h"
#include "system_error_text.h"
#include "evt_format.h"

namespace {

using eventlog_calls::Bytes;

// Checks the byte layout of the event log service's requests and the parsing of its replies
// without a network: requests are compared byte for byte, replies are built here and handed to the
// parsers. Numbers are written low byte first by one helper, on which the reply and record
// builders rest. A read reply passes two stages: its sizes are checked against its real length,
// then the part that was read is searched for whole records. The last test turns status codes into
// system errors and those into English and German text.
void Append32(Bytes* out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<unsigned char>(value >> (8 * i)));
}

TEST(EventLogCalls, RequestsInTheServicesLayout) {
  const Bytes open = {
      0,   0, 0,   0,                                  // no server name
      12,  0, 12,  0, 0,   0, 2,   0,                  // "System": 12 bytes, room 12, a pointer
      6,   0, 0,   0, 0,   0, 0,   0, 6,   0, 0,   0,  // 6 characters from the first
      'S', 0, 'y', 0, 's', 0, 't', 0, 'e', 0, 'm', 0,  //
      0,   0, 0,   0, 0,   0, 0,   0,                  // an empty registry name, no pointer
      1,   0, 0,   0, 1,   0, 0,   0,                  // version 1.1
  };
  EXPECT_EQ(eventlog_calls::OpenRequest("System"), open);

  eventlog_calls::LogHandle handle;
  // Gives the handle's bytes different values, so a copy in the wrong order or cut short would not
  // compare equal.
  for (unsigned i = 0; i < handle.size(); ++i) handle[i] = static_cast<unsigned char>(i + 1);
  Bytes read(handle.begin(), handle.end());
  Append32(&read, EVENTLOG_SEEK_READ | EVENTLOG_BACKWARDS_READ);
  // A record number above 2^31, which a signed 32-bit value could not carry.
  Append32(&read, 4000000000u);
  Append32(&read, 0x10000);
  EXPECT_EQ(eventlog_calls::ReadRequest(handle, EVENTLOG_SEEK_READ | EVENTLOG_BACKWARDS_READ,
                                        4000000000u, 0x10000),
            read);
  EXPECT_EQ(eventlog_calls::HandleRequest(handle), Bytes(handle.begin(), handle.end()));
}

// A read's reply: the buffer's size, its bytes padded to a word, then what
// was read, what was needed and the status.
Bytes ReadReply(std::uint32_t buffer, std::uint32_t padded, std::uint32_t read,
                std::uint32_t status) {
  // Buffer size and padded size are given apart so that a case can contradict itself. 0xAB fills
  // the buffer and 77 is the needed size, values a test can tell from zeroes.
  Bytes reply;
  Append32(&reply, buffer);
  // The new size counts from the four bytes already there; without them the buffer would come out
  // four bytes short.
  reply.resize(reply.size() + padded, 0xAB);
  Append32(&reply, read);
  Append32(&reply, 77);
  Append32(&reply, status);
  return reply;
}

// The limit of 64 is the size asked for. A 6-byte buffer must be followed by two padding bytes, so
// its reply is 4 + 8 + 12 = 24 bytes long. A status that reports a failure does not make a reply
// unusable.
TEST(EventLogCalls, AReadReplyIsUsedOnlyWhenItsSizesAddUp) {
  const struct {
    const char* what;
    Bytes reply;
    bool usable;
  } cases[] = {
      {"a full buffer", ReadReply(64, 64, 64, 0), true},
      {"part of it read", ReadReply(64, 64, 10, 0), true},
      {"an odd size, padded", ReadReply(6, 8, 6, 0), true},
      {"a buffer too small", ReadReply(64, 64, 0, eventlog_calls::kStatusBufferTooSmall), true},
      {"more read than the buffer holds", ReadReply(64, 64, 65, 0), false},
      {"a buffer larger than asked", ReadReply(65, 68, 64, 0), false},
      {"the padding missing", ReadReply(6, 6, 6, 0), false},
      {"bytes beyond the status",
       [] {
         Bytes b = ReadReply(8, 8, 8, 0);
         b.push_back(0);
         return b;
       }(),
       false},
      {"cut before the status",
       [] {
         Bytes b = ReadReply(8, 8, 8, 0);
         b.pop_back();
         return b;
       }(),
       false},
      {"nothing", Bytes(), false},
  };
  for (const auto& c : cases) {
    eventlog_calls::ReadReply read;
    EXPECT_EQ(eventlog_calls::ParseReadReply(c.reply, 64, &read), c.usable) << c.what;
  }
  eventlog_calls::ReadReply read;
  // Rounding 0xFFFFFFFF up to a multiple of 4 in 32 bits gives 0, and a reply with no buffer bytes
  // would then seem to match its own size.
  EXPECT_FALSE(eventlog_calls::ParseReadReply(ReadReply(0xFFFFFFFF, 0, 0, 0), 0xFFFFFFFF,
                                              &read));  // no wrap to 0
  // The parser passes the status on without judging it. The offset is 4 because the bytes follow
  // the size word, and the length is the 6 bytes read, not the 8 that were sent.
  ASSERT_TRUE(eventlog_calls::ParseReadReply(ReadReply(6, 8, 6, 0xC0000023), 64, &read));
  EXPECT_EQ(read.offset, 4u);
  EXPECT_EQ(read.length, 6u);
  EXPECT_EQ(read.needed, 77u);
  EXPECT_EQ(read.status, 0xC0000023u);
}

TEST(EventLogCalls, HandleAndNumberRepliesHaveOneSize) {
  eventlog_calls::LogHandle handle{};
  // Starts at a value the reply does not hold, so a parser that leaves it alone is noticed.
  std::uint32_t status = 1;
  Bytes reply(20, 0x5A);
  // A handle reply is 20 bytes of handle and 4 of status: 24 bytes, neither 25 nor 23.
  Append32(&reply, 0xC0000022);
  ASSERT_TRUE(eventlog_calls::ParseHandleReply(reply, &handle, &status));
  EXPECT_EQ(handle[19], 0x5A);
  EXPECT_EQ(status, 0xC0000022u);
  reply.push_back(0);
  EXPECT_FALSE(eventlog_calls::ParseHandleReply(reply, &handle, &status));
  reply.resize(23);
  EXPECT_FALSE(eventlog_calls::ParseHandleReply(reply, &handle, &status));

  std::uint32_t value = 0;
  Bytes number;
  Append32(&number, 3000);
  Append32(&number, 0);
  ASSERT_TRUE(eventlog_calls::ParseNumberReply(number, &value, &status));
  EXPECT_EQ(value, 3000u);
  EXPECT_EQ(status, 0u);
  // Eight bytes are the whole reply; seven must be refused rather than read past the end.
  number.pop_back();
  EXPECT_FALSE(eventlog_calls::ParseNumberReply(number, &value, &status));
}

// A record of `length` bytes: its length at both ends, the signature and
// its number; `end` overrides the length at the end.
Bytes Record(std::uint32_t number, std::uint32_t length, std::uint32_t end = 0) {
  Bytes record;
  Append32(&record, length);
  Append32(&record, 0x654C664C);  // "LfLe"
  Append32(&record, number);
  // Filled up to the last word, so the end length lands at length - 4 and the total is exact even
  // for 62 bytes.
  record.resize(length - 4, 0);
  Append32(&record, end != 0 ? end : length);
  return record;
}

// Good records before a bad one are kept. A length of 56 is refused because the fixed part alone
// takes that much and the closing length word needs 4 more.
TEST(EventLogCalls, OnlyWholeRecordsAreTaken) {
  // Places the records after one zero word, as they lie in a reply, so the offsets found can be
  // used on the whole reply.
  const auto join = [](std::initializer_list<Bytes> parts) {
    Bytes all(4, 0);  // the buffer's size word of the reply
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  const struct {
    const char* what;
    Bytes reply;
    std::uint32_t cut;  // bytes at the end that were not read
    std::vector<std::uint32_t> numbers;
  } cases[] = {
      {"two records", join({Record(7, 64), Record(6, 100)}), 0, {7, 6}},
      {"the second's end word wrong", join({Record(7, 64), Record(6, 100, 96)}), 0, {7}},
      {"the second cut short", join({Record(7, 64), Record(6, 100)}), 4, {7}},
      {"a few bytes after the last", join({Record(7, 64), Bytes(8, 0)}), 0, {7}},
      {"no signature",
       [] {
         Bytes b(4, 0);
         Bytes r = Record(7, 64);
         r[4] = 'x';
         b.insert(b.end(), r.begin(), r.end());
         return b;
       }(),
       0,
       {}},
      {"a length not a multiple of 4", join({Record(7, 62)}), 0, {}},
      {"a length shorter than a header", join({Record(7, 56)}), 0, {}},
      {"a length beyond what was read", join({Record(7, 64)}), 4, {}},
  };
  for (const auto& c : cases) {
    eventlog_calls::ReadReply read;
    read.offset = 4;
    // Shortens what counts as read while the bytes stay in the reply. For records of 64 and 100
    // bytes and a cut of 4, 160 bytes count, so the second has only 96 left and must be dropped.
    read.length = static_cast<std::uint32_t>(c.reply.size() - 4 - c.cut);
    std::vector<std::uint32_t> numbers;
    for (const eventlog_calls::RecordPlace& place : eventlog_calls::WholeRecords(c.reply, read)) {
      numbers.push_back(place.number);
      // The offset counts from the start of the reply, not of the buffer; 8 bytes on, after the
      // length and the signature, lies the number.
      EXPECT_EQ(evt::Load32(c.reply.data() + place.offset + 8), place.number) << c.what;
    }
    EXPECT_EQ(numbers, c.numbers) << c.what;
  }
}

// Each reason a logon or a bind is refused reaches the user as the
// platform's own error and text, in code page 850: only a server out of
// reach is "unavailable".
TEST(EventLogCalls, StatusesBecomeTheSystemsErrorsAndTexts) {
  const struct {
    std::uint32_t status;
    DWORD error;
    const char* english;
    const char* german;
  } cases[] = {
      {0xC0000022, ERROR_ACCESS_DENIED, "Access is denied.\n", "Zugriff verweigert\n"},
      {0xC000005E, ERROR_NO_LOGON_SERVERS,
       "There are currently no logon servers available to service the logon request.\n",
       "Es stehen momentan keine Anmeldeserver zur Verf\x81gung, um die Anmeldeanforderung zu "
       "verarbeiten.\n"},
      {0xC0000064, ERROR_NO_SUCH_USER, "The specified user does not exist.\n",
       "Der angegebene Benutzer ist nicht vorhanden.\n"},
      {0xC000006A, ERROR_INVALID_PASSWORD, "The specified network password is not correct.\n",
       "Das angegebene Netzwerkkennwort ist falsch.\n"},
      {0xC000006D, ERROR_LOGON_FAILURE, "Logon failure: unknown user name or bad password.\n",
       "Anmeldung fehlgeschlagen: unbekannter Benutzername oder falsches Kennwort.\n"},
      {0xC000006E, ERROR_ACCOUNT_RESTRICTION,
       "Logon failure: user account restriction.  Possible reasons are blank passwords not "
       "allowed, logon hour "
       "restrictions, or a policy restriction has been enforced.\n",
       "Anmeldung fehlgeschlagen: Benutzerkontoeinschr\x84nkung. M\x94gliche Ursachen sind nicht "
       "zugelassene "
       "leere Kennw\x94rter, Einschr\x84nkungen f\x81r Anmeldezeiten oder eine erzwungene "
       "Richtlinienbeschr\x84nkung.\n"},
      {0xC000006F, ERROR_INVALID_LOGON_HOURS,
       "Logon failure: account logon time restriction violation.\n",
       "Anmeldung fehlgeschlagen: Verletzung der Anmeldezeitbeschr\x84nkung.\n"},
      {0xC0000070, ERROR_INVALID_WORKSTATION,
       "Logon failure: user not allowed to log on to this computer.\n",
       "Anmeldung fehlgeschlagen: Der Benutzer darf sich nicht an diesem Computer anmelden.\n"},
      {0xC0000071, ERROR_PASSWORD_EXPIRED,
       "Logon failure: the specified account password has expired.\n",
       "Anmeldung fehlgeschlagen: Das Kennwort f\x81r das angegebene Konto ist abgelaufen.\n"},
      {0xC0000072, ERROR_ACCOUNT_DISABLED, "Logon failure: account currently disabled.\n",
       "Anmeldung fehlgeschlagen: Das Konto ist zurzeit deaktiviert.\n"},
      {0xC0000133, ERROR_TIME_SKEW,
       "There is a time and/or date difference between the client and server.\n",
       "Die Zeit- und/oder Datumsangaben des Clients und Servers weichen voneinander ab.\n"},
      {0xC0000193, ERROR_ACCOUNT_EXPIRED, "The user's account has expired.\n",
       "Das Benutzerkonto ist abgelaufen.\n"},
      {0xC0000224, ERROR_PASSWORD_MUST_CHANGE,
       "The user's password must be changed before logging on the first time.\n",
       "Das Benutzerkennwort muss vor der ersten Anmeldung ge\x84ndert werden.\n"},
      {0xC0000234, ERROR_ACCOUNT_LOCKED_OUT,
       "The referenced account is currently locked out and may not be logged on to.\n",
       "Das angegebene Konto ist derzeit gesperrt und kann nicht zum Anmelden verwendet werden.\n"},
      {0xC0000418, ERROR_NTLM_BLOCKED,
       "The authentication failed since NTLM authentication has been disabled.\n",
       "Fehler bei der Authentifizierung, da die NTLM-Authentifizierung deaktiviert wurde.\n"},
      {0xC0000011, ERROR_HANDLE_EOF, "Reached the end of the file.\n",
       "Das Ende der Datei wurde erreicht.\n"},
      {0xC0000236, RPC_S_SERVER_UNAVAILABLE,
       "The RPC server is unavailable.\n",  // connection refused
       "Der RPC-Server ist nicht verf\x81gbar.\n"},
      {0xC00000B5, RPC_S_SERVER_UNAVAILABLE, "The RPC server is unavailable.\n",  // timed out
       "Der RPC-Server ist nicht verf\x81gbar.\n"},
  };
  // LC_ALL and LC_MESSAGES take precedence over LANG, so with either set the language chosen below
  // would have no effect.
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  for (const auto& c : cases) {
    const DWORD error = eventlog_calls::ErrorOfStatus(c.status);
    EXPECT_EQ(error, c.error) << std::hex << c.status;
    for (const auto& [language, want] :
         {std::pair{"en_US.UTF-8", c.english}, std::pair{"de_DE.UTF-8", c.german}}) {
      // Changed between calls in one process, so the text must follow the current setting and not
      // one remembered from the first call.
      setenv("LANG", language, 1);
      const SystemText text = SystemErrorText(error);
      // Stops the test on an empty result, since the comparison below reads through the pointer.
      ASSERT_TRUE(text) << std::hex << c.status << " " << language;
      EXPECT_STREQ(text.get(), want) << std::hex << c.status;
    }
  }
  // Keeps the last language from reaching tests that run later in this process.
  unsetenv("LANG");
  EXPECT_EQ(eventlog_calls::ErrorOfStatus(0), static_cast<DWORD>(ERROR_SUCCESS));
}

}  // namespace
