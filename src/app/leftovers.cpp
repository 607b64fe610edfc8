#include "app/leftovers.h"

#include "app/recoverycopies.h"
#include "kits/textfile.h"
#include "kits/wholefolder.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace leftovers {

namespace {
// The digest that tells texts apart.
constexpr auto kDigest = QCryptographicHash::Blake2b_256;

// A hidden folder that an Output run cut short left, kept at a start: what
// it holds that the folder standing in its place lacks, or why it could
// not be put back where none stands.
QString keptMessage(const QString &hidden, const QString &product, const QStringList &lacking, const QString &why)
{
    const QString kept = QStringLiteral("vaxo keeps the hidden folder \"%1\" that an Output run cut short (a kill, a "
                                        "power cut) left: ")
                             .arg(hidden);
    if (!why.isEmpty())
        return kept
               + QStringLiteral("it could not be put back as \"%1\" (%2). Take from it what you want to keep.")
                     .arg(product, why);
    return kept
           + QStringLiteral("it holds what \"%1\" lacks: %2%3. Take from it what you want to keep; a start removes "
                            "it once \"%1\" holds everything it holds.")
                 .arg(product, lacking.mid(0, 5).join(QStringLiteral(", ")),
                      lacking.size() > 5 ? QStringLiteral(" and %1 more").arg(lacking.size() - 5) : QString());
}

// Whether a temporary file stands for a file of the author's text: the
// book, a dated copy, a recovery copy.
bool holdsBookText(const QString &target)
{
    return target.endsWith(QLatin1String(".qxm"), Qt::CaseInsensitive);
}

// The digest of a file's bytes, empty when it cannot be read.
QByteArray digestOfFile(const QString &path)
{
    QByteArray digest;
    return textfile::digestOf(path, kDigest, &digest).ok ? digest : QByteArray();
}

// Digests of texts, made at their first use.
class KnownTexts {
public:
    explicit KnownTexts(std::function<QSet<QByteArray>()> make) : m_make(std::move(make)) {}
    QSet<QByteArray> &digests()
    {
        if (m_make)
            m_digests = std::exchange(m_make, {})();
        return m_digests;
    }

private:
    std::function<QSet<QByteArray>()> m_make;
    QSet<QByteArray> m_digests;
};

// The dated copy that the save of a book file cut short (`t`, dated by its
// text) wrote beside it, when it holds `bytes` (empty when none does).
QString datedCopyHolding(const QString &folder, const BookFile::Names &names, const textfile::Temporary &t,
                         const QByteArray &bytes)
{
    if (names.base.isEmpty() || !t.taken.isValid() || t.target != bookfile::bookFileName(names.base, names.version))
        return {};
    BookFile::Names there = names;
    there.folder = folder;
    for (int n = 1; n <= 9; ++n) {
        const QString dated = there.dated(t.taken, {}, n);
        if (textfile::kindOf(dated) != textfile::Kind::Regular)
            break;
        QByteArray held;
        if (textfile::readBytes(dated, &held).ok && held == bytes)
            return dated;
    }
    return {};
}

// The temporary files of the author's text that writes cut short left in
// folder: those empty or holding text known already (the book's, a copy
// kept or to be told) go; every other one is given a dated name of its own
// beside where it stands (never over a file) and offered, dated when it was
// last written; where it cannot be, it stays as it is, offered all the same.
void keepCutShortText(const QString &folder, const BookFile::Names &names, KnownTexts *known, Found *found)
{
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const textfile::Temporary t = textfile::temporaryOf(name, folder);
        const QString path = dir.filePath(name);
        if (!t.ours || t.running || !holdsBookText(t.target) || textfile::kindOf(path) != textfile::Kind::Regular)
            continue;
        // Another book's (or a file of that kind of any name): not this
        // book's text, and not this start's to touch.
        if (!names.base.isEmpty() && !bookfile::isOfBook(t.target, names.base, names.version))
            continue;
        QByteArray bytes;
        const bool read = textfile::readBytes(path, &bytes).ok;
        // Dated by when its text was taken, as its name says (a name of an
        // older run says nothing: when it was last written).
        const QDateTime when = t.taken.isValid() ? t.taken : QFileInfo(path).lastModified();
        if (read) {
            const QByteArray digest = QCryptographicHash::hash(bytes, kDigest);
            if (bytes.isEmpty() || known->digests().contains(digest)) {
                if (QFile::remove(path))
                    found->removed << path;
                continue;
            }
            // A save's book file cut short whose dated copy was written
            // whole: one text, one file; that copy is offered.
            if (const QString dated = datedCopyHolding(folder, names, t, bytes); !dated.isEmpty()) {
                if (QFile::remove(path))
                    found->removed << path;
                known->digests().insert(digest);
                qInfo().noquote() << "a save cut short left its text in its dated copy:" << dated;
                found->offered << bookfile::Offered{dated, when, bookfile::Offered::Kind::Dated,
                                                    QFileInfo(dated).absolutePath()
                                                        == QFileInfo(names.folder).absoluteFilePath()};
                continue;
            }
            known->digests().insert(digest);
        }
        const bool wasWhole = read && bookfile::isWholeBookFile(bytes);
        const QString kind = wasWhole ? QStringLiteral("recovered") : QStringLiteral("cut-short");
        BookFile::Names there = names;
        there.folder = folder;
        const auto nameFor = [&](int n) {
            if (!there.base.isEmpty())
                return there.dated(when, kind, n);
            // No book named: after the name the file stood for.
            return dir.filePath(QFileInfo(t.target).completeBaseName() + QStringLiteral("--")
                                + bookfile::timeStamp(when) + u'-' + kind
                                + (n > 1 ? u'-' + QString::number(n) : QString()) + QStringLiteral(".qxm"));
        };
        const bookfile::NewCopy moved = bookfile::moveToNewName(path, nameFor);
        if (!moved.ok)
            qWarning().noquote() << "what a write cut short left could not be given a name of its own:" << path
                                 << moved.error;
        const QString kept = moved.ok ? moved.path : path;
        qInfo().noquote() << "kept what a write cut short left:" << kept;
        found->kept << kept;
        found->offered << bookfile::Offered{kept, when,
                                            wasWhole ? bookfile::Offered::Kind::Whole : bookfile::Offered::Kind::CutShort,
                                            QFileInfo(kept).absolutePath() == QFileInfo(names.folder).absoluteFilePath()};
    }
}
}  // namespace

Found tidy(const QStringList &folders, const BookFile::Names &names)
{
    Found out;
    QStringList told;
    // The texts that need no other copy: the book's, and those of the
    // recovery copies the start names (read only once a leftover of the
    // author's text is found: a start without one reads no book twice).
    KnownTexts known([&names] {
        QSet<QByteArray> digests;
        if (names.folder.isEmpty())
            return digests;
        for (const QString &path : QStringList{names.book()}
                                       + RecoveryCopies::noted(names.folder)) {
            if (textfile::kindOf(path) == textfile::Kind::Regular)
                if (const QByteArray digest = digestOfFile(path); !digest.isEmpty())
                    digests.insert(digest);
        }
        return digests;
    });
    for (const QString &folder : folders) {
        if (!folder.isEmpty())
            keepCutShortText(folder, names, &known, &out);
    }
    for (const QString &folder : folders) {
        if (folder.isEmpty())
            continue;
        const QDir dir(folder);
        const wholefolder::Leftovers left = wholefolder::removeLeftovers(folder, holdsBookText);
        for (const QString &name : left.removed)
            out.removed << dir.filePath(name);
        for (const QString &name : left.putBack)
            told << QStringLiteral("\"%1\" was missing after an Output run that was cut short (a kill, a power cut); "
                                   "vaxo put it back whole from the hidden folder that run left.")
                        .arg(dir.filePath(name));
        for (const wholefolder::Kept &kept : left.kept)
            told << keptMessage(dir.filePath(kept.name), dir.filePath(kept.product), kept.lacking, kept.why);
    }
    if (!out.removed.isEmpty())
        qInfo().noquote() << "removed what interrupted writes left:" << out.removed.join(QStringLiteral(", "));
    out.told = told.join(QStringLiteral("\n\n"));
    return out;
}

}  // namespace leftovers
