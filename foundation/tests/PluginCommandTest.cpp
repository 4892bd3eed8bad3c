// The command document: its new form, typed parameters, and answers that do
// not read.
#include <gtest/gtest.h>

#include <type_traits>

#include "foundation/TOstraXMLParser2.h"
#include "foundation/TVessaPluginCommand.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Exceptions.h"

using namespace vr;

namespace {

// Whether SetParam can be called with a value of type T.
template <class T, class = void>
struct CanSet : std::false_type {};
template <class T>
struct CanSet<T, std::void_t<decltype(std::declval<TVessaPluginCommand&>().SetParam("n", std::declval<T>()))>>
    : std::true_type {};

}  // namespace

TEST(PluginCommand, NewCommandText) {
  TVessaPluginCommand cmd;
  EXPECT_EQ(cmd.SaveToText(false), "");  // no document yet
  cmd.NewCommand();
  EXPECT_EQ(DecodeBase64(cmd.SaveToText(false)),
            "<?xml version=\"1.0\" encoding=\"GB2312\" ?>\r\n"
            "<VessaTrsCommand Command=\"\" CommandResult=\"False\">\r\n"
            "  <CommandParams/>\r\n"
            "  <CommandMessage NeedShow=\"False\"/>\r\n"
            "</VessaTrsCommand>");
}

TEST(PluginCommand, TypedParameters) {
  TVessaPluginCommand cmd;
  cmd.SetParam("A", 5);  // no document: nothing stored, no failure
  EXPECT_EQ(cmd.GetParam("A").AsInteger(), 0);

  cmd.NewCommand();
  cmd.SetParam("A", 5);
  Variant a = cmd.GetParam("a");
  EXPECT_EQ(a.Type(), VarType::Integer);
  EXPECT_EQ(a.AsInteger(), 5);
  cmd.SetParam("A", "x");  // the same element changes text and type
  EXPECT_EQ(cmd.GetParam("A").AsString(), "x");
  EXPECT_EQ(cmd.CommandParams()->Children.Count(), 1);

  cmd.SetParam("B", true);
  EXPECT_EQ(cmd.GetParam("B").Type(), VarType::Boolean);
  EXPECT_TRUE(cmd.GetParam("B").AsBoolean());
  cmd.SetParam("L", int64_t{-2147483648LL});
  EXPECT_EQ(cmd.GetParam("L").AsInteger(), INT32_MIN);
  EXPECT_THROW(cmd.SetParam("L", int64_t{1} << 32), EConvertError);
  EXPECT_EQ(cmd.GetParam("L").AsInteger(), INT32_MIN);  // kept as it was
  cmd.SetParam("T", AnsiString("a<b \xD6\xD0"));

  // The answer's text reads back into another object, scrambled or not.
  for (bool scrambled : {false, true}) {
    TVessaPluginCommand back;
    ASSERT_TRUE(back.LoadFromText(cmd.SaveToText(scrambled), scrambled));
    EXPECT_EQ(back.GetParam("t").AsString(), "a<b \xD6\xD0");
    EXPECT_TRUE(back.GetParam("B").AsBoolean());
    EXPECT_EQ(back.GetParam("missing").AsInteger(), 0);
  }

  // Only texts, 8-, 32- and 64-bit signed integers and Booleans can be passed.
  static_assert(CanSet<int>::value && CanSet<bool>::value && CanSet<const char*>::value);
  static_assert(CanSet<AnsiString>::value && CanSet<long long>::value && CanSet<signed char>::value);
  static_assert(!CanSet<double>::value && !CanSet<unsigned>::value && !CanSet<short>::value);
  static_assert(!CanSet<std::u16string>::value && !CanSet<Variant>::value && !CanSet<uint64_t>::value);
}

TEST(PluginCommand, ParamTypesOnReading) {
  TVessaPluginCommand cmd;
  std::string xml =
      "<VessaTrsCommand><CommandParams>"
      "<CommandParam ParamName=\"i\" ParamType=\"2\">12x</CommandParam>"
      "<CommandParam ParamName=\"u\">untyped</CommandParam>"
      "<CommandParam ParamName=\"b\" ParamType=\"3\">0</CommandParam>"
      "<CommandParam ParamName=\"c\" ParamType=\"3\">TRUE</CommandParam>"
      "<CommandParam ParamName=\"d\" ParamType=\"3\">maybe</CommandParam>"
      "<CommandParam ParamName=\"e\" ParamType=\"9\">nine</CommandParam>"
      "<CommandParam ParamName=\"i\" ParamType=\"2\">7</CommandParam>"
      "</CommandParams></VessaTrsCommand>";
  ASSERT_TRUE(cmd.LoadFromText(TOstraXMLParser2::EncodeText(xml, true), true));
  EXPECT_EQ(cmd.GetParam("i").AsInteger(), -1);  // the first of two wins
  EXPECT_EQ(cmd.GetParam("u").AsString(), "untyped");
  EXPECT_FALSE(cmd.GetParam("b").AsBoolean());
  EXPECT_TRUE(cmd.GetParam("c").AsBoolean());
  EXPECT_FALSE(cmd.GetParam("d").AsBoolean());
  EXPECT_EQ(cmd.GetParam("e").AsString(), "nine");
}

TEST(PluginCommand, AnswersThatDoNotRead) {
  TVessaPluginCommand cmd;
  for (const char* text : {"", "not base64 at all!", "PGE+PC9iPg=="}) {
    cmd.NewCommand();
    cmd.LoadFromText(text, true);
    EXPECT_EQ(cmd.GetParam("x").AsInteger(), 0) << text;
    cmd.SetParam("x", 1);  // stores nothing where there is no parameter list
    EXPECT_EQ(cmd.GetParam("x").AsInteger(), 0);
  }
  EXPECT_FALSE(cmd.LoadFromText(TOstraXMLParser2::EncodeText("<a", false), false));
}
