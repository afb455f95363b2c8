// Draws the generated map from media/data and media/textures/states into a PNG, the way
// the scene shows it from above (north up): each state's triangles textured with its
// picture and tinted by the leading party. For looking at the data, not for the build.
//   node preview.mjs [--out /tmp/preview.png] [--width 2000] [--wire]
//                    [--region left,bottom,right,top]   (map units)
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { PNG } from 'pngjs';

const HERE = path.dirname(fileURLToPath(import.meta.url));
const MEDIA = path.resolve(HERE, '..', '..', 'media');

const args = process.argv.slice(2);
const opt = (name, def) => {
  const i = args.indexOf('--' + name);
  return i >= 0 ? args[i + 1] : def;
};
const OUT = opt('out', '/tmp/preview.png');
const WIDTH = Number(opt('width', 2000));
const WIRE = args.includes('--wire');

const attrs = (s) => Object.fromEntries([...s.matchAll(/(\w+)="([^"]*)"/g)].map((m) => [m[1], m[2]]));

function readGeometry() {
  const xml = fs.readFileSync(path.join(MEDIA, 'data', 'VotescapePoint.xml'), 'utf8');
  const states = [];
  let cur = null;
  for (const m of xml.matchAll(/<(\w+)([^>]*?)\/?>/g)) {
    const [tag, rest] = [m[1], m[2]];
    const a = attrs(rest);
    if (tag === 'VotescapePoints') continue;
    if (tag === 'point') cur.points.push([+a.x, +a.y]);
    else if (tag === 'tex_point') cur.tex.push([+a.x, +a.y]);
    else if (tag === 'triangle') cur.tris.push([+a.first, +a.second, +a.third]);
    else if (tag === 'tex_detail') { cur.w = +a.width; cur.h = +a.height; }
    else if (a.name !== undefined) states.push(cur = { name: a.name, points: [], tex: [], tris: [] });
  }
  return states;
}

function readPoll() {
  const xml = fs.readFileSync(path.join(MEDIA, 'data', 'Votescape.xml'), 'utf8');
  const poll = {};
  for (const m of xml.matchAll(/<state([^>]*)\/>/g)) {
    const a = attrs(m[1]);
    poll[a.name] = [+a.republican, +a.democrat];
  }
  return poll;
}

const TINT = { Red: [0.86, 0.13, 0.11], Purple: [0.58, 0.22, 0.74], Blue: [0.13, 0.32, 0.90] };

function main() {
  const states = readGeometry();
  const poll = readPoll();
  let region = opt('region', null);
  if (region) region = region.split(',').map(Number);
  else {
    region = [Infinity, Infinity, -Infinity, -Infinity];
    for (const s of states) for (const [x, y] of s.points) {
      region = [Math.min(region[0], x), Math.min(region[1], y), Math.max(region[2], x), Math.max(region[3], y)];
    }
  }
  const [L, B, R, T] = region;
  const scale = WIDTH / (R - L);
  const W = WIDTH, H = Math.ceil((T - B) * scale);
  const img = new PNG({ width: W, height: H });
  img.data.fill(0);
  for (let i = 3; i < img.data.length; i += 4) img.data[i] = 255;
  const toScreen = ([x, y]) => [(x - L) * scale, (T - y) * scale];

  for (const s of states) {
    const [r, d] = poll[s.name] || [0, 0];
    const tint = TINT[r > d ? 'Red' : r === d ? 'Purple' : 'Blue'];
    const tex = PNG.sync.read(fs.readFileSync(path.join(MEDIA, 'textures', 'states', s.name.replace(/ /g, '_') + '.png')));
    if (tex.width !== s.w || tex.height !== s.h) console.warn(`${s.name}: texture ${tex.width}x${tex.height}, tex_detail ${s.w}x${s.h}`);
    const sample = (u, v) => {
      const x = Math.min(tex.width - 1, Math.max(0, Math.floor(u))), y = Math.min(tex.height - 1, Math.max(0, Math.floor(v)));
      return tex.data[(y * tex.width + x) * 4];
    };
    for (const [a, b, c] of s.tris) {
      const P = [a, b, c].map((i) => toScreen(s.points[i]));
      const U = [a, b, c].map((i) => s.tex[i]);
      const x0 = Math.max(0, Math.floor(Math.min(P[0][0], P[1][0], P[2][0])));
      const x1 = Math.min(W - 1, Math.ceil(Math.max(P[0][0], P[1][0], P[2][0])));
      const y0 = Math.max(0, Math.floor(Math.min(P[0][1], P[1][1], P[2][1])));
      const y1 = Math.min(H - 1, Math.ceil(Math.max(P[0][1], P[1][1], P[2][1])));
      const den = (P[1][1] - P[2][1]) * (P[0][0] - P[2][0]) + (P[2][0] - P[1][0]) * (P[0][1] - P[2][1]);
      if (!den) continue;
      for (let y = y0; y <= y1; ++y) {
        for (let x = x0; x <= x1; ++x) {
          const px = x + 0.5, py = y + 0.5;
          const w0 = ((P[1][1] - P[2][1]) * (px - P[2][0]) + (P[2][0] - P[1][0]) * (py - P[2][1])) / den;
          const w1 = ((P[2][1] - P[0][1]) * (px - P[2][0]) + (P[0][0] - P[2][0]) * (py - P[2][1])) / den;
          const w2 = 1 - w0 - w1;
          if (w0 < 0 || w1 < 0 || w2 < 0) continue;
          const g = sample(w0 * U[0][0] + w1 * U[1][0] + w2 * U[2][0], w0 * U[0][1] + w1 * U[1][1] + w2 * U[2][1]) / 255;
          const o = (y * W + x) * 4;
          for (let k = 0; k < 3; ++k) img.data[o + k] = Math.round(255 * g * tint[k]);
        }
      }
      if (WIRE) {
        for (let e = 0; e < 3; ++e) {
          const [p, q] = [P[e], P[(e + 1) % 3]];
          const n = Math.ceil(Math.hypot(q[0] - p[0], q[1] - p[1])) + 1;
          for (let k = 0; k <= n; ++k) {
            const x = Math.floor(p[0] + (q[0] - p[0]) * k / n), y = Math.floor(p[1] + (q[1] - p[1]) * k / n);
            if (x >= 0 && y >= 0 && x < W && y < H) img.data.fill(255, (y * W + x) * 4, (y * W + x) * 4 + 3);
          }
        }
      }
    }
  }
  fs.writeFileSync(OUT, PNG.sync.write(img));
  console.log(`${OUT}: ${W}x${H}`);
}

main();
