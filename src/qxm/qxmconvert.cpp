// The converter core: the steps of qxmsteps.h run over the whole book.

#include "qxm/qxmconvert.h"
#include "qxm/pageids.h"
#include "qxm/picturerules.h"
#include "qxm/qxmsteps.h"
#include "kits/textops.h"

namespace qxm {

// Runs the block level once, then walks blocks 1 to n, each through pictures, marks, web addresses
// and HTML. Row 0, the lead block, gets its row columns but no HTML.
ConvertResult convert(const ConvertInput &in, const std::atomic<bool> *stop)
{
    namespace S = qxm;
    // An empty eol would leave the double line end of splitBlocks empty, so "\n" stands in for it.
    const QString eol = in.eol.isEmpty() ? QStringLiteral("\n") : in.eol;
    ConvertResult r;

    const QString normalised = normalise(in.text, eol);
    if (in.mode == Mode::Gui) {
        SettingsWords s = settingsWords(normalised, eol);
        r.gembeddedcolon = std::move(s.embeddedColon);
        r.statusLine = std::move(s.statusLine);
    }

    const std::vector<Block> blocks = splitBlocks(normalised, eol);
    const QStringList tags = classify(blocks);
    // n is the last row index, so the loops below use <= n.
    const int n = int(blocks.size()) - 1;
    r.rows.resize(blocks.size());
    r.info.resize(blocks.size());
    for (int i = 0; i <= n; ++i) {
        BlockRow &row = r.rows[i];
        row[S::glbcn] = rowNumber(i);
        if (blocks[i].bumper)
            row[S::glbcbumper] = QStringLiteral("!");
        row[S::glbccell2] = blocks[i].text;
        row[S::glbctag] = tags[i];
    }
    r.booktitle = blocks[1].text;

    // What no block can hold when the whole book does not hold it.
    const bool bookPictures = picturerules::namesPicture(normalised);
    const bool bookWeb = textops::inStr(normalised, QStringLiteral("http")) > 0;
    const bool bookPlaceholders = textops::inStr(normalised, QStringLiteral("space")) > 0;

    WebContext web{in.imagesFolder, in.desktop, false};
    HeadingState headings;
    for (int j = 1; j <= n; ++j) {
        // The stop flag is read only when j is a multiple of 256, such as 256 or 512. A stopped
        // result keeps the rows it has filled so far.
        if (stop && (j & 255) == 0 && stop->load()) {
            r.stopped = true;
            return r;
        }
        BlockRow &row = r.rows[j];
        const QString &tag = row[S::glbctag];
        const QString &blockText = row[S::glbccell2];
        // The blank on each side gives a mark at the block's start or end the blank neighbour it
        // needs to open or close.
        QString working = u' ' + blockText + u' ';

        if (bookPictures) {
            ImageColumns image = imageColumns(blockText, working, eol, in.workingFolder, r.notices);
            row[S::glbcimagewidth] = std::move(image.width);
            row[S::glbcimageheight] = std::move(image.height);
            row[S::glbcimagename] = std::move(image.name);
            row[S::glbcimageurl] = std::move(image.url);
        }

        // Code blocks keep their marks as written. The web pass reads the
        // addresses before the marks are written as HTML.
        const bool marks = tag != QLatin1String("bct") && tag != QLatin1String("bcd");
        // Code blocks (bct, bcd) skip both mark steps but still go through the web pass.
        if (marks)
            working = markTokens(working, eol, bookPlaceholders);
        if (bookWeb)
            working = webPass(working, eol, web, r.notices, tag == QLatin1String("btb"));
        if (marks)
            working = resolveMarks(working);

        // The picture flag is true only when imageColumns ran and gave this row a name.
        BlockHtml html = blockHtml(tag, blockText, working, eol, headings, !row[S::glbcimagename].isEmpty());
        row[S::glbchtml] = std::move(html.html);
        r.info[j] = std::move(html.info);
    }
    r.titleId = headings.titleId;
    // Runs only after every row holds its HTML, because a taken heading id changes both the
    // heading and the links to it.
    pageids::makeUnique(r);
    r.imagesFolder = web.imagesFolder;
    r.imagesFolderChanged = web.imagesFolderChanged;
    return r;
}

}  // namespace qxm
