#include "qxm/pagepatch.h"

#include "kits/escape.h"

#include <QHash>
#include "qxm/bookpageparts.h"

#include <algorithm>
#include <limits>

namespace pagepatch {

namespace parts = bookpage::parts;

namespace {

bool at(QByteArrayView text, qsizetype pos, QByteArrayView piece)
{
    return pos >= 0 && pos + piece.size() <= text.size() && text.sliced(pos, piece.size()) == piece;
}

// Reads the pieces of a text from left to right; any piece that is not
// where it should be stops the reading for good.
struct Reader {
    QByteArrayView text;
    qsizetype pos = 0;
    bool ok = true;

    void expect(QByteArrayView piece)
    {
        if (ok && at(text, pos, piece))
            pos += piece.size();
        else
            ok = false;
    }
    // A decimal number without leading zeros; -1 when there is none.
    qint64 number()
    {
        qsizetype end = pos;
        while (end < text.size() && end - pos < 9 && text[end] >= '0' && text[end] <= '9')
            ++end;
        if (!ok || end == pos || (text[pos] == '0' && end - pos > 1)) {
            ok = false;
            return -1;
        }
        const qint64 n = text.sliced(pos, end - pos).toLongLong();
        pos = end;
        return n;
    }
};

// A value the HTML parser keeps exactly as written in an unquoted
// attribute: no blanks, no quotes, no references, nothing that ends it.
bool plainValue(QByteArrayView v)
{
    for (const char c : v) {
        const uchar u = uchar(c);
        if (u <= ' ' || u == '"' || u == '\'' || u == '<' || u == '=' || u == '>' || u == '`' || u == '&'
            || u == 0x7f)
            return false;
    }
    return true;
}

// The text of an element as the parser leaves it: every line end a line feed.
QString documentText(QByteArrayView raw)
{
    QString t = QString::fromUtf8(raw);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    return t;
}

// The gourds of a page: how deep they nest at each boundary between
// chunks (boundary i before chunk i + 1, i = 0 .. n), which one is
// innermost there (0: none, 1: the first gourd, N: "roomtospareN"), and
// which one each chunk opens and closes.
struct Gourds {
    std::vector<int> depth, top;
    std::vector<int> opened;   // per chunk: the gourd it opens, or 0
    std::vector<int> closed;   // per chunk: the gourd its closing ends, or 0
    std::vector<int> opensBefore;  // per boundary: gourds opened by the chunks before it
};

Gourds gourdsOf(const Shape &s)
{
    Gourds g;
    const size_t n = s.chunks.size();
    g.depth.reserve(n + 1);
    g.top.reserve(n + 1);
    g.opensBefore.reserve(n + 1);
    g.opened.assign(n, 0);
    g.closed.assign(n, 0);
    std::vector<int> stack{1};
    int count = 1;
    for (size_t i = 0;; ++i) {
        g.depth.push_back(int(stack.size()));
        g.top.push_back(stack.empty() ? 0 : stack.back());
        g.opensBefore.push_back(count - 1);
        if (i == n)
            break;
        if (s.chunks[i].opens) {
            stack.push_back(++count);
            g.opened[i] = count;
        }
        // A closing with no gourd open is no closing at all.
        if (s.chunks[i].closes && !stack.empty()) {
            g.closed[i] = stack.back();
            stack.pop_back();
        }
    }
    return g;
}

// Where the boundaries of the shown page (between its chunks; boundary i
// before chunk i + 1) lie in the new page, when chunks were put in (shift
// > 0) or taken out (shift < 0) at boundary x: before x they keep their
// place, after the chunks put in or taken out they move by the shift. The
// chunks taken out have no boundaries in the new page.
struct Mapping {
    int x = 0, taken = 0, shift = 0;
    int left(int b) const { return shift == 0 || b <= x ? b : b + shift; }
    int right(int b) const { return shift == 0 || b < x + taken ? b : b + shift; }
    // A boundary among chunks taken out, as a stretch's left or right end.
    int snapLeft(int b) const { return b > x && b <= x + taken ? x : b; }
    int snapRight(int b) const { return b >= x && b < x + taken ? x + taken : b; }
};

// Widens the stretch between boundaries left and right of the shown page
// until both pages enter and leave it at one depth and never go shallower
// in between: then it holds whole gourds only, starts and ends in one
// parent, and that parent is the same element in both. Boundary -1 lies
// before the first gourd, at depth 0. False when no such stretch exists.
bool widen(const Gourds &shown, const Gourds &next, const Mapping &map, int &left, int &right)
{
    auto depth = [](const Gourds &g, int b) { return b < 0 ? 0 : g.depth[size_t(b)]; };
    const int lastShown = int(shown.depth.size()) - 1;
    const int lastNext = int(next.depth.size()) - 1;
    left = map.snapLeft(left);
    right = map.snapRight(right);
    for (;;) {
        const int nextLeft = map.left(left), nextRight = map.right(right);
        if (nextRight > lastNext || nextLeft > nextRight + 1)
            return false;
        int lowest = depth(shown, left);
        for (int b = left; b <= right; ++b)
            lowest = std::min(lowest, depth(shown, b));
        for (int b = nextLeft; b <= nextRight; ++b)
            lowest = std::min(lowest, depth(next, b));
        if (depth(shown, left) != lowest || depth(next, nextLeft) != lowest) {
            if (left < 0)
                return false;
            left = map.snapLeft(left - 1);
        } else if (depth(shown, right) != lowest || depth(next, nextRight) != lowest) {
            if (right >= lastShown)
                return false;
            right = map.snapRight(right + 1);
        } else {
            return true;
        }
    }
}

bool sameChunk(const Chunk &x, const Chunk &y)
{
    return x.opens == y.opens && x.closes == y.closes && x.htmlEnd - x.html == y.htmlEnd - y.html
           && x.digest == y.digest;
}

// Folds one more value into a running digest.
void fold(Digest &d, quint64 a, quint64 b)
{
    d.a = (d.a ^ a) * 0x100000001b3ULL + 0x9e3779b97f4a7c15ULL;
    d.b = (d.b ^ b) * 0xc2b2ae3d27d4eb4fULL + 0x165667b19e3779f9ULL;
}

QString number(qint64 n)
{
    return QString::number(n);
}

}  // namespace

Digest digest(QByteArrayView text)
{
    return {quint64(qHash(text, size_t(0x5bd1e995))), quint64(qHash(text, size_t(0x27d4eb2f165667c5ULL)))};
}

bool samePage(const Shape &a, const Shape &b)
{
    return a.size == b.size && a.whole == b.whole;
}

std::optional<Shape> read(QByteArrayView page)
{
    const QByteArrayView t(page);
    Shape s;
    s.size = t.size();
    const QByteArray fadeTop = parts::fadeTop.toUtf8();
    s.fadeTop = t.indexOf(fadeTop);
    if (s.fadeTop < 0)
        return {};
    // The line end: the two in front of the top fade-to-black paragraph.
    if (at(t, s.fadeTop - 4, "\r\n\r\n"))
        s.eol = QStringLiteral("\r\n");
    else if (at(t, s.fadeTop - 2, "\n\n"))
        s.eol = QStringLiteral("\n");
    else
        return {};
    const QByteArray e2 = (s.eol + s.eol).toUtf8();
    const QByteArray e4 = e2 + e2;

    // The head ends with the opening body tag and its plain style value
    // (and the template's last line end).
    const qsizetype headEnd = s.fadeTop - e2.size();
    const qsizetype bodyTag = t.first(headEnd).lastIndexOf("<body style=");
    if (bodyTag < 0)
        return {};
    s.styleStart = bodyTag + 12;
    s.styleEnd = t.first(headEnd).indexOf('>', s.styleStart);
    if (s.styleEnd < 0 || !plainValue(t.sliced(s.styleStart, s.styleEnd - s.styleStart))
        || !t.sliced(s.styleEnd + 1, headEnd - s.styleEnd - 1).trimmed().isEmpty())
        return {};
    const qsizetype titleOpen = t.first(bodyTag).indexOf("<title>");
    const qsizetype titleClose = titleOpen < 0 ? -1 : t.first(bodyTag).indexOf("</title>", titleOpen);
    if (titleClose < 0)
        return {};
    const QByteArrayView title = t.sliced(titleOpen + 7, titleClose - titleOpen - 7);
    if (title.contains('&') || title.contains('<') || title.contains('\0'))
        return {};
    s.title = documentText(title);

    const QByteArray tail = parts::tail(s.eol).toUtf8();
    if (!t.endsWith(tail))
        return {};
    s.tail = t.size() - tail.size();
    // The gourds still open after the last chunk close right before the
    // tail, with no line end between (a chunk ends with line ends).
    const QByteArray closing = parts::divisionClosing.toUtf8() + e2;
    const QByteArrayView divisionClosing = QByteArrayView(closing).first(closing.size() - e2.size());
    s.chunksEnd = s.tail;
    int closedAtEnd = 0;
    while (s.chunksEnd >= divisionClosing.size() && at(t, s.chunksEnd - divisionClosing.size(), divisionClosing)) {
        s.chunksEnd -= divisionClosing.size();
        ++closedAtEnd;
    }

    Reader r{t, s.fadeTop + fadeTop.size()};
    r.expect(parts::firstGourd.toUtf8());
    s.chunksStart = r.pos;
    const QByteArray gourdEnd = "\">" + s.eol.toUtf8();
    const QByteArray gourdOpening = parts::gourdOpening.toUtf8(), buttonOpening = parts::buttonOpening.toUtf8(),
                     buttonOnclick = parts::buttonOnclick.toUtf8(), buttonStyle = parts::buttonStyle.toUtf8(),
                     buttonClosing = parts::buttonClosing.toUtf8(), divisionOpening = parts::divisionOpening.toUtf8(),
                     divisionOnclick = parts::divisionOnclick.toUtf8(), divisionStyle = parts::divisionStyle.toUtf8();
    const QByteArray nextButton = e4 + buttonOpening;
    qint64 gourds = 1;
    for (qint64 j = 1; r.ok; ++j) {
        Chunk c;
        c.start = r.pos;
        r.expect(e2);
        if (at(t, r.pos, e2) && at(t, r.pos + e2.size(), gourdOpening)) {
            r.expect(e2);
            r.expect(gourdOpening);
            if (r.number() != ++gourds)
                return {};
            r.expect(gourdEnd);
            c.opens = true;
        }
        r.expect(e4);
        c.button = r.pos;
        const QByteArray n = QByteArray::number(j);
        for (QByteArrayView piece : {QByteArrayView(buttonOpening), QByteArrayView(n), QByteArrayView(buttonOnclick),
                                     QByteArrayView(n), QByteArrayView(buttonStyle), QByteArrayView(n),
                                     QByteArrayView(buttonClosing), QByteArrayView(e2),
                                     QByteArrayView(divisionOpening), QByteArrayView(n),
                                     QByteArrayView(divisionOnclick), QByteArrayView(n),
                                     QByteArrayView(divisionStyle)})
            r.expect(piece);
        if (!r.ok)
            return {};
        c.html = r.pos;

        // The chunk ends where the next one's text starts (its button, a
        // gourd's opening and the two joining line ends before it), or at
        // the tail.
        qsizetype next = t.indexOf(nextButton, c.html);
        if (next < 0 || next > s.chunksEnd) {
            c.end = s.chunksEnd;
        } else {
            if (!at(t, next + nextButton.size(), QByteArray::number(j + 1) + buttonOnclick))
                return {};
            if (at(t, next - gourdEnd.size(), gourdEnd)) {
                const qsizetype opening = t.first(next).lastIndexOf(gourdOpening);
                if (opening > c.html && at(t, opening - e2.size(), e2))
                    next = opening - e2.size();
            }
            c.end = next - e2.size();
        }
        if (c.end - closing.size() < c.html || !at(t, c.end - closing.size(), closing))
            return {};
        c.closes = c.end - 2 * closing.size() >= c.html && at(t, c.end - 2 * closing.size(), closing);
        c.htmlEnd = c.end - closing.size() * (c.closes ? 2 : 1);
        s.chunks.push_back(c);
        r.pos = c.end;
        if (c.end == s.chunksEnd)
            break;
    }
    if (!r.ok || s.chunks.empty() || gourdsOf(s).depth.back() != closedAtEnd)
        return {};
    s.head = digest(t.first(s.styleStart));
    s.middle = digest(t.sliced(s.styleEnd, s.chunksStart - s.styleEnd));
    // The whole page: its head, style and middle, and every chunk's html
    // in its place among the gourds (the rest of a chunk follows from its
    // number and its gourds, the tail is always the same).
    const Digest style = digest(t.sliced(s.styleStart, s.styleEnd - s.styleStart));
    s.whole = s.head;
    fold(s.whole, style.a, style.b);
    fold(s.whole, s.middle.a, s.middle.b);
    for (Chunk &c : s.chunks) {
        c.digest = digest(t.sliced(c.html, c.htmlEnd - c.html));
        fold(s.whole, c.digest.a ^ quint64(c.htmlEnd - c.html), c.digest.b ^ (quint64(c.opens) << 1 | quint64(c.closes)));
    }
    fold(s.whole, quint64(s.eol.size()), quint64(s.chunks.size()));
    return s;
}

namespace {
// The stretches a plan replaces, as boundaries [left, right] of the shown
// page: the runs of changed chunks, each widened to whole gourds, those
// that meet merged.
struct Stretches {
    std::vector<std::pair<int, int>> spans;
    qsizetype size = 0;  // boundaries they span in both pages, the smaller the better
};

std::optional<Stretches> stretchesOf(const std::vector<std::pair<int, int>> &runs, const Gourds &shown,
                                     const Gourds &next, const Mapping &map)
{
    Stretches out;
    for (auto [left, right] : runs) {
        if (!widen(shown, next, map, left, right))
            return {};
        while (!out.spans.empty() && left <= out.spans.back().second) {
            left = std::min(left, out.spans.back().first);
            right = std::max(right, out.spans.back().second);
            out.spans.pop_back();
            if (!widen(shown, next, map, left, right))
                return {};
        }
        out.spans.emplace_back(left, right);
    }
    for (const auto &[left, right] : out.spans)
        out.size += (right - left) + (map.right(right) - map.left(left));
    return out;
}
}  // namespace

Plan plan(const Shape &was, QByteArrayView page, const Shape &is)
{
    Plan p;
    // The heads are the same but for the body's style.
    if (was.eol != is.eol || was.styleStart != is.styleStart || was.head != is.head
        || was.chunksStart - was.styleEnd != is.chunksStart - is.styleEnd || was.middle != is.middle)
        return p;
    p.bodyStyle = QString::fromUtf8(page.sliced(is.styleStart, is.styleEnd - is.styleStart));
    p.title = is.title;

    const int n = int(was.chunks.size());
    const int m = int(is.chunks.size());
    auto same = [&](int i, int k) { return sameChunk(was.chunks[size_t(i)], is.chunks[size_t(k)]); };
    int head = 0;
    while (head < n && head < m && same(head, head))
        ++head;
    int tail = 0;
    while (tail < n - head && tail < m - head && same(n - 1 - tail, m - 1 - tail))
        ++tail;
    const Gourds oldGourds = gourdsOf(was);
    const Gourds newGourds = gourdsOf(is);

    // Between the common beginning and end, the chunks put in or taken out
    // stand at one place x; the chunks before it are compared with the
    // new page's in the same place, those after it with the new page's
    // shifted. Each x that leaves the fewest chunks changed is tried (a
    // chapter cut may be cut from its own first empty block or from the
    // next chapter's), and the one that replaces the least wins.
    const int shift = m - n;
    const int taken = std::max(0, -shift);
    const int end = n - tail;
    std::vector<int> before(size_t(end - head + 1), 0);  // changed chunks in [head, x)
    for (int i = head; i < end - taken; ++i)
        before[size_t(i - head + 1)] = before[size_t(i - head)] + !same(i, i);
    std::vector<int> after(size_t(end - head + 1), 0);  // changed chunks in [x, end), shifted
    for (int i = end - 1; i >= head + taken; --i)
        after[size_t(i - head)] = after[size_t(i - head + 1)] + !same(i, i + shift);
    std::vector<int> places;
    if (shift == 0) {
        places.push_back(end);
    } else {
        int fewest = std::numeric_limits<int>::max();
        for (int x = end - taken; x >= head; --x) {
            const int changed = before[size_t(x - head)] + after[size_t(x + taken - head)];
            if (changed < fewest) {
                fewest = changed;
                places.clear();
            }
            if (changed == fewest && places.size() < 16)
                places.push_back(x);
        }
    }
    std::optional<Stretches> best;
    Mapping bestMap;
    for (const int x : places) {
        const Mapping map{x, taken, shift};
        std::vector<std::pair<int, int>> runs;
        auto add = [&](int from, int to) {
            if (!runs.empty() && runs.back().second >= from)
                runs.back().second = std::max(runs.back().second, to);
            else
                runs.emplace_back(from, to);
        };
        for (int i = head; i < x; ++i)
            if (!same(i, i))
                add(i, i + 1);
        if (shift != 0)
            add(x, x + taken);
        for (int i = x + taken; i < end; ++i)
            if (!same(i, i + shift))
                add(i, i + 1);
        std::optional<Stretches> s = stretchesOf(runs, oldGourds, newGourds, map);
        if (s && (!best || s->size < best->size)) {
            best = std::move(s);
            bestMap = map;
        }
    }
    if (!best)
        return p;

    const qsizetype e2 = 2 * is.eol.toUtf8().size();
    const qsizetype bottom = is.tail + parts::tail(is.eol).toUtf8().indexOf(parts::fadeBottom.toUtf8());
    qsizetype replaced = 0;
    int gourdsAt = -1;  // the stretch after which the gourds' numbers change
    int gourdShift = 0;
    int chunksAt = -1;  // the stretch that holds the chunks put in or taken out
    for (const auto &[left, right] : best->spans) {
        const int nextLeft = bestMap.left(left), nextRight = bestMap.right(right);
        Region g;
        if (left < 0) {
            g.left = Region::Top;
            g.parent = 0;
            g.from = is.fadeTop + parts::fadeTop.toUtf8().size();
        } else if (left == 0) {
            g.left = Region::First;
            g.parent = 1;
            g.from = is.chunksStart;
        } else {
            const Chunk &chunk = is.chunks[size_t(nextLeft - 1)];
            g.leftChunk = left;
            g.parent = oldGourds.top[size_t(left)];
            if (oldGourds.closed[size_t(left - 1)]) {
                g.left = Region::Gourd;
                g.leftGourd = oldGourds.closed[size_t(left - 1)];
                g.from = chunk.end - e2;
            } else {
                g.left = Region::Division;
                g.from = chunk.htmlEnd + parts::divisionClosing.toUtf8().size();
            }
        }
        if (right == n && oldGourds.depth[size_t(n)] > 0) {
            // The gourd open at the end closes after the last chunk, and the
            // bottom paragraph stands in the body after it.
            g.rightKind = Region::End;
            g.to = is.chunksEnd;
        } else if (right == n) {
            g.rightKind = Region::Bottom;
            g.to = bottom;
        } else if (was.chunks[size_t(right)].opens) {
            g.rightKind = Region::Opening;
            g.right = oldGourds.opened[size_t(right)];
            g.to = is.chunks[size_t(nextRight)].start + 2 * e2;
        } else {
            g.rightKind = Region::Button;
            g.right = right + 1;
            g.to = is.chunks[size_t(nextRight)].button;
        }
        replaced += g.to - g.from;
        p.regions.push_back(g);

        const int gourds = (newGourds.opensBefore[size_t(nextRight)] - newGourds.opensBefore[size_t(std::max(0, nextLeft))])
                           - (oldGourds.opensBefore[size_t(right)] - oldGourds.opensBefore[size_t(std::max(0, left))]);
        if (gourds != 0) {
            // Only one stretch may open or close gourds of its own.
            if (gourdsAt >= 0)
                return p;
            gourdsAt = right;
            gourdShift = gourds;
        }
        if (shift != 0 && left <= bestMap.x && right >= bestMap.x + taken)
            chunksAt = right;
    }
    // A change that reaches over half the page loads as fast whole.
    if (replaced > page.size() / 2)
        return p;
    if (shift != 0 && chunksAt < 0)
        return p;
    if (shift != 0 && chunksAt < n) {
        p.first = chunksAt + 1;
        p.last = n;
        p.by = shift;
    }
    if (gourdShift != 0 && oldGourds.opensBefore[size_t(n)] > oldGourds.opensBefore[size_t(gourdsAt)]) {
        p.gourdFirst = oldGourds.opensBefore[size_t(gourdsAt)] + 2;
        p.gourdLast = oldGourds.opensBefore[size_t(n)] + 1;
        p.gourdBy = gourdShift;
    }
    p.inPlace = true;
    return p;
}

namespace {
// The update itself. The elements next to a stretch it replaces must stand
// as a fresh load of the shown text puts them, with nothing left open
// around them; the chunks it renumbers are found by their numbers (an
// inline mark left open can move a chunk's division away from its button).
// The old stretches go first, then the chunks and gourds after them take
// their new numbers from the far end on, then the new stretches come in:
// no two elements ever share an id, which would leave every later search
// for that id a walk over the whole document. A new number in a button's
// text costs a layout of every chunk after it; in a view that is shown,
// the buttons far from the view get theirs after the first frame (the
// script answers "tail" and window.vaxoPageTail stands until they have),
// so the reader sees the change first.

// `a` holds what the plan says: the stamp, the body's style, the title, the
// magic mark's style, the regions as [left kind, left chunk, left gourd,
// parent, right kind, right number, new text] and the renumberings as
// [first, last, by] (or null).
const QString kPatch = QStringLiteral(R"JS((function(a){
var d=document,b=d.body;
if(window.vaxoPageStamp!==a.stamp||!b)return 'whole';
if(window.vaxoPageTail)window.vaxoPageTail();
function button(n){var e=d.getElementById('button'+n);return e&&e.tagName==='BUTTON'&&e.getAttribute('onclick')==='dochunk('+n+')'?e:null}
function division(n){var e=button(n),v=e&&e.nextElementSibling;return v&&v.tagName==='DIV'&&v.id==='chunk'+n&&v.parentNode===e.parentNode?v:null}
function named(n){var v=d.getElementById('chunk'+n);return v&&v.tagName==='DIV'&&v.getAttribute('onclick')==='dodbl('+n+')'?v:null}
var top=b.firstElementChild,first=top&&top.nextSibling;
if(!top||top.tagName!=='P'||!first||first.nodeName!=='DIV'||first.className!=='gourdborder'||first.id)return 'whole';
function gourd(g){if(g===1)return first;var e=d.getElementById('roomtospare'+g);return e&&e.tagName==='DIV'&&e.className==='gourdborder'?e:null}
var mark=d.getElementById('magicmark');
if(!mark||mark.tagName!=='DIV')return 'whole';
function bottom(){var e=mark;for(var i=0;i<4&&e;i++)e=e.previousElementSibling;return e&&e.tagName==='P'?e:null}
var steps=[],i,k,n;
for(i=0;i<a.regions.length;i++){
var r=a.regions[i],parent=r[3]?gourd(r[3]):b,left=null;
if(!parent)return 'whole';
if(r[0]===0)left=top;
else if(r[0]===2)left=division(r[1]);
else if(r[0]===3){var v=division(r[1]);left=gourd(r[2]);if(!v||!left||v.parentNode!==left)return 'whole'}
if(r[0]!==1&&(!left||left.parentNode!==parent))return 'whole';
var from=left?left.nextSibling:parent.firstChild;
if(!from||(r[0]!==0&&from.nodeType!==3))return 'whole';
var right=r[4]===0?button(r[5]):r[4]===1?gourd(r[5]):r[4]===2?bottom():null;
if(r[4]===3){if(parent===b||!parent.lastChild||parent.lastChild.nodeType!==3)return 'whole'}
else{if(!right||right.parentNode!==parent||!right.previousSibling||right.previousSibling.nodeType!==3)return 'whole';
if(left&&!(left.compareDocumentPosition(right)&4))return 'whole'}
var inBody=parent===b,doc=new DOMParser().parseFromString('<!DOCTYPE html><body>'+(inBody?'':'<div>')+r[6]+'<i id=vaxoprobe></i>','text/html'),w=inBody?doc.body:doc.body.firstChild,p=w&&w.lastChild;
if(!p||p.nodeName!=='I'||p.id!=='vaxoprobe'||p.firstChild||(!inBody&&(w.nodeName!=='DIV'||doc.body.lastChild!==w)))return 'whole';
w.removeChild(p);
steps.push([parent,from,right,w]);
}
var chunks=[],gourds=[];
if(a.chunks)for(k=a.chunks[0];k<=a.chunks[1];k++){var e=button(k),v=named(k);if(!e||!v||e.childNodes.length!==1||e.firstChild.nodeType!==3)return 'whole';chunks.push([e,v,k+a.chunks[2]])}
if(a.gourds)for(k=a.gourds[0];k<=a.gourds[1];k++){var g=k>1&&gourd(k);if(!g)return 'whole';gourds.push([g,k+a.gourds[2]])}
var lo=0,hi=chunks.length;
if(a.defer&&chunks.length>200){var H=innerHeight;
function below(y){var l=0,h=chunks.length;while(l<h){var m=(l+h)>>1;if(chunks[m][0].getBoundingClientRect().top<y)l=m+1;else h=m}return l}
lo=Math.max(0,below(-H)-1);hi=Math.min(chunks.length,below(2*H)+1)}
for(i=0;i<steps.length;i++){var s=steps[i];n=s[1];while(n!==s[2]){var x=n.nextSibling;s[0].removeChild(n);n=x}}
function each(list,up,f){for(var i=up?list.length-1:0;up?i>=0:i<list.length;up?i--:i++)f(list[i],i)}
each(chunks,a.chunks&&a.chunks[2]>0,function(c,i){var j=c[2];c[0].id='button'+j;c[0].setAttribute('onclick','dochunk('+j+')');if(i>=lo&&i<hi)c[0].firstChild.data=''+j;c[1].id='chunk'+j;c[1].setAttribute('onclick','dodbl('+j+')')});
each(gourds,a.gourds&&a.gourds[2]>0,function(g){g[0].id='roomtospare'+g[1]});
for(i=0;i<steps.length;i++){var s=steps[i],f=d.createDocumentFragment();for(n=s[3].firstChild;n;n=n.nextSibling)f.appendChild(d.importNode(n,true));s[0].insertBefore(f,s[2])}
if(b.getAttribute('style')!==a.style)b.setAttribute('style',a.style);
if(mark.getAttribute('style')!==a.mark)mark.setAttribute('style',a.mark);
var t=d.head&&d.head.getElementsByTagName('title')[0];
if(t&&t.textContent!==a.title)t.textContent=a.title;
window.vaxoPageStamp=a.next;
if(lo===0&&hi===chunks.length)return 'done';
var late=chunks.slice(0,lo).concat(chunks.slice(hi));
window.vaxoPageTail=function(){window.vaxoPageTail=null;for(var i=0;i<late.length;i++)late[i][0].firstChild.data=''+late[i][2]};
requestAnimationFrame(function(){setTimeout(function(){if(window.vaxoPageTail)window.vaxoPageTail()},0)});
setTimeout(function(){if(window.vaxoPageTail)window.vaxoPageTail()},500);
return 'tail'}))JS");
}  // namespace

QString script(const Plan &plan, QByteArrayView page, qint64 stamp, qint64 next, bool shown)
{
    using escape::jsString;
    QString regions;
    qsizetype size = 0;
    for (const Region &g : plan.regions)
        size += g.to - g.from;
    regions.reserve(size + size / 4 + 64 * qsizetype(plan.regions.size()));
    for (const Region &g : plan.regions) {
        if (!regions.isEmpty())
            regions += u',';
        regions += u'[' + number(int(g.left)) + u',' + number(g.leftChunk) + u',' + number(g.leftGourd) + u','
                   + number(g.parent) + u',' + number(int(g.rightKind)) + u',' + number(g.right) + u','
                   + jsString(QString::fromUtf8(page.sliced(g.from, g.to - g.from))) + u']';
    }
    auto range = [](int first, int last, int by) {
        return last < first ? QStringLiteral("null")
                            : u'[' + number(first) + u',' + number(last) + u',' + number(by) + u']';
    };
    return kPatch + QStringLiteral("({stamp:") + number(stamp) + QStringLiteral(",next:") + number(next)
           + QStringLiteral(",style:") + jsString(plan.bodyStyle)
           + QStringLiteral(",title:") + jsString(plan.title) + QStringLiteral(",mark:")
           + jsString(parts::magicMarkStyle) + QStringLiteral(",regions:[") + regions
           + QStringLiteral("],chunks:") + range(plan.first, plan.last, plan.by) + QStringLiteral(",gourds:")
           + range(plan.gourdFirst, plan.gourdLast, plan.gourdBy) + QStringLiteral(",defer:")
           + (shown ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral("})");
}

QString tailDoneScript()
{
    return QStringLiteral("!window.vaxoPageTail");
}

}  // namespace pagepatch
