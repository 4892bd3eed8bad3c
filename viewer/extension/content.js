// The relay between the page's viewer element (page.js, in the page's own
// world) and the extension: calls go out through the port as they come,
// answers, events and the host's page requests come back as DOM events.
(() => {
  let port = null;
  const queue = [];
  const toPage = (detail) =>
    document.dispatchEvent(new CustomEvent("vessa-viewer-from-host", { detail: JSON.stringify(detail) }));
  const open = () => {
    port = chrome.runtime.connect({ name: "vessa-viewer" });
    port.onMessage.addListener(toPage);
    port.onDisconnect.addListener(() => {
      port = null;
      toPage({ failed: "the viewer program is not connected" });
    });
    for (const m of queue.splice(0)) port.postMessage(m);
  };
  document.addEventListener("vessa-viewer-to-host", (e) => {
    let message;
    try {
      message = JSON.parse(e.detail);
    } catch (err) {
      return;
    }
    if (!port) {
      queue.push(message);
      open();
    } else {
      port.postMessage(message);
    }
  });
})();
