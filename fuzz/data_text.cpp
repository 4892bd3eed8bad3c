// Fuzz target: the readers of outside text in the data layer: data-link
// files, connection strings (parse, mask, translate) and the masking of
// credentials in any text, data-set filter texts
// the ':name' scanner of SQL texts, and the SQLite driver's texts and numbers
// as the fetch reads them.
//
// The first byte chooses the reader; the rest is its input. A driver's text
// that the fetch takes as it is must come back whole from the system text
// made of it; a number it parses must be the C library's own reading of it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/data/ConnectionString.h"
#include "platform/data/OdbcSupport.h"
#include "platform/data/TClientDataSet.h"
#include "platform/data/TFilterExpression.h"
#include "platform/data/TParameters.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    switch (data[0] % 5) {
      case 0:
        vr::ReadUdlText(in);
        break;
      case 1: {
        vr::MaskConnectionString(in);
        vr::MaskCredentials(in);
        auto items = vr::ParseConnectionString(in);
        vr::BuildConnectionString(items);
        // Only strings that name no file: a fuzzer must not read the disk.
        if (vr::ConnectionValue(items, "File Name").empty()) vr::TranslateConnectionString(in);
        break;
      }
      case 2: {
        vr::TFilterExpression expr(in);
        static vr::TClientDataSet* ds = [] {
          auto* d = new vr::TClientDataSet;
          d->SetData({{"a", vr::ftInteger}, {"b", vr::ftString, 10}, {"c", vr::ftDate}},
                     {{vr::Variant(1), vr::Variant("x"), vr::Variant::FromDateTime(1.0)},
                      {vr::Variant::Null(), vr::Variant::Null(), vr::Variant::Null()}});
          return d;
        }();
        for (ds->First(); !ds->Eof(); ds->Next()) expr.Evaluate(*ds);
        break;
      }
      case 3: {
        vr::Variant v;
        if (vr::odbc::DriverUtf8TextValue(in, v) && vr::Cp936ToUtf8(v.RawString()) != in) std::abort();
        const std::string text(in);  // NUL-ended for the C library
        char* end = nullptr;
        if (vr::odbc::DriverNumberTextValue(in, true, v) &&
            (std::strtoll(text.c_str(), &end, 10) != v.RawInt() || end != text.c_str() + text.size()))
          std::abort();
        if (vr::odbc::DriverNumberTextValue(in, false, v) &&
            (std::strtod(text.c_str(), &end) != v.RawFloat() || end != text.c_str() + text.size()))
          std::abort();
        break;
      }
      default: {
        std::vector<std::string> names;
        vr::ParseSqlParameters(in, names);
        break;
      }
    }
  } catch (const vr::Exception&) {
  }
  return 0;
}
