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

// Map units: the whole country spans 0..MAP_SIZE in x; y grows northwards.
const MAP_SIZE = 10000;
// Spacing of the interior lattice and the longest outline edge, in map units. Keeps
// every triangle short-edged (cheap for software rasterisers) within the file budget.
const SPACING = Number(process.env.MAPGEN_SPACING || 70);
// Islands smaller than this (square map units, ~0.25 km² each) are left out.
const MIN_RING_AREA = 12;
// Textures: one density (texels per map unit) for every state, so that every close-up is
// equally sharp: the highest that keeps all state textures, with their mipmaps, within
// TEX_BUDGET bytes once loaded (one byte a texel). A close-up from 350 units shows 290 units
// of height (45 degree field of view); at 1920x1080 one texel per pixel would take
// TEX_DENSITY_MAX, which is also the most any state gets. A state whose long side would have
// fewer than TEX_SMALL texels gets that many (up to TEX_DENSITY_MAX), so small states are sharp
// at little cost; no side exceeds TEX_MAX. A margin keeps the outline off the edge.
const TEX_BUDGET = Number(process.env.MAPGEN_TEXTURE_BUDGET || 36 * 1024 * 1024);
const TEX_DENSITY_MAX = 1080 / (2 * 350 * Math.tan(Math.PI / 8));
const TEX_SMALL = 768;
const TEX_MAX = 2048;
const TEX_PAD = 3;
// Widths in map units of the dark rim along the outline and of its fade inwards, of the
// graticule's lines, and the widest a state's name may be (a close-up from 350 units above
// shows about 400 units).
const RIM_WIDTH = 6;
const RIM_FADE = 25;
const GRID_WIDTH = 1.5;
const NAME_MAX_WIDTH = 360;
// Half the map a close-up shows around a state's centre on a 4:3 screen, less a margin.
const CLOSE_UP_HALF_WIDTH = 185;
const CLOSE_UP_HALF_HEIGHT = 130;
// Labels shorter than the name, where the name would be too small to read.
const LABELS = { 'District of Columbia': 'DC' };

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
  const k = Math.min(TEX_DENSITY_MAX, (TEX_MAX - 2 * TEX_PAD) / long, Math.max(density, (TEX_SMALL - 2 * TEX_PAD) / long));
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
      if (p && prev && Math.hypot(p[0] - prev[0], p[1] - prev[1]) < 40 * k / 0.2) {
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
  const size = Math.min(width, height) / k;
  const clearance = Math.max(3, Math.min(4, size * 0.05) * k);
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
  for (let step = 24; step >= 0; --step) {
    const capUnits = 5 * Math.pow(1.15, step);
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
          const score = Math.hypot(dx, dy) / (NAME_MAX_WIDTH / 5) - capUnits / 15 + (lines.length - 1) * 0.3 +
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

function renderTexture(name, rings, layout) {
  const { width, height } = layout;
  const PAPER = 246, GRID = 226, EDGE = 140, INK = 70;
  const mask = rasterMask(rings, layout);
  const dist = distanceInside(mask, width, height);
  const img = new Uint8Array(width * height).fill(PAPER);
  drawGraticule(img, layout, GRID);
  // A dark rim along the outline that fades inwards; outside pixels take the rim
  // colour so texture filtering at the edge does not lighten it.
  // Small states (the District) get a rim in proportion, or it would cover them.
  const size = Math.min(layout.width, layout.height) / layout.k;
  const rim = Math.max(1.5, Math.min(RIM_WIDTH, size * 0.03) * layout.k);
  const fade = Math.max(3, Math.min(RIM_FADE, size * 0.1) * layout.k);
  for (let i = 0; i < img.length; ++i) {
    const d = dist[i];
    if (d <= rim) img[i] = EDGE;
    else if (d < rim + fade) img[i] = Math.round(EDGE + (Math.max(img[i], PAPER - 8) - EDGE) * (d - rim) / fade);
  }
  const placement = placeName(LABELS[name] || name, dist, layout);
  if (placement) drawName(img, width, placement, INK, PAPER);
  else console.warn(`${name}: no room for the name`);
  const png = new PNG({ width, height, colorType: 0, inputColorType: 0, bitDepth: 8 });
  png.data = Buffer.from(img);
  return PNG.sync.write(png, { colorType: 0, inputColorType: 0, deflateLevel: 9 });
}

// ---------------------------------------------------------------- materials

const PARTY_COLOURS = {
  Red: [0.86, 0.13, 0.11],
  Purple: [0.58, 0.22, 0.74],
  Blue: [0.13, 0.32, 0.90],
};
// Share of the scene's ambient light a state reflects: low, so the spotlights stand out.
const AMBIENT = 0.5;
// Share of white in the light a state reflects, whatever its colour (the lighting program's
// paper colour is the party colour plus this).
const SHEEN = 0.3;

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
  for (const name of names) {
    for (const [party, c] of Object.entries(PARTY_COLOURS)) {
      out.push(`material ${party}State${fileStem(name)} : VotescapeState`);
      out.push('{');
      out.push(`    set $ambient "${c.map((v) => f(v * AMBIENT)).join(' ')}"`);
      out.push(`    set $diffuse "${c.map(f).join(' ')}"`);
      out.push(`    set $paper "${c.map((v) => f(v + SHEEN)).join(' ')} 1"`);
      out.push(`    set $texture "${fileStem(name)}.png"`);
      out.push('}');
      out.push('');
    }
  }
  return out.join('\n');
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

function main() {
  const topology = readTopology();
  const features = topojson.feature(topology, topology.objects.states).features;
  let minx = Infinity, maxx = -Infinity, miny = Infinity, maxy = -Infinity;
  for (const f of features) {
    const polys = f.geometry.type === 'Polygon' ? [f.geometry.coordinates] : f.geometry.coordinates;
    for (const poly of polys) for (const ring of poly) for (const [x, y] of ring) {
      minx = Math.min(minx, x); maxx = Math.max(maxx, x); miny = Math.min(miny, y); maxy = Math.max(maxy, y);
    }
  }
  Object.assign(MAP, { minx, maxx, miny, maxy, scale: MAP_SIZE / (maxx - minx) });
  const toMap = ([x, y]) => [Math.round((x - minx) * MAP.scale), Math.round((maxy - y) * MAP.scale)];

  const states = [];
  for (const f of features) {
    const name = f.properties.name;
    const polysIn = f.geometry.type === 'Polygon' ? [f.geometry.coordinates] : f.geometry.coordinates;
    const polygons = [];
    for (const poly of polysIn) {
      const outer = cleanRing(poly[0].map(toMap));
      if (outer.length < 3 || Math.abs(signedArea(outer)) < MIN_RING_AREA) continue;
      const rings = [outer];
      for (const hole of poly.slice(1)) {
        const h = cleanRing(hole.map(toMap));
        if (h.length >= 3 && Math.abs(signedArea(h)) >= MIN_RING_AREA) rings.push(h);
      }
      polygons.push(rings.map((r) => densify(r, SPACING)));
    }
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
  console.log(`VotescapePoint.xml ${(geometry.length / 1024 / 1024).toFixed(2)} MiB, textures ${(texBytes / 1024).toFixed(0)} KiB, ` +
    `${density.toFixed(3)} texels per map unit, ${(loadedBytes / 1024 / 1024).toFixed(1)} MiB once loaded with mipmaps`);
}

main();
