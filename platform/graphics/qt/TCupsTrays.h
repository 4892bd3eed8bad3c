// TCupsTrays: the paper trays of a CUPS queue, as the printer device names
// them to the engine (its bins).
//
// A queue with a PPD names its trays in the PPD's InputSlot option: each
// choice's keyword goes to the job as "InputSlot=<keyword>" and its text is
// the tray's name. A queue without a PPD (an IPP printer) names them in its
// media-source-supported values, which go to the job as
// "media-source=<keyword>" and are named by their localized text.
//
// Bin ids follow the platform's standard bin numbers where a keyword names
// one of them (Upper 1, Lower 2, Middle 3, Manual 4, Envelope 5, manual
// envelope 6, Auto 7, Tractor 8, small format 9, large format 10, large
// capacity 11, Cassette 14, form source 15), so a template made for such a
// tray elsewhere finds it here; every other tray takes the next id from the
// driver range (256, 257, ...) in the order the queue lists them, as a
// driver numbers its own trays.
#pragma once

#include <string>
#include <vector>

namespace vr {

// The first id of trays that have no standard number.
inline constexpr int kFirstDriverBinId = 256;

struct TCupsTray {
  int Id = 0;
  std::string Keyword;  // the option value the job carries
  std::string Name;     // UTF-8
};

struct TCupsTrays {
  // The job option that selects a tray: "InputSlot", "media-source", or
  // empty for a queue that names no trays.
  std::string Option;
  std::vector<TCupsTray> Trays;
  // The tray of an id; nullptr when the queue has none of that id.
  const TCupsTray* Find(int id) const {
    for (const TCupsTray& t : Trays)
      if (t.Id == id) return &t;
    return nullptr;
  }
};

// The trays of the queue of that name (UTF-8); none when CUPS does not
// answer or the queue names none.
TCupsTrays ReadCupsTrays(const std::string& queue);
// The standard bin number a tray keyword names (case and the separators
// '-', '_' and ' ' do not count); 0 when it names none.
int StandardBinId(const std::string& keyword);
// Numbers trays given as (keyword, name) pairs by the rule above.
std::vector<TCupsTray> NumberTrays(const std::vector<std::pair<std::string, std::string>>& trays);

}  // namespace vr
