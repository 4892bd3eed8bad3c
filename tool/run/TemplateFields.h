// The data-set fields a loaded template names, checked against the data
// sets a run gives it before anything is built: a field that is not there
// would print as nothing and total as 0 without a word.
//
// Where a template names fields:
//   - the expressions in square brackets of its objects' texts
//     ([Orders."amount" #N0.00], [SUM([Orders."amount"])]);
//   - its objects' highlight conditions and its group headers' conditions;
//   - its objects' scripts, where only a field written in double quotes
//     (Orders."amount") is surely a field (Orders.First is a call);
//   - the values of its data dictionary's variables.
// A reference is a chain of names joined by dots, its last part the field:
// Orders."amount", Orders.amount, CustomerData.vessa_Orders."amount". A
// chain whose leading parts name no data set the report reaches (an
// object's property, a number's format, a date's pattern) is no field of a
// data set and is passed over; so is one that the data dictionary resolves
// (an alias), and one over a data set the run has not opened (the
// template's own queries, which open once its dialog page has set their
// parameters) or whose fields cannot be known.
#pragma once

#include <vector>

#include "platform/rtl/AnsiString.h"

namespace vr {

class TvrReport;

struct TMissingField {
  AnsiString Object;   // the object (or "the dictionary variable X") that names it
  AnsiString DataSet;  // as the template names it
  AnsiString Field;    // as the template names it, without quotes
  std::vector<AnsiString> Fields;  // the fields the data set has
};

// The first field the report's template names that its data set lacks;
// false when every field named is there. The report's owner must hold the
// run's data sets (or reach them through the component lookup).
bool FindMissingField(TvrReport& report, TMissingField& missing);

}  // namespace vr
