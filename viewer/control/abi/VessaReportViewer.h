/* The C interface of libVessaReportViewer.so: the report viewer control
 * (class VessaReportFormX, interface IVessaReportFormX) for host programs
 * and scripting hosts.
 *
 * The control is a Qt widget. A host creates it as a child of one of its
 * own widgets (or without a parent), takes the widget to place it, and then
 * drives it in one of three ways: by name or dispatch id through
 * VessaViewer_GetIDsOfNames and VessaViewer_Invoke, with one JSON command
 * line at a time through VessaViewer_RunCommand, or both.
 *
 * Controls are reached through handles: 32-bit ids of the library's handle
 * table, valid inside the calling process. Create gives a handle with one
 * reference; AddRef and Release count them, and a control goes (with its
 * widget) at its last reference. Every call answers a status: VRV_OK, or a
 * negative code whose message VessaViewer_GetErrorInfo gives (per thread,
 * as the last failure left it).
 *
 * Every call must come on the thread of the host's QApplication, which must
 * exist before the first control is created.
 *
 * Texts cross this interface as UTF-8, NUL-terminated. Texts the library
 * hands out are allocated by it and freed with VessaViewer_FreeString.
 */
#ifndef VESSA_REPORT_VIEWER_H
#define VESSA_REPORT_VIEWER_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define VRV_API extern "C" __attribute__((visibility("default")))
#else
#define VRV_API extern __attribute__((visibility("default")))
#endif

typedef int32_t vrv_status;
typedef uint32_t vrv_handle;

/* Status codes. */
#define VRV_OK 0
#define VRV_FALSE 1                /* DllCanUnloadNow: controls are alive */
#define VRV_E_FAIL (-1)            /* the control's call failed; see VessaViewer_GetErrorInfo */
#define VRV_E_INVALIDARG (-2)      /* a null pointer, a text that is no UTF-8, no application */
#define VRV_E_HANDLE (-3)          /* no live control has this handle */
#define VRV_E_UNKNOWNNAME (-4)     /* no member of that name or dispatch id */
#define VRV_E_BADPARAMCOUNT (-5)   /* Invoke with the wrong number of arguments */
#define VRV_E_TYPEMISMATCH (-6)    /* Invoke with an argument of the wrong kind */
#define VRV_E_CLASSNOTAVAILABLE (-7)
#define VRV_E_MEMBERNOTFOUND (-8)  /* a put of a read-only property, or a get of a method */

/* What Invoke does with the member (the numbers of the dispatch flags). */
#define VRV_DISPATCH_METHOD 1
#define VRV_DISPATCH_PROPERTYGET 2
#define VRV_DISPATCH_PROPERTYPUT 4
#define VRV_DISPATCH_PROPERTYPUTREF 8 /* Font only, as a put */

/* Kinds of the values that Invoke passes (the numbers of variant types). */
#define VRV_VT_EMPTY 0
#define VRV_VT_NULL 1
#define VRV_VT_I2 2
#define VRV_VT_I4 3
#define VRV_VT_BSTR 8
#define VRV_VT_BOOL 11

/* The scripting Boolean: True is -1; reading, any non-zero value is True. */
#define VRV_TRUE (-1)

/* One argument or result of Invoke.
 *   VRV_VT_I2, VRV_VT_I4: i (colours are I4, 0x00BBGGRR);
 *   VRV_VT_BOOL: i (VRV_TRUE or 0);
 *   VRV_VT_BSTR: s (in a result allocated by the library: free it);
 *   VRV_VT_EMPTY, VRV_VT_NULL: nothing (an empty text where text is asked;
 *   no page object for InitApplication).
 * InitApplication's arguments are the page's window and document: the
 * texts "window" and "document" name the page of VessaViewer_SetPage (set
 * before or after; until then it does nothing); VRV_VT_EMPTY or VRV_VT_NULL
 * for none. Any other text fails the call. */
typedef struct vrv_value {
  int32_t vt;
  int32_t i;
  const char* s;
} vrv_value;

/* The control's events. Any callback may be NULL. The struct is copied;
 * `user` must stay valid while the sink is connected. on_key_press may
 * change the key it is given. */
typedef struct vrv_event_sink {
  void* user;
  void (*on_activate)(void* user);
  void (*on_click)(void* user);
  void (*on_create)(void* user);
  void (*on_dbl_click)(void* user);
  void (*on_destroy)(void* user);
  void (*on_deactivate)(void* user);
  void (*on_key_press)(void* user, int16_t* key);
  void (*on_paint)(void* user);
} vrv_event_sink;

/* The page the control sits on: its window (status text, opening an
 * address, closing) and its document (title). Any callback may be NULL.
 * The struct is copied; `user` must stay valid until the page is replaced,
 * cleared (VessaViewer_SetPage with NULL) or the control goes. */
typedef struct vrv_page {
  void* user;
  void (*set_status_text)(void* user, const char* text);
  void (*set_title)(void* user, const char* title);
  /* target "_blank" opens a new window; features as a report link stores
   * them; replace is non-zero to replace the history entry. */
  void (*open)(void* user, const char* url, const char* target, const char* features, int32_t replace);
  void (*close)(void* user);
} vrv_page;

/* One line of events from the JSON command channel ({"event":"OnClick"}),
 * without a line break. */
typedef void (*vrv_event_line)(void* user, const char* line);

/* ---- controls ---- */
/* A new control; parent is a QWidget* of the host, or NULL for a window of
 * its own. */
VRV_API vrv_status VessaViewer_CreateControl(void* parent, vrv_handle* control);
/* The control's QWidget* (owned by the control). */
VRV_API vrv_status VessaViewer_GetWidget(vrv_handle control, void** widget);
VRV_API vrv_status VessaViewer_AddRef(vrv_handle control);
VRV_API vrv_status VessaViewer_Release(vrv_handle control);
/* The last failure's message on this thread (UTF-8, truncated to size). */
VRV_API vrv_status VessaViewer_GetErrorInfo(char* buffer, size_t size);
VRV_API void VessaViewer_FreeString(char* text);

/* ---- by name or dispatch id ---- */
/* Names are compared without regard to case. */
VRV_API vrv_status VessaViewer_GetIDsOfNames(vrv_handle control, const char* name, int32_t* dispid);
/* Arguments in the member's order (a put takes the one new value); the
 * method's result or the property's value comes back in result (VRV_VT_EMPTY
 * when there is none; result may be NULL). A failing call of the control
 * answers VRV_E_FAIL; *hresult (may be NULL) gets the control's own code. */
VRV_API vrv_status VessaViewer_Invoke(vrv_handle control, int32_t dispid, int32_t flags, const vrv_value* args,
                                      int32_t count, vrv_value* result, int32_t* hresult);
/* Frees the text of a result (nothing for other kinds) and empties it. */
VRV_API void VessaViewer_ClearValue(vrv_value* value);

/* ---- events and page ---- */
/* Connects the sink (NULL disconnects). */
VRV_API vrv_status VessaViewer_SetEventSink(vrv_handle control, const vrv_event_sink* sink);
/* Sets or replaces the page (NULL clears it; the control then talks to no
 * page, though it keeps the window and document it was given). */
VRV_API vrv_status VessaViewer_SetPage(vrv_handle control, const vrv_page* page);

/* ---- JSON command lines ----
 * A command:   {"id":1, "method":"ReportInit", "args":["..."]}
 *              {"id":2, "dispid":236}
 *              {"id":3, "get":"Caption"}
 *              {"id":4, "put":"Caption", "value":"Sales"}
 * its answer:  {"id":1, "hr":0, "result":...}  or  {"id":1, "hr":-2147467259, "error":"..."}
 * One command per call; *answer (one line, no line break) is freed with
 * VessaViewer_FreeString. A line that cannot be read still gets an answer
 * (VRV_OK is returned whenever an answer was written). */
VRV_API vrv_status VessaViewer_RunCommand(vrv_handle control, const char* line, char** answer);
/* Where the control's events go as JSON lines (NULL stops them). Works
 * beside a sink connected with VessaViewer_SetEventSink. */
VRV_API vrv_status VessaViewer_SetEventLines(vrv_handle control, vrv_event_line callback, void* user);

/* ---- the standard entry points of an in-process server ---- */
/* Nothing to register: hosts find the control through this library. */
VRV_API vrv_status DllRegisterServer(void);
VRV_API vrv_status DllUnregisterServer(void);
/* A new control without a parent for the class id (with or without braces),
 * as VessaViewer_CreateControl (NULL, control). */
VRV_API vrv_status DllGetClassObject(const char* class_id, vrv_handle* control);
/* VRV_OK when no control is alive, VRV_FALSE otherwise. */
VRV_API vrv_status DllCanUnloadNow(void);

/* ---- the shown report's text ----
 * Searches the pages of the report the control shows for the first text
 * that holds `text` (UTF-8, letter case as given), as the preview's own
 * search does: the preview turns to its page, scrolls it into view and
 * marks it. *x and *y get the centre of that text in the control widget's
 * coordinates, for a host or a test that clicks on a report's object.
 * VRV_E_FAIL when no report is shown or no text holds it. */
VRV_API vrv_status VessaViewer_FindText(vrv_handle control, const char* text, int32_t* x, int32_t* y);

/* ---- server requests ----
 * A check in front of every server request that the controls of this
 * process make (report links, URL-mode loading, submissions, snapshots):
 * called with the request's address (UTF-8); non-zero lets it go, 0
 * refuses it, which fails the request as a failed connection does, with
 * the reason the check wrote into reason (UTF-8, at most size bytes with
 * its NUL). NULL removes the check; `user` must stay valid while it is
 * installed. */
typedef int32_t (*vrv_request_check)(void* user, const char* url, char* reason, size_t size);
VRV_API vrv_status VessaViewer_SetRequestCheck(vrv_request_check check, void* user);

/* ---- prints and opened files ----
 * A check in front of every print that the controls of this process make
 * (the print button, the print bar, PrintOstraReport, a package that prints
 * itself as it loads; target: the report's tab caption) and of every file
 * they hand to the desktop's opener (an export asked to open its file;
 * target: the file's absolute path), both UTF-8. Non-zero lets it go; 0
 * refuses it: nothing is printed or opened. The host tells the user's own
 * clicks from what its page asked for. NULL removes the check; `user` must
 * stay valid while it is installed. */
#define VRV_ACTION_PRINT 1
#define VRV_ACTION_OPEN_FILE 2
typedef int32_t (*vrv_action_check)(void* user, int32_t action, const char* target);
VRV_API vrv_status VessaViewer_SetActionCheck(vrv_action_check check, void* user);

#endif
