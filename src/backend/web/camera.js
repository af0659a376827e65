// The page's camera for the app (PageCameraSource.h is its C++ side), run before the program
// starts (emscripten's pre-js). The rear camera where there is one, else the first; a picture near
// 640 x 480 for tracking; each new video frame, while the tracker on its Web Worker is free, is
// drawn at tracking size (cropped about its centre for the digital zoom), turned grey and handed
// to the worker without copying (its buffer is transferred); its colour picture is kept until the
// worker's answer for that frame arrives, and the newest answered frame is what the app takes.
// So the app always draws a pose with the picture it was found in, and the page never waits for
// the tracker.
(function() {
  'use strict';
  var TRACKING_SIDE = 640;  // the longer side of the pictures tracked
  var SENTENCES = {
    unsupported: 'This browser gives the app no camera. Open the app in the phone\'s own browser.',
    insecure: 'The camera works only on a secure page (https). Open the app\'s https address.',
    denied: 'The camera is not allowed. Allow it for this page in the browser\'s settings, then ' +
            'come back.',
    none: 'This device has no camera the app can use.',
    busy: 'The camera is busy in another app. Close that app, then come back.',
    ended: 'The camera stopped. Come back to the app to start it again.',
    failed: 'The camera could not start.',
  };
  var cam = {
    problem: '', label: '', width: 0, height: 0,
    opened: false, running: false, stream: null, track: null, video: null,
    canvas: null, context: null, worker: null, workerReady: false, inFlight: 0,
    index: 0, pending: new Map(), answered: null, taken: -1,
    zoom: 1, deviceZoom: null, spare: [], targets: [], options: null,
    // How the last frames went, for the site's benchmark and tests.
    stats: {sent: 0, answered: 0, latencies: [], trackMs: []},
  };

  function fail(kind, detail) {
    cam.problem = SENTENCES[kind] || SENTENCES.failed;
    cam.running = false;
    console.warn('Morvanta Dino AR: camera: ' + kind + (detail ? ' (' + detail + ')' : ''));
  }

  function kindOf(error) {
    var name = error && error.name;
    if (name === 'NotAllowedError' || name === 'SecurityError') return 'denied';
    if (name === 'NotFoundError' || name === 'OverconstrainedError') return 'none';
    if (name === 'NotReadableError' || name === 'AbortError' || name === 'TrackStartError') {
      return 'busy';
    }
    return 'failed';
  }

  function startWorker() {
    if (cam.worker) return;
    cam.worker = new Worker('tracker-worker.js');
    cam.worker.onmessage = function(event) {
      var m = event.data;
      if (m.type === 'ready') {
        cam.workerReady = true;
      } else if (m.type === 'error') {
        console.warn('Morvanta Dino AR: tracker: ' + m.text);
      } else if (m.type === 'answer') {
        cam.inFlight = Math.max(0, cam.inFlight - 1);
        if (m.grey) cam.spare.push(m.grey);
        var kept = cam.pending.get(m.index);
        cam.pending.forEach(function(value, key) {
          if (key <= m.index) cam.pending.delete(key);
        });
        if (kept) {
          cam.answered = {index: m.index, width: kept.width, height: kept.height,
                          rgba: kept.rgba, answer: m.answer};
          cam.stats.answered++;
          cam.stats.latencies.push(performance.now() - kept.taken);
          cam.stats.trackMs.push(m.ms || 0);
          if (cam.stats.latencies.length > 600) cam.stats.latencies.shift();
          if (cam.stats.trackMs.length > 600) cam.stats.trackMs.shift();
        }
      }
    };
    cam.worker.onerror = function(event) {
      console.warn('Morvanta Dino AR: the tracker stopped: ' + (event.message || 'unknown'));
    };
    cam.targets.forEach(function(t) {
      cam.worker.postMessage({type: 'target', label: t.label, bytes: t.bytes});
    });
    if (cam.options) cam.worker.postMessage({type: 'options', options: cam.options});
  }

  function trackingSize(w, h) {
    var scale = Math.min(1, TRACKING_SIDE / Math.max(w, h));
    return {width: Math.max(32, Math.round(w * scale)), height: Math.max(32, Math.round(h * scale))};
  }

  // One new video frame: tracked when the worker is free, else left (the next one will be).
  function capture() {
    if (!cam.running || !cam.video) return;
    var video = cam.video;
    if (cam.workerReady && cam.inFlight === 0 && video.videoWidth > 0) {
      var size = trackingSize(video.videoWidth, video.videoHeight);
      if (cam.canvas.width !== size.width || cam.canvas.height !== size.height) {
        cam.canvas.width = size.width;
        cam.canvas.height = size.height;
      }
      cam.width = size.width;
      cam.height = size.height;
      var digital = cam.deviceZoom ? 1 : cam.zoom;
      var sw = video.videoWidth / digital, sh = video.videoHeight / digital;
      cam.context.drawImage(video, (video.videoWidth - sw) / 2, (video.videoHeight - sh) / 2, sw, sh,
                            0, 0, size.width, size.height);
      var rgba = cam.context.getImageData(0, 0, size.width, size.height).data;
      var n = size.width * size.height;
      var grey = null;
      while (cam.spare.length && !grey) {
        var b = cam.spare.pop();
        if (b.byteLength === n) grey = new Uint8Array(b);
      }
      grey = grey || new Uint8Array(n);
      for (var i = 0, j = 0; i < n; ++i, j += 4) {
        grey[i] = (rgba[j] * 77 + rgba[j + 1] * 150 + rgba[j + 2] * 29) >> 8;
      }
      var index = cam.index++;
      var taken = performance.now();
      cam.pending.set(index, {width: size.width, height: size.height, rgba: rgba, taken: taken});
      cam.inFlight++;
      cam.stats.sent++;
      cam.worker.postMessage({type: 'frame', index: index, seconds: taken / 1000,
                              width: size.width, height: size.height, grey: grey.buffer,
                              zoom: cam.zoom}, [grey.buffer]);
    }
    schedule();
  }

  function schedule() {
    if (!cam.running) return;
    if (cam.video.requestVideoFrameCallback) {
      cam.video.requestVideoFrameCallback(capture);
    } else {
      requestAnimationFrame(capture);
    }
  }

  cam.open = function() {
    if (cam.opened) return 1;
    cam.problem = '';
    if (!window.isSecureContext) {
      fail('insecure');
      return 0;
    }
    if (!navigator.mediaDevices || !navigator.mediaDevices.getUserMedia) {
      fail('unsupported');
      return 0;
    }
    cam.opened = true;
    startWorker();
    if (!cam.canvas) {
      cam.canvas = document.createElement('canvas');
      cam.context = cam.canvas.getContext('2d', {willReadFrequently: true});
    }
    navigator.mediaDevices.getUserMedia({
      audio: false,
      // No size asked for: a browser asked for a shape crops the picture to it (a portrait
      // phone's picture to a square); the picture is scaled to tracking size here instead.
      video: {facingMode: {ideal: 'environment'}},
    }).then(function(stream) {
      if (!cam.opened) {
        stream.getTracks().forEach(function(t) { t.stop(); });
        return;
      }
      cam.stream = stream;
      cam.track = stream.getVideoTracks()[0] || null;
      cam.label = (cam.track && cam.track.label) || '';
      if (cam.track) {
        cam.track.addEventListener('ended', function() {
          if (cam.opened) fail('ended');
        });
        var caps = cam.track.getCapabilities ? cam.track.getCapabilities() : {};
        cam.deviceZoom = caps.zoom && caps.zoom.max > caps.zoom.min ? caps.zoom : null;
      }
      var video = cam.video || document.createElement('video');
      video.muted = true;
      video.playsInline = true;
      video.setAttribute('playsinline', '');
      video.srcObject = stream;
      cam.video = video;
      return video.play().then(function() {
        cam.running = true;
        schedule();
      });
    }).catch(function(error) {
      if (cam.opened) fail(kindOf(error), error && error.message);
    });
    return 1;
  };

  cam.close = function() {
    cam.opened = false;
    cam.running = false;
    if (cam.stream) cam.stream.getTracks().forEach(function(t) { t.stop(); });
    cam.stream = null;
    cam.track = null;
    if (cam.video) cam.video.srcObject = null;
    cam.pending.clear();
    cam.answered = null;
    cam.inFlight = 0;
    cam.problem = '';
  };

  cam.newest = function(after) {
    var f = cam.answered;
    return f && f.index > after ? f : null;
  };
  cam.take = function() {
    var f = cam.answered;
    cam.taken = f.index;
    return f;
  };

  // A camera's own zoom, in its units proportional to the focal length, up to 4 times; else the
  // digital zoom.
  cam.maxZoom = function() {
    if (cam.deviceZoom) return Math.min(4, cam.deviceZoom.max / Math.max(cam.deviceZoom.min, 1e-6));
    return 4;
  };
  cam.setZoom = function(zoom) {
    zoom = Math.max(1, Math.min(cam.maxZoom(), zoom));
    if (cam.deviceZoom && cam.track) {
      var value = Math.min(cam.deviceZoom.max, cam.deviceZoom.min * zoom);
      cam.track.applyConstraints({advanced: [{zoom: value}]}).catch(function() {});
    }
    cam.zoom = zoom;
    return zoom;
  };

  cam.sendTarget = function(label, bytes) {
    cam.targets.push({label: label, bytes: bytes});
    if (cam.worker) cam.worker.postMessage({type: 'target', label: label, bytes: bytes});
  };
  // The site's benchmark compares the page with the tracker idle (?tracker=off: frames go to the
  // worker and come back untracked) and the smoothing's lag (?smoothing=off).
  var query = new URLSearchParams(location.search);
  cam.sendOptions = function(options) {
    options = Object.assign({}, options);
    if (query.get('tracker') === 'off') options.running = false;
    if (query.get('smoothing') === 'off') options.jitter = false;
    cam.options = options;
    if (cam.worker) cam.worker.postMessage({type: 'options', options: options});
  };

  Module.morvantaCamera = cam;
})();
