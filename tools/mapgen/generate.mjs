// Generates the map resources of Votescape from the Census state boundaries in us-atlas:
//   media/data/VotescapePoint.xml   geometry document (points, triangles, texture points)
//   media/data/Votescape.xml        poll document (2024 results, see results2024.mjs)
//   media/textures/states/*.png     one grey texture per state: its name's picture
//   media/materials/states.material the Red/Purple/Blue materials and the label of every state
// Run: npm ci && node generate.mjs   (from tools/mapgen)
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';
import * as topojson from 'topojson-client';
import earcut from 'earcut';
import { PNG } from 'pngjs';
import { capHeightPerSize, textWidth, renderText } from './lettering.mjs';
import { ELECTION, source, RESULTS, DISTRICTS } from './results2024.mjs';

const require = createRequire(import.meta.url);
const cdt2d = require('cdt2d');

const HERE = path.dirname(fileURLToPath(import.meta.url));
const ROOT = path.resolve(HERE, '..', '..');
const MEDIA = path.join(ROOT, 'media');

// The camera the map is made for: 45 degrees of vertical field of view, an overview from
// 1500 units over the home state and close-ups ending 350 units over their state (the scene
// frames both for the picture it draws: scene/Framing).
const FOV_HALF_TAN = Math.tan(Math.PI / 8);
const OVERVIEW_HEIGHT = 1500;
const CLOSE_UP_HEIGHT = 350;
// Map units: the map's height, insets included, is this share of what the overview from 1500
// units sees, so that the overview the scene frames on a 16:9 screen (the map at 85% of the
// picture's height, shrunk to fit above the tally bar) is about that high. y grows
// northwards; the map starts MAP_PAD units from the origin.
const OVERVIEW_HEIGHT_SHARE = 0.83;
const MAP_PAD = 8;
// A close-up shows its state at this share of the picture (the larger of its shares of the
// width and the height; a 16:9 screen here): from 350 units where that lies in the range, else
// from the height that gives its nearer end, as the scene does.
const CLOSE_UP_LEAST = 0.40;
const CLOSE_UP_MOST = 0.70;
const WIDE = 16 / 9;
// Outlines are simplified to within this many map units before they are rounded to whole
// units (shared borders once, so neighbours keep one border): removing points a close-up
// cannot show leaves longer straight edges instead of a staircase of unit steps.
const SIMPLIFY_TOLERANCE = 0.35;
// Spacing of the interior lattice and the longest outline edge, in map units. Keeps
// every triangle short-edged (cheap for software rasterisers).
const SPACING = Number(process.env.MAPGEN_SPACING || 24);
// Islands smaller than this many square map units (a unit is several kilometres a side)
// are left out.
const MIN_RING_AREA = 1.5;
// Labels: the state's name in capitals of DejaVu Sans Bold, as large as fits inside the state
// clear of its edge, no larger than LABEL_CAP_SHARE of the height its close-up shows nor than
// LABEL_CAP_MOST units (names of one size across the overview, where they fit). The
// state's texture is the name's picture alone (white paper, black letters), its capitals
// LABEL_CAP_TEXELS high, with LABEL_PAD texels of paper around; the texture points map the
// state onto it, so the scene finds the name's place and size from them. Places are sought
// on a raster of PLACE_TEXELS along the state's longer side.
const LABEL_CAP_TEXELS = 64;
const LABEL_PAD = 4;
const LABEL_CAP_SHARE = 0.05;
const LABEL_CAP_MOST = 18;
const PLACE_TEXELS = 320;
// The District is named as people write it.
const LABELS = { 'District of Columbia': 'DC' };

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

// The share of the picture's height a close-up shows of the map around a state of w x h units
// (scene/Framing, without the overlay's part of the picture).
function closeUpViewHeight(w, h) {
  const viewAt = (height) => 2 * height * FOV_HALF_TAN;
  const share = Math.max(h / viewAt(CLOSE_UP_HEIGHT), w / (viewAt(CLOSE_UP_HEIGHT) * WIDE));
  let height = CLOSE_UP_HEIGHT;
  if (share < CLOSE_UP_LEAST) height *= share / CLOSE_UP_LEAST;
  else if (share > CLOSE_UP_MOST) height *= share / CLOSE_UP_MOST;
  return viewAt(height);
}

// The raster a state's label is placed on.
function placementLayout(points) {
  const { left, top, w, h } = extent(points);
  const k = PLACE_TEXELS / Math.max(w, h, 1), pad = 3;
  return {
    left, top, k, pad,
    width: Math.ceil(w * k) + 2 * pad,
    height: Math.ceil(h * k) + 2 * pad,
    toPixel: (x, y) => [pad + (x - left) * k, pad + (top - y) * k],
  };
}

const LABEL_GAP_TEXELS = Math.round(LABEL_CAP_TEXELS * 0.45);

// A label's lines at capitals of cap pixels: the width of the widest and the height of all.
function labelSize(lines, cap) {
  const size = cap / capHeightPerSize();
  const gap = cap * LABEL_GAP_TEXELS / LABEL_CAP_TEXELS;
  return [Math.max(...lines.map((t) => textWidth(t, size))), lines.length * cap + (lines.length - 1) * gap];
}

// Where the state's label goes: its lines, the height of its capitals and the top left corner
// of its lettering, in map units; the largest size that fits anywhere, then the place nearest
// the middle of the state's box (where the camera looks). Null when nothing fits.
function placeLabel(text, rings, points) {
  const layout = placementLayout(points);
  const { width, height, k } = layout;
  const dist = distanceInside(rasterMask(rings, layout), width, height);
  const { w, h } = extent(points);
  const words = text.toUpperCase().split(' ');
  const layouts = [[words.join(' ')]];
  for (let cut = 1; cut < words.length; ++cut) layouts.push([words.slice(0, cut).join(' '), words.slice(cut).join(' ')]);
  if (words.length >= 3) layouts.push(words);
  const capMost = Math.min(LABEL_CAP_SHARE * closeUpViewHeight(w, h), LABEL_CAP_MOST);
  for (let capUnits = capMost; capUnits * k >= 6; capUnits /= 1.15) {
    const cap = capUnits * k;
    // Summed-area table of the pixels too close to the outline for lettering.
    const clearance = Math.max(2, 0.5 * cap);
    const sat = new Int32Array((width + 1) * (height + 1));
    for (let y = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x) {
        const bad = dist[y * width + x] < clearance ? 1 : 0;
        sat[(y + 1) * (width + 1) + x + 1] = bad + sat[y * (width + 1) + x + 1] + sat[(y + 1) * (width + 1) + x] - sat[y * (width + 1) + x];
      }
    }
    const badIn = (x, y, bw, bh) => sat[(y + bh) * (width + 1) + x + bw] - sat[y * (width + 1) + x + bw] -
      sat[(y + bh) * (width + 1) + x] + sat[y * (width + 1) + x];
    let best = null;
    for (const lines of layouts) {
      const [textW, textH] = labelSize(lines, cap);
      const bw = Math.ceil(textW), bh = Math.ceil(textH);
      if (bw > width || bh > height) continue;
      const stride = Math.max(1, Math.round(cap / 6));
      for (let y = 0; y + bh <= height; y += stride) {
        for (let x = 0; x + bw <= width; x += stride) {
          if (badIn(x, y, bw, bh)) continue;
          // A line fewer is worth moving a tenth of the state's size from the middle.
          const score = Math.hypot(x + bw / 2 - width / 2, y + bh / 2 - height / 2) / Math.max(width, height) +
            (lines.length - 1) * 0.1;
          if (!best || score < best.score) best = { score, x, y, lines };
        }
      }
    }
    if (best) {
      return {
        lines: best.lines, capUnits,
        left: layout.left + (best.x - layout.pad) / k,
        top: layout.top - (best.y - layout.pad) / k,
      };
    }
  }
  return null;
}

// The label's picture: white paper, the lettering in black with capitals LABEL_CAP_TEXELS
// high, LABEL_PAD texels from the edges; and the texture points of the state's points (the
// lettering's top left corner in map units at texel LABEL_PAD, LABEL_PAD). A state without a
// label gets a small blank picture.
function renderLabel(label, points) {
  const roundUp4 = (v) => Math.max(16, Math.ceil(v / 4) * 4);
  if (!label) {
    const png = new PNG({ width: 16, height: 16, colorType: 0, inputColorType: 0, bitDepth: 8 });
    png.data = Buffer.alloc(16 * 16, 255);
    return { width: 16, height: 16, tex: points.map(() => [0, 0]), png: PNG.sync.write(png, { colorType: 0, inputColorType: 0 }) };
  }
  const [textW, textH] = labelSize(label.lines, LABEL_CAP_TEXELS).map(Math.ceil);
  const width = roundUp4(textW + 2 * LABEL_PAD), height = roundUp4(textH + 2 * LABEL_PAD);
  const cover = renderText(label.lines, LABEL_CAP_TEXELS, LABEL_GAP_TEXELS, textW, textH);
  const img = new Uint8Array(width * height).fill(255);
  for (let y = 0; y < textH; ++y) {
    for (let x = 0; x < textW; ++x) {
      img[(y + LABEL_PAD) * width + x + LABEL_PAD] = Math.round(255 * (1 - cover[y * textW + x]));
    }
  }
  const png = new PNG({ width, height, colorType: 0, inputColorType: 0, bitDepth: 8 });
  png.data = Buffer.from(img);
  const k = LABEL_CAP_TEXELS / label.capUnits;
  const tex = points.map(([x, y]) => [Math.round(LABEL_PAD + (x - label.left) * k), Math.round(LABEL_PAD + (label.top - y) * k)]);
  return { width, height, tex, png: PNG.sync.write(png, { colorType: 0, inputColorType: 0, deflateLevel: 9 }) };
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

// ---------------------------------------------------------------- materials

export function fileStem(name) {
  return name.replace(/ /g, '_');
}

function materialScript(names) {
  const out = [];
  out.push('// Generated by tools/mapgen/generate.mjs from state-base.material: the programs, the');
  out.push('// abstract materials and, for every state, its fill materials RedState<Name>, PurpleState<Name>');
  out.push('// and BlueState<Name> and its label StateLabel<Name> with the texture <Name>.png (spaces in');
  out.push('// <Name> as underscores). The colours come from the scene (scene/Palette).');
  out.push('');
  out.push(fs.readFileSync(path.join(HERE, 'state-base.material'), 'utf8').trimEnd());
  out.push('');
  for (const name of names) {
    for (const party of ['Red', 'Purple', 'Blue']) out.push(`material ${party}State${fileStem(name)} : VotescapeState`, '{', '}', '');
    out.push(`material StateLabel${fileStem(name)} : VotescapeLabel`, '{', `    set $texture "${fileStem(name)}.png"`, '}', '');
  }
  return out.join('\n');
}

// The shading of the overlay's coloured panels (the tally bar's segments, the legend's swatches):
// grey from 1.13 of a half at the top to 0.88 at the bottom, 4x32, which the scene doubles
// and multiplies with each panel's colour (scene/Palette).
function shadePng() {
  const png = new PNG({ width: 4, height: 32, colorType: 0, inputColorType: 0, bitDepth: 8 });
  png.data = Buffer.alloc(4 * 32);
  for (let y = 0; y < 32; ++y) png.data.fill(Math.round(128 * (1.13 - 0.25 * y / 31)), y * 4, y * 4 + 4);
  return PNG.sync.write(png, { colorType: 0, inputColorType: 0, deflateLevel: 9 });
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
    const state = `  <state name="${xmlAttr(name)}" source="${xmlAttr(source(name))}" republican="${r[0]}" democrat="${r[1]}" votes="${r[2]}"`;
    const districts = DISTRICTS[name] || [];
    if (districts.length === 0) {
      out.push(`${state}/>`);
      continue;
    }
    out.push(`${state}>`);
    for (const [district, rep, dem, votes, from] of districts)
      out.push(`    <district name="${xmlAttr(district)}" source="${xmlAttr(from)}" republican="${rep}" democrat="${dem}" votes="${votes}"/>`);
    out.push('  </state>');
  }
  out.push('</Votescape>', '');
  return out.join('\n');
}

function geometryDocument(states) {
  const out = ['<?xml version="1.0" encoding="UTF-8"?>', '<VotescapePoints>'];
  for (const s of states) {
    out.push(`<state name="${xmlAttr(s.name)}">`);
    out.push(`<tex_detail height="${s.label.height}" width="${s.label.width}"/>`);
    for (const [x, y] of s.points) out.push(`<point x="${x}" y="${y}"/>`);
    for (const [u, v] of s.label.tex) out.push(`<tex_point x="${u}" y="${v}"/>`);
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

function main() {
  const topology = readTopology();
  const raw = topojson.feature(simplifiedTopology(topology, 0), topology.objects.states).features;
  let minx = Infinity, maxx = -Infinity, miny = Infinity, maxy = -Infinity;
  for (const f of raw) {
    for (const poly of polygonsOf(f)) for (const ring of poly) for (const [x, y] of ring) {
      minx = Math.min(minx, x); maxx = Math.max(maxx, x); miny = Math.min(miny, y); maxy = Math.max(maxy, y);
    }
  }
  const scale = OVERVIEW_HEIGHT_SHARE * 2 * OVERVIEW_HEIGHT * FOV_HALF_TAN / (maxy - miny);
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
  let loadedBytes = 0, unlabelled = [];
  for (const s of states) {
    const placed = placeLabel(LABELS[s.name] || s.name, s.polygons.flat(), s.points);
    if (!placed) unlabelled.push(s.name);
    s.label = renderLabel(placed, s.points);
    loadedBytes += s.label.width * s.label.height * 4 / 3;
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
    fs.writeFileSync(path.join(texDir, fileStem(s.name) + '.png'), s.label.png);
    texBytes += s.label.png.length;
  }
  const geometry = geometryDocument(states);
  fs.writeFileSync(path.join(dataDir, 'VotescapePoint.xml'), geometry);
  fs.writeFileSync(path.join(dataDir, 'Votescape.xml'), pollDocument(names));
  fs.writeFileSync(path.join(matDir, 'states.material'), materialScript(names));
  fs.writeFileSync(path.join(MEDIA, 'overlays', 'VotescapeShade.png'), shadePng());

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
  console.log(`VotescapePoint.xml ${(geometry.length / 1024 / 1024).toFixed(2)} MiB, label textures ${(texBytes / 1024).toFixed(0)} KiB, ` +
    `${(loadedBytes / 1024 / 1024).toFixed(1)} MiB once loaded with mipmaps; without a label: [${unlabelled.join(', ')}]`);
}

main();
