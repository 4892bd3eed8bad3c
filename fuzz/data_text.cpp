// Fuzz target: the readers of outside text in the data layer: data-link
// files, connection strings (parse, mask, translate) and the masking of
// credentials in any text, data-set filter texts
// and the ':name' scanner of SQL texts.
//
// The first byte chooses the reader; the rest is its input.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/data/ConnectionString.h"
#include "platform/data/TClientDataSet.h"
#include "platform/data/TFilterExpression.h"
#include "platform/data/TParameters.h"
#include "platform/rtl/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    switch (data[0] % 4) {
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
