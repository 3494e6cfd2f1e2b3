'use strict';
// The package on this (Linux) machine's Node: it refuses with one sentence, and its constants
// are the header's, read here on their own.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { spawnSync } = require('node:child_process');

const packageDir = process.env.MIMICOR_PACKAGE;

test('Node for another system gets one sentence naming what the package needs', () => {
  const run = spawnSync(process.execPath, ['-e', `try { require(${JSON.stringify(packageDir)}) } catch (e) { console.log(e.message) }`],
    { encoding: 'utf8' });
  assert.equal(run.stdout,
    `mimicor needs Node.js for Windows on ia32 or x64; this is Node.js for ${process.platform} on ${process.arch}.\n`);
});

test('the constants are the values of mimicor.h', () => {
  const header = fs.readFileSync(process.env.MIMICOR_HEADER, 'utf8');
  const expected = {};
  for (const [, name, value] of header.matchAll(/^#define MIMICOR_(\w+) +(\(-\d+\)|-?\d+|"[^"]*")/gm)) {
    expected[name] = value.startsWith('"') ? value.slice(1, -1) : Number(value.replace(/[()]/g, ''));
  }
  assert.deepEqual({ ...require(`${packageDir}/constants.js`) }, expected);
  assert.ok(Object.isFrozen(require(`${packageDir}/constants.js`)));
});
