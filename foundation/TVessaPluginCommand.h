// TVessaPluginCommand: one command document, the message the designer and
// the design library exchange with plug-in libraries (and the viewer with its
// server). The host builds a new document, sets its parameters, sends its
// encoded text, and reads the answer's text back into the same object.
//
//   <VessaTrsCommand Command="" CommandResult="False">
//     <CommandParams>
//       <CommandParam ParamName="..." ParamType="1|2|3">value</CommandParam>
//     </CommandParams>
//     <CommandMessage NeedShow="False"/>
//   </VessaTrsCommand>
//
// A parameter is a text (type 1), a signed 32-bit integer (2) or a Boolean
// (3). SetParam takes exactly those kinds: any other argument type does not
// compile, so no value is ever dropped unnoticed; a 64-bit integer that does
// not fit in 32 bits is refused with an error rather than cut.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/TObject.h"
#include "platform/rtl/Variant.h"

namespace vr {

class TOstraXMLNode2;
class TOstraXMLParser2;

inline constexpr const char* kCommandRoot = "VessaTrsCommand";
inline constexpr const char* kCommandParams = "CommandParams";
inline constexpr const char* kCommandParam = "CommandParam";
inline constexpr const char* kCommandMessage = "CommandMessage";
// The declaration's encoding of every document the suite writes.
inline constexpr const char* kXMLEncodingGB2312 = "GB2312";

// ParamType values of a command parameter.
enum : int { kCommandParamText = 1, kCommandParamInteger = 2, kCommandParamBoolean = 3 };

class TVessaPluginCommand : public TObject {
 public:
  VR_CLASS_NAME(TVessaPluginCommand)
  TVessaPluginCommand();
  ~TVessaPluginCommand() override;
  TVessaPluginCommand(const TVessaPluginCommand&) = delete;
  TVessaPluginCommand& operator=(const TVessaPluginCommand&) = delete;

  // Replaces the document by a new, empty command.
  void NewCommand();
  // The document's encoded text; empty when there is no document or writing
  // fails.
  AnsiString SaveToText(bool scrambled) const;
  // Replaces the document by one read from an encoded text. Never raises;
  // false when the text did not read (the object then holds what was read,
  // and parameters it lacks read as 0).
  bool LoadFromText(std::string_view text, bool scrambled);

  // Sets a parameter, appending it when absent. Without a document or its
  // CommandParams element nothing is stored.
  void SetParam(std::string_view name, std::string_view value);
  void SetParam(std::string_view name, const char* value) { SetParam(name, std::string_view(value)); }
  void SetParam(std::string_view name, const AnsiString& value) { SetParam(name, std::string_view(value)); }
  void SetParam(std::string_view name, int32_t value);
  void SetParam(std::string_view name, signed char value) { SetParam(name, static_cast<int32_t>(value)); }
  // Raises EConvertError when value is outside the 32-bit range.
  void SetParam(std::string_view name, int64_t value);
  void SetParam(std::string_view name, long long value) { SetParam(name, static_cast<int64_t>(value)); }
  void SetParam(std::string_view name, bool value);
  // Every other kind (16-bit and unsigned integers, floating point, dates,
  // wide texts) cannot be stored.
  template <class T>
  void SetParam(std::string_view name, T value) = delete;

  // A parameter's value: integer 0 when absent; by its ParamType (1 when
  // missing or not a number) an integer (-1 when its text is none), a
  // Boolean, or the text.
  Variant GetParam(std::string_view name) const;

  // The root's Command attribute; nothing without a document.
  void SetCommand(std::string_view name);
  // The root's CommandResult read as a Boolean text; false without a document.
  bool GetCommandResult() const;
  // The message's NeedShow read as a Boolean text; false without a message.
  bool GetNeedShow() const;
  // The message's text, base64-decoded; empty without a message.
  AnsiString GetMessageText() const;
  // The first parameter named name (without regard to case), or none.
  TOstraXMLNode2* FindParam(std::string_view name) const;

  TOstraXMLParser2* Document() const { return Document_.get(); }
  TOstraXMLNode2* CommandParams() const { return CommandParams_; }
  TOstraXMLNode2* CommandMessage() const { return CommandMessage_; }

 private:
  void StoreParam(std::string_view name, std::string_view text, int type);
  void LocateElements();

  std::unique_ptr<TOstraXMLParser2> Document_;
  TOstraXMLNode2* CommandParams_ = nullptr;   // inside Document_
  TOstraXMLNode2* CommandMessage_ = nullptr;  // inside Document_
};

}  // namespace vr
