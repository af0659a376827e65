// The page's side of the app's platform, run before the program starts (emscripten's pre-js).
//
// The preferences live in the browser's storage: /persist is the site's IndexedDB, read back
// into the page's file system before main runs (WebStorage.h). Everything else the app writes
// (photos, the share copy) lives in /session, in memory, for the visit only.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
    FS.mkdir('/persist');
    FS.mkdir('/session');
    var storage = Module.morvantaStorage = {ok : false, problem : '', busy : false, again : false};
    try {
        if (typeof indexedDB === 'undefined' || !indexedDB) {
            throw new Error('IndexedDB is not available');
        }
        FS.mount(IDBFS, {}, '/persist');
    } catch (e) {
        storage.problem = String((e && e.message) || e);
        return;
    }
    addRunDependency('morvanta-storage');
    FS.syncfs(true, function(error) {
        if (error) {
            storage.problem = 'the stored preferences could not be read (' + error + ')';
        } else {
            storage.ok = true;
        }
        removeRunDependency('morvanta-storage');
    });
});
