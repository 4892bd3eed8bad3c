// The chart component's translation list and messages.
#include "engine/ChartTexts.h"
#include "engine/EngineContext.h"

#include <array>

#include "engine/TOstraLocalize.h"
#include "platform/rtl/TStringList.h"

namespace vr {

namespace {

// Text ids of the translation list and of the messages.
constexpr int kFirstTranslation = 2660, kLastTranslation = 3169;
constexpr int kFirstMoreTranslations = 3270, kLastMoreTranslations = 3501;
constexpr int kFirstMessage = 2270, kLastMessage = 2659, kUnusedMessage = 2373;

// The English messages, in the order of TChartMessage.
constexpr std::array<const char*, 6> kEnglishMessages = {
    "The chart has no series", "The series has no data", "Invalid chart settings: %s", "Invalid series type: %s",
    "Invalid data source: %s", "Field %s does not exist"};

struct TChartTextState {
  TStringList Translations;   // built once
  bool Built = false;
  bool InUse = false;         // the list is the chart's
  bool HotKeyAtEnd = false;   // "(&K)" after a translated caption
  std::array<AnsiString, kEnglishMessages.size()> Messages;
  bool MessagesReplaced = false;
};

// Per context: a chart of the context's report takes the list and may
// replace the messages.
TChartTextState& State() { return CurrentContextPart<TChartTextState>(); }

void BuildTranslations(TStringList& list) {
  auto addRange = [&list](int from, int to) {
    for (int id = from; id <= to; ++id) {
      const AnsiString text = LoadLocaleStr(id);
      // An id the table does not hold would be an entry that matches nothing.
      if (!text.empty()) list.Add(text);
    }
  };
  addRange(kFirstTranslation, kLastTranslation);
  addRange(kFirstMoreTranslations, kLastMoreTranslations);
}

}  // namespace

void ChartUseChineseSimplified() {
  TChartTextState& s = State();
  if (!s.Built) {
    BuildTranslations(s.Translations);
    s.Built = true;
  }
  s.InUse = true;
  // The messages in id order, 2373 left out.
  int id = kFirstMessage;
  for (size_t i = 0; i < s.Messages.size() && id <= kLastMessage; ++i, ++id) {
    if (id == kUnusedMessage) ++id;
    s.Messages[i] = LoadLocaleStr(id);
  }
  s.MessagesReplaced = true;
  s.HotKeyAtEnd = true;
}

const TStringList& ChartTranslations() {
  static const TStringList none;
  return State().InUse ? State().Translations : none;
}

AnsiString ChartTranslate(const AnsiString& caption) {
  const TChartTextState& s = State();
  if (!s.InUse) return caption;
  AnsiString key = caption, tail;
  for (const char* end : {"...", ":"}) {
    const size_t n = std::char_traits<char>::length(end);
    if (key.size() >= n && key.compare(key.size() - n, n, end) == 0) {
      tail = end;
      key.resize(key.size() - n);
      break;
    }
  }
  // The hot key: the character after a single "&" ("&&" is a plain "&").
  char hotKey = 0;
  AnsiString plain;
  for (size_t i = 0; i < key.size(); ++i) {
    if (key[i] == '&' && i + 1 < key.size()) {
      if (key[i + 1] != '&' && !hotKey) hotKey = key[i + 1];
      plain += key[++i];
      continue;
    }
    plain += key[i];
  }
  const int at = s.Translations.IndexOfName(UpperCase(plain));
  if (at < 0) return caption;
  AnsiString out = s.Translations.ValueFromIndex(at) + tail;
  if (s.HotKeyAtEnd && hotKey) out += AnsiString("(&") + UpperCase(AnsiString(1, hotKey)) + ")";
  return out;
}

AnsiString ChartMessageText(TChartMessage message) {
  const auto i = static_cast<size_t>(message);
  const TChartTextState& s = State();
  if (s.MessagesReplaced && !s.Messages[i].empty()) return s.Messages[i];
  return kEnglishMessages[i];
}

}  // namespace vr
