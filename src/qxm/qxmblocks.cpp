// Block level of qxm: normalising the text, the settings words, cutting the
// text into blocks and giving every block its tag.

#include "qxm/qxmsteps.h"
#include "qxm/qxmtext.h"

namespace qxm {

namespace {

// What the run-of-line-ends passes make of a run of m line ends: three
// passes of eight-to-seven, one of five-to-six, one of seven-to-six, each a
// left-to-right replacement over the run.
int reducedRun(int m)
{
    for (int pass = 0; pass < 3; ++pass)
        m -= m / 8;
    m += m / 5;
    m -= m / 7;
    return m;
}

}  // namespace

QString normalise(const QString &text, const QString &eol)
{
    if (eol.isEmpty())
        return normalise(text, QStringLiteral("\n"));
    // Line endings (CR LF, CR, LF) made eol, only when the text holds
    // another kind. The line and paragraph separators are characters of
    // the book, as the editor and the book file keep them: they end no
    // line (an address ends at them as at a blank).
    QString t = textops::trim(text);
    if (eol != QLatin1String("\n") || t.contains(u'\r'))
        t = textops::normalizeFileLineEnds(t, eol);
    const qsizetype el = eol.size();

    // " " + text + eol, every line end losing up to three blanks before it.
    QString b;
    b.reserve(t.size() + 2 + el);
    b.append(u' ');
    auto lineEnd = [&] {
        for (int k = 0; k < 3 && b.endsWith(u' '); ++k)
            b.chop(1);
        b.append(eol);
    };
    for (qsizetype from = 0; from < t.size();) {
        qsizetype at = t.indexOf(eol, from);
        if (at < 0)
            at = t.size();
        b.append(QStringView(t).mid(from, at - from));
        if (at < t.size())
            lineEnd();
        from = at + el;
    }
    lineEnd();

    // Runs of line ends reduced, "<" escaped, two line ends either side.
    QString out;
    out.reserve(b.size() + b.size() / 32 + 4 * el + 16);
    out.append(eol).append(eol);
    const QChar first = eol[0];
    const QChar *p = b.constData();
    const qsizetype n = b.size();
    qsizetype from = 0;
    for (qsizetype i = 0; i < n;) {
        const QChar c = p[i];
        if (c != first && c != u'<') {
            ++i;
            continue;
        }
        if (c == u'<') {
            out.append(QStringView(p + from, i - from)).append(QLatin1String("&lt;"));
            from = ++i;
            continue;
        }
        if (!QStringView(p + i, n - i).startsWith(eol)) {
            ++i;
            continue;
        }
        out.append(QStringView(p + from, i - from));
        int m = 0;
        while (QStringView(p + i, n - i).startsWith(eol)) {
            ++m;
            i += el;
        }
        for (int k = reducedRun(m); k > 0; --k)
            out.append(eol);
        from = i;
    }
    out.append(QStringView(p + from, n - from));
    out.append(eol).append(eol);
    return out;
}

SettingsWords settingsWords(const QString &normalised, const QString &eol)
{
    // Every line end read as blanks (one per character of the line end),
    // then cut at every single blank. Only a word holding ":" can be a
    // settings word, so the scan goes from colon to colon and looks at the
    // word around each.
    QString copy = normalised;
    copy.replace(eol, QString(eol.size(), u' '));
    SettingsWords s;
    const QStringView text(copy);
    for (qsizetype colon = text.indexOf(u':'); colon >= 0;) {
        const qsizetype from = text.lastIndexOf(u' ', colon) + 1;
        qsizetype end = text.indexOf(u' ', colon);
        if (end < 0)
            end = text.size();
        const QStringView w = text.sliced(from, end - from);
        // The word's first ":" is the one found: its last character is not.
        if (colon != end - 1) {
            s.embeddedColon.append(w.toString());
            s.statusLine.append(u' ').append(w);
        }
        colon = text.indexOf(u':', end);
    }
    return s;
}

std::vector<Block> splitBlocks(const QString &normalised, const QString &eol)
{
    const QStringList pieces = textops::split(normalised, eol + eol);
    std::vector<Block> blocks;
    blocks.reserve(pieces.size());
    for (const QString &p : pieces) {
        Block b;
        if (!eol.isEmpty() && p.startsWith(eol)) {
            b.bumper = true;
            b.text = p.mid(eol.size());
        } else {
            b.text = p;
        }
        blocks.push_back(std::move(b));
    }
    return blocks;
}

QString rowNumber(int row)
{
    return QString::number(row).rightJustified(5, u'0');
}

namespace {

bool blankAt(const QString &d, qsizetype i)
{
    return i < d.size() && d[i] == u' ';
}

// Exactly k leading blanks: the first k are blanks and the next is not a
// blank or absent.
bool leadingBlanks(const QString &d, int k)
{
    for (int i = 0; i < k; ++i)
        if (!blankAt(d, i))
            return false;
    return !blankAt(d, k);
}

// The tag of block j from rules 1 to 31 (later rules win).
QString classifyOne(int j, const std::vector<Block> &blocks, const QString &prevTag)
{
    using text::begins;
    const QString &d = blocks[j].text;
    const bool bumper = blocks[j].bumper;
    QString tag;

    // Paragraph kinds.
    if (!blankAt(d, 0))
        tag = QStringLiteral("pop");
    if (!d.isEmpty() && d[0] >= u'1' && d[0] <= u'9')
        tag = QStringLiteral("pnp");
    if (d.startsWith(u'['))
        tag = QStringLiteral("pfn");
    // One to four leading blanks: the alignments.
    if (leadingBlanks(d, 1))
        tag = QStringLiteral("bac");
    if (leadingBlanks(d, 2))
        tag = QStringLiteral("bal");
    if (leadingBlanks(d, 3))
        tag = QStringLiteral("bak");
    if (leadingBlanks(d, 4))
        tag = QStringLiteral("bar");

    // Markers of three characters.
    static const std::pair<QString, QString> markers[] = {
        {QStringLiteral(" > "), QStringLiteral("bbq")}, {QStringLiteral(" : "), QStringLiteral("bbr")},
        {QStringLiteral(" * "), QStringLiteral("bla")}, {QStringLiteral(" o "), QStringLiteral("blo")},
        {QStringLiteral(" = "), QStringLiteral("ble")}, {QStringLiteral(" + "), QStringLiteral("blp")},
        {QStringLiteral(" - "), QStringLiteral("blm")}, {QStringLiteral(" x "), QStringLiteral("blx")},
        {QStringLiteral(" | "), QStringLiteral("btb")}, {QStringLiteral(" ~ "), QStringLiteral("bcd")},
        {QStringLiteral(" ` "), QStringLiteral("bct")},
    };
    for (const auto &[marker, markerTag] : markers)
        if (begins(d, marker))
            tag = markerTag;

    // Empty blocks end or start a gourd.
    if (d.isEmpty())
        tag = blocks[j - 1].text.isEmpty() ? QStringLiteral("mtb") : QStringLiteral("mte");

    // Five and six or more leading blanks.
    if (begins(d, QStringLiteral("     ")))
        tag = QStringLiteral("bp5");
    if (begins(d, QStringLiteral("      ")))
        tag = QStringLiteral("bpo");

    if (begins(d, QStringLiteral(" # ")))
        tag = QStringLiteral("bol");
    if (begins(d, QStringLiteral(" ; ")))
        tag = d.endsWith(u':') ? QStringLiteral("bdt") : QStringLiteral("bdd");

    if (j == 1)
        tag = QStringLiteral("bh1");

    static const std::pair<QString, QString> headings[] = {
        {QStringLiteral(" ## "), QStringLiteral("bh2")},
        {QStringLiteral(" ### "), QStringLiteral("bh3")},
        {QStringLiteral(" #### "), QStringLiteral("bh4")},
        {QStringLiteral(" ##### "), QStringLiteral("bh5")},
        {QStringLiteral(" ###### "), QStringLiteral("bh6")},
    };
    for (const auto &[marker, headingTag] : headings)
        if (begins(d, marker))
            tag = headingTag;

    const QString trimmed = textops::trim(d);
    if (textops::same(trimmed, QStringLiteral("autotoc")))
        tag = QStringLiteral("bat");
    if (trimmed.contains(u'*')) {
        const QString stars = textops::replaceAll(trimmed, QStringLiteral(" "), QString());
        if (stars == QLatin1String("***"))
            tag = QStringLiteral("hr3");
        else if (stars == QLatin1String("******"))
            tag = QStringLiteral("hr6");
        else if (stars == QLatin1String("*********"))
            tag = QStringLiteral("hr9");
    }

    // Context: footnote chains, the paragraph after a heading.
    if ((prevTag == QLatin1String("pfn") || prevTag == QLatin1String("pfc"))
        && tag == QLatin1String("pop"))
        tag = QStringLiteral("pfc");
    if (tag == QLatin1String("pfc") && bumper)
        tag = QStringLiteral("pop");
    if (prevTag.startsWith(QLatin1String("bh")) && tag == QLatin1String("pop"))
        tag = QStringLiteral("pfp");

    // A block after two empty blocks is a chapter header.
    if (j >= 4 && blocks[j - 1].text.isEmpty() && blocks[j - 2].text.isEmpty() && !d.isEmpty())
        tag = QStringLiteral("bh2");
    return tag;
}

}  // namespace

QStringList classify(const std::vector<Block> &blocks)
{
    QStringList tags;
    tags.reserve(qsizetype(blocks.size()));
    tags.append(QStringLiteral("mtb"));
    QString prev;
    for (int j = 1; j < int(blocks.size()); ++j) {
        prev = classifyOne(j, blocks, prev);
        tags.append(prev);
    }
    return tags;
}

}  // namespace qxm
