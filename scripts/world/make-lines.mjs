// Makes the world map's first-level administrative boundaries and rivers once, into
// ravoziv/resources/world/. The build and the program read only the committed output.
//
// Inputs (pinned below by version and SHA-256): Natural Earth's 1:50m "admin 1 states and
// provinces lines" and "rivers and lake centerlines" (public domain) as Debian's
// marble-qt-data 4:22.12.3-1 ships them, in Marble's compact line format:
//   header: version (u8), line count (u32), colour-index flag (u8);
//   a record: kind (u8), id (u32); kind 4 groups the u8-counted records that follow it, any
//   other kind is one line: a colour index (u8, only with the flag), the number of anchor
//   nodes (u32), and per anchor latitude and longitude (i16, 1/120 of a degree) with the
//   count (i16) of the nodes after it, each a pair of i8 offsets from that anchor.
// All numbers are big-endian. The reader refuses a file that does not end on a record.
//
// Output: {"<key>": [{"line": [[latitude, longitude], ...]}]}, degrees to three decimals.
//
// Usage: node make-lines.mjs [output folder] (after apt-get install marble-qt-data)
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';

const out = process.argv[2] ?? '../../ravoziv/resources/world';
const dir = '/usr/share/marble/data/naturalearth';
const inputs = [
  {
    file: 'ne_50m_admin_1_states_provinces_lines.pn2',
    sha256: '4c44094407cd7a081323228c1dfa3ff84df40b84349ce77e5119049d043c15be',
    key: 'admin1',
    output: 'admin1-50m.json',
  },
  {
    file: 'ne_50m_rivers_lake_centerlines.pn2',
    sha256: '8d065613bc8c532bf5dc920e57ba755bf43328275eb03cff69d21c2e31c9caa8',
    key: 'rivers',
    output: 'rivers-50m.json',
  },
];

function readLines(bytes) {
  let at = 0;
  const need = (n) => {
    if (at + n > bytes.length) throw new Error(`truncated at byte ${at}`);
  };
  const u8 = () => (need(1), bytes.readUInt8(at++));
  const i8 = () => (need(1), bytes.readInt8(at++));
  const u32 = () => (need(4), (at += 4), bytes.readUInt32BE(at - 4));
  const i16 = () => (need(2), (at += 2), bytes.readInt16BE(at - 2));
  const version = u8();
  const count = u32();
  const colourIndex = u8() !== 0;
  if (version !== 2) throw new Error(`unknown version ${version}`);
  const lines = [];
  const line = () => {
    if (colourIndex) u8();
    const anchors = u32();
    const points = [];
    for (let a = 0; a < anchors; ++a) {
      const lat = i16();
      const lon = i16();
      const nodes = i16();
      points.push([lat, lon]);
      for (let s = 0; s < nodes; ++s) {
        const dLat = i8();
        const dLon = i8();
        points.push([lat + dLat, lon + dLon]);
      }
    }
    lines.push(points);
  };
  while (at < bytes.length) {
    const kind = u8();
    u32();
    if (kind === 4) {
      const parts = u8();
      for (let p = 0; p < parts; ++p) {
        u8();
        u32();
        line();
      }
    } else {
      line();
    }
  }
  if (lines.length !== count) throw new Error(`${lines.length} lines read, the header says ${count}`);
  return lines;
}

const degrees = (v) => Number((v / 120).toFixed(3));
// A few river nodes step a little past the antimeridian; they are moved back by a whole turn,
// so the map breaks the line there as it does for every line that crosses it.
const wrap = (lon) => (lon > 180 ? lon - 360 : lon < -180 ? lon + 360 : lon);

for (const input of inputs) {
  const bytes = readFileSync(`${dir}/${input.file}`);
  const digest = createHash('sha256').update(bytes).digest('hex');
  if (digest !== input.sha256) throw new Error(`${input.file}: SHA-256 ${digest}, expected ${input.sha256}`);
  const items = [];
  for (const points of readLines(bytes)) {
    const line = [];
    for (const [lat, lon] of points) {
      const p = [degrees(lat), wrap(degrees(lon))];
      const prev = line[line.length - 1];
      if (Math.abs(p[0]) > 90) throw new Error(`${input.file}: point out of range ${p}`);
      if (!prev || prev[0] !== p[0] || prev[1] !== p[1]) line.push(p);
    }
    if (line.length >= 2) items.push({ line });
  }
  writeFileSync(`${out}/${input.output}`, JSON.stringify({ [input.key]: items }));
  console.log(`${input.output}: ${items.length} lines, ${items.reduce((s, i) => s + i.line.length, 0)} points`);
}
