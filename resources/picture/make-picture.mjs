// Draws the configuration dialog's picture, resources/picture.bmp: 200 x 100 pixels, 8 bits
// per pixel with a palette. The states are filled red or blue by their leader in the sample
// results, the name stands beside the map, and a bar below adds up the electoral votes.
// Run from tools/mapgen after `npm ci` there: node ../../resources/picture/make-picture.mjs
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';

const HERE = path.dirname(fileURLToPath(import.meta.url));
const MAPGEN = path.resolve(HERE, '..', '..', 'tools', 'mapgen');
const require = createRequire(path.join(MAPGEN, 'package.json'));
const topojson = require('topojson-client');
const { forEachTextPixel, textWidth, GLYPH_H } = await import(path.join(MAPGEN, 'font.mjs'));
const { RESULTS } = await import(path.join(MAPGEN, 'results2024.mjs'));

const WIDTH = 200;
const HEIGHT = 100;

// Palette indices.
const SEA = 0, RED = 1, BLUE = 2, RED_EDGE = 3, BLUE_EDGE = 4, COAST = 5, TEXT = 6, SHADE = 7, FRAME = 8;
const PALETTE = [
  [16, 24, 48],    // SEA: dark navy
  [200, 40, 48],   // RED
  [40, 84, 200],   // BLUE
  [140, 24, 32],   // RED_EDGE
  [24, 52, 140],   // BLUE_EDGE
  [236, 236, 244], // COAST
  [250, 250, 250], // TEXT
  [60, 72, 104],   // SHADE: text shadow
  [96, 108, 140],  // FRAME
];

const pixels = new Uint8Array(WIDTH * HEIGHT).fill(SEA);
const owner = new Int32Array(WIDTH * HEIGHT).fill(-1);
const set = (x, y, c) => { if (x >= 0 && y >= 0 && x < WIDTH && y < HEIGHT) pixels[y * WIDTH + x] = c; };

// The map: us-atlas's projected states fitted into the left part of the picture.
const MAP_BOX = { x: 3, y: 4, w: 132, h: 80 };
const topology = JSON.parse(fs.readFileSync(require.resolve('us-atlas/states-albers-10m.json'), 'utf8'));
const features = topojson.feature(topology, topology.objects.states).features;
const scale = Math.min(MAP_BOX.w / 975, MAP_BOX.h / 610);
const offsetX = MAP_BOX.x + (MAP_BOX.w - 975 * scale) / 2;
const offsetY = MAP_BOX.y + (MAP_BOX.h - 610 * scale) / 2;

let redVotes = 0, blueVotes = 0;
features.forEach((feature, id) => {
  const result = RESULTS[feature.properties.name];
  if (!result) return;
  const red = result[0] > result[1];
  if (red) redVotes += result[2]; else blueVotes += result[2];
  const rings = [];
  const polygons = feature.geometry.type === 'Polygon' ? [feature.geometry.coordinates] : feature.geometry.coordinates;
  for (const polygon of polygons) for (const ring of polygon)
    rings.push(ring.map(([x, y]) => [offsetX + x * scale, offsetY + y * scale]));
  // Even-odd scanline fill at pixel centres.
  for (let y = 0; y < HEIGHT; ++y) {
    const cy = y + 0.5;
    const crossings = [];
    for (const ring of rings) {
      for (let i = 0, j = ring.length - 1; i < ring.length; j = i++) {
        const [x0, y0] = ring[j], [x1, y1] = ring[i];
        if ((y0 <= cy) !== (y1 <= cy)) crossings.push(x0 + (cy - y0) / (y1 - y0) * (x1 - x0));
      }
    }
    crossings.sort((a, b) => a - b);
    for (let k = 0; k + 1 < crossings.length; k += 2) {
      for (let x = Math.ceil(crossings[k] - 0.5); x + 0.5 <= crossings[k + 1]; ++x) {
        if (x < 0 || x >= WIDTH) continue;
        pixels[y * WIDTH + x] = red ? RED : BLUE;
        owner[y * WIDTH + x] = id;
      }
    }
  }
});

// Edges: a darker line between states, a light one along the coast.
const edges = [];
for (let y = 0; y < HEIGHT; ++y) {
  for (let x = 0; x < WIDTH; ++x) {
    const here = owner[y * WIDTH + x];
    if (here < 0) continue;
    const right = x + 1 < WIDTH ? owner[y * WIDTH + x + 1] : -1;
    const below = y + 1 < HEIGHT ? owner[(y + 1) * WIDTH + x] : -1;
    const left = x > 0 ? owner[y * WIDTH + x - 1] : -1;
    const above = y > 0 ? owner[(y - 1) * WIDTH + x] : -1;
    if (right < 0 || below < 0 || left < 0 || above < 0) edges.push([x, y, COAST]);
    else if (right !== here || below !== here)
      edges.push([x, y, pixels[y * WIDTH + x] === RED ? RED_EDGE : BLUE_EDGE]);
  }
}
for (const [x, y, c] of edges) set(x, y, c);

// The name, in two lines at twice the font's size, with a shadow.
function drawText(text, left, top, zoom) {
  for (const [dx, dy, colour] of [[1, 1, SHADE], [0, 0, TEXT]]) {
    forEachTextPixel(text, (x, y) => {
      for (let i = 0; i < zoom; ++i)
        for (let j = 0; j < zoom; ++j) set(left + x * zoom + i + dx, top + y * zoom + j + dy, colour);
    });
  }
}
const column = { x: 138, w: 59 };
const zoom = 2;
const lines = ['VOTE', 'SCAPE'];
const lineHeight = GLYPH_H * zoom + 6;
const textTop = MAP_BOX.y + Math.floor((MAP_BOX.h - lines.length * lineHeight) / 2);
lines.forEach((line, i) => {
  const width = textWidth(line) * zoom;
  drawText(line, column.x + Math.floor((column.w - width) / 2), textTop + i * lineHeight, zoom);
});

// The tally bar: red and blue electoral votes side by side, framed.
const bar = { x: 6, y: 89, w: 188, h: 6 };
const redWidth = Math.round(bar.w * redVotes / (redVotes + blueVotes));
for (let y = bar.y; y < bar.y + bar.h; ++y)
  for (let x = bar.x; x < bar.x + bar.w; ++x) set(x, y, x < bar.x + bar.w - redWidth ? BLUE : RED);
for (let x = bar.x - 1; x <= bar.x + bar.w; ++x) { set(x, bar.y - 1, FRAME); set(x, bar.y + bar.h, FRAME); }
for (let y = bar.y - 1; y <= bar.y + bar.h; ++y) { set(bar.x - 1, y, FRAME); set(bar.x + bar.w, y, FRAME); }
const middle = bar.x + Math.floor(bar.w / 2);
for (let y = bar.y - 2; y <= bar.y + bar.h + 1; ++y) set(middle, y, TEXT);

// BMP: file header, BITMAPINFOHEADER, palette, bottom-up rows padded to four bytes.
const stride = (WIDTH + 3) & ~3;
const paletteBytes = PALETTE.length * 4;
const dataOffset = 14 + 40 + paletteBytes;
const file = Buffer.alloc(dataOffset + stride * HEIGHT);
file.write('BM', 0, 'ascii');
file.writeUInt32LE(file.length, 2);
file.writeUInt32LE(dataOffset, 10);
file.writeUInt32LE(40, 14);
file.writeInt32LE(WIDTH, 18);
file.writeInt32LE(HEIGHT, 22);
file.writeUInt16LE(1, 26);
file.writeUInt16LE(8, 28);
file.writeUInt32LE(0, 30); // BI_RGB
file.writeUInt32LE(stride * HEIGHT, 34);
file.writeInt32LE(2835, 38);
file.writeInt32LE(2835, 42);
file.writeUInt32LE(PALETTE.length, 46);
file.writeUInt32LE(PALETTE.length, 50);
PALETTE.forEach(([r, g, b], i) => {
  file.writeUInt8(b, 54 + i * 4);
  file.writeUInt8(g, 55 + i * 4);
  file.writeUInt8(r, 56 + i * 4);
});
for (let y = 0; y < HEIGHT; ++y)
  file.set(pixels.subarray((HEIGHT - 1 - y) * WIDTH, (HEIGHT - y) * WIDTH), dataOffset + y * stride);

const out = path.join(HERE, '..', 'picture.bmp');
fs.writeFileSync(out, file);
console.log(`${out}: ${WIDTH}x${HEIGHT}, ${PALETTE.length} colours, ${redVotes} red and ${blueVotes} blue votes`);
