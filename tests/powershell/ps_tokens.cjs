// Reads go-scripts "vokgo.ps1" with a real PowerShell grammar (tree-sitter's,
// run by its WebAssembly runtime) and checks that each does nothing but
// change location: its commands are the Set-Location line, alone or between
// two chcp lines whose output goes to $null; Set-Location has the parameter
// -LiteralPath and exactly one argument, a verbatim string, whose value is
// the expected target.
//
//   node --liftoff-only ps_tokens.cjs PREFIX CASES.json
//
// CASES.json holds [{"file": PATH, "target": TEXT}, ...]. Prints one line per
// case; exit status 0 when all pass, 1 when one fails, 77 when the grammar or
// its runtime is not installed in PREFIX/node_modules.
'use strict';
const fs = require('fs');
const path = require('path');

const [prefix, casesFile] = process.argv.slice(2);
let runtime;
let grammarFile;
try {
  const from = { paths: [path.resolve(prefix)] };
  runtime = require(require.resolve('web-tree-sitter', from));
  grammarFile = require.resolve('tree-sitter-powershell/tree-sitter-powershell.wasm', from);
} catch (e) {
  console.log('SKIP: the PowerShell grammar is not installed in ' + path.join(prefix, 'node_modules') +
              ' (tools/install-deps.sh installs it)');
  process.exit(77);
}

// The grammar takes only the apostrophe for a single quote; PowerShell also
// takes U+2018 to U+201B. By the language's rule every one of them inside a
// verbatim string stands for itself only when doubled.
const SINGLE_QUOTES = ["'", '\u2018', '\u2019', '\u201A', '\u201B'];

// The value of a verbatim string token, or null when it is not one whole string.
function verbatimValue(token) {
  if (token.length < 2 || token[0] !== "'" || token[token.length - 1] !== "'") return null;
  const inner = token.slice(1, -1);
  let value = '';
  for (let i = 0; i < inner.length;) {
    const c = inner[i];
    if (SINGLE_QUOTES.includes(c)) {
      if (inner[i + 1] !== c) return null;
      value += c;
      i += 2;
    } else {
      value += c;
      i += 1;
    }
  }
  return value;
}

function namedChildren(node) {
  const out = [];
  for (let i = 0; i < node.namedChildCount; i++) out.push(node.namedChild(i));
  return out;
}

function commandsOf(node, out = []) {
  if (node.type === 'command') out.push(node);
  for (const child of namedChildren(node)) commandsOf(child, out);
  return out;
}

// The words of a command after its name, without the separators.
function elementsOf(command) {
  const elements = command.childForFieldName('command_elements');
  return elements ? namedChildren(elements).filter((n) => n.type !== 'command_argument_sep') : [];
}

// The verbatim string an argument is, or null: exactly one string, no list.
function verbatimArgument(arg) {
  let node = arg;
  for (const type of ['array_literal_expression', 'unary_expression', 'string_literal']) {
    if (node.type !== type || node.namedChildCount !== 1) return null;
    node = node.namedChild(0);
  }
  return node.type === 'verbatim_string_characters' ? node.text : null;
}

// null when the command is a chcp line whose output goes to $null, else why not.
function chcpProblem(command) {
  const words = elementsOf(command);
  if (words.length !== 2) return 'chcp has ' + words.length + ' words';
  if (!/^[0-9]+$/.test(words[0].text)) return 'chcp takes ' + words[0].text;
  if (words[1].type !== 'redirection' || !/^>\s*\$null$/i.test(words[1].text)) return 'chcp output goes to ' + words[1].text;
  return null;
}

function problemOf(tree, target) {
  if (tree.rootNode.hasError) return 'the script does not parse';
  const commands = commandsOf(tree.rootNode);
  const names = commands.map((c) => c.childForFieldName('command_name').text.toLowerCase());
  const shape = names.join(' ');
  if (shape !== 'set-location' && shape !== 'chcp set-location chcp') return 'commands: ' + shape;
  for (const c of commands) {
    if (names[commands.indexOf(c)] === 'chcp') {
      const p = chcpProblem(c);
      if (p) return p;
    }
  }
  const setLocation = commands[names.indexOf('set-location')];
  const words = elementsOf(setLocation);
  if (words.length !== 2) return 'Set-Location has ' + words.length + ' words';
  if (words[0].type !== 'command_parameter' || words[0].text.toLowerCase() !== '-literalpath')
    return 'Set-Location takes ' + words[0].text;
  const token = verbatimArgument(words[1]);
  if (token === null) return 'the argument is no single verbatim string: ' + words[1].type;
  const value = verbatimValue(token);
  if (value === null) return 'a single quote stands alone in ' + token;
  if (value !== target) return 'the value is ' + JSON.stringify(value);
  return null;
}

(async () => {
  await runtime.Parser.init();
  const language = await runtime.Language.load(grammarFile);
  const parser = new runtime.Parser();
  parser.setLanguage(language);
  let failed = 0;
  for (const c of JSON.parse(fs.readFileSync(casesFile, 'utf8'))) {
    let text = fs.readFileSync(c.file, 'utf8');
    if (text.charCodeAt(0) === 0xfeff) text = text.slice(1);
    const problem = problemOf(parser.parse(text), c.target);
    if (problem) failed++;
    console.log((problem ? 'FAIL ' : 'ok   ') + JSON.stringify(c.target) + (problem ? ': ' + problem : ''));
  }
  process.exit(failed ? 1 : 0);
})();
