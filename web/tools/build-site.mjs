// Assembles the page as a static site: the demo's files, the package beside
// them (zemsnapmng/), and the example scenes (scenes/, with index.json):
// the page's own (web/demo/scenes/, a plate with arcs and circles), and those
// zemsnap makes from its built-in floor plan and from every DXF drawing of
// the drawings folder.
//
//   node web/tools/build-site.mjs --zemsnap PROGRAM --drawings FOLDER --out FOLDER
import { execFileSync } from 'node:child_process';
import { cpSync, existsSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { basename, extname, join } from 'node:path';
import { parseArgs } from 'node:util';

const web = new URL('..', import.meta.url).pathname;
const { values } = parseArgs({
  options: { zemsnap: { type: 'string' }, drawings: { type: 'string' }, out: { type: 'string' } },
});
if (!values.zemsnap || !values.out) {
  console.error('usage: build-site.mjs --zemsnap PROGRAM [--drawings FOLDER] --out FOLDER');
  process.exit(2);
}
const out = values.out;
rmSync(out, { recursive: true, force: true });
mkdirSync(join(out, 'scenes'), { recursive: true });
cpSync(join(web, 'demo'), out, { recursive: true });
for (const file of ['index.js', 'index.d.ts', 'dist/zemsnap-core.mjs', 'dist/zemsnap-core.wasm']) {
  cpSync(join(web, 'package', file), join(out, 'zemsnapmng', file));
}

const scenes = [];
const add = (file, title, text) => {
  const scene = JSON.parse(text);
  writeFileSync(join(out, 'scenes', file), text);
  const count = (key) => scene[key]?.length ?? 0;
  scenes.push({ file, title, points: count('points'), polylines: count('polylines'), arcs: count('arcs') });
};
add('demo.json', 'demo floor plan', execFileSync(values.zemsnap, ['demo', '--scene'], { encoding: 'utf8' }));
add('arcs.json', 'plate with arcs and circles', readFileSync(join(web, 'demo', 'scenes', 'arcs.json'), 'utf8'));
const drawings = values.drawings && existsSync(values.drawings) ? readdirSync(values.drawings).sort() : [];
for (const name of drawings.filter((n) => extname(n).toLowerCase() === '.dxf')) {
  const text = execFileSync(values.zemsnap, ['import', join(values.drawings, name)], {
    encoding: 'utf8',
    maxBuffer: 1 << 28,
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  add(`${basename(name, extname(name))}.json`, name, text);
}
writeFileSync(join(out, 'scenes', 'index.json'), JSON.stringify(scenes, null, 1));
console.log(`site: ${out} (${scenes.length} example scenes)`);
