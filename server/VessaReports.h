/* The C interface of libVessaReports.so: the report server's three classes
 * (the project holder VessaReportsGlobal, the page engine Engine and the
 * data engine DataEngine) for web hosts and scripting hosts.
 *
 * Objects are reached through handles: 32-bit ids of the library's handle
 * table, valid inside the calling process. Create gives a handle with one
 * reference; AddRef and Release count them, and an object goes with its last
 * reference. Every call answers a status: VR_OK, or a negative code whose
 * message VessaReports_GetErrorInfo gives (per thread, as the last failure
 * left it).
 *
 * Texts cross this interface as UTF-8, NUL-terminated. Texts the library
 * hands out are allocated by it and freed with VessaReports_FreeString.
 *
 * A page engine and its data engines belong to one page and must be called
 * by one thread at a time; a project holder may be called from any thread.
 * A scripting host may call every method by name or dispatch id through
 * VessaReports_GetIDsOfNames and VessaReports_Invoke.
 */
#ifndef VESSA_REPORTS_H
#define VESSA_REPORTS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define VR_API extern "C" __attribute__((visibility("default")))
#else
#define VR_API extern __attribute__((visibility("default")))
#endif

typedef int32_t vr_status;
typedef uint32_t vr_handle;

/* Status codes. */
#define VR_OK 0
#define VR_FALSE 1              /* DllCanUnloadNow: objects are alive */
#define VR_E_FAIL (-1)          /* the call raised; see VessaReports_GetErrorInfo */
#define VR_E_INVALIDARG (-2)    /* a null pointer or a text that is no UTF-8 */
#define VR_E_HANDLE (-3)        /* no live object of the right class has this handle */
#define VR_E_UNKNOWNNAME (-4)   /* no method of that name or dispatch id */
#define VR_E_BADPARAMCOUNT (-5) /* Invoke with the wrong number of arguments */
#define VR_E_TYPEMISMATCH (-6)  /* Invoke with an argument of the wrong kind */
#define VR_E_CLASSNOTAVAILABLE (-7)

/* Kinds of the values that Invoke passes (the numbers of variant types). */
#define VR_VT_EMPTY 0
#define VR_VT_I4 3
#define VR_VT_BSTR 8
#define VR_VT_DISPATCH 9 /* a handle */
#define VR_VT_BOOL 11
#define VR_VT_UNKNOWN 13 /* a vr_scripting_context pointer (OnStartPage) */

typedef struct vr_value {
  int32_t vt;
  int32_t i;        /* VR_VT_I4, VR_VT_BOOL (0 false), VR_VT_DISPATCH (the handle) */
  const char* s;    /* VR_VT_BSTR; in a result allocated by the library */
  const void* p;    /* VR_VT_UNKNOWN */
} vr_value;

/* What a web host gives a page at its start. The struct is copied; `user`
 * must stay valid until OnEndPage. Returned texts must stay valid until the
 * next call of the same callback; NULL reads as empty. */
typedef struct vr_scripting_context {
  void* user;
  /* "SERVER_NAME", "SERVER_PORT" of the request. */
  const char* (*server_variable)(void* user, const char* name);
  /* The application's static object of that name: a VessaReportsGlobal
   * handle, 0 when none. The library takes its own reference. */
  vr_handle (*static_object)(void* user, const char* name);
  /* The folder of a virtual path of the application. */
  const char* (*map_path)(void* user, const char* virtual_path);
  /* Appends UTF-8 bytes to the response. */
  void (*write)(void* user, const char* bytes, size_t length);
} vr_scripting_context;

/* ---- objects ---- */
/* By class name ("Engine", "DataEngine", "VessaReportsGlobal") or class id. */
VR_API vr_status VessaReports_CreateObject(const char* class_name_or_id, vr_handle* object);
VR_API vr_status VessaReports_AddRef(vr_handle object);
VR_API vr_status VessaReports_Release(vr_handle object);
/* The last failure's message on this thread (UTF-8, truncated to size). */
VR_API vr_status VessaReports_GetErrorInfo(char* buffer, size_t size);
VR_API void VessaReports_FreeString(char* text);

/* ---- by name ---- */
VR_API vr_status VessaReports_GetIDsOfNames(vr_handle object, const char* name, int32_t* dispid);
/* Arguments in the method's order; out-parameters come back in result
 * (VR_VT_EMPTY for methods without one). */
VR_API vr_status VessaReports_Invoke(vr_handle object, int32_t dispid, const vr_value* args, int32_t count,
                                     vr_value* result);

/* ---- IVessaReportsGlobal ---- */
VR_API vr_status VessaReportsGlobal_setReportProject(vr_handle g, const char* path, const char* name);
VR_API vr_status VessaReportsGlobal_setDataBasePath(vr_handle g, const char* path);
VR_API vr_status VessaReportsGlobal_setIISName(vr_handle g, const char* iis_name);
VR_API vr_status VessaReportsGlobal_getIISName(vr_handle g, char** iis_name);
VR_API vr_status VessaReportsGlobal_setViewerVer(vr_handle g, const char* ver_name);
VR_API vr_status VessaReportsGlobal_setServerPath(vr_handle g, const char* server_path);
VR_API vr_status VessaReportsGlobal_getInstance(vr_handle g, int32_t* instance);
VR_API vr_status VessaReportsGlobal_getInstanc(vr_handle g, int32_t* ret_value);
VR_API vr_status VessaReportsGlobal_loadReportConfig(vr_handle g);

/* ---- IEngine ---- */
VR_API vr_status Engine_OnStartPage(vr_handle e, const vr_scripting_context* context);
VR_API vr_status Engine_OnEndPage(vr_handle e);
VR_API vr_status Engine_CreateReportViewer(vr_handle e, const char* view_param);
VR_API vr_status Engine_InsertReport(vr_handle e, const char* report_name);
VR_API vr_status Engine_BindReports(vr_handle e);
VR_API vr_status Engine_SetReportParam(vr_handle e, const char* name, const char* value);
/* A new handle of the data engine (0 when none); release it. */
VR_API vr_status Engine_GetDataEngine(vr_handle e, const char* data_name, vr_handle* data_engine);
VR_API vr_status Engine_toStringBuffer(vr_handle e, char** ret_str);

/* ---- IDataEngine: answers its result directly (0), or -1 on failure ---- */
VR_API int32_t DataEngine_CreateNewDataEngine(vr_handle d, const char* connection_name, const char* sql,
                                              const char* data_source_name, int32_t data_source_type,
                                              const char* parent_source_name, const char* mast_source_name,
                                              const char* mast_index_name, const char* mast_detail_name);

/* ---- the standard entry points of an in-process server ---- */
/* Nothing to register: the classes are found by name through this library. */
VR_API vr_status DllRegisterServer(void);
VR_API vr_status DllUnregisterServer(void);
/* A new object of the class id (as VessaReports_CreateObject). */
VR_API vr_status DllGetClassObject(const char* class_id, vr_handle* object);
/* VR_OK when no object is alive, VR_FALSE otherwise. */
VR_API vr_status DllCanUnloadNow(void);

#endif
