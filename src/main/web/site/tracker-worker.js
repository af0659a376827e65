// The tracker's Web Worker: the page hands it tracker data, options and grey frames (their buffers
// transferred, not copied); it answers each frame with the cards found in it and gives the
// buffer back for the next frame. Messages that arrive before the program is ready wait for it.
// The program's runtime, loaded into this same global scope, has global names of its own (its
// memory's `buffer` among them): nothing of this file is global but `Module` and `onmessage`.
'use strict';
var Module;
(function() {
  var waiting = [];
  var ready = false;
  var frame = 0, frameSize = 0;  // the program's copy of the frame being tracked

  Module = {
    print: function(text) { console.log('tracker: ' + text); },
    printErr: function(text) { console.warn('tracker: ' + text); },
    onRuntimeInitialized: function() {
      ready = true;
      postMessage({type: 'ready'});
      waiting.forEach(handle);
      waiting = [];
    },
  };

  function text(pointer) {
    if (!pointer) return null;
    var s = UTF8ToString(pointer);
    _free(pointer);
    return s;
  }

  function handle(m) {
    if (m.type === 'target') {
      var bytes = new Uint8Array(m.bytes);
      var p = _malloc(Math.max(1, bytes.length));
      HEAPU8.set(bytes, p);
      var label = allocateUTF8(m.label);
      var error = text(_morvanta_worker_add_target(p, bytes.length, label));
      _free(label);
      _free(p);
      if (error) postMessage({type: 'error', text: error});
    } else if (m.type === 'options') {
      var o = m.options;
      _morvanta_worker_configure(o.running ? 1 : 0, o.mode | 0, o.jitter ? 1 : 0, o.generation);
    } else if (m.type === 'frame') {
      var grey = new Uint8Array(m.grey);
      if (grey.length > frameSize) {
        if (frame) _free(frame);
        frame = _malloc(grey.length);
        frameSize = grey.length;
      }
      HEAPU8.set(grey, frame);
      var started = performance.now();
      var answer = text(_morvanta_worker_track(frame, m.width, m.height, m.index, m.seconds,
                                               m.zoom || 1));
      postMessage({type: 'answer', index: m.index, answer: answer, grey: m.grey,
                   ms: performance.now() - started}, [m.grey]);
    }
  }

  self.onmessage = function(event) {
    if (ready) {
      handle(event.data);
    } else {
      waiting.push(event.data);
    }
  };
})();
importScripts('morvanta-tracker.js');
