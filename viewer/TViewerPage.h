// TViewerPageWindow, TViewerPageDocument: what the viewer control and its
// engine ask of the page they sit on. A browser page hands its window and
// its document to the control; here the program hosting the control
// (vessa-viewer) implements both. Either may be absent (nullptr): a control
// started without a page, or one that loads a package file or a local
// project, shows nothing in a status bar and opens no windows.
#pragma once

#include "platform/rtl/AnsiString.h"

namespace vr {

class TViewerPageWindow {
 public:
  virtual ~TViewerPageWindow() = default;
  // The status bar text of the page's window.
  virtual void SetStatusText(const AnsiString& text) = 0;
  // Opens an address in a new window (target "_blank"): `features` is the
  // window's feature string as a report link stores it; `replace` replaces
  // the history entry.
  virtual void Open(const AnsiString& url, const AnsiString& target, const AnsiString& features, bool replace) = 0;
  // Closes the page's window.
  virtual void Close() = 0;
};

class TViewerPageDocument {
 public:
  virtual ~TViewerPageDocument() = default;
  // The page's title.
  virtual void SetTitle(const AnsiString& title) = 0;
};

}  // namespace vr
