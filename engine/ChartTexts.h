// The chart component's texts, taken from the string table so that a
// language library replaces them like every other text of the system.
//
// The translation list holds entries "UPPER-CASE ENGLISH CAPTION=translated
// caption" (texts 2660 to 3169, then 3270 to 3501, in id order); the message
// texts are texts 2270 to 2372 and 2374 to 2659 (2373 is not used), one per
// message of the chart component, in the order of TChartMessage.
#pragma once

#include "platform/rtl/AnsiString.h"

namespace vr {

class TStringList;

// Messages of the chart component, in the order of their texts.
enum class TChartMessage : int {
  cmNoSeries = 0,       // the chart has no series
  cmNoData,             // a series has no data
  cmBadSettings,        // %s: what is wrong with the stored settings
  cmBadSeriesType,      // %s: the stored series type
  cmInvalidDataSource,  // %s: the name of the data source
  cmMissingField,       // %s: the field name
};

// Builds the translation list on the first call (later calls rebuild
// nothing), makes it the chart component's, puts the message texts in place
// and switches on the hot key at the end of a translated caption.
void ChartUseChineseSimplified();
// The list in use; empty until ChartUseChineseSimplified has run.
const TStringList& ChartTranslations();
// A caption in the chart component's language: the English caption, upper-
// cased with its hot-key ampersand and a trailing ":" or "..." set aside, is
// looked up in the translation list; found, the translation comes back with
// the ":" or "..." put back and, when the caption had a hot key, "(&K)" at its
// end. Not found (or before ChartUseChineseSimplified), the caption as given.
AnsiString ChartTranslate(const AnsiString& caption);
// The text of a message: the string table's once ChartUseChineseSimplified
// has run, the English one before.
AnsiString ChartMessageText(TChartMessage message);

}  // namespace vr
