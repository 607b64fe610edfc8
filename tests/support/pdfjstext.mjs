// The text of a PDF as pdf.js (Firefox's reader) gives it: every page's
// text items in their order, a line end where an item ends its line, a
// form feed after each page; what Firefox's text layer selects and copies.
//
//   node pdfjstext.mjs PDFJS_DIST_DIR FILE.pdf [LAST_PAGE]
import { readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';

// Text needs no drawing: the module only has to load without a canvas.
globalThis.DOMMatrix ??= class DOMMatrix {
  constructor() { Object.assign(this, { a: 1, b: 0, c: 0, d: 1, e: 0, f: 0 }); }
};
const [dir, file, last] = process.argv.slice(2);
const { getDocument } = await import(pathToFileURL(`${dir}/legacy/build/pdf.mjs`).href);
const doc = await getDocument({ data: new Uint8Array(readFileSync(file)), verbosity: 0 }).promise;
const pages = Math.min(doc.numPages, Number(last) || doc.numPages);
let out = '';
for (let n = 1; n <= pages; ++n) {
  const content = await (await doc.getPage(n)).getTextContent();
  for (const item of content.items)
    out += item.str + (item.hasEOL ? '\n' : '');
  out += '\n\f';
}
process.stdout.write(out);
