// Finds phrases in a PDF as a MuPDF viewer's search does (mutool run).
//
//     mutool run mutoolfind.js FILE.pdf PHRASES.json
//
// PHRASES is a JSON list of texts. Prints a JSON list with, for each
// phrase, the number of places the search gives for it over all pages.
var doc = new Document(scriptArgs[0]);
var phrases = JSON.parse(read(scriptArgs[1]));
var pages = [];
for (var p = 0; p < doc.countPages(); ++p)
    pages.push(doc.loadPage(p));
var out = [];
for (var i = 0; i < phrases.length; ++i) {
    var n = 0;
    for (var p = 0; p < pages.length; ++p)
        n += pages[p].search(phrases[i]).length;
    out.push(n);
}
print(JSON.stringify(out));
