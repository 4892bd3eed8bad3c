// The exception classes of the platform layer.
//
// Every exception carries its message as CP936 text (Message()); what() gives
// the same bytes for code that only knows std::exception. The class names
// follow the class library the engine was written against, so that handlers
// read as the engine's own code expects (EClassNotFound, EReadError, ...).
#pragma once

#include <stdexcept>
#include <string>

namespace vr {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& Message() const noexcept { return message_; }
  void SetMessage(std::string m) { message_ = std::move(m); }

 private:
  std::string message_;
};

#define VR_EXCEPTION(Name, Base)        \
  class Name : public Base {            \
   public:                              \
    using Base::Base;                   \
  };

VR_EXCEPTION(EClassNotFound, Exception)  // a class named in a stream is not registered
VR_EXCEPTION(EListError, Exception)      // list index out of bounds, duplicates refused
VR_EXCEPTION(EStreamError, Exception)
VR_EXCEPTION(EReadError, EStreamError)   // read past the end, corrupt record
VR_EXCEPTION(EWriteError, EStreamError)
VR_EXCEPTION(EFOpenError, EStreamError)  // a file cannot be opened or created
VR_EXCEPTION(EConvertError, Exception)   // text is not a valid number, date, ...
VR_EXCEPTION(EInvalidCast, Exception)
VR_EXCEPTION(EComponentError, Exception) // duplicate component names
VR_EXCEPTION(EEncodingError, Exception)  // bytes that the CP936 converter cannot convert
VR_EXCEPTION(EInOutError, Exception)     // file-system operations
VR_EXCEPTION(EDatabaseError, Exception)  // data sets, fields, connections

// The messages of the stream read error, defined once.
inline constexpr const char* kSReadError = "Stream read error";
inline constexpr const char* kSListIndexError = "List index out of bounds (%d)";

}  // namespace vr

namespace vr {
VR_EXCEPTION(EVariantError, Exception)  // a variant that cannot be converted
VR_EXCEPTION(ECalcError, Exception)     // an expression or script that cannot be evaluated (limits, division by zero)
}  // namespace vr
