#!/usr/bin/python3
"""Judges one page of vaxo's output as a reader's program reads it.

    pagecheck.py KIND PAGE [BLOCKS] [BOOK] [SHOWN]
    pagecheck.py --jobs JOBS

(JOBS, a JSON list of such argument lists, judges several pages in one
run and prints a JSON list of their objects.)

KIND is "html" (parsed by html5lib, as a browser parses) or "xml" (parsed
by the XML parser). BLOCKS, a JSON list, holds the HTML of every block by
its chunk number (element 0 unused, null: not compared; "" when there are
none); BOOK is the
book's text, whose words (its character references read, but the word
"autotoc", which the contents box replaces, and the list markers "o" and
"x") the page must hold in order, and whose double quotes (plain or
typographic) the page must show as many of; SHOWN, a JSON list, holds
texts the page must show as they stand.
Prints one JSON object:

- errors: the parse errors, each "line:column code"; for HTML also
  "errorsBeforeBody", those before the page's first "</body>" (the book
  page has a second end of document by design, after the first);
- duplicateIds: ids that more than one element holds;
- emptyIds: elements whose id is empty or holds white space (the
  no-break space and Unicode's other spaces included), a control
  character or a noncharacter;
- badAddresses: href and src values a URL cannot hold as they stand;
- deadLinks: links that lead nowhere, and web picture sources ("src "
  and the source) that a link could not lead to: every href must be an absolute
  http or https address with a host of letters, digits, "-", "_" and "."
  (punycode for other letters and the marks IDNA allows in their
  context; not a number a browser reads as another
  IPv4 address) or an IPv6 one without a zone, and a port of 1 to 65535
  if any, or "#" and an id the page holds; a heading's link (h1, h2) may
  also be "#table_of_contents" or "#";
- userInfoLinks: links and picture sources whose address holds user info
  (an "@" before its host, a backslash read as a browser reads it, as
  "/"): a link's text names another host than the one it leads to, a
  source names a password;
- untrimmedTargets: links to web addresses that end in the punctuation
  of the sentence around them (".", ",", ";", ":", "!", "?" and the like
  of other scripts, "…", Unicode's other punctuation, an opening
  quotation mark, a closing quotation mark, bracket, ">" or mark of
  emphasis that closes nothing opened in the address);
- invisibleLinks: links to web addresses that hold an invisible format
  character (a bidirectional control, a joiner, a soft hyphen...) or a
  blank of another kind than ASCII's (a no-break space, a line separator,
  the braille blank...), percent-encoded or in a punycode host;
- hostsUnlike: links whose text shows an address (any of its words that
  holds one) whose host (and port) is not the one the link leads to, the
  shown host read as a browser reads it (UTS #46: a full-width "＠" is an
  "@"); and web picture
  sources whose block's text shows another host (or none) than the one
  the source opens;
- nestedLinks: links inside links, as "outer>inner" targets (html5lib
  closes the outer one where the inner one starts, and says so);
- linkTexts: the text of every link to a web address;
- headingsWithoutId: headings (h1 to h6) that have no id;
- sharedContentsTargets: targets that more than one entry of a contents
  box leads to;
- blocksInPhrasing: blocks (a division, a paragraph, a list, a table...)
  inside an element that may hold only phrasing content (a paragraph, a
  heading, pre, a link, an inline element), as "outer>inner";
- chunksUnlike: chunks whose elements are not those of their block's HTML
  parsed alone (something of another block reached into them);
- paragraphsInMarks: paragraphs inside a mark element (b, i, code, em,
  strong, span) that is not of their own chunk;
- wordsMissing: the first book word that the page does not hold in
  order (with the words before it), or null;
- quotesUnlike: the number of double quotes (plain or typographic) the
  book holds and the page shows, when they differ (the contents box, which
  repeats the headings, left out), or null;
- shownMissing: the SHOWN texts the page does not show (its text with
  every run of white space one blank).
"""

import html
import json
import re
import sys
import unicodedata
import urllib.parse
import xml.etree.ElementTree as ET

import html5lib
import idna

MARKS = {"b", "i", "code", "em", "strong", "span"}


def local(tag):
    return tag.rsplit("}", 1)[-1] if isinstance(tag, str) else ""


def canonical(node):
    """An element's shape: tag, attributes, text, children."""
    out = [local(node.tag), sorted(node.attrib.items()), (node.text or "")]
    for child in node:
        out.append(canonical(child))
        out.append(child.tail or "")
    return out


def children_shape(node):
    out = [(node.text or "")]
    for child in node:
        out.append(canonical(child))
        out.append(child.tail or "")
    return out


BLOCKS = {"p", "div", "h1", "h2", "h3", "h4", "h5", "h6", "li", "td", "th", "tr", "table", "blockquote", "pre",
          "dl", "dt", "dd", "ul", "ol", "br", "hr", "body", "button", "img"}


PHRASING = {"p", "h1", "h2", "h3", "h4", "h5", "h6", "pre", "a", "span", "b", "i", "code", "em", "strong", "u",
            "s", "small", "big", "sub", "sup", "tt", "font", "kbd", "var", "cite", "q", "mark", "abbr", "button"}
BLOCKY = {"div", "p", "ul", "ol", "dl", "table", "blockquote", "pre", "h1", "h2", "h3", "h4", "h5", "h6", "hr",
          "li", "dt", "dd", "tr", "td", "th"}
QUOTES = '"\u201c\u201d'


def contents_box(el):
    return local(el.tag) == "div" and "border-color:brown" in (el.get("style") or "")


def text_of(el, without_box=False):
    """The text a reader sees: inline elements run on, blocks stand apart."""
    tag = local(el.tag)
    if tag in ("script", "style", "title", "head") or (without_box and contents_box(el)):
        return ""
    gap = " " if tag in BLOCKS else ""
    parts = [gap, el.text or ""]
    for child in el:
        parts.append(text_of(child, without_box))
        parts.append(child.tail or "")
    parts.append(gap)
    return "".join(parts)


def ends_in_a_number(name):
    """True for a host a browser reads as an IPv4 address."""
    last = name[:-1].rsplit(".", 1)[-1] if name.endswith(".") else name.rsplit(".", 1)[-1]
    return re.fullmatch(r"[0-9]+|0[xX][0-9A-Fa-f]*", last) is not None


def split_as_browsers(url):
    """urlsplit of a web address as a browser reads it: a backslash is a
    "/" there."""
    if re.match(r"(?i)https?:", url):
        url = url.replace("\\", "/")
    return urllib.parse.urlsplit(url)


# The marks of IDNA's contextual rules: the middle dot, the Greek lower
# numeral sign, the Hebrew geresh and gershayim, the katakana middle dot.
CONTEXTUAL_MARKS = "\u00b7\u0375\u05f3\u05f4\u30fb"


def web_address(href):
    """An absolute http or https address with a sound host and port: a
    name of letters, digits, "-" and "_" (hyphens anywhere, as browsers
    take them; punycode for other letters, which read as letters, marks
    and digits: no symbol or punctuation such as a look-alike slash),
    four decimal numbers (no final "."), or an IPv6 address without a
    zone."""
    try:
        u = split_as_browsers(href)
        port = u.port
    except ValueError:
        return False
    if u.scheme.lower() not in ("http", "https") or not u.netloc or port == 0:
        return False
    host = u.netloc.rsplit("@", 1)[-1]
    if host.startswith("["):
        return re.fullmatch(r"\[[0-9A-Fa-f:.]+\](:\d+)?", host) is not None
    name = u.hostname or ""
    if ends_in_a_number(name):
        return re.fullmatch(r"((25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\.){3}"
                            r"(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])", name) is not None
    if re.fullmatch(r"[A-Za-z0-9_-]+(\.[A-Za-z0-9_-]+)*\.?", name) is None:
        return False
    for label in name.lower().split("."):
        if not label.startswith("xn--"):
            continue
        try:
            letters = label[4:].encode("ascii").decode("punycode")
        except (UnicodeError, ValueError):
            return False
        if any(c not in "-_\u200c\u200d" + CONTEXTUAL_MARKS and unicodedata.category(c)[0] != "L"
               and unicodedata.category(c) not in ("Mn", "Mc", "Nd") for c in letters):
            return False
        # The marks IDNA allows only in their context ("l\u00b7l", "\u30fb" among
        # Japanese letters, the Hebrew geresh after a Hebrew letter...).
        if any(c in CONTEXTUAL_MARKS for c in letters):
            try:
                idna.check_label(letters)
            except (idna.IDNAError, UnicodeError, ValueError):
                return False
    return True


SENTENCE_ENDS = ".,;:!?\u2026\u2025\u3002\uff0c\u3001\uff01\uff1f\uff0e\uff1a\uff1b\u061f\u060c\u061b\u06d4\u0964\u0965" \
    "\u0e2f\u0eaf"
OPENERS = {")": "(", "]": "[", "}": "{", ">": "<", "\u201d": "\u201c\u201e", "\u2019": "\u2018\u201a", "\u00bb": "\u00ab",
           "\u203a": "\u2039", "\u300d": "\u300c", "\u300f": "\u300e", "\u3011": "\u3010", "\uff09": "\uff08"}
# Marks that close what the same mark opened.
SELF_CLOSING = "\"'*~`\uff02\uff07"
# The marks of a URL's own syntax.
URL_OWN = "/#%&@\\"
# Opening quotation marks, which open nothing at an address's end.
OPENING_QUOTES = "\u201c\u201e\u2018\u201a\u00ab\u2039\u300c\u300e\u301d\uff62\u201f\u201b"


def ends_sentence(address):
    """True when the address (percent-decoded) ends in the punctuation of a
    sentence (of any script, Unicode's other punctuation among it), an
    opening quotation mark, or in a closing quotation mark, bracket or
    mark of emphasis ("*", "~") that closes nothing opened in it."""
    address = urllib.parse.unquote(address)
    last = address[-1:]
    if not last or last in URL_OWN:
        return False
    if last in SENTENCE_ENDS or last in OPENING_QUOTES:
        return True
    if last in SELF_CLOSING:
        return address[:-1].count(last) % 2 == 0
    category = unicodedata.category(last)
    if category in ("Po", "Pi"):
        return True
    if last not in OPENERS and category not in ("Pe", "Pf"):
        return False
    openers = OPENERS.get(last, "")
    depth = 0
    for c in address[:-1]:
        if c in openers:
            depth += 1
        elif c == last and depth > 0:
            depth -= 1
    return depth == 0


# Characters that look blank: the braille blank, the Hangul fillers.
BLANK_LOOKING = "\u2800\u115f\u1160\u3164\uffa0"


def invisible_or_blank(c):
    """An invisible character (a format character, a variation selector,
    the combining grapheme joiner) or a blank beyond ASCII's (which the
    converter ends an address at, but for a picture's, which runs over
    them to its ".jpg")."""
    if c in " \t\n\r\f":
        return False
    return (unicodedata.category(c) in ("Cf", "Cc", "Zs", "Zl", "Zp") or c in BLANK_LOOKING or c == "\u034f"
            or "\ufe00" <= c <= "\ufe0f" or "\U000e0100" <= c <= "\U000e01ef")


def invisible_in(href):
    """True when the web address holds an invisible format character or a
    blank of another kind than ASCII's, percent-encoded or in a punycode
    label of its host."""
    text = urllib.parse.unquote(href)
    try:
        host = urllib.parse.urlsplit(href).hostname or ""
    except ValueError:
        host = ""
    for label in host.split("."):
        if label.startswith("xn--"):
            try:
                text += label[4:].encode("ascii").decode("punycode")
            except (UnicodeError, ValueError):
                pass
    return any(invisible_or_blank(c) for c in text)


def host_and_port(authority):
    """An authority split into its host and its port ("" when none)."""
    if authority.startswith("["):
        close = authority.find("]")
        if close < 0:
            return authority, ""
        return authority[:close + 1], authority[close + 1:].removeprefix(":")
    host, colon, port = authority.rpartition(":")
    if colon and re.fullmatch(r"[0-9]*", port):
        return host, port
    return authority, ""


def shown_host(text):
    """The host and port a link's text shows, as a browser would read them
    (mapped by UTS #46 as the URL standard maps hosts: a full-width "＠"
    is an "@"), or None when the text shows no address. The authority
    runs from the "//" to the first "/", "?", "#", backslash or blank of
    any kind, without the punctuation of the sentence after it."""
    at = text.find("://")
    if at < 0:
        return None
    authority = ""
    for c in text[at + 3:]:
        if c in "/?#\\" or c.isspace() or c in BLANK_LOOKING or unicodedata.category(c) == "Cc":
            break
        authority += c
    while authority and ends_sentence("http://" + authority):
        authority = authority[:-1]
    host, port = host_and_port(authority)
    if host.startswith("["):
        return host.lower(), port.lstrip("0") or port
    try:
        mapped = idna.uts46_remap(host, std3_rules=False, transitional=False)
    except (idna.IDNAError, UnicodeError, ValueError):
        return "<no host: " + host + ">", port.lstrip("0") or port
    # A host shown in punycode is the host of its letters.
    return read_punycode(mapped), port.lstrip("0") or port


def read_punycode(host):
    """The host with its "xn--" labels read as the letters they stand for."""
    labels = []
    for label in host.lower().removesuffix(".").split("."):
        if label.startswith("xn--"):
            try:
                label = label[4:].encode("ascii").decode("punycode")
            except (UnicodeError, ValueError):
                pass
        labels.append(label)
    return unicodedata.normalize("NFC", ".".join(labels))


def target_host(href):
    """The host (other letters read from punycode) and port a link leads
    to."""
    try:
        netloc = split_as_browsers(href).netloc
    except ValueError:
        return None
    host, port = host_and_port(netloc.rsplit("@", 1)[-1])
    if host.startswith("["):
        return host.lower(), port.lstrip("0") or port
    return read_punycode(host), port.lstrip("0") or port


def words_in(text):
    return re.findall(r"[^\W_]+", text.lower())


def check(args):
    kind, path = args[0], args[1]
    blocks = json.load(open(args[2], encoding="utf-8")) if len(args) > 2 and args[2] else None
    shown = json.load(open(args[4], encoding="utf-8")) if len(args) > 4 else []
    words = None
    book = None
    if len(args) > 3:
        book = html.unescape(open(args[3], encoding="utf-8").read())
        # The list markers that are letters are markup, not words.
        book = re.sub(r"(?im)^ [ox] ", " ", book)
        words = [w for w in words_in(book) if w != "autotoc"]
    data = open(path, encoding="utf-8").read()
    result = {}

    if kind == "xml":
        try:
            root = ET.fromstring(data.encode("utf-8"))
            result["errors"] = []
        except ET.ParseError as e:
            return {"errors": [str(e)]}
        body = root
    else:
        parser = html5lib.HTMLParser(strict=False, namespaceHTMLElements=False)
        root = parser.parse(data)
        lines = data.replace("\r\n", "\n").replace("\r", "\n").split("\n")
        body_line = next((i + 1 for i, l in enumerate(lines) if "</body>" in l.lower()), len(lines) + 1)
        errors = ["%d:%d %s %s" % (line, col, code, vars_.get("name", vars_.get("startName", "")))
                  for (line, col), code, vars_ in parser.errors]
        result["errors"] = errors
        result["errorsBeforeBody"] = [
            e for ((line, col), code, v), e in zip(parser.errors, errors) if line < body_line]
        body = root.find("body") if root.find("body") is not None else root

    ids = {}
    empty = []
    for el in root.iter():
        i = el.get("id")
        if i is None:
            continue
        if i == "" or re.search(r"[\s\x00-\x1f\x7f-\x9f\ufdd0-\ufdef\ufffe\uffff]", i):
            empty.append(i)
        ids[i] = ids.get(i, 0) + 1
    result["duplicateIds"] = sorted(i for i, n in ids.items() if n > 1)
    # Every address a URL may hold as it stands: no blank, no character that
    # wants percent-encoding, every "%" a "%XX", one "#" at the most.
    sound = re.compile(r"^(?:[A-Za-z0-9\-._~:/?@!$&'()*+,;=]|%[0-9A-Fa-f]{2})*(?:#(?:[A-Za-z0-9\-._~:/?@!$&'()*+,;=]|%[0-9A-Fa-f]{2})*)?$")
    # (An IPv6 host stands in its brackets.)
    ipv6 = re.compile(r"^(https?://)\[[0-9A-Fa-f:.]+\]", re.IGNORECASE)
    result["badAddresses"] = sorted({el.get(a) for el in root.iter() for a in ("href", "src")
                                     if el.get(a) is not None and not sound.match(ipv6.sub(r"\1h", el.get(a)))})
    result["emptyIds"] = empty

    parents = {child: parent for parent in root.iter() for child in parent}

    dead = []
    for el in root.iter():
        href = el.get("href")
        if local(el.tag) != "a" or href is None:
            continue
        if href.startswith("#"):
            if urllib.parse.unquote(href[1:]) in ids:
                continue
            up = parents.get(el)
            if href in ("#table_of_contents", "#") and up is not None and local(up.tag) in ("h1", "h2"):
                continue
        elif web_address(href):
            continue
        dead.append(href)
    result["deadLinks"] = dead

    user_info = []
    unlike_hosts = []
    untrimmed = []
    invisible = []
    link_texts = []
    for el in root.iter():
        src = el.get("src")
        if src is not None and "@" in split_as_browsers(src).netloc:
            user_info.append(src)
        if src is not None and re.match(r"(?i)\s*https?:", src):
            # A web picture: the host its block's text shows is the one it
            # opens, and a link could lead there.
            if not web_address(src):
                dead.append("src " + src)
            block = parents.get(el, el)
            while parents.get(block) is not None and local(block.tag) not in BLOCKS:
                block = parents[block]
            host_shown = shown_host(text_of(block))
            if host_shown != target_host(src):
                unlike_hosts.append({"text": text_of(block), "src": src, "shows": list(host_shown or ()),
                                     "opens": list(target_host(src) or ())})
        href = el.get("href")
        if local(el.tag) != "a" or href is None or href.startswith("#"):
            continue
        if "@" in urllib.parse.urlsplit(href).netloc:
            user_info.append(href)
        if ends_sentence(href):
            untrimmed.append(href)
        if invisible_in(href):
            invisible.append(href)
        # Every address the link's text shows, each word that holds one.
        for word in text_of(el).split():
            host_shown = shown_host(word)
            if host_shown is not None and host_shown != target_host(href):
                unlike_hosts.append({"text": text_of(el), "href": href, "shows": list(host_shown),
                                     "leadsTo": list(target_host(href) or ())})
        link_texts.append(text_of(el))
    result["userInfoLinks"] = user_info
    result["untrimmedTargets"] = untrimmed
    result["invisibleLinks"] = invisible
    result["hostsUnlike"] = unlike_hosts
    nested = []
    if kind == "html":
        # html5lib reads an "<a>" inside an open one as the end of the outer.
        nested = ["%d:%d" % pos for pos, code, v in parser.errors
                  if code == "unexpected-start-tag-implies-end-tag" and v.get("startName") == "a"]
    for el in root.iter():
        if local(el.tag) != "a":
            continue
        up = parents.get(el)
        while up is not None and local(up.tag) != "a":
            up = parents.get(up)
        if up is not None:
            nested.append("%s>%s" % (up.get("href"), el.get("href")))
    result["nestedLinks"] = nested
    result["linkTexts"] = link_texts

    result["headingsWithoutId"] = [text_of(el).strip() for el in root.iter()
                                   if local(el.tag) in ("h1", "h2", "h3", "h4", "h5", "h6") and not el.get("id")]
    shared = []
    for box in root.iter():
        if not contents_box(box):
            continue
        targets = [a.get("href") for a in box.iter() if local(a.tag) == "a" and a.get("href")]
        shared += sorted({t for t in targets if targets.count(t) > 1})
    result["sharedContentsTargets"] = shared

    inside = []
    for el in root.iter():
        if local(el.tag) not in BLOCKY:
            continue
        up = parents.get(el)
        while up is not None and local(up.tag) not in ("div", "body", "li", "td", "th", "dd", "dt", "blockquote"):
            if local(up.tag) in PHRASING:
                inside.append(local(up.tag) + ">" + local(el.tag))
                break
            up = parents.get(up)
    result["blocksInPhrasing"] = inside
    unlike = []
    in_marks = 0
    if kind == "html":
        for el in root.iter():
            m = re.fullmatch(r"chunk(\d+)", el.get("id") or "")
            if not m or local(el.tag) != "div":
                continue
            n = int(m.group(1))
            # A chunk inside a mark: every paragraph of it is.
            up = parents.get(el)
            while up is not None:
                if local(up.tag) in MARKS:
                    in_marks += sum(1 for p in el.iter() if local(p.tag) == "p")
                    break
                up = parents.get(up)
            if blocks is not None and 0 < n < len(blocks) and blocks[n] is not None:
                alone = html5lib.parseFragment(blocks[n], container="div", namespaceHTMLElements=False)
                if children_shape(alone) != children_shape(el):
                    unlike.append(n)
    result["chunksUnlike"] = unlike
    result["paragraphsInMarks"] = in_marks

    missing = None
    if words is not None:
        have = words_in(text_of(body))
        at = 0
        for k, w in enumerate(words):
            while at < len(have) and have[at] != w:
                at += 1
            if at == len(have):
                missing = " ".join(words[max(0, k - 8):k + 1])
                break
            at += 1
    result["wordsMissing"] = missing

    result["quotesUnlike"] = None
    if book is not None:
        typed = sum(book.count(q) for q in QUOTES)
        seen = text_of(body, without_box=True)
        seen = sum(seen.count(q) for q in QUOTES)
        if typed != seen:
            result["quotesUnlike"] = {"book": typed, "page": seen}
    # The direction each block of the book reads in (the element that
    # carries its class, or the nearest one around it that names one; the
    # page's own otherwise), with its text.
    directions = []
    for el in body.iter():
        if not el.get("class") or local(el.tag) not in BLOCKY | {"dd", "dt", "li"}:
            continue
        up, direction = el, None
        while up is not None and direction is None:
            direction = up.get("dir")
            up = parents.get(up)
        directions.append([re.sub(r"\s+", " ", text_of(el)).strip(), direction or "ltr"])
    result["directions"] = directions
    collapsed = re.sub(r"\s+", " ", text_of(body))
    result["shownMissing"] = [t for t in shown if re.sub(r"\s+", " ", t) not in collapsed]
    return result


def main():
    if sys.argv[1] == "--jobs":
        print(json.dumps([check(job) for job in json.load(open(sys.argv[2], encoding="utf-8"))]))
    else:
        print(json.dumps(check(sys.argv[1:])))


if __name__ == "__main__":
    main()
