// Makes the world map's country outlines once, into ravoziv/resources/world/. The build and
// the program read only the committed output; nothing is fetched when building or running.
//
// Inputs (pinned in package.json beside this file): npm "world-atlas" 2.0.2, Natural Earth's
// admin-0 countries at 1:50m and 1:110m (public domain), read through "topojson-client"
// 3.1.0; numeric country ids are turned into two-letter codes with Debian's "iso-codes"
// (/usr/share/iso-codes/json/iso_3166-1.json). Kosovo has no ISO code and gets "XK" by hand.
//
// Usage: npm install && node make-world.mjs <output folder>
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import * as topojson from 'topojson-client';

const require = createRequire(import.meta.url);
const out = process.argv[2] ?? '../../ravoziv/resources/world';
const iso = JSON.parse(readFileSync('/usr/share/iso-codes/json/iso_3166-1.json', 'utf8'))['3166-1'];
const alpha2ByNumeric = new Map(iso.map((c) => [c.numeric, c.alpha_2]));
const byName = new Map([['Kosovo', 'XK']]);

const round = (v, places) => Number(v.toFixed(places));

// A ring that jumps across the antimeridian is cut there into pieces that each stay on one
// side, closed along the meridian (through the pole when the ring goes around it).
function cutAtAntimeridian(ring) {
  const pieces = [];
  let current = [ring[0]];
  let crossings = 0;
  for (let i = 1; i < ring.length; ++i) {
    const [lon0, lat0] = ring[i - 1];
    const [lon1, lat1] = ring[i];
    if (Math.abs(lon1 - lon0) > 180) {
      ++crossings;
      const edge = lon0 > 0 ? 180 : -180;
      const lon1u = lon1 + (lon0 > 0 ? 360 : -360);
      // A step from one edge to the other (180 to -180) crosses at its own first point; the
      // division would be 0/0 and write a null latitude.
      const t = lon1u === lon0 ? 0 : (edge - lon0) / (lon1u - lon0);
      const lat = lat0 + (lat1 - lat0) * t;
      current.push([edge, lat]);
      pieces.push(current);
      current = [[-edge, lat], ring[i]];
    } else {
      current.push(ring[i]);
    }
  }
  if (crossings === 0) return [ring];
  // The ring is cyclic: its last piece continues into its first.
  pieces[0] = current.concat(pieces[0].slice(1));
  if (crossings % 2 === 1) {
    // Around a pole: one piece from one edge to the other, closed over the pole.
    const p = pieces[0];
    const pole = p.reduce((s, q) => s + q[1], 0) / p.length < 0 ? -90 : 90;
    const last = p[p.length - 1];
    const first = p[0];
    // Along the pole in quarter turns, so no step jumps by more than 180 degrees.
    const step = last[0] > first[0] ? -90 : 90;
    p.push([last[0], pole]);
    for (let lon = last[0] + step; lon !== first[0]; lon += step) p.push([lon, pole]);
    p.push([first[0], pole], first);
    return [p];
  }
  return pieces.map((p) => p.concat([p[0]]));
}

function build(file, places) {
  const topo = require(`world-atlas/${file}`);
  const fc = topojson.feature(topo, topo.objects.countries);
  const countries = [];
  for (const f of fc.features) {
    if (!f.geometry) continue;
    const name = f.properties?.name ?? '';
    const iso2 = byName.get(name) ?? alpha2ByNumeric.get(f.id) ?? '';
    const polys = f.geometry.type === 'Polygon' ? [f.geometry.coordinates] : f.geometry.coordinates;
    const rings = [];
    for (const poly of polys)
      for (const ring of poly)
        for (const piece of cutAtAntimeridian(ring)) {
          const pts = [];
          for (const [lon, lat] of piece) {
            const p = [round(lon, places), round(lat, places)];
            const prev = pts[pts.length - 1];
            if (!prev || prev[0] !== p[0] || prev[1] !== p[1]) pts.push(p);
          }
          if (pts.length >= 3) rings.push(pts);
        }
    if (rings.length) countries.push({ iso2, name, rings });
  }
  return { countries };
}

writeFileSync(`${out}/countries-50m.json`, JSON.stringify(build('countries-50m.json', 3)));
writeFileSync(`${out}/countries-110m.json`, JSON.stringify(build('countries-110m.json', 2)));
