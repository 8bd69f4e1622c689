// Draws one portrait per picture name with DiceBear's "avataaars" style and
// rasterises it to PNG with rsvg-convert. The look of each portrait is read
// from its name (age, gender, ethnicity, role words such as technologist or
// skeptic, clothing words of the tester pictures), so the same name always
// gives the same picture.
//
//   node portraits.mjs <names file> <png folder>
import { createAvatar } from '@dicebear/core';
import * as avataaars from '@dicebear/avataaars';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const SKIN = {
  white: ['ffdbb4', 'edb98a'], asian: ['ffdbb4', 'edb98a'], indian: ['d08b5b', 'ae5d29'],
  hispanic: ['d08b5b', 'edb98a'], black: ['614335', 'ae5d29'], arabic: ['d08b5b', 'edb98a'],
};
const ETHNICITY_WORDS = {
  white: 'white', asian: 'asian', indian: 'indian', hispanic: 'hispanic', latino: 'hispanic',
  black: 'black', blacke: 'black', african: 'black', arab: 'arabic', arabic: 'arabic',
};
// Persona first names of the audit cast and the lead agent.
const NAMED = {
  alejandro: ['male', 'hispanic'], pete: ['male', 'white'], hiroshi: ['male', 'asian'],
  sharon: ['female', 'white'], corwin: ['male', 'white', 'glasses'], sophia: ['female', 'white'],
  aiden: ['male', 'white'], mia: ['female', 'asian'], zanele: ['female', 'black'],
  marcus: ['male', 'black'], isabella: ['female', 'hispanic'], fatima: ['female', 'arabic', 'hijab'],
  diego: ['male', 'hispanic'], mei: ['female', 'asian'], leila: ['female', 'arabic'],
  kwame: ['male', 'black'], sofia: ['female', 'hispanic'], dmitri: ['male', 'white', 'beard'],
  priya: ['female', 'indian'], elijah: ['male', 'black'], yara: ['female', 'arabic'],
  hassan: ['male', 'arabic', 'beard'], amara: ['female', 'black'], arjun: ['male', 'indian'],
  lucas: ['male', 'white'], anika: ['female', 'indian'], mateo: ['male', 'hispanic'],
  hana: ['female', 'asian'], olu: ['male', 'black'], malik: ['male', 'black', 'beard'],
  keiko: ['female', 'asian'], omar: ['male', 'arabic', 'beard'], grace: ['female', 'white', 'older'],
  raj: ['male', 'indian', 'glasses'], nia: ['female', 'black'], aisha: ['female', 'black'],
  marguerite: ['female', 'white', 'older'], theodore: ['male', 'white', 'older', 'glasses'],
};
const BACKGROUNDS = ['dbe4ff', 'd3f9d8', 'fff3bf', 'ffe3e3', 'e5dbff', 'c5f6fa', 'ffe8cc', 'e9ecef'];

function hash(text) {
  let h = 2166136261;
  for (const c of text) h = Math.imul(h ^ c.charCodeAt(0), 16777619) >>> 0;
  return h;
}
const pick = (list, seed) => list[(seed >>> 0) % list.length];

// The traits a name asks for.
function traits(stem) {
  const words = stem.toLowerCase().split(/[_\s]+/).filter((w) => w && w !== 'rl' && w !== 'in');
  const t = { gender: null, ethnicity: null, age: 'adult', roles: new Set(words) };
  for (const word of words) {
    if (['male', 'man', 'fanboy', 'boy'].includes(word)) t.gender = 'male';
    if (['female', 'woman', 'fangirl', 'girl'].includes(word)) t.gender = 'female';
    if (ETHNICITY_WORDS[word]) t.ethnicity = ETHNICITY_WORDS[word];
    if (word === 'young' || word === '20s') t.age = 'young';
    if (word === 'older' || word === '60s' || word === 'grey' || word === 'old') t.age = 'older';
  }
  const named = NAMED[words[0]];
  if (named) {
    [t.gender, t.ethnicity] = named;
    for (const extra of named.slice(2)) extra === 'older' ? (t.age = 'older') : t.roles.add(extra);
  }
  const seed = hash(stem);
  t.gender ??= seed % 2 ? 'female' : 'male';
  t.ethnicity ??= pick(Object.keys(SKIN), seed >>> 3);
  return t;
}

function options(stem) {
  const t = traits(stem);
  const seed = hash(stem);
  const has = (...words) => words.some((w) => t.roles.has(w));
  const o = {
    seed: stem,
    skinColor: [pick(SKIN[t.ethnicity], seed >>> 5)],
    backgroundColor: [pick(BACKGROUNDS, seed >>> 7)],
    backgroundType: ['solid'],
    eyes: ['default'], eyebrows: ['defaultNatural'], mouth: ['smile'],
    accessoriesProbability: 0, facialHairProbability: 0,
    clothing: [pick(['shirtCrewNeck', 'shirtVNeck', 'collarAndSweater', 'shirtScoopNeck'], seed >>> 9)],
    clothesColor: [pick(['25557c', '5199e4', '3c4f5c', 'ff5c5c', 'a7ffc4', '929598', '262e33'], seed >>> 11)],
  };
  const female = t.gender === 'female';
  o.top = [female
    ? pick(['longButNotTooLong', 'bob', 'bun', 'curvy', 'straight01', 'straight02', 'miaWallace', 'bigHair'], seed >>> 13)
    : pick(['shortFlat', 'shortRound', 'shortWaved', 'theCaesar', 'theCaesarAndSidePart', 'sides', 'shortCurly'], seed >>> 13)];
  if (t.ethnicity === 'black') o.top = [female ? pick(['fro', 'froBand', 'curly', 'dreads'], seed >>> 13) : pick(['shortCurly', 'fro', 'dreads01', 'theCaesar'], seed >>> 13)];
  o.hairColor = [t.ethnicity === 'white' ? pick(['724133', 'a55728', 'b58143', '4a312c', 'd6b370'], seed >>> 15) : pick(['2c1b18', '4a312c'], seed >>> 15)];
  if (t.age === 'older') {
    o.hairColor = ['e8e1e1'];
    o.facialHairColor = ['e8e1e1'];
    if (!female) o.top = [pick(['sides', 'shortFlat', 'theCaesar'], seed >>> 13)];
  }
  if (!female && (has('beard', 'bearded') || (t.age === 'older' && seed % 3 === 0))) {
    o.facialHair = [pick(['beardLight', 'beardMedium', 'beardMajestic'], seed >>> 17)];
    o.facialHairProbability = 100;
    o.facialHairColor ??= o.hairColor;
  }
  if (has('hijab')) o.top = ['hijab'];
  if (has('bald')) o.top = ['sides'];
  if (has('redhead')) o.hairColor = ['c93305'];
  if (has('grey')) o.hairColor = ['e8e1e1'];
  if (has('curly')) o.top = [female ? 'curly' : 'shortCurly'];
  if (has('glasses', 'technologist', 'nerd', 'corwin', 'automation')) {
    o.accessories = [pick(['prescription01', 'prescription02', 'round'], seed >>> 19)];
    o.accessoriesProbability = 100;
  }
  if (has('technologist', 'nerd', 'automation', 'headset')) o.clothing = ['hoodie'];
  if (has('headset')) o.clothing = ['graphicShirt'], o.clothingGraphic = ['diamond'];
  if (has('formal', 'blazer', 'tie')) o.clothing = [has('tie') ? 'blazerAndShirt' : 'blazerAndSweater'];
  if (has('lab')) o.clothing = ['collarAndSweater'], o.clothesColor = ['ffffff'];
  if (has('sweater')) o.clothing = ['collarAndSweater'];
  if (has('hoodie')) o.clothing = ['hoodie'];
  if (has('denim')) o.clothing = ['overall'], o.clothesColor = ['25557c'];
  if (has('skeptic')) Object.assign(o, { eyebrows: ['raisedExcitedNatural'], mouth: ['serious'], eyes: ['side'] });
  if (has('fangirl', 'fanboy', 'superfan')) Object.assign(o, { eyes: ['happy'], mouth: ['twinkle'], clothing: ['graphicShirt'] });
  if (has('superfan')) o.eyes = ['hearts'];
  if (has('technoob')) Object.assign(o, { eyebrows: ['sadConcernedNatural'], mouth: ['concerned'] });
  if (has('panel')) Object.assign(o, { clothing: ['blazerAndShirt'], accessories: ['round'], accessoriesProbability: 100 });
  if (has('ai', 'tester', 'custom')) Object.assign(o, { backgroundColor: ['dbe4ff'], clothing: ['hoodie'], clothesColor: ['3c4f5c'] });
  return o;
}

const [namesFile, pngDir] = process.argv.slice(2);
if (!namesFile || !pngDir) {
  console.error('usage: node portraits.mjs <names file> <png folder>');
  process.exit(2);
}
mkdirSync(pngDir, { recursive: true });
const names = readFileSync(namesFile, 'utf8').split('\n').map((l) => l.trim()).filter(Boolean);
for (const name of names) {
  const stem = name.replace(/\.[^.]+$/, '');
  const svg = createAvatar(avataaars, options(stem)).toString();
  const svgPath = join(pngDir, stem + '.svg');
  writeFileSync(svgPath, svg);
  execFileSync('rsvg-convert', ['-w', '256', '-h', '256', '-o', join(pngDir, stem + '.png'), svgPath]);
}
