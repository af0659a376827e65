// Programs of the web build run under node with the process's own environment (the build's
// folders, the XDG folders, TMPDIR), as the native programs do.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
    for (var name in process.env) {
        ENV[name] = process.env[name];
    }
});
