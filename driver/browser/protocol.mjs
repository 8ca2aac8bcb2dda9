// The line protocol of the page driver, as protocol.txt writes it: each command line checked
// against its grammar and handed to the command's handler with its words as values, and one
// reply line for each, in order. The back end (driver/browser_backend.cpp) reads the same table.
import { readFileSync } from 'node:fs';
import { createInterface } from 'node:readline';

// The table's "command" and "fact" lines: { commands: { NAME: [WORD...] }, facts: [[NAME, KIND]] }.
export function readGrammar(file = new URL('./protocol.txt', import.meta.url)) {
  const grammar = { commands: {}, facts: [] };
  for (const line of readFileSync(file, 'utf8').split('\n')) {
    const [kind, name, ...words] = line.replace(/#.*/, '').trim().split(/\s+/);
    if (kind === 'command') {
      grammar.commands[name] = words;
    } else if (kind === 'fact') {
      grammar.facts.push([name, words[0]]);
    } else if (kind) {
      throw new Error(`protocol.txt: no such line as "${line}"`);
    }
  }
  return grammar;
}

// One word against one word of the grammar (without its ? or *): its value, or undefined.
function wordValue(pattern, word) {
  if (pattern === 'int') {
    return /^-?\d+$/.test(word) ? Number(word) : undefined;
  }
  if (pattern === 'word') {
    return word;
  }
  return pattern.split('|').includes(word) ? word : undefined;
}

// A command line as { command, values }, or { error } saying how it breaks the grammar.
export function parseCommand(grammar, line) {
  const [command, ...words] = line.trim().split(/\s+/);
  const patterns = grammar.commands[command];
  if (!patterns) {
    return { error: `unknown command ${command}` };
  }
  const values = [];
  let at = 0;
  for (const written of patterns) {
    const pattern = written.replace(/[?*]$/, '');
    if (pattern === 'path') {
      if (at >= words.length) {
        return { error: `${command}: too few words, ${pattern} expected` };
      }
      values.push(words.slice(at).join(' '));
      at = words.length;
      continue;
    }
    do {
      if (at >= words.length) {
        if (written.endsWith('?') || written.endsWith('*')) {
          break;
        }
        return { error: `${command}: too few words, ${pattern} expected` };
      }
      const value = wordValue(pattern, words[at]);
      if (value === undefined) {
        return { error: `${command}: ${words[at]} is no ${pattern}` };
      }
      values.push(value);
      at++;
    } while (written.endsWith('*'));
  }
  if (at < words.length) {
    return { error: `${command}: too many words: ${words.slice(at).join(' ')}` };
  }
  return { command, values };
}

// The page command's reply: each fact of the table, NAME=VALUE, written as its kind says.
export function factWords(grammar, facts) {
  const written = {
    text: value => Buffer.from(String(value)).toString('base64'),
    size: value => (/^\d+x\d+$/.test(value) ? value : undefined),
    flag: value => (value ? '1' : '0'),
    int: value => (Number.isInteger(value) ? String(value) : undefined),
  };
  return grammar.facts.map(([name, kind]) => {
    const value = facts[name] === undefined ? undefined : written[kind](facts[name]);
    if (value === undefined) {
      throw new Error(`the page fact ${name} is no ${kind}: ${facts[name]}`);
    }
    return `${name}=${value}`;
  }).join(' ');
}

// Answers standard input's command lines one at a time, in order: `handlers` has a function
// for each command of the grammar, which takes the command's values and gives the reply.
// `ended` runs once input closes; after a reply to `stop`, the process ends.
export function serveLines(grammar, handlers, ended) {
  const missing = Object.keys(grammar.commands).filter(name => !(name in handlers));
  const extra = Object.keys(handlers).filter(name => !(name in grammar.commands));
  if (missing.length > 0 || extra.length > 0) {
    throw new Error(`the page commands and protocol.txt differ: not handled ${missing.join(' ') || '-'}, ` +
      `not in the table ${extra.join(' ') || '-'}`);
  }
  const lines = createInterface({ input: process.stdin });
  let queue = Promise.resolve();
  lines.on('line', line => {
    queue = queue.then(async () => {
      const parsed = parseCommand(grammar, line);
      let reply;
      try {
        reply = parsed.error ? `error ${parsed.error}` : await handlers[parsed.command](...parsed.values);
      } catch (error) {
        reply = `error ${String(error.message).split('\n')[0]}`;
      }
      process.stdout.write(`${reply}\n`);
      if (parsed.command === 'stop') {
        process.exit(0);
      }
    });
  });
  lines.on('close', () => {
    queue = queue.then(ended).then(() => process.exit(0));
  });
}
