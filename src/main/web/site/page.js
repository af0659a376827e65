// The page's script: the loading screen's progress while the app's files download, the app's
// own states (drawing, closed, failed), and the service worker that keeps the site for offline
// visits. The app itself is morvanta.js (the program) with morvanta.data (its files).
(function() {
  'use strict';
  var loader = document.getElementById('loader');
  var progress = document.getElementById('progress');
  var statusText = document.getElementById('status');
  var show = function(id) {
    ['loader', 'closed', 'failed'].forEach(function(name) {
      document.getElementById(name).hidden = name !== id;
    });
  };
  var fraction = 0;
  var setFraction = function(f) {
    fraction = Math.max(fraction, Math.min(1, f));
    progress.style.width = Math.round(fraction * 100) + '%';
  };

  // Tests may have put hooks on Module before this script ran.
  window.Module = Object.assign(window.Module || {}, {
    canvas: document.getElementById('canvas'),
    // Emscripten reports the download of the app's files as "Downloading data... (done/total)".
    setStatus: function(text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
      if (m && Number(m[2]) > 0) {
        setFraction(0.9 * Number(m[1]) / Number(m[2]));
        statusText.textContent = 'Loading the dinosaurs\u2026 ' + Math.round(fraction * 100) + ' %';
      } else if (text === '') {
        setFraction(0.95);
        statusText.textContent = 'Waking the dinosaurs\u2026';
      }
    },
    onMorvantaState: function(state, sentence) {
      if (state === 'drawing') {
        setFraction(1);
        loader.hidden = true;
        window.morvantaFirstFrame = performance.now();
      } else if (state === 'closed') {
        show('closed');
      } else if (state === 'failed') {
        document.getElementById('reason').textContent = sentence;
        show('failed');
      }
    },
    print: function(text) { console.log(text); },
    printErr: function(text) { console.warn(text); },
  });
  document.getElementById('again').addEventListener('click', function() {
    location.reload();
  });
  window.addEventListener('error', function(event) {
    if (loader.hidden) return;
    document.getElementById('reason').textContent =
        'Something went wrong while loading: ' + (event.message || 'unknown error') +
        '. Reload the page to try again.';
    show('failed');
  });
  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').catch(function(error) {
      console.info('Morvanta Dino AR: no offline copy (' + error + ')');
    });
  }
})();
