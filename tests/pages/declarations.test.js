'use strict'
// The declarations for page authors (res/cef_meeting.d.ts) against what a
// page really gets: every member declared, every function declared as one,
// every declaration of a function with its doc comment.
const { test } = require('node:test')
const assert = require('node:assert/strict')
const fs = require('node:fs')
const path = require('node:path')
const ts = require('typescript')
const { Renderer } = require('../../platform/CefIntegration/host')

const declarationFile = path.join(__dirname, '..', '..', 'res', 'cef_meeting.d.ts')

// Each member of keloClient and of its objects by path ('keloClient.Meeting.getCmdLine'),
// with one entry per declaration (overloads are several): { method, documented }.
function declaredMembers () {
  const source = ts.createSourceFile(declarationFile, fs.readFileSync(declarationFile, 'utf8'),
    ts.ScriptTarget.Latest, true)
  const interfaces = new Map()
  let keloClientType
  for (const statement of source.statements) {
    if (ts.isModuleDeclaration(statement) && statement.name.text === 'KeloClient') {
      for (const inner of /** @type {ts.ModuleBlock} */ (statement.body).statements) {
        if (ts.isInterfaceDeclaration(inner)) interfaces.set(inner.name.text, inner.members)
      }
    } else if (ts.isVariableStatement(statement)) {
      const declaration = statement.declarationList.declarations[0]
      if (declaration.name.getText() === 'keloClient') keloClientType = declaration.type
    }
  }
  const members = new Map()
  function collect (prefix, list) {
    for (const member of list) {
      const name = `${prefix}.${member.name.getText()}`
      const declarations = members.get(name) || []
      declarations.push({
        method: ts.isMethodSignature(member),
        documented: ts.getJSDocCommentsAndTags(member).length > 0
      })
      members.set(name, declarations)
      const type = ts.isPropertySignature(member) && member.type
      if (type && ts.isTypeReferenceNode(type) && /^KeloClient\.\w+$/.test(type.typeName.getText())) {
        collect(name, interfaces.get(type.typeName.getText().slice('KeloClient.'.length)))
      }
    }
  }
  collect('keloClient', keloClientType.members)
  return members
}

// What a page of the renderer host has: the same paths, each with its typeof.
function pageMembers () {
  const renderer = new Renderer()
  const page = renderer.openPage({ browserId: 1, url: 'https://meeting.example/a' })
  const members = page.eval(`(function () {
    var found = {}
    function collect (prefix, object) {
      Object.keys(object).forEach(function (key) {
        found[prefix + '.' + key] = typeof object[key]
        if (object[key] && typeof object[key] === 'object') collect(prefix + '.' + key, object[key])
      })
    }
    collect('keloClient', keloClient)
    return found
  })()`)
  renderer.close()
  return new Map(Object.entries(members))
}

test('the declarations name every member a page gets, and only those', () => {
  const declared = declaredMembers()
  const given = pageMembers()
  assert.deepEqual([...declared.keys()].sort(), [...given.keys()].sort())
  for (const [name, type] of given) {
    const declarations = declared.get(name)
    assert.equal(declarations.every((d) => d.method), type === 'function', `${name} is a ${type}`)
    if (type === 'function') {
      assert.ok(declarations.every((d) => d.documented), `every declaration of ${name} has a doc comment`)
    }
  }
})

// Page script as a page author writes it, checked as tsconfig.pages.json
// checks pages: correct code passes, and the declarations refuse misuse.
const PAGE_SNIPPETS = [
  {
    what: 'an argument list kept as const',
    source: "const args = ['ready', { seats: 2 }] as const\nkeloClient.V8Execute.event('fireEvent', args)"
  },
  {
    what: 'a listener that takes this as a Window',
    source: "keloClient.V8Execute.event('registerEvent', ['ready', function (this: Window) { this.focus() }])"
  },
  {
    what: 'a render object of the type the page expects, checked for undefined',
    source: "keloClient.Meeting.getRenderObject<{ front: string[] }>('seats')?.front.push('Ada')"
  },
  { what: 'the ES2021 library', source: "['a'].findIndex((s) => s.replaceAll('a', 'b') === 'b')" },
  {
    what: 'a render object used as if always there',
    source: "keloClient.Meeting.getRenderObject<{ front: string[] }>('seats').front",
    refused: /possibly 'undefined'/
  },
  {
    what: 'a render object used as a number unchecked',
    source: "const n: number = keloClient.Meeting.releaseRenderObject('seats')",
    refused: /'number \| undefined' is not assignable to type 'number'/
  },
  { what: 'a render object of unknown shape', source: "keloClient.Meeting.getRenderObject('seats').x", refused: /unknown|undefined/ },
  { what: 'Node\'s process', source: 'process.exit(1)', refused: /Cannot find name 'process'/ },
  { what: 'Node\'s require', source: "require('node:fs')", refused: /Cannot find name 'require'/ },
  { what: 'a level the worker does not write', source: "keloClient.V8Execute.logger('warn', ['w'])", refused: /No overload|not assignable/ }
]

test('page script checked without Node types: correct code passes, misuse is refused', () => {
  const repo = path.join(__dirname, '..', '..')
  const configFile = path.join(repo, 'tsconfig.pages.json')
  const config = ts.parseJsonConfigFileContent(ts.readConfigFile(configFile, ts.sys.readFile).config,
    ts.sys, repo)
  const folder = fs.mkdtempSync(path.join(require('node:os').tmpdir(), 'kelo-page-types-'))
  try {
    // Each snippet in a block of its own file, so that their names do not meet.
    const files = PAGE_SNIPPETS.map(({ source }, i) => {
      const file = path.join(folder, `snippet${i}.ts`)
      fs.writeFileSync(file, `{\n${source}\n}\n`)
      return file
    })
    const program = ts.createProgram([declarationFile, ...files], config.options)
    PAGE_SNIPPETS.forEach(({ what, refused }, i) => {
      const messages = ts.getPreEmitDiagnostics(program, program.getSourceFile(files[i]))
        .map((d) => ts.flattenDiagnosticMessageText(d.messageText, '\n')).join('\n')
      if (refused) assert.match(messages, refused, what)
      else assert.equal(messages, '', what)
    })
  } finally {
    fs.rmSync(folder, { recursive: true, force: true })
  }
})
