// In the page's own world: the viewer control's object tag becomes an
// element the page's scripts use as they would use the control. Its
// properties, methods and events are the control's, by name; every call
// goes in order to the vessa-viewer program (through content.js and the
// extension), which shows the control's window beside the browser.
//
// The page's scripts call the control as if it answered at once; the
// program answers later. So a property reads the value last set or
// answered, and a method that gives a value returns the one its last call
// with the same arguments gave (GetVessaVersion's from the start), and asks
// again.
(() => {
  const kClassId = "0e0f9e58-9524-4509-b71c-a06de56a6d0b";
  const kProperties = [
    "Visible", "AutoScroll", "AutoSize", "AxBorderStyle", "Caption", "Color", "Font", "KeyPreview",
    "PixelsPerInch", "PrintScale", "Scaled", "Active", "DropTarget", "HelpFile", "ScreenSnap", "SnapBuffer",
    "DoubleBuffered", "AlignDisabled", "VisibleDockClientCount", "Enabled",
  ];
  const kReadOnly = new Set(["Active", "AlignDisabled", "VisibleDockClientCount"]);
  const kMethods = [
    "ReportInit", "RePreviewReport", "GetParamValue", "InitApplication", "SetParamValue", "PrintOstraReport",
    "CloseApplicaion", "VessaReportViewerType", "InitVessaReportViewerEngine", "InsertReport", "PutReportParam",
    "Local_LoadReportProject", "ShowVessaReportForm", "InitReportEngineParams", "SubmitReportData",
    "CloseErrorFormNum", "ExportToFile", "GetPageCount", "setPrinter", "GetVessaVersion",
  ];
  const kEvents = ["OnActivate", "OnClick", "OnCreate", "OnDblClick", "OnDestroy", "OnDeactivate", "OnKeyPress", "OnPaint"];

  let nextId = 1;
  const answers = new Map();  // call id -> what to do with its answer
  const results = new Map();  // method and arguments -> the last answer
  const controls = [];        // the elements standing in for the control

  const send = (message, onAnswer) => {
    message.id = nextId++;
    if (onAnswer) answers.set(message.id, onAnswer);
    document.dispatchEvent(new CustomEvent("vessa-viewer-to-host", { detail: JSON.stringify(message) }));
  };
  const argument = (a) => {
    if (a === window) return { window: true };
    if (a === document) return { document: true };
    if (typeof a === "string" || typeof a === "boolean" || typeof a === "number") return a;
    if (a === undefined || a === null) return null;
    return String(a);
  };

  const handlersOf = (element, event) => {
    const list = [];
    const id = element.id || element.getAttribute("name");
    for (const s of document.querySelectorAll("script[for][event]")) {
      if (s.getAttribute("for") !== id) continue;
      const m = /^\s*([A-Za-z_]\w*)\s*(?:\(([^)]*)\))?\s*$/.exec(s.getAttribute("event"));
      if (!m || m[1].toLowerCase() !== event.toLowerCase()) continue;
      if (!s.vessaHandler) {
        const params = (m[2] || "").split(",").map((p) => p.trim()).filter(Boolean);
        s.vessaHandler = new Function(...params, s.text);
      }
      list.push(s.vessaHandler);
    }
    return list.concat(element.vessaAttached.get(event.toLowerCase()) || []);
  };

  const raise = (element, event, args) => {
    for (const handler of handlersOf(element, event)) {
      try {
        handler.apply(element, args);
      } catch (e) {
        console.error("vessa-viewer: the page's " + event + " handler failed:", e);
      }
    }
  };

  const install = (element) => {
    if (element.vessaControl) return;
    element.vessaControl = true;
    element.vessaAttached = new Map();
    const values = new Map();
    for (const name of kProperties) {
      Object.defineProperty(element, name, {
        configurable: true,
        get() {
          return values.get(name);
        },
        set(value) {
          if (kReadOnly.has(name)) return;
          values.set(name, value);
          send({ put: name, value: argument(value) });
        },
      });
    }
    for (const name of kMethods) {
      element[name] = function (...args) {
        const key = name + JSON.stringify(args.map(argument));
        send({ host: "page-call", method: name, args: args.map(argument) }, (answer) => {
          if (answer.ok) results.set(key, answer.result);
        });
        return results.get(key);
      };
    }
    element.attachEvent = (event, handler) => {
      const key = String(event).replace(/^on/i, "On").toLowerCase();
      if (!element.vessaAttached.has(key)) element.vessaAttached.set(key, []);
      element.vessaAttached.get(key).push(handler);
      return true;
    };
    element.detachEvent = (event, handler) => {
      const list = element.vessaAttached.get(String(event).replace(/^on/i, "On").toLowerCase()) || [];
      const at = list.indexOf(handler);
      if (at >= 0) list.splice(at, 1);
    };
    // The object tag's <PARAM> values set the control's properties.
    for (const p of element.querySelectorAll("param[name]")) {
      const name = kProperties.find((n) => n.toLowerCase() === p.getAttribute("name").toLowerCase());
      if (name && !kReadOnly.has(name)) element[name] = p.getAttribute("value");
    }
    // The version is known from the start.
    results.set("GetVessaVersion[]", undefined);
    element.GetVessaVersion();
    element.setAttribute("data-vessa-viewer", "connecting");
    controls.push(element);
  };

  // The page's notice of how to get the extension is not needed here.
  const kNotice = "vessa-viewer-extension-missing";
  const hideNotice = (node) => {
    if (node && node.id === kNotice) node.style.display = "none";
  };

  const isControl = (node) =>
    node && node.nodeName === "OBJECT" &&
    String(node.getAttribute("classid") || "").toLowerCase().replace(/^clsid:/, "").trim() === kClassId;

  document.addEventListener("vessa-viewer-from-host", (e) => {
    let m;
    try {
      m = JSON.parse(e.detail);
    } catch (err) {
      return;
    }
    if (m.failed !== undefined) {
      for (const c of controls) c.setAttribute("data-vessa-viewer", "failed: " + m.failed);
      console.error("vessa-viewer: " + m.failed);
      return;
    }
    if (m.event !== undefined) {
      for (const c of controls) raise(c, m.event, m.key !== undefined ? [m.key] : []);
      return;
    }
    if (m.page !== undefined) {
      if (m.page === "open") window.open(m.url, "_blank");
      else if (m.page === "close") window.close();
      else if (m.page === "title") document.title = m.text;
      else if (m.page === "status") {
        window.status = m.text;
        for (const c of controls) c.setAttribute("data-vessa-status", m.text);
      }
      return;
    }
    if (m.id === 0) {
      for (const c of controls) c.setAttribute("data-vessa-viewer", m.ok ? "open" : "refused: " + m.error);
      return;
    }
    const onAnswer = answers.get(m.id);
    answers.delete(m.id);
    if (!m.ok && m.error) console.error("vessa-viewer: " + m.error);
    if (onAnswer) onAnswer(m);
  });

  // The tag is taken as soon as the parser makes it, before the page's
  // script after it runs.
  new MutationObserver((records) => {
    for (const r of records)
      for (const n of r.addedNodes) {
        hideNotice(n);
        if (isControl(n)) install(n);
        else if (n.querySelectorAll) for (const o of n.querySelectorAll("object")) if (isControl(o)) install(o);
      }
  }).observe(document, { childList: true, subtree: true });
  for (const o of document.querySelectorAll("object")) if (isControl(o)) install(o);
})();
