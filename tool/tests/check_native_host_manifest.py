"""The native host as Chromium finds and starts it from an installed suite.

    check_native_host_manifest.py MANIFEST PREFIX

MANIFEST is the manifest that vessa-install-native-host wrote into a
profile's NativeMessagingHosts folder. It must name the host "vessa.viewer",
a program installed under PREFIX, and the installed extension as the one
origin allowed (its id is derived from the key in the installed extension's
manifest, as Chromium derives it). The host is then started as Chromium
starts it (the extension's origin as its argument, messages of a 32-bit
length and JSON on its standard input) and must answer the extension's
opening message; it ends when its input ends.
"""
import base64
import hashlib
import json
import os
import select
import struct
import subprocess
import sys
import time

manifest_file, prefix = sys.argv[1], os.path.realpath(sys.argv[2])
manifest = json.load(open(manifest_file))
extension = json.load(open(os.path.join(prefix, "share/vessa-reports/browser-extension/manifest.json")))
digest = hashlib.sha256(base64.b64decode(extension["key"])).hexdigest()[:32]
extension_id = "".join(chr(ord("a") + int(c, 16)) for c in digest)
origin = "chrome-extension://%s/" % extension_id

assert manifest["name"] == "vessa.viewer", manifest
assert manifest["type"] == "stdio", manifest
assert manifest["allowed_origins"] == [origin], (manifest["allowed_origins"], origin)
host = manifest["path"]
assert os.path.realpath(host).startswith(prefix + os.sep), ("the host is not the installed one", host)
assert os.access(host, os.X_OK), host


def message(obj):
    data = json.dumps(obj).encode()
    return struct.pack("=I", len(data)) + data


env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
proc = subprocess.Popen([host, origin], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                        env=env)
page = "http://127.0.0.1:8080/sales/orders"
proc.stdin.write(message({"id": 0, "host": "open", "origin": "http://127.0.0.1:8080", "page": page, "title": "t"}))
proc.stdin.flush()
got = b""
answer = None
deadline = time.time() + 60
while answer is None:
    left = deadline - time.time()
    assert left > 0, ("the native host did not answer within 60 s", got, proc.poll())
    ready, _, _ = select.select([proc.stdout], [], [], left)
    if not ready:
        continue
    chunk = os.read(proc.stdout.fileno(), 65536)
    assert chunk, ("the native host ended without an answer", proc.wait(), proc.stderr.read().decode(errors="replace"))
    got += chunk
    while len(got) >= 4:
        (n,) = struct.unpack("=I", got[:4])
        if len(got) < 4 + n:
            break
        reply = json.loads(got[4:4 + n])
        got = got[4 + n:]
        if reply.get("id") == 0:
            answer = reply
proc.stdin.close()
try:
    status = proc.wait(timeout=60)
except subprocess.TimeoutExpired:
    proc.kill()
    raise AssertionError("the native host did not end when its input ended")
assert "ok" in answer, answer
print("native host %s (for %s) answered the extension's opening: %s; ended with %d"
      % (host, origin, json.dumps(answer), status))
