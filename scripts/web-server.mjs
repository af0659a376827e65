// A static file server for the web site, for testing on this machine: it listens on 127.0.0.1
// only, serves the files of one folder (nothing outside it: no "..", no links out of it) with
// their content types, and compresses them with gzip when the browser accepts it, as a static
// host does. Nothing else: no uploads, no listings.
//   node scripts/web-server.mjs --root DIR [--port N] [--quiet]
// Prints "serving DIR at http://127.0.0.1:PORT/" once listening (port 0: any free port).
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
  '.pdf': 'application/pdf',
  '.ttf': 'font/ttf',
  '.y4m': 'application/octet-stream',
};
const COMPRESSED = new Set(['.html', '.js', '.mjs', '.css', '.json', '.webmanifest', '.wasm', '.data']);

function usage(message) {
  if (message) console.error(`web-server: ${message}`);
  console.error('usage: node scripts/web-server.mjs --root DIR [--port N] [--quiet]');
  process.exit(2);
}

const args = process.argv.slice(2);
let root = '';
let port = 8080;
let quiet = false;
for (let i = 0; i < args.length; ++i) {
  if (args[i] === '--root' && i + 1 < args.length) root = args[++i];
  else if (args[i] === '--port' && i + 1 < args.length) port = Number(args[++i]);
  else if (args[i] === '--quiet') quiet = true;
  else if (args[i] === '--help') usage();
  else usage(`unknown option '${args[i]}'`);
}
if (!root) usage('--root DIR is needed');
if (!Number.isInteger(port) || port < 0 || port > 65535) usage('--port takes a number from 0 to 65535');
let rootReal;
try {
  rootReal = fs.realpathSync(root);
  if (!fs.statSync(rootReal).isDirectory()) usage(`${root} is not a folder`);
} catch (e) {
  usage(`cannot serve ${root}: ${e.message}`);
}

// The file a request names, or null when it names nothing inside the folder.
function fileFor(urlPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(urlPath.split('?')[0]);
  } catch (e) {
    return null;
  }
  if (decoded.includes('\0')) return null;
  let file = path.join(rootReal, path.normalize(decoded));
  try {
    if (fs.statSync(file).isDirectory()) file = path.join(file, 'index.html');
    const real = fs.realpathSync(file);
    if (real !== rootReal && !real.startsWith(rootReal + path.sep)) return null;
    return fs.statSync(real).isFile() ? real : null;
  } catch (e) {
    return null;
  }
}

const server = http.createServer((request, response) => {
  const done = (status) => {
    if (!quiet) console.log(`${status} ${request.method} ${request.url}`);
  };
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    response.writeHead(405, {'Allow': 'GET, HEAD'});
    response.end();
    return done(405);
  }
  const file = fileFor(request.url);
  if (!file) {
    response.writeHead(404, {'Content-Type': 'text/plain; charset=utf-8'});
    response.end('not found\n');
    return done(404);
  }
  const ext = path.extname(file).toLowerCase();
  // A validator, as static hosts give: a second fetch of an unchanged file (the service worker's
  // copy of what the page just loaded) is answered "not modified", without the file again.
  const stat = fs.statSync(file);
  const etag = `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}"`;
  if (request.headers['if-none-match'] === etag) {
    response.writeHead(304, {'ETag': etag, 'Cache-Control': 'no-cache'});
    response.end();
    return done(304);
  }
  const headers = {
    'ETag': etag,
    'Content-Type': TYPES[ext] || 'application/octet-stream',
    'Cache-Control': 'no-cache',
    'X-Content-Type-Options': 'nosniff',
  };
  const gzip = COMPRESSED.has(ext) && /\bgzip\b/.test(request.headers['accept-encoding'] || '');
  if (gzip) {
    headers['Content-Encoding'] = 'gzip';
    headers['Vary'] = 'Accept-Encoding';
  }
  response.writeHead(200, headers);
  if (request.method === 'HEAD') {
    response.end();
    return done(200);
  }
  const stream = fs.createReadStream(file);
  stream.on('error', () => response.destroy());
  (gzip ? stream.pipe(zlib.createGzip({level: 6})) : stream).pipe(response);
  done(200);
});
server.on('error', (e) => {
  console.error(`web-server: cannot listen on 127.0.0.1:${port}: ${e.message}`);
  process.exit(1);
});
server.listen(port, '127.0.0.1', () => {
  console.log(`serving ${rootReal} at http://127.0.0.1:${server.address().port}/`);
});
