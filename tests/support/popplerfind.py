#!/usr/bin/python3
"""Finds phrases in a PDF as Evince's Find does: poppler's own search
(poppler_page_find_text, through GObject introspection).

    popplerfind.py FILE.pdf PHRASES.json

PHRASES is a JSON list of texts. Prints a JSON list with one object per
phrase: "found", the number of places poppler's Find gives for it over
all pages, and "shown", whether some line of poppler's own text of a page
holds it (its marks of direction and embeddings aside), that is, whether
the page sets it whole on one line.
"""
import json
import re
import sys

import gi

gi.require_version('Poppler', '0.18')
from gi.repository import Poppler  # noqa: E402

MARKS = re.compile('[\u200e\u200f\u202a-\u202e\u2066-\u2069]')


def main():
    pdf, phrases_file = sys.argv[1:3]
    with open(phrases_file, encoding='utf-8') as f:
        phrases = json.load(f)
    doc = Poppler.Document.new_from_file('file://' + pdf, None)
    pages = [doc.get_page(i) for i in range(doc.get_n_pages())]
    lines = [line for page in pages for line in MARKS.sub('', page.get_text()).split('\n')]
    out = [{'found': sum(len(page.find_text(p)) for page in pages),
            'shown': any(p in line for line in lines)} for p in phrases]
    json.dump(out, sys.stdout)


main()
