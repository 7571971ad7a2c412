// Turns the 1:50m land polygons into data/geo/land-50m.txt, the coastline the data build
// projects onto the sea chart. Run by hand only; the build reads the text file and never node.
//
//   mkdir /tmp/geo-npm && cd /tmp/geo-npm && npm install world-atlas@2.0.2 topojson-client@3.1.0
//   node tools/geo/convert-coast.mjs /tmp/geo-npm/node_modules data/geo/land-50m.txt
//
// Every ring is clipped to the box below (Sutherland-Hodgman against its four sides) and written
// as a "ring N" (outer boundary) or "hole N" block of N "lon lat" lines with 3 decimals.
import { createRequire } from 'node:module';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const BOX = { west: -14, east: 40, south: 45, north: 66 };

const [modules, out] = process.argv.slice(2);
if (!modules || !out) {
  console.error('usage: node convert-coast.mjs NODE_MODULES OUT_FILE');
  process.exit(2);
}
const require = createRequire(join(modules, 'resolve-here.js'));
const topojson = require('topojson-client');
const atlasPackage = JSON.parse(readFileSync(join(modules, 'world-atlas', 'package.json'), 'utf8'));
const clientPackage = JSON.parse(readFileSync(join(modules, 'topojson-client', 'package.json'), 'utf8'));
const topology = JSON.parse(readFileSync(join(modules, 'world-atlas', 'land-50m.json'), 'utf8'));
const land = topojson.feature(topology, topology.objects.land);

// One side of the box: inside(p) and the crossing of segment a-b with the side's line.
const sides = [
  { inside: (p) => p[0] >= BOX.west, cut: (a, b) => atX(a, b, BOX.west) },
  { inside: (p) => p[0] <= BOX.east, cut: (a, b) => atX(a, b, BOX.east) },
  { inside: (p) => p[1] >= BOX.south, cut: (a, b) => atY(a, b, BOX.south) },
  { inside: (p) => p[1] <= BOX.north, cut: (a, b) => atY(a, b, BOX.north) },
];
function atX(a, b, x) {
  const t = (x - a[0]) / (b[0] - a[0]);
  return [x, a[1] + t * (b[1] - a[1])];
}
function atY(a, b, y) {
  const t = (y - a[1]) / (b[1] - a[1]);
  return [a[0] + t * (b[0] - a[0]), y];
}

function clip(ring) {
  let points = ring.slice(0, -1);  // GeoJSON repeats the first point at the end
  for (const side of sides) {
    if (points.length === 0) break;
    const next = [];
    for (let i = 0; i < points.length; ++i) {
      const a = points[(i + points.length - 1) % points.length];
      const b = points[i];
      if (side.inside(b)) {
        if (!side.inside(a)) next.push(side.cut(a, b));
        next.push(b);
      } else if (side.inside(a)) {
        next.push(side.cut(a, b));
      }
    }
    points = next;
  }
  // Rounded to what the file keeps, without repeated neighbours.
  const kept = [];
  for (const p of points) {
    const q = [p[0].toFixed(3), p[1].toFixed(3)];
    const last = kept[kept.length - 1];
    if (!last || last[0] !== q[0] || last[1] !== q[1]) kept.push(q);
  }
  while (kept.length > 1 && kept[0][0] === kept[kept.length - 1][0] && kept[0][1] === kept[kept.length - 1][1])
    kept.pop();
  return kept;
}

// The land object is one feature or a collection of them; each a Polygon or a MultiPolygon.
const polygons = [];
for (const f of land.type === 'FeatureCollection' ? land.features : [land]) {
  if (f.geometry.type === 'MultiPolygon') polygons.push(...f.geometry.coordinates);
  else if (f.geometry.type === 'Polygon') polygons.push(f.geometry.coordinates);
}
const lines = [
  '# Land of northern Europe for the sea chart, written by tools/geo/convert-coast.mjs.',
  `# Source: Natural Earth 1:50m land (public domain), through world-atlas ${atlasPackage.version} ` +
    `(${atlasPackage.license}) and topojson-client ${clientPackage.version} (${clientPackage.license}).`,
  `# Clipped to lon ${BOX.west}..${BOX.east}, lat ${BOX.south}..${BOX.north}. Blocks: "ring N" (land) or ` +
    '"hole N" (water inside the ring before it), then N lines "lon lat".',
];
let rings = 0, holes = 0;
for (const polygon of polygons) {
  const outer = clip(polygon[0]);
  if (outer.length < 3) continue;
  lines.push(`ring ${outer.length}`, ...outer.map((p) => `${p[0]} ${p[1]}`));
  ++rings;
  for (const hole of polygon.slice(1)) {
    const kept = clip(hole);
    if (kept.length < 3) continue;
    lines.push(`hole ${kept.length}`, ...kept.map((p) => `${p[0]} ${p[1]}`));
    ++holes;
  }
}
writeFileSync(out, lines.join('\n') + '\n');
console.error(`${out}: ${rings} rings, ${holes} holes`);
