// The paper trays of a CUPS queue.
#include "platform/graphics/qt/TCupsTrays.h"

#include <cups/cups.h>
// The PPD reader of libcups is marked deprecated in favour of the IPP
// attributes, which do not carry a PPD's own tray names.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <utility>

namespace vr {
namespace {

std::string Folded(const std::string& keyword) {
  std::string out;
  for (char c : keyword)
    if (c != '-' && c != '_' && c != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

struct TStandardBin {
  const char* Keyword;  // folded
  int Id;
};
// PPD keywords and PWG media-source values of the standard bins.
constexpr TStandardBin kStandardBins[] = {
    {"upper", 1},         {"top", 1},           {"onlyone", 1},        {"lower", 2},          {"bottom", 2},
    {"middle", 3},        {"manual", 4},        {"manualfeed", 4},     {"envelope", 5},       {"envmanual", 6},
    {"manualenvelope", 6}, {"auto", 7},         {"autoselect", 7},     {"tractor", 8},        {"smallformat", 9},
    {"largeformat", 10},  {"largecapacity", 11}, {"cassette", 14},     {"formsource", 15},
};

// A PPD's text in UTF-8: PPDs that do not say UTF-8 are Latin-1.
std::string PpdText(const ppd_file_t& ppd, const char* text) {
  std::string out;
  const bool utf8 = ppd.lang_encoding && Folded(ppd.lang_encoding) == "utf8";
  for (const char* p = text; *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (utf8 || c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The trays of the queue's PPD; false when the queue has no PPD.
bool PpdTrays(const char* queue, std::vector<std::pair<std::string, std::string>>& trays) {
  const char* file = cupsGetPPD2(CUPS_HTTP_DEFAULT, queue);
  if (!file) return false;
  bool read = false;
  if (ppd_file_t* ppd = ppdOpenFile(file)) {
    read = true;
    if (ppd_option_t* slot = ppdFindOption(ppd, "InputSlot"))
      for (int i = 0; i < slot->num_choices; ++i) {
        const ppd_choice_t& c = slot->choices[i];
        trays.emplace_back(c.choice, PpdText(*ppd, c.text[0] ? c.text : c.choice));
      }
    ppdClose(ppd);
  }
  unlink(file);  // a copy the scheduler gave this process
  return read;
}

void IppTrays(const char* queue, std::vector<std::pair<std::string, std::string>>& trays) {
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue, nullptr);
  if (!dest) return;
  if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
    if (ipp_attribute_t* a = cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_SOURCE))
      for (int i = 0; i < ippGetCount(a); ++i) {
        const char* v = ippGetString(a, i, nullptr);
        if (!v) continue;
        const char* name = cupsLocalizeDestValue(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_SOURCE, v);
        trays.emplace_back(v, name && *name ? name : v);
      }
    cupsFreeDestInfo(info);
  }
  cupsFreeDests(1, dest);
}

}  // namespace

int StandardBinId(const std::string& keyword) {
  const std::string k = Folded(keyword);
  for (const TStandardBin& b : kStandardBins)
    if (k == b.Keyword) return b.Id;
  return 0;
}

std::vector<TCupsTray> NumberTrays(const std::vector<std::pair<std::string, std::string>>& trays) {
  std::vector<TCupsTray> out;
  int next = kFirstDriverBinId;
  for (const auto& [keyword, name] : trays) {
    int id = StandardBinId(keyword);
    // A second tray of the same standard number (Upper and Top) is the
    // driver's own.
    if (id == 0 || std::any_of(out.begin(), out.end(), [id](const TCupsTray& t) { return t.Id == id; }))
      id = next++;
    out.push_back({id, keyword, name});
  }
  return out;
}

TCupsTrays ReadCupsTrays(const std::string& queue) {
  TCupsTrays result;
  std::vector<std::pair<std::string, std::string>> trays;
  if (PpdTrays(queue.c_str(), trays)) {
    if (!trays.empty()) result.Option = "InputSlot";
  } else {
    IppTrays(queue.c_str(), trays);
    if (!trays.empty()) result.Option = CUPS_MEDIA_SOURCE;
  }
  result.Trays = NumberTrays(trays);
  return result;
}

}  // namespace vr

#pragma GCC diagnostic pop
