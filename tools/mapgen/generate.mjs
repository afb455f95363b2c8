// Generates the map resources of Votescape from the Census state boundaries in us-atlas:
//   media/data/VotescapePoint.xml   geometry document (points, triangles, texture points)
//   media/data/Votescape.xml        poll document (2024 results, see results2024.mjs)
//   media/textures/states/*.png     one light grey texture per state
//   media/materials/states.material the Red/Purple/Blue materials of every state
// Run: npm ci && node generate.mjs   (from tools/mapgen)
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';
import * as topojson from 'topojson-client';
import earcut from 'earcut';
import { PNG } from 'pngjs';
import { geoAlbersUsa } from 'd3-geo';
import { capHeightPerSize, textWidth, renderText } from './lettering.mjs';
import { ELECTION, source, RESULTS } from './results2024.mjs';

const require = createRequire(import.meta.url);
const cdt2d = require('cdt2d');

const HERE = path.dirname(fileURLToPath(import.meta.url));
const ROOT = path.resolve(HERE, '..', '..');
const MEDIA = path.join(ROOT, 'media');

// The camera the map is made for: 45 degrees of vertical field of view, an overview from
// 1500 units above the home state and close-ups from 350 to 450 units.
const FOV_HALF_TAN = Math.tan(Math.PI / 8);
const OVERVIEW_HEIGHT = 1500;
const CLOSE_UP_HEIGHT = 350;
// Map units: the scale is the largest at which the overview from any state's centre shows the
// whole map, Alaska and Hawaii included, on a 4:3 screen (wider screens show more), with this
// share of the picture's half-width and half-height left free at the edges. y grows northwards;
// the map starts MAP_PAD units from the origin.
const OVERVIEW_MARGIN = 0.06;
const MAP_PAD = 8;
// Outlines are simplified to within this many map units before they are rounded to whole
// units (shared borders once, so neighbours keep one border): removing points a close-up
// cannot show leaves longer straight edges instead of a staircase of unit steps.
const SIMPLIFY_TOLERANCE = 0.35;
// Spacing of the interior lattice and the longest outline edge, in map units. Keeps
// every triangle short-edged (cheap for software rasterisers).
const SPACING = Number(process.env.MAPGEN_SPACING || 12);
// Islands smaller than this many square map units (a unit is several kilometres a side)
// are left out.
const MIN_RING_AREA = 1.5;
// Textures: one density (texels per map unit) for every state, so that every close-up is
// equally sharp: the highest up to one texel per screen pixel of a close-up from 350 units at
// 1920x1080 (TEX_DENSITY_MAX) that keeps all state textures, with their mipmaps, within
// TEX_BUDGET bytes once loaded (one byte a texel). A state whose long side would have fewer
// than TEX_SMALL texels gets that many (up to TEX_SMALL_DENSITY_MAX a unit), so small states
// are sharp at little cost; no side exceeds TEX_MAX. A margin keeps the outline off the edge.
const TEX_BUDGET = Number(process.env.MAPGEN_TEXTURE_BUDGET || 16 * 1024 * 1024);
const TEX_DENSITY_MAX = 1080 / (2 * CLOSE_UP_HEIGHT * FOV_HALF_TAN);
const TEX_SMALL = 256;
const TEX_SMALL_DENSITY_MAX = 32;
const TEX_MAX = 2048;
const TEX_PAD = 3;
// Half the width in map units of the line along the outline: each state draws its own half,
// so neighbours together draw one line on their shared border. Width of the graticule's lines.
const LINE_HALF_WIDTH = 0.3;
const GRID_WIDTH = 0.2;
// Name sizes: capital heights in map units, from NAME_CAP_MIN up in steps of 15%, at most
// NAME_CAP_MAX (about 40 pixels of a close-up at 1920x1080), and no wider than NAME_MAX_WIDTH.
const NAME_CAP_MIN = 1.6;
const NAME_CAP_MAX = 11;
const NAME_MAX_WIDTH = 220;
// Half the map a close-up shows around a state's centre on a 4:3 screen, less a margin.
const CLOSE_UP_HALF_WIDTH = 185;
const CLOSE_UP_HALF_HEIGHT = 130;
// Labels shorter than the name, where the name would be too small to read.
// The smallest states carry their postal abbreviation, as printed maps do.
const LABELS = { 'District of Columbia': 'DC', 'Rhode Island': 'RI', Delaware: 'DE' };

// The projection us-atlas used for its pre-projected file, for the graticule.
const albers = geoAlbersUsa().scale(1300).translate([487.5, 305]);

function readTopology() {
  const file = require.resolve('us-atlas/states-albers-10m.json');
  return JSON.parse(fs.readFileSync(file, 'utf8'));
}

function signedArea(ring) {
  let a = 0;
  for (let i = 0, j = ring.length - 1; i < ring.length; j = i++) {
    a += (ring[j][0] - ring[i][0]) * (ring[j][1] + ring[i][1]);
  }
  return a / 2;
}

// Drops the closing point, repeated points and back-and-forth spikes that rounding makes.
function cleanRing(ring) {
  let pts = ring.slice();
  if (pts.length > 1 && pts[0][0] === pts[pts.length - 1][0] && pts[0][1] === pts[pts.length - 1][1]) pts.pop();
  let changed = true;
  while (changed && pts.length >= 3) {
    changed = false;
    const out = [];
    for (let i = 0; i < pts.length; ++i) {
      const p = pts[i];
      const prev = out.length ? out[out.length - 1] : pts[pts.length - 1];
      if (prev[0] === p[0] && prev[1] === p[1]) { changed = true; continue; }
      out.push(p);
    }
    pts = out;
    const kept = [];
    for (let i = 0; i < pts.length; ++i) {
      const a = pts[(i + pts.length - 1) % pts.length], b = pts[i], c = pts[(i + 1) % pts.length];
      const cross = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
      const dot = (b[0] - a[0]) * (c[0] - b[0]) + (b[1] - a[1]) * (c[1] - b[1]);
      if (cross === 0 && dot <= 0) { changed = true; continue; } // spike: a, b, a
      kept.push(b);
    }
    pts = kept;
  }
  return pts;
}

const orient = (a, b, c) => Math.sign((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));

const onSegment = (p, a, b) => orient(a, b, p) === 0 &&
  Math.min(a[0], b[0]) <= p[0] && p[0] <= Math.max(a[0], b[0]) && Math.min(a[1], b[1]) <= p[1] && p[1] <= Math.max(a[1], b[1]);
const same = (p, q) => p[0] === q[0] && p[1] === q[1];

// Rounding to whole units can make two edges of a state's outline cross or touch where the
// outline comes within a unit of itself (a river's loops); the triangulation needs edges that
// meet only at their shared ends. Drops the offending vertex (the one lying on the other edge,
// or the inner end of a crossing edge) until no such pair is left: a shift of about a unit
// in that spot.
function uncross(rings) {
  for (let round = 0; round < 500; ++round) {
    let drop = null;
    const segs = [];
    rings.forEach((r, ri) => r.forEach((p, i) => segs.push([ri, i, (i + 1) % r.length])));
    const pt = (ri, i) => rings[ri][i];
    for (let x = 0; x < segs.length && !drop; ++x) {
      const [ri, i, i2] = segs[x];
      const a = pt(ri, i), b = pt(ri, i2);
      for (let y = x + 1; y < segs.length; ++y) {
        const [rj, j, j2] = segs[y];
        const c = pt(rj, j), d = pt(rj, j2);
        if (same(a, c) || same(a, d) || same(b, c) || same(b, d)) continue;
        if (onSegment(c, a, b)) { drop = [rj, j]; break; }
        if (onSegment(d, a, b)) { drop = [rj, j2]; break; }
        if (onSegment(a, c, d)) { drop = [ri, i]; break; }
        if (onSegment(b, c, d)) { drop = [ri, i2]; break; }
        if (orient(a, b, c) * orient(a, b, d) < 0 && orient(c, d, a) * orient(c, d, b) < 0) { drop = [ri, i2]; break; }
      }
    }
    if (!drop) return rings;
    const [ri, i] = drop;
    const ring = rings[ri];
    ring.splice(i, 1);
    const cleaned = ring.length >= 3 ? cleanRing(ring) : [];
    ring.length = 0;
    ring.push(...(cleaned.length >= 3 ? cleaned : []));
    // An emptied ring drops out of the edge list.
    if (!ring.length) rings = rings.filter((r) => r.length);
  }
  return rings;
}

function densify(ring, maxLen) {
  const out = [];
  for (let i = 0; i < ring.length; ++i) {
    const a = ring[i], b = ring[(i + 1) % ring.length];
    out.push(a);
    const len = Math.hypot(b[0] - a[0], b[1] - a[1]);
    const n = Math.ceil(len / maxLen);
    for (let k = 1; k < n; ++k) {
      out.push([Math.round(a[0] + (b[0] - a[0]) * k / n), Math.round(a[1] + (b[1] - a[1]) * k / n)]);
    }
  }
  return cleanRing(out);
}

function insideEvenOdd(rings, x, y) {
  let inside = false;
  for (const ring of rings) {
    for (let i = 0, j = ring.length - 1; i < ring.length; j = i++) {
      const [xi, yi] = ring[i], [xj, yj] = ring[j];
      if ((yi > y) !== (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
  }
  return inside;
}

function distToSegment(px, py, a, b) {
  const dx = b[0] - a[0], dy = b[1] - a[1];
  const l2 = dx * dx + dy * dy;
  let t = l2 ? ((px - a[0]) * dx + (py - a[1]) * dy) / l2 : 0;
  t = Math.max(0, Math.min(1, t));
  return Math.hypot(px - (a[0] + t * dx), py - (a[1] + t * dy));
}

function minDistToRings(rings, x, y, limit) {
  let best = Infinity;
  for (const ring of rings) {
    for (let i = 0, j = ring.length - 1; i < ring.length; j = i++) {
      const a = ring[j], b = ring[i];
      // Cheap box test before the exact distance.
      if (Math.min(a[0], b[0]) - x > limit || x - Math.max(a[0], b[0]) > limit ||
          Math.min(a[1], b[1]) - y > limit || y - Math.max(a[1], b[1]) > limit) continue;
      best = Math.min(best, distToSegment(x, y, a, b));
    }
  }
  return best;
}

// Hexagonal lattice points inside the state, kept clear of the outline.
function latticePoints(rings, bbox, spacing) {
  const pts = [];
  const rowH = spacing * Math.sqrt(3) / 2;
  const [x0, y0, x1, y1] = bbox;
  // Anchor the lattice on the map grid so neighbouring states look alike.
  const jStart = Math.floor(y0 / rowH), jEnd = Math.ceil(y1 / rowH);
  for (let j = jStart; j <= jEnd; ++j) {
    const y = Math.round(j * rowH);
    const off = (j & 1) ? spacing / 2 : 0;
    const iStart = Math.floor((x0 - off) / spacing), iEnd = Math.ceil((x1 - off) / spacing);
    for (let i = iStart; i <= iEnd; ++i) {
      const x = Math.round(i * spacing + off);
      if (!insideEvenOdd(rings, x, y)) continue;
      if (minDistToRings(rings, x, y, spacing) < spacing * 0.55) continue;
      pts.push([x, y]);
    }
  }
  return pts;
}

function triangleArea2(p, a, b, c) {
  return (p[b][0] - p[a][0]) * (p[c][1] - p[a][1]) - (p[b][1] - p[a][1]) * (p[c][0] - p[a][0]);
}

// Constrained Delaunay triangulation of the outline rings plus the interior lattice;
// falls back to earcut per polygon when the outline is not clean enough for it.
function triangulate(name, polygons, spacing) {
  const rings = polygons.flat();
  const points = [];
  const index = new Map();
  const vertex = (p) => {
    const key = p[0] + ',' + p[1];
    let i = index.get(key);
    if (i === undefined) { i = points.length; points.push(p); index.set(key, i); }
    return i;
  };
  const edges = [];
  for (const ring of rings) {
    const ids = ring.map(vertex);
    for (let i = 0; i < ids.length; ++i) {
      const a = ids[i], b = ids[(i + 1) % ids.length];
      if (a !== b) edges.push([a, b]);
    }
  }
  let bbox = [Infinity, Infinity, -Infinity, -Infinity];
  for (const p of points) {
    bbox = [Math.min(bbox[0], p[0]), Math.min(bbox[1], p[1]), Math.max(bbox[2], p[0]), Math.max(bbox[3], p[1])];
  }
  for (const p of latticePoints(rings, bbox, spacing)) vertex(p);

  const expected = polygons.reduce((s, poly) =>
    s + Math.abs(signedArea(poly[0])) - poly.slice(1).reduce((h, r) => h + Math.abs(signedArea(r)), 0), 0);

  let tris = [];
  try {
    tris = cdt2d(points, edges, { exterior: false });
  } catch (e) {
    tris = [];
  }
  tris = tris.map(([a, b, c]) => (triangleArea2(points, a, b, c) < 0 ? [a, c, b] : [a, b, c]))
    .filter(([a, b, c]) => triangleArea2(points, a, b, c) > 0);
  const got = tris.reduce((s, [a, b, c]) => s + triangleArea2(points, a, b, c) / 2, 0);
  if (Math.abs(got - expected) <= expected * 0.002) return { points, tris, method: 'cdt' };
  // Fallback: earcut each polygon on its own outline (no interior points).
  console.warn(`${name}: constrained triangulation covered ${got.toFixed(0)} of ${expected.toFixed(0)}; using earcut`);
  const outPts = [];
  const outTris = [];
  for (const poly of polygons) {
    const flat = [];
    const holes = [];
    for (const ring of poly) {
      if (flat.length) holes.push(flat.length / 2);
      for (const p of ring) flat.push(p[0], p[1]);
    }
    const base = outPts.length;
    for (let i = 0; i < flat.length; i += 2) outPts.push([flat[i], flat[i + 1]]);
    const t = earcut(flat, holes);
    for (let i = 0; i < t.length; i += 3) {
      let [a, b, c] = [base + t[i], base + t[i + 1], base + t[i + 2]];
      if (triangleArea2(outPts, a, b, c) < 0) [b, c] = [c, b];
      if (triangleArea2(outPts, a, b, c) > 0) outTris.push([a, b, c]);
    }
  }
  return { points: outPts, tris: outTris, method: 'earcut' };
}

// ---------------------------------------------------------------- textures

function extent(points) {
  let left = Infinity, right = -Infinity, bottom = Infinity, top = -Infinity;
  for (const [x, y] of points) {
    left = Math.min(left, x); right = Math.max(right, x);
    bottom = Math.min(bottom, y); top = Math.max(top, y);
  }
  return { left, right, bottom, top, w: right - left, h: top - bottom };
}

function textureLayout(points, density) {
  const { left, top, w, h } = extent(points);
  const long = Math.max(w, h, 1);
  const k = Math.min(TEX_SMALL_DENSITY_MAX, (TEX_MAX - 2 * TEX_PAD) / long,
    Math.max(density, (TEX_SMALL - 2 * TEX_PAD) / long));
  const roundUp4 = (v) => Math.min(TEX_MAX, Math.max(16, Math.ceil(v / 4) * 4));
  return {
    left, top, k,
    width: roundUp4(w * k + 2 * TEX_PAD),
    height: roundUp4(h * k + 2 * TEX_PAD),
    toPixel: (x, y) => [TEX_PAD + (x - left) * k, TEX_PAD + (top - y) * k],
  };
}

// Bytes a texture takes once loaded: one byte a texel, every mipmap level.
function textureBytes(layout) {
  let bytes = 0;
  for (let w = layout.width, h = layout.height; ; w = Math.max(1, w >> 1), h = Math.max(1, h >> 1)) {
    bytes += w * h;
    if (w === 1 && h === 1) return bytes;
  }
}

// The highest density whose textures fit the budget (bisection, so the same every run).
function chooseDensity(states) {
  const total = (d) => states.reduce((sum, s) => sum + textureBytes(textureLayout(s.points, d)), 0);
  let lo = 0.05, hi = TEX_DENSITY_MAX;
  if (total(hi) <= TEX_BUDGET) return hi;
  for (let i = 0; i < 40; ++i) {
    const mid = (lo + hi) / 2;
    if (total(mid) <= TEX_BUDGET) lo = mid; else hi = mid;
  }
  return lo;
}

// Inside mask of the rings (even-odd), sampled at pixel centres.
function rasterMask(rings, layout) {
  const { width, height } = layout;
  const mask = new Uint8Array(width * height);
  const pix = rings.map((r) => r.map(([x, y]) => layout.toPixel(x, y)));
  for (let py = 0; py < height; ++py) {
    const y = py + 0.5;
    const xs = [];
    for (const ring of pix) {
      for (let i = 0, j = ring.length - 1; i < ring.length; j = i++) {
        const [xi, yi] = ring[i], [xj, yj] = ring[j];
        if ((yi > y) !== (yj > y)) xs.push(xi + (y - yi) * (xj - xi) / (yj - yi));
      }
    }
    xs.sort((a, b) => a - b);
    for (let n = 0; n + 1 < xs.length; n += 2) {
      const from = Math.max(0, Math.ceil(xs[n] - 0.5)), to = Math.min(width - 1, Math.floor(xs[n + 1] - 0.5));
      for (let px = from; px <= to; ++px) mask[py * width + px] = 1;
    }
  }
  return mask;
}

// Distance in pixels (3-4 chamfer / 3) from each inside pixel to the nearest outside pixel.
function distanceInside(mask, width, height) {
  const INF = 1e9;
  const d = new Float64Array(width * height);
  for (let i = 0; i < d.length; ++i) d[i] = mask[i] ? INF : 0;
  const at = (x, y) => (x < 0 || y < 0 || x >= width || y >= height ? 0 : d[y * width + x]);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const i = y * width + x;
      if (!d[i]) continue;
      d[i] = Math.min(d[i], at(x - 1, y) + 3, at(x, y - 1) + 3, at(x - 1, y - 1) + 4, at(x + 1, y - 1) + 4);
    }
  }
  for (let y = height - 1; y >= 0; --y) {
    for (let x = width - 1; x >= 0; --x) {
      const i = y * width + x;
      if (!d[i]) continue;
      d[i] = Math.min(d[i], at(x + 1, y) + 3, at(x, y + 1) + 3, at(x + 1, y + 1) + 4, at(x - 1, y + 1) + 4);
    }
  }
  for (let i = 0; i < d.length; ++i) d[i] /= 3;
  return d;
}

// The 1 degree graticule, antialiased: each line deposits its width along its length.
function drawGraticule(img, layout, value) {
  const { width, height, k } = layout;
  const cover = new Float32Array(width * height);
  const lineWidth = Math.max(1, GRID_WIDTH * k);
  const toPix = (lon, lat) => {
    const p = albers([lon, lat]);
    if (!p) return null;
    const x = (p[0] - MAP.minx) * MAP.scale, y = (MAP.maxy - p[1]) * MAP.scale;
    return layout.toPixel(x, y);
  };
  const deposit = (x, y, amount) => {
    const x0 = Math.floor(x - 0.5), y0 = Math.floor(y - 0.5);
    const fx = x - 0.5 - x0, fy = y - 0.5 - y0;
    const add = (px, py, a) => { if (px >= 0 && py >= 0 && px < width && py < height) cover[py * width + px] += a; };
    add(x0, y0, amount * (1 - fx) * (1 - fy));
    add(x0 + 1, y0, amount * fx * (1 - fy));
    add(x0, y0 + 1, amount * (1 - fx) * fy);
    add(x0 + 1, y0 + 1, amount * fx * fy);
  };
  const line = (sample) => {
    let prev = null;
    for (let t = 0; t <= 1000; ++t) {
      const p = sample(t / 1000);
      if (p && prev && Math.hypot(p[0] - prev[0], p[1] - prev[1]) < 20 * k * MAP.scale) {
        const len = Math.hypot(p[0] - prev[0], p[1] - prev[1]);
        const steps = Math.ceil(len * 4);
        for (let s = 0; s < steps; ++s) {
          deposit(prev[0] + (p[0] - prev[0]) * (s + 0.5) / steps, prev[1] + (p[1] - prev[1]) * (s + 0.5) / steps, lineWidth * len / steps);
        }
      }
      prev = p;
    }
  };
  for (let lon = -180; lon <= -60; ++lon) line((t) => toPix(lon, 15 + t * 57));
  for (let lat = 15; lat <= 72; ++lat) line((t) => toPix(-180 + t * 120, lat));
  for (let i = 0; i < img.length; ++i) {
    const a = Math.min(1, cover[i]);
    if (a > 0) img[i] = Math.round(img[i] + (value - img[i]) * a);
  }
}

// Places the name as large as fits wholly inside the state (and no wider than a close-up
// shows), near the middle of the texture, which is where the camera looks at the state.
// Sizes are capital heights in map units, each a step of 15% up from 5.
function placeName(name, dist, layout) {
  const { width, height, k } = layout;
  const words = name.toUpperCase().split(' ');
  const layouts = [[words.join(' ')]];
  for (let cut = 1; cut < words.length; ++cut) layouts.push([words.slice(0, cut).join(' '), words.slice(cut).join(' ')]);
  if (words.length >= 3) layouts.push(words);
  // Summed-area table of pixels too close to the outline for text.
  const clearance = Math.max(2, 0.8 * k);
  const sat = new Int32Array((width + 1) * (height + 1));
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const bad = dist[y * width + x] < clearance ? 1 : 0;
      sat[(y + 1) * (width + 1) + x + 1] = bad + sat[y * (width + 1) + x + 1] + sat[(y + 1) * (width + 1) + x] - sat[y * (width + 1) + x];
    }
  }
  const badIn = (x, y, w, h) => sat[(y + h) * (width + 1) + x + w] - sat[y * (width + 1) + x + w] - sat[(y + h) * (width + 1) + x] + sat[y * (width + 1) + x];
  const cx = width / 2, cy = height / 2;
  const perSize = capHeightPerSize();
  let best = null;
  for (let step = 30; step >= 0; --step) {
    const capUnits = NAME_CAP_MIN * Math.pow(1.15, step);
    if (capUnits > NAME_CAP_MAX) continue;
    const cap = capUnits * k;
    if (cap < 5) break; // too small to read even close up
    for (const lines of layouts) {
      const gap = Math.round(cap * 0.45);
      const halo = Math.max(1, Math.round(cap * 0.08));
      const textW = Math.max(...lines.map((t) => textWidth(t, cap / perSize)));
      const bw = Math.ceil(textW) + 2 * halo + 2;
      const bh = Math.ceil(lines.length * cap + (lines.length - 1) * gap) + 2 * halo + 2;
      if (bw > width * 0.8 || bh > height || bw > NAME_MAX_WIDTH * k) continue;
      const stride = Math.max(1, Math.round(cap / 6));
      for (let y = 0; y + bh <= height; y += stride) {
        for (let x = 0; x + bw <= width; x += stride) {
          if (badIn(x, y, bw, bh)) continue;
          // Every 15 units of height are worth moving a fifth of a close-up's width from the
          // middle; a name that the close-up (4:3 or wider) would cut comes last.
          const dx = Math.abs(x + bw / 2 - cx) / k, dy = Math.abs(y + bh / 2 - cy) / k;
          const cut = dx + bw / 2 / k > CLOSE_UP_HALF_WIDTH || dy + bh / 2 / k > CLOSE_UP_HALF_HEIGHT;
          const score = Math.hypot(dx, dy) / (NAME_MAX_WIDTH / 5) - capUnits / 3 + (lines.length - 1) * 0.3 +
            (cut ? 1000 : 0);
          if (!best || score < best.score) best = { score, x, y, bw, bh, lines, cap, gap, halo };
        }
      }
    }
  }
  return best;
}

// The name in ink, on a halo of paper that keeps it readable over the graticule.
function drawName(img, width, placement, ink, paper) {
  const { x, y, bw, bh, lines, cap, gap, halo } = placement;
  const inner = renderText(lines, cap, gap, bw - 2 * halo - 2, bh - 2 * halo - 2);
  const iw = bw - 2 * halo - 2;
  const at = (px, py) => (px < 0 || py < 0 || px >= iw || py >= bh - 2 * halo - 2 ? 0 : inner[py * iw + px]);
  // Halo: the coverage spread by halo pixels (separable maximum).
  const rows = new Float32Array(bw * bh);
  for (let py = 0; py < bh; ++py) {
    for (let px = 0; px < bw; ++px) {
      let m = 0;
      for (let d = -halo; d <= halo; ++d) m = Math.max(m, at(px + d - halo - 1, py - halo - 1));
      rows[py * bw + px] = m;
    }
  }
  for (let py = 0; py < bh; ++py) {
    for (let px = 0; px < bw; ++px) {
      let m = 0;
      for (let d = -halo; d <= halo; ++d) {
        const qy = py + d;
        if (qy >= 0 && qy < bh) m = Math.max(m, rows[qy * bw + px]);
      }
      const i = (y + py) * width + x + px;
      const c = at(px - halo - 1, py - halo - 1);
      let v = img[i] + (paper - img[i]) * m;
      v += (ink - v) * c;
      img[i] = Math.round(v);
    }
  }
}

// The texture is a grey mask that the lighting program turns into colours: white is the
// state's fill, black its ink (outline and name), greys a mix of the two.
const PAPER = 255, GRID = 228, LINE = 40, INK = 0;

function renderTexture(name, rings, layout) {
  const { width, height, k } = layout;
  const mask = rasterMask(rings, layout);
  const dist = distanceInside(mask, width, height);
  // Near the outline the chamfer distance is replaced by the exact one, for an even line.
  const pixRings = rings.map((r) => r.map(([x, y]) => layout.toPixel(x, y)));
  const near = Math.max(1, LINE_HALF_WIDTH * k) + 2;
  const exact = new Float64Array(dist);
  for (let py = 0; py < height; ++py) {
    for (let px = 0; px < width; ++px) {
      const i = py * width + px;
      if (mask[i] && dist[i] < near) exact[i] = minDistToRings(pixRings, px + 0.5, py + 0.5, near + 1);
    }
  }
  const img = new Uint8Array(width * height).fill(PAPER);
  drawGraticule(img, layout, GRID);
  // The outline: a line of LINE_HALF_WIDTH inside the state, antialiased over one texel, so
  // that two neighbours make one line of twice that width on their border. Pixels outside
  // take the line's value so that filtering at the mesh's edge does not lighten it. Tiny
  // states (the District) get a line in proportion, or it would cover them.
  const size = Math.min(width, height) / k;
  const half = Math.max(1, Math.min(LINE_HALF_WIDTH, size * 0.04) * k);
  for (let i = 0; i < img.length; ++i) {
    const d = mask[i] ? exact[i] : 0;
    const cover = Math.max(0, Math.min(1, half + 0.5 - d));
    if (cover > 0) img[i] = Math.round(img[i] + (LINE - img[i]) * cover);
  }
  const placement = placeName(LABELS[name] || name, dist, layout);
  if (placement) drawName(img, width, placement, INK, PAPER);
  else console.warn(`${name}: no room for the name`);
  const png = new PNG({ width, height, colorType: 0, inputColorType: 0, bitDepth: 8 });
  png.data = Buffer.from(img);
  return PNG.sync.write(png, { colorType: 0, inputColorType: 0, deflateLevel: 9 });
}

// ---------------------------------------------------------------- materials

// The fills, in sRGB: the party colours of the tally bar, a clear lead in the deep tone and a
// narrow one (under 8 points, the tally's rule) in the bar's pale tone; the lighting program
// picks the tone by the state's `narrow` parameter. The tie is a deep plum: a purple between
// the sides that stays at least 20 (CIEDE2000) from both also under protanopia and
// deuteranopia, where a lighter purple turns into the blue. Ink (outline and name) is
// near-black on the red and blue tones and light on the plum, for at least 3:1 contrast.
export const PARTY_TONES = {
  Red: { fill: [206, 59, 53], pale: [233, 148, 143], ink: [0, 0, 0] },
  Purple: { fill: [115, 45, 95], pale: [115, 45, 95], ink: [246, 240, 232] },
  Blue: { fill: [49, 106, 207], pale: [138, 177, 235], ink: [0, 0, 0] },
};

export function fileStem(name) {
  return name.replace(/ /g, '_');
}

function materialScript(names) {
  const f = (v) => v.toFixed(3);
  const out = [];
  out.push('// Generated by tools/mapgen/generate.mjs from state-base.material: the lighting');
  out.push('// programs, the abstract VotescapeState material and, for every state, the materials');
  out.push('// RedState<Name>, PurpleState<Name> and BlueState<Name> (spaces in <Name> as underscores).');
  out.push('');
  out.push(fs.readFileSync(path.join(HERE, 'state-base.material'), 'utf8').trimEnd());
  out.push('');
  const colour = (rgb) => `"${rgb.map((v) => f(v / 255)).join(' ')} 1"`;
  for (const name of names) {
    for (const [party, tone] of Object.entries(PARTY_TONES)) {
      out.push(`material ${party}State${fileStem(name)} : VotescapeState`);
      out.push('{');
      out.push(`    set $fill ${colour(tone.fill)}`);
      out.push(`    set $pale ${colour(tone.pale)}`);
      out.push(`    set $ink ${colour(tone.ink)}`);
      out.push(`    set $texture "${fileStem(name)}.png"`);
      out.push('}');
      out.push('');
    }
  }
  return out.join('\n');
}

// The tally bar's tied segment in the tied states' plum (the other segments already have the
// party tones): 4x32, shaded from 1.13 of the colour at the top to 0.88 at the bottom like
// the bar's other segments.
function tiedBarPng() {
  const png = new PNG({ width: 4, height: 32 });
  for (let y = 0; y < 32; ++y) {
    const shade = 1.13 - 0.25 * y / 31;
    for (let x = 0; x < 4; ++x) {
      const i = (y * 4 + x) * 4;
      PARTY_TONES.Purple.fill.forEach((c, k) => { png.data[i + k] = Math.min(255, Math.round(c * shade)); });
      png.data[i + 3] = 255;
    }
  }
  return PNG.sync.write(png, { deflateLevel: 9 });
}

// ---------------------------------------------------------------- documents

function xmlAttr(s) {
  return String(s).replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;');
}

function pollDocument(names) {
  const out = ['<?xml version="1.0" encoding="UTF-8"?>'];
  out.push(`<Votescape date="${xmlAttr(ELECTION.date)}" republican="${xmlAttr(ELECTION.republican)}" democrat="${xmlAttr(ELECTION.democrat)}" minor="${ELECTION.minor}" major="${ELECTION.major}">`);
  for (const name of names) {
    const r = RESULTS[name];
    if (!r) throw new Error(`no 2024 result for ${name}`);
    out.push(`  <state name="${xmlAttr(name)}" source="${xmlAttr(source(name))}" republican="${r[0]}" democrat="${r[1]}" votes="${r[2]}"/>`);
  }
  out.push('</Votescape>', '');
  return out.join('\n');
}

function geometryDocument(states) {
  const out = ['<?xml version="1.0" encoding="UTF-8"?>', '<VotescapePoints>'];
  for (const s of states) {
    out.push(`<state name="${xmlAttr(s.name)}">`);
    out.push(`<tex_detail height="${s.layout.height}" width="${s.layout.width}"/>`);
    for (const [x, y] of s.points) out.push(`<point x="${x}" y="${y}"/>`);
    for (const [u, v] of s.tex) out.push(`<tex_point x="${u}" y="${v}"/>`);
    for (const [a, b, c] of s.tris) out.push(`<triangle first="${a}" second="${b}" third="${c}"/>`);
    out.push('</state>');
  }
  out.push('</VotescapePoints>', '');
  return out.join('\n');
}

// ---------------------------------------------------------------- main

const MAP = {};

// The topology's arcs in absolute projected coordinates, each simplified (Douglas-Peucker)
// to within `tolerance`; shared borders are single arcs, so neighbours stay joined.
function simplifiedTopology(topology, tolerance) {
  const { scale, translate } = topology.transform;
  const arcs = topology.arcs.map((arc) => {
    let x = 0, y = 0;
    const pts = arc.map(([dx, dy]) => { x += dx; y += dy; return [x * scale[0] + translate[0], y * scale[1] + translate[1]]; });
    return tolerance > 0 ? douglasPeucker(pts, tolerance) : pts;
  });
  return { ...topology, transform: undefined, arcs };
}

function douglasPeucker(pts, tolerance) {
  const keep = new Uint8Array(pts.length);
  keep[0] = keep[pts.length - 1] = 1;
  const stack = [[0, pts.length - 1]];
  while (stack.length) {
    const [from, to] = stack.pop();
    let worst = -1, at = -1;
    for (let i = from + 1; i < to; ++i) {
      const d = distToSegment(pts[i][0], pts[i][1], pts[from], pts[to]);
      if (d > worst) { worst = d; at = i; }
    }
    if (at >= 0 && worst > tolerance) { keep[at] = 1; stack.push([from, at], [at, to]); }
  }
  return pts.filter((_, i) => keep[i]);
}

const polygonsOf = (f) => (f.geometry.type === 'Polygon' ? [f.geometry.coordinates] : f.geometry.coordinates);

// The largest scale (map units per projected unit) at which every point of the map lies within
// the overview's view from every state's centre, less the margin.
function overviewScale(features) {
  const boxes = features.map((f) => {
    let b = [Infinity, Infinity, -Infinity, -Infinity];
    for (const poly of polygonsOf(f)) for (const [x, y] of poly[0]) {
      b = [Math.min(b[0], x), Math.min(b[1], y), Math.max(b[2], x), Math.max(b[3], y)];
    }
    return b;
  });
  const all = boxes.reduce((a, b) => [Math.min(a[0], b[0]), Math.min(a[1], b[1]), Math.max(a[2], b[2]), Math.max(a[3], b[3])]);
  let dx = 0, dy = 0;
  for (const b of boxes) {
    const cx = (b[0] + b[2]) / 2, cy = (b[1] + b[3]) / 2;
    dx = Math.max(dx, cx - all[0], all[2] - cx);
    dy = Math.max(dy, cy - all[1], all[3] - cy);
  }
  const halfHeight = OVERVIEW_HEIGHT * FOV_HALF_TAN * (1 - OVERVIEW_MARGIN);
  return Math.min(halfHeight * 4 / 3 / dx, halfHeight / dy);
}

function main() {
  const topology = readTopology();
  const raw = topojson.feature(simplifiedTopology(topology, 0), topology.objects.states).features;
  let minx = Infinity, maxx = -Infinity, miny = Infinity, maxy = -Infinity;
  for (const f of raw) {
    for (const poly of polygonsOf(f)) for (const ring of poly) for (const [x, y] of ring) {
      minx = Math.min(minx, x); maxx = Math.max(maxx, x); miny = Math.min(miny, y); maxy = Math.max(maxy, y);
    }
  }
  // A hair under the exact scale, so rounding to whole units cannot push a point out.
  const scale = overviewScale(raw) * 0.995;
  Object.assign(MAP, { minx: minx - MAP_PAD / scale, maxx, miny, maxy: maxy + MAP_PAD / scale, scale });
  const toMap = ([x, y]) => [Math.round((x - MAP.minx) * MAP.scale), Math.round((MAP.maxy - y) * MAP.scale)];
  const features = topojson.feature(simplifiedTopology(topology, SIMPLIFY_TOLERANCE / scale), topology.objects.states).features;

  const states = [];
  for (const f of features) {
    const name = f.properties.name;
    const polygons = [];
    for (const poly of polygonsOf(f)) {
      const outer = cleanRing(poly[0].map(toMap));
      if (outer.length < 3 || Math.abs(signedArea(outer)) < MIN_RING_AREA) continue;
      const rings = [outer];
      for (const hole of poly.slice(1)) {
        const h = cleanRing(hole.map(toMap));
        if (h.length >= 3 && Math.abs(signedArea(h)) >= MIN_RING_AREA) rings.push(h);
      }
      polygons.push(rings);
    }
    uncross(polygons.flat()); // edits the rings in place
    for (let i = 0; i < polygons.length; ++i) polygons[i] = polygons[i].filter((r) => r.length >= 3).map((r) => densify(r, SPACING));
    for (let i = polygons.length - 1; i >= 0; --i) if (!polygons[i].length) polygons.splice(i, 1);
    const { points, tris, method } = triangulate(name, polygons, SPACING);
    states.push({ name, polygons, points, tris, method });
  }
  const density = chooseDensity(states);
  let loadedBytes = 0;
  for (const s of states) {
    s.layout = textureLayout(s.points, density);
    s.tex = s.points.map(([x, y]) => s.layout.toPixel(x, y).map(Math.round));
    loadedBytes += textureBytes(s.layout);
  }
  states.sort((a, b) => (a.name < b.name ? -1 : 1));
  const names = states.map((s) => s.name);

  const dataDir = path.join(MEDIA, 'data');
  const texDir = path.join(MEDIA, 'textures', 'states');
  const matDir = path.join(MEDIA, 'materials');
  for (const d of [dataDir, texDir, matDir]) fs.mkdirSync(d, { recursive: true });
  for (const old of fs.readdirSync(texDir)) if (old.endsWith('.png')) fs.unlinkSync(path.join(texDir, old));

  let texBytes = 0;
  for (const s of states) {
    const png = renderTexture(s.name, s.polygons.flat(), s.layout);
    fs.writeFileSync(path.join(texDir, fileStem(s.name) + '.png'), png);
    texBytes += png.length;
  }
  const geometry = geometryDocument(states);
  fs.writeFileSync(path.join(dataDir, 'VotescapePoint.xml'), geometry);
  fs.writeFileSync(path.join(dataDir, 'Votescape.xml'), pollDocument(names));
  fs.writeFileSync(path.join(matDir, 'states.material'), materialScript(names));
  fs.writeFileSync(path.join(MEDIA, 'overlays', 'VotescapeTied.png'), tiedBarPng());

  // Report: sizes and triangle shape.
  let nPts = 0, nTris = 0, maxEdge = 0, minAngle = 180, slivers = 0;
  for (const s of states) {
    nPts += s.points.length; nTris += s.tris.length;
    for (const [a, b, c] of s.tris) {
      const P = [s.points[a], s.points[b], s.points[c]];
      const e = [0, 1, 2].map((i) => Math.hypot(P[(i + 1) % 3][0] - P[i][0], P[(i + 1) % 3][1] - P[i][1]));
      maxEdge = Math.max(maxEdge, ...e);
      for (let i = 0; i < 3; ++i) {
        const [x, y, z] = [e[i], e[(i + 1) % 3], e[(i + 2) % 3]];
        const ang = Math.acos(Math.max(-1, Math.min(1, (x * x + y * y - z * z) / (2 * x * y)))) * 180 / Math.PI;
        minAngle = Math.min(minAngle, ang);
      }
      const area = Math.abs(triangleArea2(P, 0, 1, 2)) / 2;
      if (Math.max(...e) ** 2 / area > 40) ++slivers; // aspect worse than ~1:10
    }
  }
  const fallback = states.filter((s) => s.method !== 'cdt').map((s) => s.name);
  console.log(`states ${states.length}, points ${nPts}, triangles ${nTris}, longest edge ${maxEdge.toFixed(0)}, ` +
    `smallest angle ${minAngle.toFixed(2)}, slivers ${slivers}, earcut fallback [${fallback.join(', ')}]`);
  // The projection maps one radian of the Earth (6371 km) to 1300 projected units.
  const kmPerUnit = 6371 / 1300 / MAP.scale;
  const span = states.reduce((b, s) => s.points.reduce((c, [x, y]) => [Math.min(c[0], x), Math.min(c[1], y), Math.max(c[2], x), Math.max(c[3], y)], b), [Infinity, Infinity, -Infinity, -Infinity]);
  console.log(`scale: one map unit is ${kmPerUnit.toFixed(2)} km (Alaska at 0.35 of that); the map spans ${span.join('..')} (x0 y0 x1 y1)`);
  console.log(`VotescapePoint.xml ${(geometry.length / 1024 / 1024).toFixed(2)} MiB, textures ${(texBytes / 1024).toFixed(0)} KiB, ` +
    `${density.toFixed(3)} texels per map unit, ${(loadedBytes / 1024 / 1024).toFixed(1)} MiB once loaded with mipmaps`);
}

main();
