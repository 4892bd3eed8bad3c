// One native host (vessa-viewer --native-host) for each page that holds the
// viewer control. Every message to it carries the page's origin as the
// browser reports the sender, never as the page says it.
const kHostName = "vessa.viewer";

chrome.runtime.onConnect.addListener((port) => {
  if (port.name !== "vessa-viewer" || !port.sender || !port.sender.url) return port.disconnect();
  const origin = new URL(port.sender.url).origin;
  let host = null;
  try {
    host = chrome.runtime.connectNative(kHostName);
  } catch (e) {
    port.postMessage({ failed: String(e) });
    return port.disconnect();
  }
  host.onMessage.addListener((message) => port.postMessage(message));
  host.onDisconnect.addListener(() => {
    const error = chrome.runtime.lastError ? chrome.runtime.lastError.message : "the viewer program ended";
    try {
      port.postMessage({ failed: error });
      port.disconnect();
    } catch (e) {}
  });
  port.onDisconnect.addListener(() => host.disconnect());
  port.onMessage.addListener((message) => {
    if (!message || typeof message !== "object") return;
    message.origin = origin;
    host.postMessage(message);
  });
  host.postMessage({ id: 0, host: "open", origin: origin, page: port.sender.url, title: port.sender.tab ? port.sender.tab.title : "" });
});
