// The tracker's Web Worker: the page hands it tracker data, options and grey frames (their buffers
// transferred, not copied); it answers each frame with the cards found in it and gives the
// buffer back for the next frame. Messages that arrive before the program is ready wait for it.
'use strict';
var waiting = [];
var ready = false;
var buffer = 0, bufferSize = 0;

var Module = {
  print: function(text) { console.log('tracker: ' + text); },
  printErr: function(text) { console.warn('tracker: ' + text); },
  onRuntimeInitialized: function() {
    ready = true;
    postMessage({type: 'ready'});
    waiting.forEach(handle);
    waiting = [];
  },
};
importScripts('morvanta-tracker.js');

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
    if (grey.length > bufferSize) {
      if (buffer) _free(buffer);
      buffer = _malloc(grey.length);
      bufferSize = grey.length;
    }
    HEAPU8.set(grey, buffer);
    var started = performance.now();
    var answer = text(_morvanta_worker_track(buffer, m.width, m.height, m.index, m.seconds,
                                             m.zoom || 1));
    postMessage({type: 'answer', index: m.index, answer: answer, grey: m.grey,
                 ms: performance.now() - started}, [m.grey]);
  }
}

onmessage = function(event) {
  if (ready) {
    handle(event.data);
  } else {
    waiting.push(event.data);
  }
};
