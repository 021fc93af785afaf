// Runs before the program: the page's figures (window.quorvane), the command line from the
// address (?args=--autoplay%20--seed%208), the saved files from IndexedDB at /data and the
// settings.json beside the page, both loaded before main starts.
var qv = (window.quorvane = window.quorvane || {});
qv.status = "loading";
qv.error = "";
qv.framesDrawn = 0;
qv.firstFrameMs = null;
qv.tick = { count: 0, totalMs: 0, maxMs: 0 };
Object.defineProperty(qv, "syncs", {
  get: function () {
    return Module["qvSyncs"] || { started: 0, completed: 0, failed: 0 };
  },
});

(function () {
  var args = new URLSearchParams(window.location.search).get("args");
  Module["arguments"] = args ? args.trim().split(/\s+/).filter(Boolean) : [];
})();

Module["print"] = function (text) {
  console.log(text);
};
Module["printErr"] = function (text) {
  console.warn(text);
};
Module["setStatus"] = function (text) {
  if (qv.onLoading) qv.onLoading(text);
};
Module["onAbort"] = function (what) {
  qv.status = "failed";
  qv.error = String(what);
  if (qv.onFailed) qv.onFailed(qv.error);
};

Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function () {
  FS.mkdir("/data");
  FS.mount(IDBFS, {}, "/data");
  addRunDependency("qv-data");
  FS.syncfs(true, function (err) {
    // The game then starts on an empty folder, and nothing is copied back over the store
    // (the copy would delete what could not be read).
    if (err) {
      Module["qvStoreUnreadable"] = String((err && err.message) || err);
      console.error("quorvane: the saved files could not be read from IndexedDB (" +
                    Module["qvStoreUnreadable"] + "); this session's progress will not be kept");
    }
    removeRunDependency("qv-data");
  });
  addRunDependency("qv-settings");
  fetch("settings.json", { cache: "no-store", credentials: "same-origin" })
    .then(function (answer) {
      return answer.ok ? answer.arrayBuffer() : null;
    })
    .then(function (bytes) {
      if (bytes) FS.writeFile("/settings.json", new Uint8Array(bytes));
    })
    .catch(function () {})
    .finally(function () {
      removeRunDependency("qv-settings");
    });
});

// Browsers start a page's audio suspended until the player touches it.
(function () {
  function resume() {
    if (typeof AL === "undefined" || !AL.contexts) return;
    for (var id in AL.contexts) {
      var context = AL.contexts[id];
      if (context && context.audioCtx && context.audioCtx.state === "suspended")
        context.audioCtx.resume();
    }
  }
  // A finger's touchstart and pointerdown do not count as the gesture; its touchend does.
  ["pointerdown", "pointerup", "touchstart", "touchend", "keydown"].forEach(function (name) {
    window.addEventListener(name, resume, { capture: true, passive: true });
  });
})();
