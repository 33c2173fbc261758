// The texts that uptime prints, in German and in English, as code page 850
// bytes. One set is chosen per run from the user's language.
#ifndef UPTIME_MESSAGES_H
#define UPTIME_MESSAGES_H

enum MessageId {
  MsgNotNt,
  MsgHelp,
  MsgSNeedsComputer,
  MsgFNeedsFormat,
  MsgAWithF,
  MsgUnknownArgument,
  MsgUptimeLines,
  MsgUptimeSentence,
  MsgEventNotFound,
  MsgMallocError,
  MsgOpenEventLogError,
  MsgGetVersionExError,  // the same in both languages
  kMessageCount
};

// Chooses German for the German regions, English for every other language.
void SelectMessages();

// The chosen text; English until SelectMessages has run.
const char* Message(MessageId id);

#endif
