/* The C interface between the designer and its plug-in libraries.
 *
 * A plug-in is a shared library named in the plug-in list. It may export:
 *
 *   int  Exp_InitPlugin(void* mainWindow);
 *       called once right after loading, with the designer's main window
 *       (an opaque handle, none in programs without one); result unused.
 *
 *   void <command export>(char** resultText, const char* commandText);
 *       named in the list for a command. commandText is the command
 *       document's encoded text (scrambled), or a null pointer for an empty
 *       text. *resultText is a null pointer on entry; the export may store
 *       an answer there, a NUL-terminated text allocated with malloc (or with
 *       its own allocator when it exports Exp_FreeResult). The host owns the
 *       answer afterwards and releases it.
 *
 *   void Exp_FreeResult(char* text);
 *       optional: releases an answer; without it the host calls free().
 *
 * No C++ exception may leave an export: a plug-in catches everything at its
 * boundary.
 */
#ifndef VESSA_PLUGIN_ABI_H
#define VESSA_PLUGIN_ABI_H

#ifdef __cplusplus
extern "C" {
#endif

typedef int (*TVessaInitPluginProc)(void* mainWindow);
typedef void (*TVessaCommandProc)(char** resultText, const char* commandText);
typedef void (*TVessaFreeResultProc)(char* text);

#define VESSA_INIT_PLUGIN_EXPORT "Exp_InitPlugin"
#define VESSA_FREE_RESULT_EXPORT "Exp_FreeResult"

#ifdef __cplusplus
}
#endif

#endif
