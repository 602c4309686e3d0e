#!/usr/bin/env node
// A Speech Dispatcher output module that speaks into a log: each message, one JSON line when it
// begins, and one when it ends or is stopped. It takes as long to "say" a message as a voice at
// the pinned rate would, so that Orca's queue and its interruptions behave as with a real voice.
// Speech Dispatcher starts it as MODULE CONFIG and talks to it on its standard input and output;
// the log is the file that QUILLMOOR_SPEECH_LOG names.
import { appendFileSync } from 'node:fs';
import { createInterface } from 'node:readline';

const log = process.env.QUILLMOOR_SPEECH_LOG;
// Words a minute at Speech Dispatcher's middle rate, 0, as a synthesizer's default voice speaks;
// each step of the rate, -100 to 100, changes it by a hundredth, to half or double at the ends.
const WORDS_PER_MINUTE = 180;
const MINIMUM_MS = 150;

let rate = 0;
let speaking = null;

const send = (line) => process.stdout.write(`${line}\n`);
const note = (entry) => appendFileSync(log, `${JSON.stringify({ at: Date.now(), ...entry })}\n`);

// Orca sends SSML: the words are its text, with its marks and tags dropped.
const ENTITIES = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" };
const textOf = (ssml) =>
  ssml
    .replace(/<[^>]*>/g, ' ')
    .replace(/&(amp|lt|gt|quot|apos);/g, (_, name) => ENTITIES[name])
    .replace(/\s+/g, ' ')
    .trim();

const durationMs = (text) => {
  const words = text.split(' ').filter((word) => /[\p{L}\p{N}]/u.test(word)).length;
  const perMinute = WORDS_PER_MINUTE * 2 ** (rate / 100);
  return Math.max(MINIMUM_MS, Math.round((words * 60000) / perMinute));
};

const finish = (event, code) => {
  if (speaking === null) {
    return;
  }
  clearTimeout(speaking.timer);
  note({ event, id: speaking.id });
  speaking = null;
  send(code);
};

let nextId = 1;
const speak = (kind, ssml) => {
  const text = kind === 'text' ? textOf(ssml) : ssml;
  const id = nextId++;
  send('200 OK SPEAKING');
  send('701 BEGIN');
  note({ event: 'begin', id, kind, text, rate });
  speaking = { id, timer: setTimeout(() => finish('end', '702 END'), durationMs(text)) };
};

// What a command with lines of data does once its closing dot arrives.
const DATA_COMMANDS = {
  SPEAK: { ack: '202 OK RECEIVING MESSAGE', done: (lines) => speak('text', lines.join('\n')) },
  CHAR: { ack: '202 OK RECEIVING MESSAGE', done: (lines) => speak('char', lines.join('')) },
  KEY: { ack: '202 OK RECEIVING MESSAGE', done: (lines) => speak('key', lines.join('')) },
  SOUND_ICON: { ack: '202 OK RECEIVING MESSAGE', done: (lines) => speak('icon', lines.join('')) },
  SET: {
    ack: '203 OK RECEIVING SETTINGS',
    done(lines) {
      for (const line of lines) {
        const [name, value] = line.split('=');
        if (name === 'rate') {
          rate = Number(value);
        }
      }
      send('203 OK SETTINGS RECEIVED');
    },
  },
  AUDIO: { ack: '207 OK RECEIVING AUDIO SETTINGS', done: () => send('203 OK AUDIO INITIALIZED') },
  LOGLEVEL: { ack: '207 OK RECEIVING LOGLEVEL SETTINGS', done: () => send('203 OK LOGLEVEL SET') },
};

let pending = null;
const input = createInterface({ input: process.stdin });
input.on('line', (line) => {
  if (pending !== null) {
    if (line === '.') {
      const { command, lines } = pending;
      pending = null;
      command.done(lines);
    } else {
      pending.lines.push(line.startsWith('.') ? line.slice(1) : line);
    }
    return;
  }
  if (line in DATA_COMMANDS) {
    pending = { command: DATA_COMMANDS[line], lines: [] };
    send(pending.command.ack);
  } else if (line === 'INIT') {
    send('299-the logged voice');
    send('299 OK LOADED SUCCESSFULLY');
  } else if (line === 'LIST VOICES') {
    send('200-logged\ten\tnone');
    send('200 OK VOICE LIST SENT');
  } else if (line === 'STOP') {
    finish('stop', '703 STOP');
  } else if (line === 'PAUSE') {
    finish('pause', '704 PAUSE');
  } else if (line.startsWith('DEBUG')) {
    send(`200 OK DEBUGGING ${line.split(' ')[1] ?? 'OFF'}`);
  } else if (line === 'QUIT') {
    send('210 OK QUIT');
    process.exit(0);
  } else {
    send('300 ERR UNKNOWN COMMAND');
  }
});
input.on('close', () => process.exit(0));
