// The page driver's line protocol (driver/browser/protocol.mjs) against its table, protocol.txt,
// with node's own test runner: command lines that keep to the grammar come out as their values,
// those that break it say how; the page command's reply has every fact of the table, each
// written as its kind says; and the page driver handles every command of the table and no other
// (it would not start otherwise), answering before a page is open.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { factWords, parseCommand, readGrammar } from '../../driver/browser/protocol.mjs';

const grammar = readGrammar();

test('command lines come out as their values, or say how they break the grammar', () => {
  const cases = [
    ['move 12 -3', { command: 'move', values: [12, -3] }],
    ['key p', { command: 'key', values: ['p'] }],
    ['key p shift', { command: 'key', values: ['p', 'shift'] }],
    ['option viewport 640 844', { command: 'option', values: ['viewport', 640, 844] }],
    ['option phone', { command: 'option', values: ['phone'] }],
    ['start /a folder/site', { command: 'start', values: ['/a folder/site'] }],
    ['touch end', { command: 'touch', values: ['end'] }],
    ['touch move 3 4', { command: 'touch', values: ['move', 3, 4] }],
    ['button 3 up', { command: 'button', values: [3, 'up'] }],
    ['grab', { command: 'grab', values: [] }],
    ['grap', { error: 'unknown command grap' }],
    ['move 12', { error: 'move: too few words, int expected' }],
    ['move 12 x', { error: 'move: x is no int' }],
    ['move 1.5 2', { error: 'move: 1.5 is no int' }],
    ['key p ctrl', { error: 'key: ctrl is no shift' }],
    ['button 1 sideways', { error: 'button: sideways is no down|up' }],
    ['touch press 1 2', { error: 'touch: press is no start|move|end|cancel' }],
    ['grab now', { error: 'grab: too many words: now' }],
    ['start', { error: 'start: too few words, path expected' }],
  ];
  for (const [line, expected] of cases) {
    assert.deepEqual(parseCommand(grammar, line), expected, line);
  }
});

test('the page command writes every fact of the table as its kind says', () => {
  const facts = {
    title: 'Simple Demo', canvas: '500x500', shown: 1, status: 'p slides', report: '', menu: 0,
    listeners: 7, load: 812, box: '390x390', controls: 1, width: 390, wider: 0, taller: 1, text: 'é',
  };
  const words = factWords(grammar, facts).split(' ');
  assert.deepEqual(words.map(word => word.split('=')[0]), grammar.facts.map(([name]) => name));
  assert.ok(words.includes(`title=${Buffer.from('Simple Demo').toString('base64')}`));
  assert.ok(words.includes('canvas=500x500') && words.includes('taller=1') && words.includes('load=812'));
  assert.throws(() => factWords(grammar, { ...facts, load: undefined }), /load is no int/);
  assert.throws(() => factWords(grammar, { ...facts, canvas: '500' }), /canvas is no size/);
});

test('the page driver handles the table\'s commands and answers before a page is open', () => {
  const driver = fileURLToPath(new URL('../../driver/browser/page_driver.mjs', import.meta.url));
  const run = spawnSync(process.execPath, [driver, 'chromium'], {
    input: 'grap\nkey p\nmove 1\noption no-webgl\nstop\n', encoding: 'utf8', timeout: 20000,
  });
  assert.equal(run.status, 0, run.stderr);
  assert.deepEqual(run.stdout.split('\n'), [
    'error unknown command grap', 'error key: no page is open', 'error move: too few words, int expected',
    'ok', 'ok', '',
  ]);
});
