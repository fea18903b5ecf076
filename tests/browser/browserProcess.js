'use strict'
// The browser process's part for the extension script in a real Chromium: a
// local HTTPS server on loopback that answers the reserved request host and
// serves the page that loads the script. The certificate is made for each run
// and only its key is trusted by the browser (see chromiumArgs).
// Limits: HTTP/1.1 only; answers no CORS preflight, so the script's requests
// work from pages of the reserved host's own origin, which is where it serves
// the page.

const crypto = require('node:crypto')
const fs = require('node:fs')
const https = require('node:https')
const os = require('node:os')
const path = require('node:path')
const { execFileSync } = require('node:child_process')

const repository = path.join(__dirname, '..', '..')
const scriptText = fs.readFileSync(path.join(repository, 'res', 'cef_meeting.js'), 'latin1')

// The single-label host name that the browser process intercepts, as the
// extension script names it.
const reservedHost = /var requestHost = '([a-z0-9-]+)'/.exec(scriptText)[1]

const nativeNames = ['KeloV8Execute', 'IPCSession']

// The script as a page can load it: its native declarations, which only a V8
// extension may hold, become functions that record their calls in the page.
// Nothing else changes, not even line ends.
function pageScript () {
  const declaration = /native function (\w+)\(\);/g
  const found = [...scriptText.matchAll(declaration)].map((match) => match[1])
  if (JSON.stringify(found) !== JSON.stringify(nativeNames)) {
    throw new Error(`the script declares the native functions ${found.join(', ')}`)
  }
  return scriptText.replace(declaration,
    (_, name) => `function ${name} () { return recordNativeCall('${name}', arguments) }`)
}

// What the client's other scripts give every page before the extension runs:
// keloClient with requestId and xmlHttpRequest, and Tovrin4CEF.Logger; here
// also the extension's four namespaces, each with a member of its own. The
// page keeps what it hands on in nativeCalls and loggedInfo.
const pageSetup = `
var nativeCalls = []
function recordNativeCall (name, args) {
  nativeCalls.push([name].concat(Array.prototype.slice.call(args)))
}
var loggedInfo = []
var Tovrin4CEF = { Logger: { info: function (text) { loggedInfo.push(String(text)) } } }
var keloClient = {
  V8Execute: { madeBy: 'client' },
  Meeting: { madeBy: 'client' },
  Util: { madeBy: 'client' },
  Sessions: { madeBy: 'client' },
  requestId: 0,
  // A completed POST to the browser process; a failed one has status 0.
  xmlHttpRequest: function (module, func) {
    var id = ++keloClient.requestId
    var request = new XMLHttpRequest()
    request.open('POST', 'https://${reservedHost}/' + module + '.' + func + '.' + id + '?', false)
    request.setRequestHeader('Content-Type', 'application/json')
    try {
      request.send('[]')
    } catch (e) {}
    return request
  }
}
`

const pagePath = '/meeting.html'
const pageHtml = `<!doctype html>
<meta charset="utf-8">
<title>meeting</title>
<script>${pageSetup}</script>
<script src="/cef_meeting.js"></script>
`

function makeCertificate (folder) {
  const keyFile = path.join(folder, 'key.pem')
  const certFile = path.join(folder, 'cert.pem')
  execFileSync('openssl', ['req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:P-256',
    '-nodes', '-keyout', keyFile, '-out', certFile, '-days', '1',
    '-subj', `/CN=${reservedHost}`, '-addext', `subjectAltName=DNS:${reservedHost}`], { stdio: 'pipe' })
  const cert = fs.readFileSync(certFile)
  // Chromium names a trusted key by the base64 SHA-256 of its SubjectPublicKeyInfo.
  const spki = new crypto.X509Certificate(cert).publicKey.export({ type: 'spki', format: 'der' })
  return {
    key: fs.readFileSync(keyFile),
    cert,
    spkiHash: crypto.createHash('sha256').update(spki).digest('base64')
  }
}

class BrowserProcess {
  constructor () {
    this._script = pageScript()
    this.folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kelo-browser-'))
    try {
      this._certificate = makeCertificate(this.folder)
    } catch (e) {
      fs.rmSync(this.folder, { recursive: true, force: true })
      throw e
    }
    this.pageUrl = `https://${reservedHost}${pagePath}`
    // Every request to a module function.
    /** @type {{ method: string | undefined, url: string, contentType: string | undefined, body: string }[]} */
    this.requests = []
    // Answers a module request: { status, text }, or null to close the
    // connection without an answer.
    /** @type {(request: { url?: string, body: string }) => ({ status: number, text: string } | null)} */
    this.answer = () => ({ status: 200, text: '' })
    const { key, cert } = this._certificate
    this._server = https.createServer({ key, cert }, (request, response) =>
      this._serve(request, response))
  }

  async start () {
    await new Promise((resolve, reject) => {
      this._server.once('error', reject)
      this._server.listen(0, '127.0.0.1', resolve)
    })
    this.port = this._server.address().port
  }

  // Flags that send the reserved host, and no other, to this server and make
  // Chromium accept this run's certificate only.
  chromiumArgs () {
    return [
      `--host-resolver-rules=MAP ${reservedHost} 127.0.0.1:${this.port}, MAP * ~NOTFOUND`,
      `--ignore-certificate-errors-spki-list=${this._certificate.spkiHash}`
    ]
  }

  async close () {
    if (this._server.listening) {
      this._server.closeAllConnections()
      await new Promise((resolve) => this._server.close(resolve))
    }
    fs.rmSync(this.folder, { recursive: true, force: true })
  }

  _serve (request, response) {
    const chunks = []
    request.on('data', (chunk) => chunks.push(chunk))
    request.on('end', () => {
      const body = Buffer.concat(chunks).toString('utf8')
      if (request.method === 'GET') return this._serveFile(request.url, response)
      this.requests.push({
        method: request.method,
        url: `https://${request.headers.host}${request.url}`,
        contentType: request.headers['content-type'],
        body
      })
      const answer = this.answer({ url: request.url, body })
      if (!answer) return request.socket.destroy()
      response.writeHead(answer.status, { 'Content-Type': 'text/plain; charset=utf-8' })
      response.end(answer.text)
    })
  }

  _serveFile (url, response) {
    const files = {
      [pagePath]: ['text/html; charset=utf-8', pageHtml],
      '/cef_meeting.js': ['text/javascript; charset=us-ascii', this._script]
    }
    const file = files[url]
    if (!file) {
      response.writeHead(404, { 'Cache-Control': 'no-store' })
      return response.end()
    }
    response.writeHead(200, { 'Content-Type': file[0], 'Cache-Control': 'no-store' })
    response.end(file[1], 'latin1')
  }
}

module.exports = { BrowserProcess, reservedHost }
