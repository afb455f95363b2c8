// State names lettered with DejaVu Sans Bold (Debian's fonts-dejavu-core), antialiased by
// 4 x 4 supersampling of the glyph outlines: the same bytes on every run with the same font.
import fs from 'node:fs';
import opentype from 'opentype.js';

const FONT_FILE = process.env.MAPGEN_FONT || '/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf';
const SUB = 4; // subsamples per pixel along each axis
const CURVE_STEPS = 8; // line segments per curve

let font = null;

function loadFont() {
  if (font) return font;
  if (!fs.existsSync(FONT_FILE)) {
    throw new Error(`${FONT_FILE} is missing: apt-get install fonts-dejavu-core (or set MAPGEN_FONT)`);
  }
  const data = fs.readFileSync(FONT_FILE);
  font = opentype.parse(data.buffer.slice(data.byteOffset, data.byteOffset + data.byteLength));
  return font;
}

// Height of a capital letter as a share of the font size (from the H: DejaVu's OS/2 table
// is too old to give it).
export function capHeightPerSize() {
  const f = loadFont();
  return f.charToGlyph('H').getBoundingBox().y2 / f.unitsPerEm;
}

// Width in pixels of a line of text at a font size in pixels.
export function textWidth(text, size) {
  return loadFont().getAdvanceWidth(text, size);
}

// Outline of a line of text as closed polygons, in pixels (y down), its baseline at y.
function outline(text, x, y, size) {
  const polys = [];
  let poly = null;
  let px = 0, py = 0;
  for (const c of loadFont().getPath(text, x, y, size).commands) {
    if (c.type === 'M') {
      if (poly && poly.length > 2) polys.push(poly);
      poly = [[c.x, c.y]];
    } else if (c.type === 'L') {
      poly.push([c.x, c.y]);
    } else if (c.type === 'Q') {
      for (let i = 1; i <= CURVE_STEPS; ++i) {
        const t = i / CURVE_STEPS, u = 1 - t;
        poly.push([u * u * px + 2 * u * t * c.x1 + t * t * c.x, u * u * py + 2 * u * t * c.y1 + t * t * c.y]);
      }
    } else if (c.type === 'C') {
      for (let i = 1; i <= CURVE_STEPS; ++i) {
        const t = i / CURVE_STEPS, u = 1 - t;
        poly.push([u * u * u * px + 3 * u * u * t * c.x1 + 3 * u * t * t * c.x2 + t * t * t * c.x,
          u * u * u * py + 3 * u * u * t * c.y1 + 3 * u * t * t * c.y2 + t * t * t * c.y]);
      }
    } else if (c.type === 'Z') {
      if (poly && poly.length > 2) polys.push(poly);
      poly = null;
      continue;
    }
    px = c.x; py = c.y;
  }
  if (poly && poly.length > 2) polys.push(poly);
  return polys;
}

// Coverage (0..1) of lines of text in a width x height box, each line centred, capitals
// of capHeight pixels, gap pixels between lines, the box's top at the first line's capitals.
export function renderText(lines, capHeight, gap, width, height) {
  const size = capHeight / capHeightPerSize();
  const W = width * SUB, H = height * SUB;
  const polys = [];
  lines.forEach((text, n) => {
    const x = (width - textWidth(text, size)) / 2;
    const baseline = capHeight + n * (capHeight + gap);
    for (const p of outline(text, x * SUB, baseline * SUB, size * SUB)) polys.push(p);
  });
  // Edges with their winding direction, for a non-zero fill at subsample centres.
  const edges = [];
  for (const p of polys) {
    for (let i = 0; i < p.length; ++i) {
      const a = p[i], b = p[(i + 1) % p.length];
      if (a[1] !== b[1]) edges.push(a[1] < b[1] ? [a[0], a[1], b[0], b[1], 1] : [b[0], b[1], a[0], a[1], -1]);
    }
  }
  const hits = new Uint8Array(width * height);
  for (let sy = 0; sy < H; ++sy) {
    const y = sy + 0.5;
    const xs = [];
    for (const [x0, y0, x1, y1, dir] of edges) {
      if (y >= y0 && y < y1) xs.push([x0 + (y - y0) * (x1 - x0) / (y1 - y0), dir]);
    }
    xs.sort((a, b) => a[0] - b[0]);
    let winding = 0;
    for (let i = 0; i + 1 < xs.length; ++i) {
      winding += xs[i][1];
      if (!winding) continue;
      const from = Math.max(0, Math.ceil(xs[i][0] - 0.5)), to = Math.min(W - 1, Math.floor(xs[i + 1][0] - 0.5));
      for (let sx = from; sx <= to; ++sx) ++hits[((sy / SUB) | 0) * width + ((sx / SUB) | 0)];
    }
  }
  const coverage = new Float32Array(width * height);
  for (let i = 0; i < coverage.length; ++i) coverage[i] = hits[i] / (SUB * SUB);
  return coverage;
}
