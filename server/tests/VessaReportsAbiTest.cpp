// libVessaReports.so through its C interface, loaded as a host loads it:
// handles and their references, a whole page through the typed entry
// points, the same page by name through the dispatch table, and the status
// codes of wrong calls.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "server/VessaReports.h"
#include "server/VessaReportsTypeLib.h"
#include "server/tests/ServerFixture.h"

namespace vr {
namespace {

using namespace testing_server;

// The library's entry points, looked up by name.
struct TLibrary {
  // Null when dlopen fails; SetUp checks this before the first lookup.
  void* dl = nullptr;
  // F is a function type, so F* is the pointer to call through. A missing symbol fails the running
  // test with its name and still gives null back.
  template <class F>
  F* Get(const char* name) {
    auto* f = reinterpret_cast<F*>(dlsym(dl, name));
    EXPECT_NE(f, nullptr) << name;
    return f;
  }
  // RTLD_NOW resolves the library's function references here, so a missing dependency shows as a
  // failed load and not in the middle of a test. RTLD_LOCAL keeps its symbols out of the global
  // scope, which leaves the handle in dl as the way to reach them.
  TLibrary() { dl = dlopen(VESSA_BINARY_DIR "/server/libVessaReports.so", RTLD_NOW | RTLD_LOCAL); }
  ~TLibrary() {
    if (dl) dlclose(dl);
  }
};

// Loaded on first use and kept until the process exits, so tests run in one process share the
// library and its object count.
TLibrary& Lib() {
  static TLibrary lib;
  return lib;
}

// The header's declaration gives the signature through decltype, which is not evaluated and so
// needs no linking; the same token as text gives dlsym its name. The two cannot drift apart.
#define VR(name) Lib().Get<decltype(name)>(#name)

// The host side of one page.
struct THostPage {
  vr_handle holder = 0;
  std::string response;
  // A member and not a literal in Variable, because the callback hands out its c_str() and the
  // text has to outlive the call.
  std::string port = "8080";
  // The callbacks are static so that they fit plain C function pointers; `user` brings the page
  // back. A name the page does not know answers null.
  static const char* Variable(void* user, const char* name) {
    auto* self = static_cast<THostPage*>(user);
    if (std::string(name) == "SERVER_NAME") return "localhost";
    if (std::string(name) == "SERVER_PORT") return self->port.c_str();
    return nullptr;
  }
  static vr_handle Object(void* user, const char* name) {
    return std::string(name) == "VessaReportsGlobal" ? static_cast<THostPage*>(user)->holder : 0;
  }
  static const char* Map(void*, const char*) { return "/srv/app"; }
  // Appends by length, so package bytes that hold zeros arrive whole.
  static void Write(void* user, const char* bytes, size_t n) { static_cast<THostPage*>(user)->response.append(bytes, n); }
  // The context carries `this`, so the page must stay in place for as long as an engine may call
  // back.
  vr_scripting_context Context() { return {this, Variable, Object, Map, Write}; }
};

class VessaReportsAbi : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Lib().dl, nullptr) << dlerror();
    // The project is saved to disk before the holder is pointed at it. The name "/app" and the
    // version set further down come back in the viewer address that the first test looks for.
    folder_ = std::make_unique<TServerFolder>("abi");
    folder_->AddReport("Sales", 0, {}, {"Region"});
    folder_->AddParam("Region", 2);
    folder_->WriteTemplate("Sales", "sales template");
    folder_->SaveProject();
    ASSERT_EQ(VR(VessaReports_CreateObject)("VessaReportsGlobal", &page_.holder), VR_OK);
    ASSERT_EQ(VR(VessaReportsGlobal_setReportProject)(page_.holder, folder_->Path().c_str(), "Project"), VR_OK);
    ASSERT_EQ(VR(VessaReportsGlobal_setIISName)(page_.holder, "/app"), VR_OK);
    ASSERT_EQ(VR(VessaReportsGlobal_setViewerVer)(page_.holder, "2,1,90,0"), VR_OK);
  }
  void TearDown() override {
    // TearDown also runs after a SetUp that stopped early, when the holder is still 0. The release
    // has to come before the unload question, since a live holder counts as an object.
    if (page_.holder) EXPECT_EQ(VR(VessaReports_Release)(page_.holder), VR_OK);
    EXPECT_EQ(VR(DllCanUnloadNow)(), VR_OK);  // every object of the test is gone
  }
  // The text is copied into the caller's buffer, so unlike the char* results there is nothing to
  // free.
  static std::string LastError() {
    char buf[512];
    VR(VessaReports_GetErrorInfo)(buf, sizeof buf);
    return buf;
  }
  std::unique_ptr<TServerFolder> folder_;
  THostPage page_;
};

TEST_F(VessaReportsAbi, APageThroughTheTypedEntryPoints) {
  vr_handle engine = 0;
  // The class object call hands back a usable engine. With it and the holder alive, the library
  // must refuse to unload.
  ASSERT_EQ(VR(DllGetClassObject)(kEngineClassId, &engine), VR_OK);
  EXPECT_EQ(VR(DllCanUnloadNow)(), VR_FALSE);
  const vr_scripting_context context = page_.Context();
  ASSERT_EQ(VR(Engine_OnStartPage)(engine, &context), VR_OK) << LastError();
  // The project spells it "Sales": reports are found without regard to case.
  ASSERT_EQ(VR(Engine_InsertReport)(engine, "sales"), VR_OK);
  // A UTF-8 value crosses into the system's text and back out again.
  ASSERT_EQ(VR(Engine_SetReportParam)(engine, "Region", "华北 \"<x>\""), VR_OK);
  ASSERT_EQ(VR(Engine_CreateReportViewer)(engine, "ID=Rep2"), VR_OK) << LastError();
  // Position 0, not just found: nothing may be written ahead of the tag.
  EXPECT_EQ(page_.response.find("<OBJECT id=\"Rep2\""), 0u);
  EXPECT_NE(page_.response.find("http://localhost:8080/app/ostrareport/viewer/VessaReportViewer.cab#version=2,1,90,0"),
            std::string::npos);

  // Emptied so that the package begins at the first byte of the response.
  page_.response.clear();
  // The package itself goes out through Write and the returned text is empty, yet it is an
  // allocated string that the library's own function must free.
  char* ret = nullptr;
  ASSERT_EQ(VR(Engine_toStringBuffer)(engine, &ret), VR_OK);
  ASSERT_NE(ret, nullptr);
  EXPECT_STREQ(ret, "");
  VR(VessaReports_FreeString)(ret);
  // The second entry carries the parameter. Its quotes and angle brackets were chosen to show the
  // XML escaping along with the change of character set.
  const auto entries = ReadReportPackage(page_.response);
  ASSERT_EQ(entries.size(), 2u);
  // The package keeps the value in the system's text: 华北 in CP936.
  EXPECT_NE(entries[1].Data.find("Value=\"\xbb\xaa\xb1\xb1 &quot;&lt;x&gt;&quot;\""), std::string::npos)
      << entries[1].Data;

  // 77 is there to be overwritten: an unknown name is no error but answers VR_OK with handle 0.
  vr_handle data = 77;
  EXPECT_EQ(VR(Engine_GetDataEngine)(engine, "none", &data), VR_OK);
  EXPECT_EQ(data, 0u);
  // Each variable starts at the opposite of what is expected, so a call that writes nothing fails
  // the check.
  int32_t instance = 0, instanc = 1;
  EXPECT_EQ(VR(VessaReportsGlobal_getInstance)(page_.holder, &instance), VR_OK);
  EXPECT_NE(instance, 0);
  EXPECT_EQ(VR(VessaReportsGlobal_getInstanc)(page_.holder, &instanc), VR_OK);
  EXPECT_EQ(instanc, 0);
  char* iis = nullptr;
  EXPECT_EQ(VR(VessaReportsGlobal_getIISName)(page_.holder, &iis), VR_OK);
  EXPECT_STREQ(iis, "/app");
  VR(VessaReports_FreeString)(iis);
  EXPECT_EQ(VR(Engine_OnEndPage)(engine), VR_OK);
  EXPECT_EQ(VR(VessaReports_Release)(engine), VR_OK);
}

TEST_F(VessaReportsAbi, TheSamePageByNameThroughTheDispatchTable) {
  vr_handle engine = 0;
  ASSERT_EQ(VR(VessaReports_CreateObject)("Engine", &engine), VR_OK);
  // EXPECT and not ASSERT, because a gtest ASSERT needs a function that returns void. On failure
  // the -1 goes on to the caller.
  auto id = [&](vr_handle h, const char* name) {
    int32_t dispid = -1;
    EXPECT_EQ(VR(VessaReports_GetIDsOfNames)(h, name, &dispid), VR_OK) << name;
    return dispid;
  };
  // Names in any case; the ids are the type library's.
  EXPECT_EQ(id(engine, "onstartpage"), kDispOnStartPage);
  EXPECT_EQ(id(engine, "toStringBuffer"), kDispToStringBuffer);
  EXPECT_EQ(id(page_.holder, "loadReportConfig"), kDispLoadReportConfig);
  EXPECT_EQ(id(page_.holder, "getInstanc"), kDispGetInstanc);

  const vr_scripting_context context = page_.Context();
  // The fields are type, number, text and pointer; the context travels in the last one as
  // VR_VT_UNKNOWN.
  const vr_value ctx{VR_VT_UNKNOWN, 0, nullptr, &context};
  vr_value result;
  ASSERT_EQ(VR(VessaReports_Invoke)(engine, id(engine, "OnStartPage"), &ctx, 1, &result), VR_OK) << LastError();
  const vr_value name{VR_VT_BSTR, 0, "Sales", nullptr};
  ASSERT_EQ(VR(VessaReports_Invoke)(engine, id(engine, "InsertReport"), &name, 1, &result), VR_OK);
  ASSERT_EQ(VR(VessaReports_Invoke)(engine, id(engine, "toStringBuffer"), nullptr, 0, &result), VR_OK);
  EXPECT_EQ(result.vt, VR_VT_BSTR);
  // A text result belongs to the caller here as well; the cast is needed because the field is
  // const.
  VR(VessaReports_FreeString)(const_cast<char*>(result.s));
  EXPECT_EQ(ReadReportPackage(page_.response).size(), 2u);
  // The same method fills an int32_t through its typed entry, while the dispatch table answers a
  // boolean.
  ASSERT_EQ(VR(VessaReports_Invoke)(page_.holder, kDispGetInstanc, nullptr, 0, &result), VR_OK);
  EXPECT_EQ(result.vt, VR_VT_BOOL);
  EXPECT_EQ(result.i, 0);

  // Wrong calls answer their status and say why.
  EXPECT_EQ(VR(VessaReports_Invoke)(engine, 999, nullptr, 0, &result), VR_E_UNKNOWNNAME);
  // The page is started by now, so these statuses come from the call itself: no argument gives the
  // count error, one argument of the wrong type the mismatch.
  EXPECT_EQ(VR(VessaReports_Invoke)(engine, kDispInsertReport, nullptr, 0, &result), VR_E_BADPARAMCOUNT);
  const vr_value number{VR_VT_I4, 5, nullptr, nullptr};
  EXPECT_EQ(VR(VessaReports_Invoke)(engine, kDispInsertReport, &number, 1, &result), VR_E_TYPEMISMATCH);
  EXPECT_NE(LastError().find("InsertReport"), std::string::npos);
  // Names are resolved per class: the holder answered this one above.
  int32_t dispid = 0;
  EXPECT_EQ(VR(VessaReports_GetIDsOfNames)(engine, "loadReportConfig", &dispid), VR_E_UNKNOWNNAME);  // not an Engine's
  EXPECT_EQ(VR(VessaReports_Release)(engine), VR_OK);
}

TEST_F(VessaReportsAbi, WrongHandlesTextsAndFailuresAnswerStatusCodes) {
  vr_handle engine = 0;
  EXPECT_EQ(VR(VessaReports_CreateObject)("NoSuchClass", &engine), VR_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(VR(Engine_InsertReport)(page_.holder, "Sales"), VR_E_HANDLE);  // a holder is no page engine
  EXPECT_EQ(VR(Engine_InsertReport)(123456, "Sales"), VR_E_HANDLE);
  ASSERT_EQ(VR(VessaReports_CreateObject)("Engine", &engine), VR_OK);
  // The handle and the name are good, so the failure is about the page's state.
  EXPECT_EQ(VR(Engine_InsertReport)(engine, "Sales"), VR_E_FAIL);  // before the page start
  EXPECT_NE(LastError().find("not started"), std::string::npos) << LastError();
  // The page is still not started, so this status shows that the text is checked before the state.
  EXPECT_EQ(VR(Engine_InsertReport)(engine, "\xff\xfe"), VR_E_INVALIDARG);  // no UTF-8
  // An empty context gets past the argument check and fails on the missing holder; a null pointer
  // is refused as an argument.
  vr_scripting_context none{};
  EXPECT_EQ(VR(Engine_OnStartPage)(engine, &none), VR_E_FAIL);  // the application has no holder
  EXPECT_EQ(VR(Engine_OnStartPage)(engine, nullptr), VR_E_INVALIDARG);
  // References: AddRef keeps the object through one Release.
  EXPECT_EQ(VR(VessaReports_AddRef)(engine), VR_OK);
  // The count goes 1 at creation, 2 after AddRef, then 1 and 0; the third Release finds no object.
  EXPECT_EQ(VR(VessaReports_Release)(engine), VR_OK);
  EXPECT_EQ(VR(VessaReports_Release)(engine), VR_OK);
  EXPECT_EQ(VR(VessaReports_Release)(engine), VR_E_HANDLE);
  // Data engines answer their result directly.
  vr_handle data = 0;
  ASSERT_EQ(VR(VessaReports_CreateObject)("DataEngine", &data), VR_OK);
  // The return value is 0 for a data engine's handle and -1 for the holder's.
  EXPECT_EQ(VR(DataEngine_CreateNewDataEngine)(data, "default", "select 1", "S", 0, "", "", "", ""), 0);
  EXPECT_EQ(VR(DataEngine_CreateNewDataEngine)(page_.holder, "", "", "", 0, "", "", "", ""), -1);
  EXPECT_EQ(VR(VessaReports_Release)(data), VR_OK);
  EXPECT_EQ(VR(DllRegisterServer)(), VR_OK);
}

}  // namespace
}  // namespace vr
