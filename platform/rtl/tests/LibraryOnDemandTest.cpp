// A library opened on demand: its functions through a table typed from
// their declarations, and a clear error, of the caller's kind, when the
// library or one of its functions is missing.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/rtl/LibraryOnDemand.h"

extern "C" int vessa_no_such_function(void);

namespace vr {
namespace {

VR_EXCEPTION(ETestLibraryError, Exception)

#define VR_LIBC_FUNCTIONS(X) X(strlen) X(strcmp)
VR_LIBRARY_TABLE(TLibc, VR_LIBC_FUNCTIONS);

#define VR_MISSING_FUNCTIONS(X) X(strlen) X(vessa_no_such_function)
VR_LIBRARY_TABLE(TMissing, VR_MISSING_FUNCTIONS);

TEST(LibraryOnDemand, TakesTheFunctionsOfALibraryAndNamesWhatIsMissing) {
  const TLibc libc = LoadLibraryTable<TLibc, ETestLibraryError>("libc.so.6", "testing", "Test: ");
  EXPECT_EQ(libc.strlen("four"), 4u);
  EXPECT_EQ(libc.strcmp("a", "a"), 0);

  const struct {
    const char* Soname;
    bool MissingFunction;
    const char* Named;  // what the message names
  } cases[] = {
      {"libvessa-no-such-library.so.0", false, "libvessa-no-such-library.so.0 (for testing)"},
      {"libc.so.6", true, "libc.so.6 lacks the function vessa_no_such_function"},
  };
  for (const auto& c : cases) {
    try {
      if (c.MissingFunction) LoadLibraryTable<TMissing, ETestLibraryError>(c.Soname, "testing", "Test: ");
      else LoadLibraryTable<TLibc, ETestLibraryError>(c.Soname, "testing", "Test: ");
      ADD_FAILURE() << c.Soname << " loaded";
    } catch (const ETestLibraryError& e) {
      EXPECT_EQ(e.Message().rfind("Test: ", 0), 0u) << e.Message();
      EXPECT_NE(e.Message().find(c.Named), std::string::npos) << e.Message();
    }
  }
}

}  // namespace
}  // namespace vr
