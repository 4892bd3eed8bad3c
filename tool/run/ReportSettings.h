// Report properties given by name on a command line (--set NAME=VALUE): the
// main job sets them on every report it runs and hands them on to the
// preview program it starts, which sets them on the report it shows.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/TvrReport.h"
#include "platform/rtl/AnsiString.h"

namespace vr {

class TvrDataset;

// A report property given with --set.
struct Setting {
  AnsiString Name, Value;
};

// One of the names, compared without regard to case; its index or -1.
int IndexOfName(const AnsiString& value, std::initializer_list<const char*> names);
// A yes/no value: 1, 0, True or False.
bool ReadFlag(const AnsiString& v, bool& target, std::string& error);
// Sets a published property of the report by name. False with the reason
// for an unknown name or a value the property does not take. A Dataset
// names one of `sources` (none in the sample run).
bool ApplySetting(TvrReport& r, const Setting& s, const std::vector<TvrDataset*>& sources, std::string& error);
// NAME=VALUE split at the first '='; false without a name.
bool ParseSetting(const AnsiString& arg, Setting& s);
// The settings as the preview program's arguments ("--set", "NAME=VALUE",
// ... in UTF-8), all but Dataset, which names a data set of the run.
std::vector<std::string> SettingArguments(const std::vector<Setting>& settings);

}  // namespace vr
